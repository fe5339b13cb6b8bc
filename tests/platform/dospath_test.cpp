/*
 * Checks the path and pattern functions on plain strings, without touching the disk. Both rest on
 * splitting a name at its last dot: patterns compare the two fields separately, and paths are
 * taken apart so that joining the parts gives back the same text.
 */
#include <gtest/gtest.h>

#include "platform/dospath.h"

namespace quav {
namespace {

// A missing extension counts as an empty field, which is why "*.*" takes SONG. For "SONG?" against
// "SONG" the last '?' has nothing left to match and passes; in "S?NG" against "SNG" it uses up the
// N, and then N meets G and fails.
TEST(DosPattern, MatchesNameAndExtensionFieldsCaseInsensitively) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.WRK", "SONG.WRK", true},
      {"*.WRK", "song.wrk", true},
      {"*.wrk", "Song.Wrk", true},
      {"*.WRK", "SONG.WRKX", false},
      {"*.WRK", "SONG", false},
      {"*.WRK", "SONG.BAK", false},
      {"*.*", "SONG", true},
      {"*.*", "SONG.WRK", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.WRK", "..", false},
      {"*", "README", true},
      {"*", "SONG.WRK", false},  // no dot in the pattern: no extension
      {"SONG?.WRK", "SONG1.WRK", true},
      {"SONG?.WRK", "SONG.WRK", true},  // '?' at a field's end may match nothing
      {"SONG?.WRK", "SONG12.WRK", false},
      {"S?NG.WRK", "SNG.WRK", false},  // but not inside the field
      {"?.?", "A.B", true},
      {"?.?", "A", true},
      {"????????.???", "QUAVERLY.INI", true},
      {"QUAVERLY.INI", "quaverly.ini", true},
      {"QUAVERLY.INI", "quaverly.in", false},
      {"S*G.WRK", "SONG.WRK", true},
      {"S*G.WRK", "SONGS.WRK", false},
      {"*.TAR.GZ", "X.TAR.GZ", true},  // both split at the last dot: "*.TAR" and "GZ"
      {"*.TAR.GZ", "X.GZ", false},
      {"*.GZ", "X.TAR.GZ", true},
      {"*.*", ".profile", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// dir keeps its final slash and ext its dot, so "TRAIL." survives the round trip. A leading dot
// starts no extension: .profile is all name. Fitting means at most 8 characters and 3 after the
// dot, so LONGERNAME with 10 does not.
TEST(DosPath, SplitsIntoDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    bool fits;
  } cases[] = {
      {"SONG.WRK", "", "SONG", ".WRK", true},
      {"songs/SONG.WRK", "songs/", "SONG", ".WRK", true},
      {"/home/u/a.b.c", "/home/u/", "a.b", ".c", true},
      {"/", "/", "", "", true},
      {"dir/", "dir/", "", "", true},
      {"..", "", "..", "", true},
      {"x/.profile", "x/", ".profile", "", true},
      {"LONGERNAME.WRK", "", "LONGERNAME", ".WRK", false},
      {"SONG.WRKS", "", "SONG", ".WRKS", false},
      {"NOEXT", "", "NOEXT", "", true},
      {"TRAIL.", "", "TRAIL", ".", true},
  };
  for (const auto& c : cases) {
    const DosPathParts p = SplitPath(c.path);
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
    EXPECT_EQ(FitsDosName(p), c.fits) << c.path;
    EXPECT_EQ(JoinPath(p.dir, p.name, p.ext), c.path) << "round trip of " << c.path;
  }
}

// The final slash is dropped except for the root, and a bare name lies in ".".
TEST(DosPath, DirectoryOfAPathIsWhereItsLastComponentLies) {
  EXPECT_EQ(DirectoryOf("SONG.WRK"), ".");
  EXPECT_EQ(DirectoryOf("/SONG.WRK"), "/");
  EXPECT_EQ(DirectoryOf("songs/SONG.WRK"), "songs");
  EXPECT_EQ(DirectoryOf("/home/u/songs/SONG.WRK"), "/home/u/songs");
  EXPECT_EQ(DirectoryOf("songs/"), "songs");
}

// An empty directory must add no slash, or SONG would move to the root; an empty extension adds no
// dot.
TEST(DosPath, JoinAddsMissingSeparators) {
  EXPECT_EQ(JoinPath("songs", "SONG", "WRK"), "songs/SONG.WRK");
  EXPECT_EQ(JoinPath("songs/", "SONG", ".WRK"), "songs/SONG.WRK");
  EXPECT_EQ(JoinPath("", "SONG", ""), "SONG");
}

}  // namespace
}  // namespace quav
