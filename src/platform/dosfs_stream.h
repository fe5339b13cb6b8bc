// dosfs_stream: the stdio stream under a DosFile, for the file services'
// own sources only (the safe save builds its DosFile on a stream of its own).
#pragma once

#include <cstdio>
#include <string>

#include "platform/dosfs.h"

namespace quav {

// A DosFile over an open stream, which it then owns (DosClose closes it).
DosFile* DosOnStream(FILE* stream, std::string path);
FILE* DosStream(DosFile* f);

}  // namespace quav
