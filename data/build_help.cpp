// Builds the help file from its plain-text source.
//   quav_build_help OUTPUT SOURCE...
//
// Source, UTF-8, one or more files read in order:
//   # ...        a comment line
//   = NAME       starts a topic; further "= NAME" lines right after it give
//                the same text under more names
//   ---          ends a page here
//   > NAME       a related topic, offered at the end of the text (at most 15)
//   other lines  the text; "|" switches the highlight on and off
// A page holds 18 rows of at most 68 columns; a longer page goes on on the
// next one by itself. Fails (exit 1) on a line too wide, a character the PC
// set lacks, a "~" or form feed in the text, a name over 31 characters, the
// same name twice, and a related name that is no topic.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/term/cp437.h"
#include "ui/helpfile.h"

namespace {

constexpr size_t PAGE_ROWS = 18;
constexpr size_t PAGE_COLS = 68;
constexpr size_t NAME_MAX = 31;

struct Topic {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> pages{1};
  std::vector<std::string> related;
  std::string where;  // file:line of its first name
};

bool ok = true;

void Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  ok = false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// UTF-8 to PC characters; false on a character the PC set lacks.
bool ToPc(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t u = more ? c & (0x3Fu >> more) : c;
    for (int k = 1; k <= more && i + k < in.size(); ++k) u = (u << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3Fu);
    i += static_cast<size_t>(more) + 1;
    const int pc = quav::UnicodeToCp437(u, false);
    if (pc <= 0) return false;
    out->push_back(static_cast<char>(pc));
  }
  return true;
}

size_t Shown(const std::string& pc_line) {
  size_t n = 0;
  for (char c : pc_line) n += c != '|';
  return n;
}

void ReadSource(const char* path, std::vector<Topic>* topics) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::perror(path);
    ok = false;
    return;
  }
  char buf[1024];
  int line_no = 0;
  bool naming = false;  // the previous line was "= NAME"
  while (std::fgets(buf, sizeof buf, f)) {
    ++line_no;
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::string where = std::string(path) + ":" + std::to_string(line_no);
    if (!line.empty() && line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      const std::string name = line.substr(2);
      if (name.empty() || name.size() > NAME_MAX || name.front() == ' ' || name.back() == ' ')
        Fail(where, "topic name empty, padded or longer than 31 characters");
      if (!naming) topics->push_back(Topic{{}, {{}}, {}, where});
      topics->back().names.push_back(Upper(name));
      naming = true;
      continue;
    }
    naming = false;
    if (topics->empty()) {
      if (!line.empty()) Fail(where, "text before the first topic");
      continue;
    }
    Topic& t = topics->back();
    if (line.rfind("> ", 0) == 0) {
      if (t.related.size() == quav::HELP_RELATED_MAX) Fail(where, "more than 15 related topics");
      t.related.push_back(Upper(line.substr(2)));
      continue;
    }
    if (!t.related.empty() && !line.empty()) Fail(where, "text after the related topics");
    if (line == "---") {
      t.pages.emplace_back();
      continue;
    }
    std::string pc;
    if (!ToPc(line, &pc)) Fail(where, "a character the PC set lacks");
    if (pc.find_first_of("~\f") != std::string::npos) Fail(where, "\"~\" or form feed in the text");
    if (Shown(pc) > PAGE_COLS) Fail(where, "line longer than 68 columns");
    if (t.pages.back().size() == PAGE_ROWS) t.pages.emplace_back();
    if (t.pages.back().empty() && pc.empty()) continue;  // no blank row at the top of a page
    t.pages.back().push_back(pc);
  }
  std::fclose(f);
}

std::string TopicText(Topic& t) {
  std::string text;
  for (auto& page : t.pages) {
    while (!page.empty() && page.back().empty()) page.pop_back();
  }
  std::erase_if(t.pages, [](const std::vector<std::string>& p) { return p.empty(); });
  for (size_t p = 0; p < t.pages.size(); ++p) {
    if (p > 0) text += '\f';
    for (size_t r = 0; r < t.pages[p].size(); ++r) {
      if (r > 0) text += '\n';
      text += t.pages[p][r];
    }
  }
  for (const std::string& name : t.related) text += "~" + name + "\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT SOURCE...\n", argv[0]);
    return 1;
  }
  std::vector<Topic> topics;
  for (int i = 2; i < argc; ++i) ReadSource(argv[i], &topics);
  std::set<std::string> names;
  for (const Topic& t : topics) {
    for (const std::string& n : t.names) {
      if (!names.insert(n).second) Fail(t.where, "topic \"" + n + "\" given twice");
    }
  }
  for (const Topic& t : topics) {
    for (const std::string& r : t.related) {
      if (!names.count(r)) Fail(t.where, "related topic \"" + r + "\" has no page");
    }
  }
  std::vector<quav::HelpTopicSource> sources;
  for (Topic& t : topics) sources.push_back({t.names, TopicText(t)});
  const std::vector<uint8_t> file = quav::BuildHelpFile(sources);
  if (file.empty()) Fail(argv[1], "the help file cannot hold these topics");
  if (!ok) return 1;
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
