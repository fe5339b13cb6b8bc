// config: the installation settings kept in QUAVERLY.INI.
//
// The file is 97 bytes, no header, little-endian, five fields in this order:
//   0  2  mpu_port          MIDI interface base (data) port
//   2  1  mpu_irq           its IRQ number, 0-7
//   3  66 default_dir       directory to start in, NUL-terminated, at most 65
//                           characters; empty = stay where started
//   69 24 screen_colors     8 sets of highlighted foreground (0-15), normal
//                           foreground (0-15), background (0-7)
//   93 4  switch_selectors  the switch box's saved input selectors, 0-3
// The in-memory record `config` starts with the built-in defaults; the file is
// read over it at start-up and written from it by the setup screen and the
// switch box. Fields are taken whole: a file cut short keeps the fields it
// holds completely and the defaults for the rest. A value outside its range
// (a damaged file) is replaced by that field's default. Foreground only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/colors.h"

namespace quav {

constexpr const char* CONFIG_FILE_NAME = "QUAVERLY.INI";
constexpr size_t CONFIG_FILE_BYTES = 97;
constexpr size_t CONFIG_DIR_BYTES = 66;  // 65 characters and the NUL
constexpr int CONFIG_COLOR_SETS = COLOR_SET_COUNT;  // in ColorSetIndex order
constexpr int CONFIG_SWITCH_SELECTORS = 4;

struct Config {
  uint16_t mpu_port;
  uint8_t mpu_irq;
  char default_dir[CONFIG_DIR_BYTES];
  ColorSet screen_colors[CONFIG_COLOR_SETS];
  uint8_t switch_selectors[CONFIG_SWITCH_SELECTORS];
};

extern Config config;

// The built-in defaults: port 0x330, IRQ 2, no directory, the default
// colours, selectors 0, 1, 2, 3.
Config DefaultConfig();
// The name shown for a colour set on the setup screen.
const char* ConfigColorSetName(int set);
// Puts the record's colours into the table the windows are drawn with
// (ui/colors.h): at start-up after ReadConfig, and after the setup screen.
void ApplyConfigColors();

// File image <-> record. DecodeConfig reads whole fields from the first len
// bytes over *cfg and returns 1 when all five were there, 0 when the data
// ended inside one (the fields before it are taken).
int DecodeConfig(const uint8_t* data, size_t len, Config* cfg);
void EncodeConfig(const Config& cfg, uint8_t out[CONFIG_FILE_BYTES]);

// Results of ReadConfig.
constexpr int CONFIG_READ = 1;      // the whole file was read
constexpr int CONFIG_MISSING = 0;   // no file, or it cannot be opened: defaults kept
constexpr int CONFIG_SHORT = -1;    // cut short: the message was printed, see above

// Reads QUAVERLY.INI, found along the support-file search, over `config`.
// A short file prints "Error reading QUAVERLY.INI.  Press a key...\a" on
// standard output and calls wait_key (when given) before returning.
int ReadConfig(void (*wait_key)() = nullptr);

// The report of a failed write: the whole screen cleared, "Error writing
// QUAVERLY.INI.  Press a key..." and a wait for a key (nothing before the
// screen exists).
//
// Writes `config` to the QUAVERLY.INI the search finds, or to one in the
// current directory. The new contents are written beside the old file and
// renamed over it once complete, so a failed write leaves the old settings.
// 1 written; 0 not created (silently) or a write failed (report_write_error
// is called, when given, to tell the user).
void ReportConfigWriteError();
int WriteConfig(void (*report_write_error)() = ReportConfigWriteError);
// As WriteConfig for a save the user asked for: a file that cannot be
// created is reported as well, so a failed save never looks like one done.
int SaveConfig(void (*report_write_error)() = ReportConfigWriteError);

}  // namespace quav
