// crit_error: the record of the last device-level failure of a file call.
//
// On the PC a disk that is not ready or write-protected raised a critical
// error that the program recorded instead of letting DOS prompt. Here the
// dosfs calls classify a failing errno: a device or medium problem (I/O
// error, read-only or full medium, missing device) sets the flag and one of
// the codes below; an ordinary failure (no such file, bad name) sets nothing
// and is only the call's result. The error module reads the record, shows
// its text and clears it. Foreground only.
#pragma once

#include <cstdint>

namespace quav {

constexpr uint8_t CRIT_WRITE_PROTECT = 0;
constexpr uint8_t CRIT_UNKNOWN_UNIT = 1;
constexpr uint8_t CRIT_DRIVE_NOT_READY = 2;
constexpr uint8_t CRIT_SECTOR_NOT_FOUND = 8;
constexpr uint8_t CRIT_WRITE_FAULT = 10;
constexpr uint8_t CRIT_READ_FAULT = 11;
constexpr uint8_t CRIT_GENERAL_FAILURE = 12;
constexpr int CRIT_NONE = -1;

// What the failing call was doing; an I/O error is a read or a write fault
// by direction, a general failure otherwise.
enum class FileOp { Read, Write, Other };

// The critical-error code for errno err, or CRIT_NONE for an ordinary
// failure. medium_read_only: the file system of the path is mounted
// read-only (turns a refused write, EACCES/EPERM, into write-protect).
int CritCodeForErrno(int err, FileOp op, bool medium_read_only);

// Classifies err as above and records it when it is device-level
// (path: the file or directory involved, for the read-only check; may be
// null). Returns the recorded code or CRIT_NONE; errno is left as it was.
int NoteFileError(int err, FileOp op, const char* path);

void RecordCritError(uint8_t code);
bool CritErrorOccurred();
uint8_t CritErrorCode();
void ClearCritError();

}  // namespace quav
