/*
 * Checks ParseCommandLine against a table of argument lists. Parse builds an argv, runs the parser
 * and condenses the resulting options into a Parsed, which the test compares field by field with
 * the expected row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cmdline.h"

namespace quav {
namespace {

// The options in a form that compares and prints easily: the flags become one string, so a single
// comparison also catches a flag that should not be set.
struct Parsed {
  bool ok = true;
  char bad = 0;
  std::string flags;  // option letters set, in BCDMORSX order
  int reserve = 1;
  std::string work_file;  // "-" for none
};

Parsed Parse(const std::vector<const char*>& args) {
  // Every slot starts as the program name and the arguments overwrite those from index 1, which
  // leaves argv[0] as the name.
  std::vector<const char*> argv(args.size() + 1, "quaverly");
  std::copy(args.begin(), args.end(), argv.begin() + 1);
  CommandLineOptions o;
  Parsed p;
  p.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &o) == 1;
  p.bad = o.bad_option;
  // This fixed order makes the flags string independent of the order typed: "-S -M" would also
  // give "MS".
  const std::pair<bool, char> flags[] = {
      {o.space_selects, 'B'}, {o.keep_break_keys, 'C'}, {o.option_d, 'D'}, {o.no_mouse, 'M'},
      {o.option_o, 'O'},      {o.option_r, 'R'},        {o.setup_screen, 'S'}, {o.no_macro_file, 'X'}};
  for (const auto& [set, letter] : flags) {
    if (set) p.flags += letter;
  }
  p.reserve = o.heap_reserve;
  p.work_file = o.has_work_file ? o.work_file : "-";
  return p;
}

// Rows hold the arguments, then the expected result, bad letter, flags, reserve and work file. For
// "-MH12 -S", M is set, H takes 12 as the reserve, and S comes from the next argument, giving "MS"
// and 12. On an error the options before the bad letter stay set: "/MZS" keeps M but never reaches
// S.
TEST(CommandLine, Table) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    char bad;
    const char* flags;
    int reserve;
    const char* work_file;
  } cases[] = {
      {{}, true, 0, "", 1, "-"},
      {{"-s"}, true, 0, "S", 1, "-"},
      {{"/S"}, true, 0, "S", 1, "-"},
      {{"-MS"}, true, 0, "MS", 1, "-"},
      {{"/bcdmorsx"}, true, 0, "BCDMORSX", 1, "-"},
      {{"-B", "/c", "-d"}, true, 0, "BCD", 1, "-"},
      {{"-H"}, true, 0, "", 1, "-"},
      {{"-H0"}, true, 0, "", 1, "-"},
      {{"-H4000"}, true, 0, "", 4000, "-"},
      {{"-h4000"}, true, 0, "", 4000, "-"},
      {{"-H100S"}, true, 0, "", 100, "-"},  // H takes the rest of its argument
      {{"-HS"}, true, 0, "", 1, "-"},
      {{"-MH12", "-S"}, true, 0, "MS", 12, "-"},
      {{"-MSH"}, true, 0, "MS", 1, "-"},  // H at the end does nothing
      {{"-H5", "-H0"}, true, 0, "", 5, "-"},  // zero leaves it as it was
      {{"-H 77"}, true, 0, "", 77, "-"},  // atoi skips leading blanks
      {{"-H-5"}, true, 0, "", 1, "-"},  // negative: no reserve change
      {{"-H70000"}, true, 0, "", 65535, "-"},  // beyond 16 bits: capped
      {{"-H99999999999999999999"}, true, 0, "", 65535, "-"},
      {{"-S", "SONG"}, true, 0, "S", 1, "SONG"},
      {{"SONG", "-S"}, true, 0, "", 1, "SONG"},  // after the work file nothing counts
      {{"SONG", "-Q"}, true, 0, "", 1, "SONG"},
      {{"-M", "a.wrk", "b.wrk"}, true, 0, "M", 1, "a.wrk"},
      {{"-"}, true, 0, "", 1, "-"},
      {{"-M", "/home/me/SONG.WRK"}, true, 0, "M", 1, "/home/me/SONG.WRK"},  // absolute paths
      {{"/SONG.WRK"}, true, 0, "", 1, "/SONG.WRK"},
      {{"/tmp/x", "-S"}, true, 0, "", 1, "/tmp/x"},
      {{"-Q"}, false, 'Q', "", 1, "-"},
      {{"-q"}, false, 'q', "", 1, "-"},  // reported as typed
      {{"-M", "-S?"}, false, '?', "MS", 1, "-"},
      {{"/MZS"}, false, 'Z', "M", 1, "-"},  // stops at the first unknown letter
  };
  for (const auto& c : cases) {
    // The arguments joined together label each failure, since all rows share the same EXPECT
    // lines.
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.ok, c.ok) << line;
    EXPECT_EQ(p.bad, c.bad) << line;
    EXPECT_EQ(p.flags, c.flags) << line;
    EXPECT_EQ(p.reserve, c.reserve) << line;
    EXPECT_EQ(p.work_file, c.work_file) << line;
  }
}

}  // namespace
}  // namespace quav
