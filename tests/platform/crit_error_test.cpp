#include <gtest/gtest.h>

#include <cerrno>

#include "platform/crit_error.h"
#include "platform/dosfs.h"
#include "platform/temp_dir.h"

namespace quav {
namespace {

TEST(CritError, DeviceErrorsMapToCodesOrdinaryOnesDoNot) {
  struct Case {
    int err;
    FileOp op;
    bool read_only_medium;
    int code;
  } cases[] = {
      {EROFS, FileOp::Write, true, CRIT_WRITE_PROTECT},
      {EACCES, FileOp::Write, true, CRIT_WRITE_PROTECT},
      {EACCES, FileOp::Write, false, CRIT_NONE},  // permissions: an ordinary refusal
      {EPERM, FileOp::Other, false, CRIT_NONE},
      {ENODEV, FileOp::Read, false, CRIT_UNKNOWN_UNIT},
      {ENXIO, FileOp::Read, false, CRIT_DRIVE_NOT_READY},
      {ENOMEDIUM, FileOp::Other, false, CRIT_DRIVE_NOT_READY},
      {EIO, FileOp::Read, false, CRIT_READ_FAULT},
      {EIO, FileOp::Write, false, CRIT_WRITE_FAULT},
      {EIO, FileOp::Other, false, CRIT_GENERAL_FAILURE},
      {ENOSPC, FileOp::Write, false, CRIT_WRITE_FAULT},
      {EDQUOT, FileOp::Write, false, CRIT_WRITE_FAULT},
      {ENOENT, FileOp::Read, false, CRIT_NONE},
      {ENOTDIR, FileOp::Other, false, CRIT_NONE},
      {EEXIST, FileOp::Write, false, CRIT_NONE},
      {EBADF, FileOp::Write, false, CRIT_NONE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CritCodeForErrno(c.err, c.op, c.read_only_medium), c.code) << c.err;
  }
}

TEST(CritError, RecordStaysUntilCleared) {
  ClearCritError();
  EXPECT_EQ(NoteFileError(ENOENT, FileOp::Read, "x"), CRIT_NONE);
  EXPECT_FALSE(CritErrorOccurred());
  EXPECT_EQ(NoteFileError(EIO, FileOp::Read, "x"), CRIT_READ_FAULT);
  EXPECT_EQ(NoteFileError(ENOENT, FileOp::Read, "x"), CRIT_NONE);  // keeps the device error
  EXPECT_TRUE(CritErrorOccurred());
  EXPECT_EQ(CritErrorCode(), CRIT_READ_FAULT);
  ClearCritError();
  EXPECT_FALSE(CritErrorOccurred());
}

// /dev/full refuses every write with ENOSPC: the buffered write shows up at
// close, and the close reports it as a write fault.
TEST(CritError, FullDeviceIsAWriteFault) {
  ClearCritError();
  DosFile* f = DosOpen("/dev/full", DOS_WRITE);
  ASSERT_NE(f, nullptr);
  DosWrite(f, "data", 4);
  EXPECT_FALSE(DosClose(f));
  EXPECT_TRUE(CritErrorOccurred());
  EXPECT_EQ(CritErrorCode(), CRIT_WRITE_FAULT);
  ClearCritError();
}

TEST(CritError, MissingFileIsNoCriticalError) {
  TempDir dir;
  ClearCritError();
  EXPECT_EQ(DosOpen("NOFILE.WRK", DOS_READ), nullptr);
  EXPECT_EQ(DosOpen("nodir/NOFILE.WRK", DOS_WRITE), nullptr);
  EXPECT_FALSE(DosRename("NOFILE.WRK", "OTHER.WRK"));
  EXPECT_FALSE(CritErrorOccurred());
}

TEST(CritError, NotingARefusalKeepsErrnoForTheUsersReason) {
  // The medium check looks at a path that does not exist: errno must still
  // say why the write was refused.
  errno = EACCES;
  EXPECT_EQ(NoteFileError(EACCES, FileOp::Write, "/nonexistent-dir/SONG.WRK"), CRIT_NONE);
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
}  // namespace quav
