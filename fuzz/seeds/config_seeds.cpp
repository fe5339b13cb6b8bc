// Writes the seed corpus of the settings-file fuzz target: the built-in
// settings, a changed set, and one cut inside each field, as the program's
// own encoder writes them.
//   config_seeds DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "app/config.h"

#include "seed_files.h"

using quav::seeds::WriteSeed;

namespace {

}  // namespace

int main(int argc, char** argv) {
  if (!quav::seeds::DirGiven(argc, "config_seeds")) return 1;
  const std::string dir = argv[1];
  quav::Config changed = quav::DefaultConfig();
  changed.mpu_port = 0x300;
  changed.mpu_irq = 5;
  std::strcpy(changed.default_dir, "/home/music/songs");
  changed.screen_colors[quav::COLORS_VIEW] = {14, 3, 1};
  changed.switch_selectors[0] = 3;
  uint8_t image[quav::CONFIG_FILE_BYTES];
  quav::EncodeConfig(quav::DefaultConfig(), image);
  bool ok = WriteSeed(dir + "/defaults.ini", image, sizeof image);
  quav::EncodeConfig(changed, image);
  ok = WriteSeed(dir + "/changed.ini", image, sizeof image) && ok;
  for (size_t cut : {1u, 3u, 40u, 80u, 95u})
    ok = WriteSeed(dir + "/cut-" + std::to_string(cut) + ".ini", image, cut) && ok;
  return ok ? 0 : 1;
}
