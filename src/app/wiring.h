// wiring: the one place where the program's modules are connected.
//
// A lower layer that must call up (to report, to redraw, to ask the user, to
// reach a view or a command that lives above it) does so through a hook; the
// menus run their entries' handlers. WireProgram installs every such hook and
// every menu handler the program has, top to bottom in one function, before
// the start-up steps run (each hook copes with its window not existing yet).
// Nothing else in the program installs a hook or a menu handler.
//
// Foreground only: once by ProgramMain, and by tests that run the real
// program. UnwireProgram takes everything out again (tests).
#pragma once

namespace quav {

void WireProgram();
void UnwireProgram();

}  // namespace quav
