/*
 * Sends, receives and edits dump slots, and runs the librarian window over them. Bytes arriving at
 * interrupt time pass through SysexByteReceived into a locked heap block that ReceiveSlot
 * publishes; if the dump is complete, that block becomes the slot's own data. Sending walks a
 * slot's bytes and hands them to the MPU message by message. The window turns keys and clicks into
 * codes for Act, which works on the selected slot through these same functions.
 */
#include "sysx/sysx.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "midi/bank_queue.h"
#include "midi/mpu.h"
#include "platform/progstate.h"
#include "platform/report.h"
#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "song/heapmem.h"
#include "song/ownstring.h"
#include "song/status_hook.h"
#include "song/sysx_slots.h"
#include "sysx/sysx_text.h"
#include "sysx/sysxreq.h"
#include "ui/button.h"
#include "ui/colors.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/listwin.h"
#include "ui/message.h"
#include "ui/notepad.h"
#include "ui/pulldown.h"

namespace quav {

namespace {

constexpr const char* MODULE = "sysx";
constexpr uint8_t MPU_SEND_SYSTEM = 0xDF;
constexpr uint8_t MPU_SYSEX_TO_HOST_ON = 0x97;
constexpr uint8_t MPU_SYSEX_TO_HOST_OFF = 0x96;
constexpr uint32_t RECEIVE_MIN = 100;
constexpr int CTRL_W = 0x17;

// The receive buffer: set and cleared by the foreground with the IRQ
// blocked, filled at interrupt time.
std::atomic<uint8_t*> rx_buffer{nullptr};
// Set before rx_buffer is published, so a handler that sees the buffer also sees its size.
std::atomic<uint32_t> rx_capacity{0};
std::atomic<uint32_t> rx_count{0};

// Kept outside the window object, so the librarian reopens on the slot it was closed on.
int selected = 0;

SysxSlot& Slot(int n) { return sysx_slots[static_cast<size_t>(n)]; }

void SongChanged(uint8_t bits) {
  work_changed = true;
  RefreshStatus(static_cast<uint8_t>(STATUS_FILE | bits));
}

}  // namespace

// The count is stored after the byte and with release order, so a reader who sees count n + 1
// finds buf[n] filled. Without a published buffer the byte is dropped too.
void SysexByteReceived(uint8_t b) {
  uint8_t* buf = rx_buffer.load(std::memory_order_acquire);
  const uint32_t n = rx_count.load(std::memory_order_relaxed);
  if (!buf || n >= rx_capacity.load(std::memory_order_relaxed)) return;  // full: dropped
  buf[n] = b;
  rx_count.store(n + 1, std::memory_order_release);
}

uint32_t SysexBytesReceived() { return rx_count.load(std::memory_order_acquire); }

void SendSlot(int n) {
  if (n < 0 || n >= SYSX_SLOT_COUNT) return;
  // Tested before the slot's contents, so without an MPU even an empty slot beeps; callers that
  // sweep many slots check byte_count first.
  if (!mpu_present) {
    Beep();
    return;
  }
  SysxSlot& s = Slot(n);
  if (s.byte_count == 0 || s.data == NULL_HANDLE) return;
  ShowMessage("Sending System Excluisve slot %d: %u bytes. . .", n, static_cast<unsigned>(s.byte_count));
  // Locked so that the block cannot move while p points into it.
  const auto* p = static_cast<const uint8_t*>(LockHandle(s.data));
  const uint32_t count = s.byte_count;
  uint32_t i = 0;
  // Each message gets its own send command: F0 01 F7 F0 02 F7 goes out as two commands with three
  // bytes each. Sending stops if the byte after a message is not 0xF0, and a message without 0xF7
  // runs to the end of the block.
  while (i < count && p[i] == 0xF0) {
    MpuCommand(MPU_SEND_SYSTEM);
    bool end = false;
    while (i < count && !end) {
      end = p[i] == 0xF7;
      MpuWriteData(p[i++]);
    }
  }
  UnlockHandle(s.data);
  ShowMessage("%s", "");
}

// Drains the queue until TakeQueuedBank gives a negative number. Banks from 64 up and those of
// empty slots are taken off and ignored.
void SendQueuedSlots() {
  for (int bank; (bank = TakeQueuedBank()) >= 0;) {
    if (bank < SYSX_SLOT_COUNT && Slot(bank).byte_count) SendSlot(bank);
  }
}

void SendAutoSlots() {
  for (int n = 0; n < SYSX_SLOT_COUNT; ++n) {
    if ((Slot(n).flags & SYSX_AUTO) && Slot(n).byte_count) SendSlot(n);
  }
}

// Collects the dump in a new block and frees the slot's old data only once a complete dump is in
// hand, so a failed receive leaves the slot as it was. The request callback can follow progress
// through SysexBytesReceived; a null request or a result of 0 discards the data. Gives 1 when the
// slot was filled.
int ReceiveSlot(int n, DumpRequest request) {
  if (n < 0 || n >= SYSX_SLOT_COUNT) return 0;
  const uint32_t capacity = std::min(HeapLargestFree(true), SYSX_BUFFER_MAX);
  const Handle h = capacity < RECEIVE_MIN ? NULL_HANDLE : AllocHandle(capacity);
  if (h == NULL_HANDLE) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
    return 0;
  }
  // The interrupt side writes through this raw address, so the lock is held until the buffer has
  // been withdrawn.
  auto* buf = static_cast<uint8_t*>(LockHandle(h));
  PicMaskPush();
  rx_count.store(0);
  rx_capacity.store(capacity);
  rx_buffer.store(buf, std::memory_order_release);
  PicMaskPop();
  MpuCommand(MPU_SYSEX_TO_HOST_ON);
  const int asked = request ? request(SysexBytesReceived) : 0;
  MpuCommand(MPU_SYSEX_TO_HOST_OFF);
  PicMaskPush();
  // Withdrawn before the count is read, so no late byte can change got.
  rx_buffer.store(nullptr, std::memory_order_release);
  const uint32_t got = rx_count.load();
  PicMaskPop();
  // Just the final byte is tested, so several messages in a row are accepted as one dump.
  const bool complete = asked && got > 0 && buf[got - 1] == 0xF7;
  UnlockHandle(h);
  if (complete) {
    // Gives the unused rest of the block back to the heap; after this the slot owns the handle.
    ResizeHandle(h, got);
    SysxSlot& s = Slot(n);
    FreeSlotData(s);
    s.data = h;
    s.byte_count = static_cast<uint16_t>(got);
    return 1;
  }
  FreeHandle(h);
  if (got > 0) {
    // A buffer filled to its last byte counts as overflowed, since further bytes would have been
    // dropped.
    ShowError(got >= capacity ? "Buffer overflowed" : "A complete SYSX message was not received",
              "Discarding received data");
  }
  return 0;
}

