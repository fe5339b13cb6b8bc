#include "app/switchbox_config.h"

#include <cstring>

#include "app/config.h"
#include "ui/errbox.h"

namespace quav {
namespace {

static_assert(CONFIG_SWITCH_SELECTORS == SWITCH_PORTS);

constexpr const char* WRITE_ERROR = "Error writing QUAVERLY.INI";
bool write_error_shown = false;

void ReportWriteError() {
  write_error_shown = true;
  ShowError(WRITE_ERROR, "The switch box settings were not saved");
}

}  // namespace

void StartSwitchBox() {
  std::memcpy(switch_selectors, config.switch_selectors, sizeof switch_selectors);
  WriteSwitchBox();
}

bool SaveSwitchSelectors(const uint8_t selectors[SWITCH_PORTS]) {
  const Config before = config;
  std::memcpy(config.switch_selectors, selectors, sizeof config.switch_selectors);
  write_error_shown = false;
  if (WriteConfig(ReportWriteError)) return true;
  // The file could not even be created: say so too, and keep the record as
  // the file still has it.
  if (!write_error_shown) ReportWriteError();
  config = before;
  return false;
}

}  // namespace quav
