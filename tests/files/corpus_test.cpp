// Hand-made damaged files, one folder per reason: each gives its error
// report and leaves the empty song (a damaged MIDI wrapper is not a MIDI file).
#include <filesystem>

#include "files/smf_import.h"
#include "files/songreset.h"
#include "files/workfile.h"
#include "files_fixture.h"

namespace quav::test {
namespace {

using CorpusTest = FilesTest;

struct Reason {
  const char* folder;
  WorkFileStatus status;
  const char* line1;
  const char* line2;
};

TEST_F(CorpusTest, EachDamagedFileGivesTheReportOfItsFolder) {
  const Reason reasons[] = {
      {"end-of-file", WRK_END_OF_FILE, "Cannot load", "Unexpected end-of-file"},
      {"not-work-file", WRK_NOT_WORK_FILE, "Not a Quaverly 2.0 file", ""},
      {"no-memory", WRK_NO_MEMORY, "Not enough memory", ""},
  };
  HeapSetCompactEveryAlloc(false);
  const std::string empty = SongSnapshot();
  namespace fs = std::filesystem;
  const fs::path root = fs::path(QUAV_TEST_DATA_DIR) / "corpus" / "invalid";
  for (const Reason& reason : reasons) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root / reason.folder)) {
      SCOPED_TRACE(entry.path().string());
      ++files;
      // The program's own order: the MIDI-file sniff runs first.
      EXPECT_FALSE(LooksLikeMidiFile(entry.path().c_str()));
      WorkFileResult r = LoadWorkFile(entry.path().c_str());
      EXPECT_EQ(r.status, reason.status);
      EXPECT_STREQ(LoadErrorReport(r).line1, reason.line1);
      EXPECT_STREQ(LoadErrorReport(r).line2, reason.line2);
      EXPECT_EQ(SongSnapshot(), empty);
    }
    EXPECT_GT(files, 0) << reason.folder;
  }
}

}  // namespace
}  // namespace quav::test