int SelectedSlot() { return selected; }

void ResetLibrarian() {
  selected = 0;
  // Cleared first, so a byte arriving during the reset finds no buffer. The block itself belongs
  // to ReceiveSlot and is not freed here.
  rx_buffer.store(nullptr);
  rx_capacity.store(0);
  rx_count.store(0);
}

namespace {

constexpr int WIN_ROWS = 20;
constexpr int WIN_COLS = 72;
constexpr int LIST_ROWS = 14;
constexpr int LIST_COLS = 43;
constexpr int NAME_COL = 5;  // of a list line
constexpr int BUTTON_COUNT = 7;

void DrawSlotRows(Window* w, int start_row, int n, int first, int current) {
  for (int r = start_row; r < start_row + n; ++r) {
    // Rows count from the list's top slot: with first 10, row 2 shows slot 12.
    const int i = first + r;
    if (i < 0 || i >= SYSX_SLOT_COUNT) break;
    const SysxSlot& s = Slot(i);
    if (i == current) SwapColors(w);
    MoveCursor(w, r, 0);
    // SYSX_NAME_MAX is both width and precision, so short names are padded and long ones cut,
    // which keeps the columns aligned.
    WindowPrintf(w, " %2d: %-*.*s %5u %-4s", i, SYSX_NAME_MAX, SYSX_NAME_MAX,
                 s.name ? s.name : "-------------------------", static_cast<unsigned>(s.byte_count),
                 (s.flags & SYSX_AUTO) ? "YES" : "no");
    if (i == current) SwapColors(w);
  }
}

// The notepad over the slot's text until the user keeps a text that
// converts, or gives up. 1 when the slot changed.
int EditSlot(int n) {
  SysxSlot& s = Slot(n);
  std::string text;
  // The compaction moves the slot's block: its address is taken after it.
  const uint32_t limit = std::min(HeapLargestFree(true), SYSX_BUFFER_MAX);
  const auto* bytes = s.data == NULL_HANDLE ? nullptr : static_cast<const uint8_t*>(HandlePtr(s.data));
  // The text may take limit - 1 characters because length below adds one for the terminator.
  if (limit < 10 || !SlotToText(bytes, bytes ? s.byte_count : 0, &text, limit - 1)) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
    return 0;
  }
  uint32_t length = static_cast<uint32_t>(text.size() + 1);
  const Handle h = AllocHandle(length);
  if (h == NULL_HANDLE) {
    ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "");
    return 0;
  }
  std::memcpy(HandlePtr(h), text.c_str(), length);
  int changed = 0;
  for (;;) {
    length = RunNotepad(h, length, 0, WIN_ROWS, "System Exclusive Edit", SYSX_BUFFER_MAX);
    const int keep = AskYesNo("Keep editing changes?", 1);
    // A negative answer goes back to the notepad with the text as it stands.
    if (keep < 0) continue;
    if (keep == 0) break;
    ShowPleaseWait();
    work_changed = true;
    std::vector<uint8_t> out;
    const HexResult r = TextToSlot(static_cast<const char*>(HandlePtr(h)), length - 1, &out);
    if (r == HexResult::BadNumber) {
      ShowError("You entered a bad number I couldn't convert!", "Press a key to return to notepad and fix it.");
      continue;
    }
    if (r == HexResult::BadStart) {
      ShowError("The first byte is not 'f0'!", "Press a key to return to notepad and add it.");
      continue;
    }
    if (r == HexResult::BadEnd) {
      ShowError("The last byte is not 'f7'!", "Press a key to return to notepad and add it.");
      continue;
    }
    // Any result left besides Ok takes the same path as a failed allocation. The old block is
    // freed only after the new one is filled, so the slot keeps its bytes when this fails.
    const Handle data = r == HexResult::Ok ? AllocHandle(static_cast<uint32_t>(out.size())) : NULL_HANDLE;
    if (data == NULL_HANDLE) {
      ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "Pre-editing buffer contents were kept");
      break;
    }
    std::memcpy(HandlePtr(data), out.data(), out.size());
    FreeSlotData(s);
    s.data = data;
    s.byte_count = static_cast<uint16_t>(out.size());
    changed = 1;
    break;
  }
  FreeHandle(h);
  return changed;
}

