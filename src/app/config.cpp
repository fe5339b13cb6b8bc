/*
 * Converts the settings record to and from its fixed file image and moves that image between
 * memory and disk. ReadConfig gathers bytes and has DecodeConfig lay them over whatever `config`
 * already holds; WriteConfig encodes the record and passes the image to DosSaveFile. SaveConfig
 * wraps WriteConfig and shares two file-level variables with a small callback, so saves must not
 * nest. Reading changes only the record: ApplyConfigColors has to follow before new colours reach
 * the drawing table.
 */
#include "app/config.h"

#include <cstring>
#include <string>

#include "app/support_file.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "screen/keyboard.h"
#include "screen/window.h"

namespace quav {
namespace {

constexpr uint16_t DEFAULT_PORT = 0x330;
constexpr uint8_t DEFAULT_IRQ = 2;

constexpr ColorSet DEFAULT_COLORS[CONFIG_COLOR_SETS] = {
    {9, 7, 0}, {9, 7, 0}, {15, 7, 0}, {0, 0, 7}, {0, 0, 3}, {9, 7, 0}, {0, 0, 4}, {9, 7, 0},
};

constexpr const char* SET_NAMES[CONFIG_COLOR_SETS] = {
    "Pull-down menus", "Dialog boxes", "Track/Event Views", "Position window",
    "Main Frame",      "Status line",  "Error box",         "Help window",
};

// Field sizes in file order.
constexpr size_t PORT_BYTES = 2;
constexpr size_t IRQ_BYTES = 1;
constexpr size_t COLOR_BYTES = 3 * CONFIG_COLOR_SETS;
// 2 + 1 + 66 + 24 + 4 = 97; a changed field size stops the build here.
static_assert(PORT_BYTES + IRQ_BYTES + CONFIG_DIR_BYTES + COLOR_BYTES + CONFIG_SWITCH_SELECTORS ==
              CONFIG_FILE_BYTES);

// A value above max becomes the fallback, not max: InRange(9, 7, 2) gives 2.
uint8_t InRange(uint8_t value, uint8_t max, uint8_t fallback) { return value <= max ? value : fallback; }

// SaveConfig's reporter and whether WriteConfig called it.
void (*save_report)() = nullptr;
bool save_reported = false;

// Handed to WriteConfig only when save_report is set, hence no null check.
void NoteSaveReport() {
  save_reported = true;
  save_report();
}

}  // namespace

Config config = DefaultConfig();

Config DefaultConfig() {
  // Zeroing the record also makes default_dir the empty string.
  Config c{};
  c.mpu_port = DEFAULT_PORT;
  c.mpu_irq = DEFAULT_IRQ;
  for (int i = 0; i < CONFIG_COLOR_SETS; ++i) c.screen_colors[i] = DEFAULT_COLORS[i];
  for (int i = 0; i < CONFIG_SWITCH_SELECTORS; ++i) c.switch_selectors[i] = static_cast<uint8_t>(i);
  return c;
}

const char* ConfigColorSetName(int set) {
  return set >= 0 && set < CONFIG_COLOR_SETS ? SET_NAMES[set] : "";
}

void ApplyConfigColors() {
  for (int i = 0; i < CONFIG_COLOR_SETS; ++i) screen_colors[i] = config.screen_colors[i];
}

int DecodeConfig(const uint8_t* data, size_t len, Config* cfg) {
  size_t at = 0;
  // `at` never passes len, so the subtraction cannot wrap. With len 80 the first three fields use
  // 69 bytes, the 11 left are fewer than 24, and decoding stops with the colours untouched.
  auto take = [&](size_t n) {
    if (len - at < n) return false;
    at += n;
    return true;
  };
  if (!take(PORT_BYTES)) return 0;
  // Low byte first: 0x30, 0x03 gives 0x330.
  uint16_t port = static_cast<uint16_t>(data[0] | data[1] << 8);
  cfg->mpu_port = port != 0 ? port : DEFAULT_PORT;

  if (!take(IRQ_BYTES)) return 0;
  cfg->mpu_irq = InRange(data[2], 7, DEFAULT_IRQ);

  if (!take(CONFIG_DIR_BYTES)) return 0;
  std::memcpy(cfg->default_dir, data + 3, CONFIG_DIR_BYTES);
  // A damaged file may hold no NUL in its 66 bytes, so the last one is forced.
  cfg->default_dir[CONFIG_DIR_BYTES - 1] = '\0';

  if (!take(COLOR_BYTES)) return 0;
  const uint8_t* colors = data + 3 + CONFIG_DIR_BYTES;
  for (int i = 0; i < CONFIG_COLOR_SETS; ++i) {
    const uint8_t* c = colors + 3 * i;
    // Fallbacks come from the built-in table for the same set, not from what *cfg held before.
    cfg->screen_colors[i] = {InRange(c[0], 15, DEFAULT_COLORS[i].hot), InRange(c[1], 15, DEFAULT_COLORS[i].fg),
                             InRange(c[2], 7, DEFAULT_COLORS[i].bg)};
  }

  if (!take(CONFIG_SWITCH_SELECTORS)) return 0;
  const uint8_t* sel = colors + COLOR_BYTES;
  for (int i = 0; i < CONFIG_SWITCH_SELECTORS; ++i)
    cfg->switch_selectors[i] = InRange(sel[i], 3, static_cast<uint8_t>(i));
  return 1;
}

void EncodeConfig(const Config& cfg, uint8_t out[CONFIG_FILE_BYTES]) {
  out[0] = static_cast<uint8_t>(cfg.mpu_port & 0xFF);
  out[1] = static_cast<uint8_t>(cfg.mpu_port >> 8);
  out[2] = cfg.mpu_irq;
  // Clears the unused tail, since WriteConfig's image starts uninitialised; copying at most 65
  // characters keeps the final NUL.
  std::memset(out + 3, 0, CONFIG_DIR_BYTES);
  std::memcpy(out + 3, cfg.default_dir, strnlen(cfg.default_dir, CONFIG_DIR_BYTES - 1));
  uint8_t* colors = out + 3 + CONFIG_DIR_BYTES;
  for (int i = 0; i < CONFIG_COLOR_SETS; ++i) {
    colors[3 * i] = cfg.screen_colors[i].hot;
    colors[3 * i + 1] = cfg.screen_colors[i].fg;
    colors[3 * i + 2] = cfg.screen_colors[i].bg;
  }
  std::memcpy(colors + COLOR_BYTES, cfg.switch_selectors, CONFIG_SWITCH_SELECTORS);
}

int ReadConfig(void (*wait_key)()) {
  std::string path;
  if (!FindSupportFile(CONFIG_FILE_NAME, &path)) return CONFIG_MISSING;
  DosFile* f = DosOpen(path.c_str(), DOS_READ);
  if (!f) return CONFIG_MISSING;
  uint8_t image[CONFIG_FILE_BYTES];
  size_t got = 0;
  // A read may deliver less than asked, so pieces are added up until the image is full; end of
  // file and an error both end the loop.
  while (got < CONFIG_FILE_BYTES) {
    int32_t n = DosRead(f, image + got, static_cast<uint32_t>(CONFIG_FILE_BYTES - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  DosClose(f);
  if (DecodeConfig(image, got, &config)) return CONFIG_READ;
  ConsoleOut("Error reading QUAVERLY.INI.  Press a key...\a");
  if (wait_key) wait_key();
  return CONFIG_SHORT;
}

void ReportConfigWriteError() {
  Window* root = RootWindow();
  if (!root) return;
  ClearWindow(root);
  PutString(root, "Error writing QUAVERLY.INI.  Press a key...");
  RefreshWindow(root);
  WaitKey();
}

int WriteConfig(void (*report_write_error)()) {
  std::string path;
  if (!FindSupportFile(CONFIG_FILE_NAME, &path)) path = CONFIG_FILE_NAME;
  uint8_t image[CONFIG_FILE_BYTES];
  EncodeConfig(config, image);
  // A file that cannot even be created is given up quietly; one that fails
  // later is reported.
  bool created = false;
  // `created` turns true only if the callback runs, which separates the silent failure from the
  // reported one. A partial write counts as failed.
  const bool ok = DosSaveFile(path.c_str(), [&](DosFile* f) {
    created = true;
    return DosWrite(f, image, CONFIG_FILE_BYTES) == static_cast<int32_t>(CONFIG_FILE_BYTES);
  });
  if (!ok) {
    if (created && report_write_error) report_write_error();
    return 0;
  }
  return 1;
}

int SaveConfig(void (*report_write_error)()) {
  save_report = report_write_error;
  save_reported = false;
  const int ok = WriteConfig(report_write_error ? NoteSaveReport : nullptr);
  // Covers the failure WriteConfig kept quiet about; the flag prevents a second report.
  if (!ok && !save_reported && report_write_error) report_write_error();
  save_report = nullptr;
  return ok;
}

}  // namespace quav
