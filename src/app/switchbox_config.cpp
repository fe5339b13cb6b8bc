/*
 * Copies the switch box's selectors from the config record at start-up and into it on Save.
 */
#include "app/switchbox_config.h"

#include <cstring>

#include "app/config.h"
#include "ui/errbox.h"

namespace quav {
namespace {

// The memcpy calls copy whole arrays, so both sizes must agree.
static_assert(CONFIG_SWITCH_SELECTORS == SWITCH_PORTS);

constexpr const char* WRITE_ERROR = "Error writing QUAVERLY.INI";

void ReportWriteError() { ShowError(WRITE_ERROR, "The switch box settings were not saved"); }

}  // namespace

void StartSwitchBox() {
  std::memcpy(switch_selectors, config.switch_selectors, sizeof switch_selectors);
  WriteSwitchBox();
}

bool SaveSwitchSelectors(const uint8_t selectors[SWITCH_PORTS]) {
  // Copies the whole record, so that a failed write can be undone in memory.
  const Config before = config;
  std::memcpy(config.switch_selectors, selectors, sizeof config.switch_selectors);
  if (SaveConfig(ReportWriteError)) return true;
  // The record stays as the file still has it.
  config = before;
  return false;
}

}  // namespace quav
