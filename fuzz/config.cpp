// QUAVERLY.INI decoder: any bytes. Whatever the file holds, every field of
// the record stays in its range, the directory stays terminated, and
// writing the record back and decoding it again gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quav::Config c = quav::DefaultConfig();
  quav::DecodeConfig(data, size, &c);
  if (c.mpu_port == 0 || c.mpu_irq > 7) abort();
  if (strnlen(c.default_dir, sizeof c.default_dir) >= sizeof c.default_dir) abort();
  for (const quav::ColorSet& s : c.screen_colors)
    if (s.hot > 15 || s.fg > 15 || s.bg > 7) abort();
  for (uint8_t sel : c.switch_selectors)
    if (sel > 3) abort();
  uint8_t image[quav::CONFIG_FILE_BYTES];
  quav::EncodeConfig(c, image);
  quav::Config again = quav::DefaultConfig();
  if (!quav::DecodeConfig(image, sizeof image, &again)) abort();
  uint8_t image2[quav::CONFIG_FILE_BYTES];
  quav::EncodeConfig(again, image2);
  if (std::memcmp(image, image2, sizeof image) != 0) abort();
  return 0;
}