// Used in the order Open, Run, Close; Close must also follow a failed Open, to release what had
// been made by then.
class Librarian {
 public:
  bool Open();
  void Run();
  void Close();

 private:
  // false: close the window.
  bool Act(int code);
  void Changed(uint8_t bits) {
    SongChanged(bits);
    Redraw();
  }
  void Redraw() {
    SetListCount(&list_, SYSX_SLOT_COUNT);
    SetListCurrent(&list_, selected);
    RefreshWindow(w_);
  }
  void Name();

  Window* w_ = nullptr;
  ListWindow list_{};
  Button buttons_[BUTTON_COUNT] = {
      {"Send", 0, 3, 48, BUTTON_SINGLE, nullptr, 0, 0},     {"Send All", 6, 3, 59, BUTTON_SINGLE, nullptr, 0, 0},
      {"Receive", 0, 6, 48, BUTTON_SINGLE, nullptr, 0, 0},  {"Edit", 0, 6, 59, BUTTON_SINGLE, nullptr, 0, 0},
      {"Name", 0, 9, 48, BUTTON_SINGLE, nullptr, 0, 0},     {"Auto", 0, 9, 59, BUTTON_SINGLE, nullptr, 0, 0},
      {"Exit", 1, 13, 48, BUTTON_DOUBLE, nullptr, 0, 0},
  };
  bool buttons_made_ = false;
};

bool Librarian::Open() {
  const ColorSet& c = screen_colors[COLORS_DIALOG];
  w_ = NewWindow(WIN_ROWS, WIN_COLS, 0, SCREEN_COLS / 2 - WIN_COLS / 2);
  if (!w_) return false;
  w_->flags = static_cast<uint8_t>((w_->flags | WIN_KEEP_CURSOR) & ~WIN_SCROLL);
  SetColors(w_, c.fg, c.bg);
  ClearWindow(w_);
  BoxWindow(w_, "d", ' ');
  WindowPrintfAt(w_, 1, 2, " %3s %-*s %5s %-4s", "Num", SYSX_NAME_MAX, "Name", "Bytes", "Auto");
  list_.rows = LIST_ROWS;
  list_.cols = LIST_COLS;
  list_.draw_rows = DrawSlotRows;
  if (!CreateList(&list_, w_, 3, 2, c.fg, c.bg, selected, SYSX_SLOT_COUNT)) return false;
  buttons_made_ = CreateButtons(w_, buttons_, BUTTON_COUNT, c.hot, c.fg) != 0;
  return buttons_made_;
}

