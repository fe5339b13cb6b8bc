// Fuzz target: any bytes as a sign-on text file, shown on the whole screen
// of the fake terminal as at start-up (lines complemented byte by byte,
// the screen not scrolling). Nothing may be written outside the screen and
// the screen must still have its size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/term/fake_terminal.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "ui/signon.h"

namespace {

quav::FakeTerminal term;
quav::FakeClock clock;  // a bell in the text beeps without waiting
int file = -1;
std::string path;

bool Prepare() {
  if (!quav::HeapInit(250, 0x4000, 0)) return false;
  quav::SetActiveTerminal(&term);
  quav::InstallClock(&clock);
  if (!quav::InitScreenWith(nullptr)) return false;
  file = memfd_create("signon", 0);
  path = "/proc/self/fd/" + std::to_string(file);
  return file >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Prepare();
  if (!ready) std::abort();
  if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  quav::Window* root = quav::RootWindow();
  const uint8_t flags = root->flags;
  root->flags &= static_cast<uint8_t>(~quav::WIN_SCROLL);
  if (!quav::ShowSignOnFile(root, path.c_str(), size ? data[0] : 15)) std::abort();
  quav::RefreshWindow(root);
  root->flags = flags;
  for (int r = 0; r < quav::FakeTerminal::ROWS; ++r) {
    if (term.Row(r).empty()) std::abort();
  }
  return 0;
}
