// Fuzz target: any bytes as a MIDI file. The file is sniffed and read as
// the program does (through a file, with a size cap taken from the last
// byte so that the refusal of a file too large is reached too); then it is
// decoded, the song installed, written back out and decoded again; the
// second decoding must find nothing damaged.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/smf_import.h"
#include "files/smf_read.h"
#include "files/smf_write.h"
#include "song/heapmem.h"
#include "song/track.h"
#include "time/meter.h"
#include "time/tempo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    return quav::HeapInit(250, 64u * 1024 * 1024 / quav::PARAGRAPH, 0) && quav::InitTrackTable() &&
           quav::CreateMeterMap(4, 2, false) && quav::CreateTempoMap(100, false);
  }();
  if (!ready) std::abort();
  static const int file = memfd_create("smf", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(file);
  if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const bool looks = quav::LooksLikeMidiFile(path.c_str());
  if (looks != quav::LooksLikeSmf(data, std::min<size_t>(size, 64))) std::abort();
  const size_t cap = size ? size_t{data[size - 1]} * 16 : 0;
  std::string bytes, read_error;
  const int read = quav::ReadWholeFile(path.c_str(), cap, &bytes, &read_error);
  if (read != (size <= cap) || (read && (bytes.size() != size || std::memcmp(bytes.data(), data, size) != 0)))
    std::abort();
  quav::SmfSummary summary;
  std::string error;
  if (!quav::ImportMidiBytes(data, size, &summary, &error)) return 0;
  const std::vector<uint8_t> out = quav::ExportMidiBytes({});
  quav::SmfSong again;
  if (quav::ParseSmf(out.data(), out.size(), &again) != quav::SMF_OK || again.summary.Damaged()) std::abort();
  return 0;
}
