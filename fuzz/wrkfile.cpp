// libFuzzer target: the work-file reader and the clipboard reader on any
// bytes. A load must end with a valid song (checked by the heap check) and
// never touch memory outside its tables; what loads must save again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/song_session.h"
#include "files/workfile.h"
#include "platform/dosfs.h"
#include "song/heapmem.h"
#include "temp_files.h"

using quav::fuzz::TempPath;
using quav::fuzz::WriteAll;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quav;
  static bool session = OpenSongSession(16u << 20);
  if (!session) std::abort();
  static const std::string in = TempPath("", "in.wrk");
  static const std::string out = TempPath("", "out.wrk");
  if (!WriteAll(in, data, size)) return 0;

  WorkFileResult r = LoadWorkFile(in.c_str());
  if (r.ok()) {
    // The writer without the flush to disk that a real save adds.
    DosFile* o = DosOpen(out.c_str(), DOS_WRITE);
    if (!o || !WriteWorkFile(o).ok()) std::abort();
    DosClose(o);
  }
  DosFile* f = DosOpen(in.c_str(), DOS_READ);
  if (f) {
    ReadWorkFileToClipboard(f);
    DosClose(f);
  }
  if (!chkheap()) std::abort();
  return 0;
}
