/*
 * Holds the active device as a plain pointer and never deletes it.
 */
#include "platform/term/termdev.h"

namespace quav {

namespace {
TermDevice* g_active = nullptr;
}

TermDevice* ActiveTerminal() { return g_active; }
void SetActiveTerminal(TermDevice* dev) { g_active = dev; }

}  // namespace quav
