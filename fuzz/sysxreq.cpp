// QUAVERLY.SXT reader: any bytes. Every macro it keeps starts with F0,
// ends with F7, has first <= last, and expands without reading past its
// bytes, whatever the answers to its questions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sysx/sysxreq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> errors;
  const std::vector<quav::DumpMacro> macros = quav::ReadDumpMacros(text, &errors);
  if (macros.empty() || macros[0].bytes != std::vector<uint8_t>{0xF0, 0xF7}) abort();
  for (const quav::DumpMacro& m : macros) {
    if (m.bytes.size() < 2 || m.bytes.front() != 0xF0 || m.bytes.back() != 0xF7 || m.first > m.last) abort();
    std::vector<uint8_t> out;
    if (!quav::ExpandMacro(m, m.last, [](uint8_t p) { return p == quav::MACRO_CHANNEL ? 32 : 127; }, &out)) abort();
    if (out.size() > m.bytes.size() || out.back() != 0xF7) abort();
  }
  return 0;
}
