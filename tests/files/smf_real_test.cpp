// MIDI files made by others (Debian packages, fetched at test time by
// fetch_smf.sh): each is imported, exported, and the export compared with
// the original by an independent parser (mido, under Debian's python3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/smf_import.h"
#include "files/smf_write.h"
#include "midi/render.h"
#include "smf_fixture.h"

namespace quav::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBuild = fs::path(QUAV_BIN_DIR) / "..";

int RunCommand(const std::string& command, std::string* output) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  return pclose(p);
}

class SmfRealFiles : public SmfSongTest {
 public:
  static std::vector<fs::path> Files() {
    const fs::path dest = kBuild / "smf-corpus";
    std::string out;
    const std::string script = std::string(QUAV_TEST_DATA_DIR) + "/fetch_smf.sh";
    std::vector<fs::path> files;
    if (RunCommand("sh '" + script + "' '" + dest.string() + "' 2>&1", &out) != 0) return files;
    for (const auto& e : fs::directory_iterator(dest / "files")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }
};

// Runs the independent comparison over the " 'original' 'converted'" pairs
// and expects one OK line per file, each with notes compared.
void ExpectIndependentMatch(const std::string& flags, const std::string& pairs, size_t files) {
  std::string report;
  const int rc = RunCommand("/usr/bin/python3 '" + std::string(QUAV_TEST_DATA_DIR) + "/smf_compare.py'" + flags +
                                pairs + " 2>&1",
                            &report);
  EXPECT_EQ(rc, 0) << report;
  size_t lines_ok = 0;
  size_t with_notes = 0;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start);
    if (line.rfind("OK ", 0) == 0) {
      ++lines_ok;
      if (line.find(" notes=0 ") == std::string::npos && line.find(" notes=") != std::string::npos) ++with_notes;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(lines_ok, files) << report;
  EXPECT_EQ(with_notes, files) << report;
}

// Imports each real file and has `write` make its converted copy in out_dir;
// then compares every pair with the independent parser (flags for it).
template <typename Write>
void ImportEachAndCompare(const char* out_dir_name, const std::string& flags, Write write) {
  const std::vector<fs::path> files = SmfRealFiles::Files();
  if (files.empty()) GTEST_SKIP() << "MIDI files from Debian packages could not be downloaded";
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "Debian's python3 is missing (scripts/deps.sh)";
  // One directory per process: the test also runs inside the shuffled whole
  // binary at the same time, and both would write the same files.
  const fs::path out_dir = kBuild / (std::string(out_dir_name) + "-" + std::to_string(getpid()));
  fs::create_directories(out_dir);
  std::string pairs;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    SmfSummary summary;
    std::string error;
    ASSERT_EQ(ImportMidiFile(f.c_str(), &summary, &error), 1) << error;
    EXPECT_FALSE(summary.Damaged()) << SmfSummaryLine(summary);
    EXPECT_GT(song_end, 0u);
    const fs::path out = out_dir / f.filename();
    write(out);
    if (::testing::Test::HasFatalFailure()) return;
    pairs += " '" + f.string() + "' '" + out.string() + "'";
  }
  ExpectIndependentMatch(flags, pairs, files.size());
  std::error_code ignored;
  fs::remove_all(out_dir, ignored);
}

TEST_F(SmfRealFiles, ImportThenExportMatchesAnIndependentParser) {
  ImportEachAndCompare("smf-out", "", [](const fs::path& out) {
    std::string error;
    ASSERT_EQ(ExportMidiFile(out.c_str(), {}, &error), 1) << error;
  });
}

// Played back through the software interface in virtual time, an imported
// file sends exactly its own notes: every key, channel, start, length and
// velocity, as the independent parser reads them from the original.
TEST_F(SmfRealFiles, RenderOfAnImportedFilePlaysItsOwnNotes) {
  ImportEachAndCompare("smf-rendered", " --notes", [](const fs::path& out) {
    RenderOptions options;
    options.midi_clock_out = false;
    RenderResult result;
    ASSERT_TRUE(RenderSong(options, &result));
    const std::vector<uint8_t> smf = RenderSmf(result);
    std::FILE* w = std::fopen(out.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(std::fwrite(smf.data(), 1, smf.size(), w), smf.size());
    std::fclose(w);
  });
}

}  // namespace
}  // namespace quav::test
