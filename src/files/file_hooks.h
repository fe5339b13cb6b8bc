// file_hooks: what the work-file code asks of higher layers.
//
// The reader, the writer and the song reset run below the screen and the
// user interface; the program installs these at start-up. Each one may be
// null (quavtool and the tests leave them so), and is then not called.
// Foreground only.
#pragma once

namespace quav {

struct FileHooks {
  void (*refresh_view)() = nullptr;    // redraw the current view
  void (*update_screen)() = nullptr;   // send the composed screen to the display
  void (*show_message)(const char* text) = nullptr;  // one row of text on the message line
};

extern FileHooks file_hooks;

inline void RunFileHook(void (*hook)()) {
  if (hook) hook();
}

}  // namespace quav