void Librarian::Close() {
  // Buttons and list were made on the window, so they go before it. Each part is tested because
  // Open may have stopped halfway.
  if (buttons_made_) DeleteButtons(buttons_, BUTTON_COUNT);
  if (list_.window) DeleteList(&list_);
  if (w_) DeleteWindow(w_);
  w_ = nullptr;
}

void Librarian::Name() {
  SysxSlot& s = Slot(selected);
  char buf[SYSX_NAME_MAX + 1] = {};
  if (s.name) std::snprintf(buf, sizeof buf, "%s", s.name);
  static const int end_keys[] = {KEY_ENTER, 0};
  // Works on a copy, so the stored name is untouched if the edit gives false. The row counts from
  // the list's top: slot 20 with first 10 is edited on row 10.
  if (!EditText(list_.window, buf, selected - list_.first, NAME_COL, 0, SYSX_NAME_MAX, false, end_keys)) {
    Redraw();
    return;
  }
  const char* start = buf;
  while (*start == ' ') ++start;
  // A name of blanks only removes the name, leaving the pointer null as for an unnamed slot.
  if (*start) {
    SetString(&s.name, start);
  } else {
    FreeString(&s.name);
  }
  Changed(0);
}

bool Librarian::Act(int code) {
  SysxSlot& s = Slot(selected);
  // Letters work in either case.
  switch (std::toupper(code)) {
    case 'S':
      if (s.byte_count) {
        SendSlot(selected);
      } else {
        Beep();
      }
      break;
    case 'L':
      for (int n = 0; n < SYSX_SLOT_COUNT; ++n) {
        if (Slot(n).byte_count) SendSlot(n);
      }
      break;
    case 'R':
      if (s.byte_count) {
        if (AskYesNo("Discard slot's current contents?", 0) != 1) break;
        // Freed ahead of the receive, which makes room for the dump but means a failed receive
        // leaves the slot empty.
        FreeSlotData(s);
        Changed(STATUS_COUNTS);
      }
      if (ReceiveSlot(selected, RequestDump)) Changed(STATUS_COUNTS);
      RedrawScreen();
      break;
    case 'E':
      if (EditSlot(selected)) Changed(STATUS_COUNTS);
      RedrawScreen();
      break;
    case 'N':
      Name();
      break;
    case 'A':
      s.flags ^= SYSX_AUTO;
      Changed(0);
      break;
    case 'X':
    case KEY_ENTER:
    case KEY_ESCAPE:
      return false;
    default:
      break;
  }
  return true;
}

void Librarian::Run() {
  PushHelpTopic("SYSTEM EXCLUSIVE LIBRARIAN");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_WHEEL);
  HideCursor();
  RefreshWindow(w_);
  for (bool open = true; open;) {
    const int input = WaitInput();
    // The list sees the input first, and selected follows it before anything else runs, so the
    // commands below act on the highlighted slot.
    const int taken = ListKey(&list_, input);
    selected = list_.current;
    if (taken) continue;
    int code = 0;
    if (input == INPUT_MOUSE) {
      code = ButtonClick(buttons_, BUTTON_COUNT);
    } else if (input == KEY_DEL) {
      if (Slot(selected).byte_count && AskYesNo("Erase this slot?", 0) == 1) {
        FreeSlotData(Slot(selected));
        Changed(STATUS_COUNTS);
      }
      RedrawScreen();
      continue;
    } else if (input == CTRL_W) {
      // The handler is read from the menu bar at each press, and Ctrl-W beeps while none is set.
      // This branch must precede the general one, which would pass 0x17 to Act as a command.
      const MenuHandler box = menu_bar.menus[MENU_SETTINGS].items[SET_SWITCH_BOX].handler;
      if (box) {
        box();
      } else {
        Beep();
      }
      RedrawScreen();
      continue;
    } else if (input > 0 && input < 256) {
      code = input;
      ButtonKey(std::toupper(input), buttons_, BUTTON_COUNT);
    }
    // A code of 0 means there is no command to run, and the window stays open.
    if (code) open = Act(code);
  }
  PopInputMask();
  PopHelpTopic();
}

}  // namespace

void SysexLibrarian() {
  Librarian lib;
  if (!lib.Open()) {
    // Needed before the error is shown, since Open may have left a window behind.
    lib.Close();
    RedrawScreen();
    InternalError(MODULE, __LINE__, common_text[TXT_OUT_OF_WINDOW_MEMORY]);
    return;
  }
  lib.Run();
  lib.Close();
  ShowCursor();
  RedrawScreen();
}

}  // namespace quav
