// dosfs_stream: a DosFile made on a stdio stream, for the file services'
// own sources only (the safe save opens its temporary file itself).
#pragma once

#include <cstdio>
#include <string>

#include "platform/dosfs.h"

namespace quav {

// A DosFile over an open stream, which it then owns (DosClose closes it).
DosFile* DosOnStream(FILE* stream, std::string path);

}  // namespace quav
