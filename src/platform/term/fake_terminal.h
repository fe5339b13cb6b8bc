// fake_terminal: an in-memory terminal for tests and scripted runs.
//
// It interprets what the program writes the way an xterm-like terminal would
// (cursor moves, colours, clearing, scroll regions, UTF-8 text) and keeps the
// 25 x 80 screen a person would see: PC character codes and PC attributes.
// Input is scripted: byte strings as a terminal sends them for keys and SGR
// mouse reports, each available after a gap of fake time. The fake clock
// advances only when a read waits for input that is not there yet, or when
// a test advances it. Foreground only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/term/termdev.h"

namespace quav {

class FakeTerminal final : public TermDevice {
 public:
  static constexpr int ROWS = 25;
  static constexpr int COLS = 80;

  FakeTerminal();

  // TermDevice
  void Write(const char* bytes, size_t n) override;
  int Read(uint8_t* buf, int max, int wait_ms) override;
  uint64_t NowMs() override { return now_ms_; }
  uint32_t EscapeTimeoutMs() override { return escape_timeout_ms_; }
  bool MouseAvailable() override { return true; }
  void EnableMouse(bool on) override { mouse_on_ = on; }
  bool TakeRepaintRequest() override;
  void LeaveScreen() override {
    on_screen_ = false;
    ++times_left_;
  }
  void ReturnToScreen() override {
    on_screen_ = true;
    repaint_ = true;
  }

  // Scripted input: bytes that arrive gap_ms after the previous chunk was read.
  void Type(const std::string& bytes, uint32_t gap_ms = 0);
  // An SGR mouse report: button 0 left, 1 middle, 2 right; col/row 0-based.
  void Mouse(int button, int col, int row, bool press, bool motion = false);
  bool InputPending() const { return !input_.empty(); }
  void AdvanceMs(uint64_t ms) { now_ms_ += ms; }
  void SetEscapeTimeout(uint32_t ms) { escape_timeout_ms_ = ms; }
  void RequestRepaint() { repaint_ = true; }  // as after a stop and continue
  // Show bytes 0x80-0xFF as PC characters instead of decoding UTF-8.
  void SetRawCp437(bool on) { raw_cp437_ = on; }
  // Forget everything on the screen (as a terminal does after being reset).
  void Scramble(uint8_t ch);

  // What a person sees.
  std::string Row(int r) const;             // UTF-8 text of the 80 cells
  std::string RowCodes(int r) const;        // the 80 cells as code page 437 bytes
  uint8_t Char(int r, int c) const { return cells_[r][c].ch; }
  uint8_t Attr(int r, int c) const { return cells_[r][c].attr; }
  int CursorRow() const { return cur_row_; }
  int CursorCol() const { return cur_col_; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorShape() const { return cursor_shape_; }  // the CSI Ps SP q value last set
  bool MouseOn() const { return mouse_on_; }
  // False between LeaveScreen and ReturnToScreen; how often it was left.
  bool OnScreen() const { return on_screen_; }
  int TimesLeft() const { return times_left_; }
  int Bells() const { return bells_; }
  const std::string& Output() const { return output_; }  // every byte written
  void ClearOutput() { output_.clear(); }

 private:
  struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
  };
  struct Chunk {
    std::string bytes;
    uint32_t gap_ms;
  };

  void Byte(uint8_t b);
  void Text(uint32_t code_point);
  void Control(uint8_t b);
  void Sequence(uint8_t final_byte);
  void Sgr();
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  void LineFeed();

  Cell cells_[ROWS][COLS];
  int cur_row_ = 0;
  int cur_col_ = 0;
  int top_margin_ = 0;
  int bottom_margin_ = ROWS - 1;
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, bright_fg_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  bool mouse_on_ = false;
  bool on_screen_ = true;
  int times_left_ = 0;
  bool raw_cp437_ = false;
  bool repaint_ = false;
  int bells_ = 0;
  // parser
  enum { GROUND, ESC, CSI, UTF8 } state_ = GROUND;
  std::string params_;
  uint8_t intermediate_ = 0;
  uint32_t utf8_cp_ = 0;
  int utf8_left_ = 0;

  std::string output_;
  std::deque<Chunk> input_;
  uint64_t now_ms_ = 1000;
  uint64_t last_read_ms_ = 1000;
  uint32_t escape_timeout_ms_ = 100;
};

}  // namespace quav
