#include "views/eventview.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "midi/mpu.h"
#include "midi/playback.h"
#include "platform/timer.h"
#include "platform/progstate.h"
#include "platform/term/keycodes.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "song/track.h"
#include "time/markers.h"
#include "ui/colors.h"
#include "ui/dialog_items.h"
#include "ui/errbox.h"
#include "ui/help_topic.h"
#include "ui/lineedit.h"
#include "ui/message.h"
#include "ui/scrollbar.h"
#include "views/cmd_loop.h"
#include "views/view_window.h"

namespace quav {
namespace {

ScrollBar bar{};  // trough null while the view is closed
void (*bank_sender)(int) = nullptr;
// A refresh that arrives while a field is being typed waits for the entry
// to end, so that the value is stored into the event it was typed for.
bool editing = false;
bool refresh_pending = false;

constexpr int END_KEYS[] = {KEY_ENTER, 0};
constexpr int CHANNEL_ENTRY_COL = 24;
constexpr int FOLLOW_WAIT_MS = 10;

bool Busy() { return playing || recording; }

const ColorSet& Colors() { return screen_colors[COLORS_VIEW]; }

bool InRegion(uint32_t t) { return t >= from_time && t <= thru_time; }

void ClearRow(Window* w, int row) {
  const ColorSet& c = Colors();
  SetColors(w, c.fg, c.bg);
  MoveCursor(w, row, 0);
  for (int col = 0; col < EVENT_ROW_CHARS; ++col) PutRawChar(w, ' ');
}

void DrawAllRows() {
  Window* w = ViewWindow();
  if (!w) return;
  EventRowRef rows[EVENT_VIEW_ROWS];
  const int n = CollectEventRows(rows);
  for (int r = 0; r < EVENT_VIEW_ROWS; ++r) {
    if (r < n)
      DrawEventRow(r, rows[r], r == event_view.cursor_row);
    else
      ClearRow(w, r);
  }
}

void SetBar() {
  if (!bar.trough) return;
  SetScrollRange(&bar, ListedEventCount());
  SetScrollPosition(&bar, EventOrdinal());
}

void Flush() {
  if (Window* w = ViewWindow()) RefreshWindow(w);
}

// Carries out what a movement key or a follow step asked for.
void Show(const EventViewChange& ch) {
  Window* w = ViewWindow();
  if (!w || !ch.draw) return;
  if (ch.draw & EV_SET_BAR) SetBar();
  const int row = event_view.cursor_row;
  if (ch.draw & EV_DRAW_ALL) {
    DrawAllRows();
  } else if (ch.draw & EV_SCROLL_DOWN) {
    MoveCursor(w, 0, 0);
    InsertLine(w);
    DrawEventRow(1, ch.old, false);
    DrawEventRow(0, CurrentRowRef(), true);
  } else if (ch.draw & EV_SCROLL_UP) {
    MoveCursor(w, 0, 0);
    DeleteLine(w);
    DrawEventRow(EVENT_VIEW_ROWS - 2, ch.old, false);
    DrawEventRow(EVENT_VIEW_ROWS - 1, CurrentRowRef(), true);
  } else if (ch.draw & EV_DRAW_ROWS) {
    DrawEventRow(ch.old_row, ch.old, false);
    DrawEventRow(row, CurrentRowRef(), true);
  } else if (ch.draw & EV_DRAW_CELL) {
    DrawEventRow(row, CurrentRowRef(), true);
  }
  RefreshWindow(w);
}

bool Key(int key) {
  EventViewChange ch;
  if (!EventViewKey(key, &ch)) return false;
  Show(ch);
  return true;
}

void RedrawAll() {
  SetBar();
  DrawAllRows();
  Flush();
}

// After Ins, Del or ".": the song changed or the insertion failed.
void AfterListChange(int result) {
  switch (result) {
    case 1: RedrawAll(); break;
    case -1: ShowError(common_text[TXT_NOT_ENOUGH_MEMORY], "Cannot insert a new event"); break;
    case -2: Beep(); break;
    default: break;
  }
}

// In-place entry of the cursor's field.
void EnterField() {
  Window* w = ViewWindow();
  const Event* e = CurrentEvent();
  if (!w || !e) return;
  const int field = event_view.cursor_column;
  const uint8_t status = e->status;
  const int row = event_view.cursor_row;
  const int col = EventCellAt(field, status).start;
  const ColorSet& c = Colors();
  SetColors(w, c.hot, c.bg);
  if (field == EF_TIME) {
    uint32_t t = e->time();
    if (EditTime(w, &t, row, col, END_KEYS)) StoreEventTime(std::min<uint32_t>(t, TIME_MASK));
  } else if (field == EF_VALUE1 && ((status & 0xF0) == 0x90 || (status & 0xF0) == 0xA0)) {
    int16_t key = static_cast<int16_t>(EventShownValue(field));
    if (EditPitch(w, &key, row, col, false, END_KEYS)) StoreEventValue(field, key);
  } else if (field == EF_DURATION) {
    uint16_t d = static_cast<uint16_t>(EventShownValue(field));
    if (EditUnsigned(w, &d, row, col, 0, 65535, false, END_KEYS)) StoreEventValue(field, d);
  } else {
    int low = 0, high = 0;
    if (EventEntryRange(field, &low, &high)) {
      int16_t v = static_cast<int16_t>(EventShownValue(field));
      if (EditInt(w, &v, row, field == EF_CHANNEL ? CHANNEL_ENTRY_COL : col, low, high, false, END_KEYS))
        StoreEventValue(field, v);
    }
  }
  SetColors(w, c.fg, c.bg);
}

// A press on the scroll bar; false when it was not on it.
bool BarClick() {
  switch (ScrollBarClick(&bar)) {
    // A line step is one event, as Up and Down.
    case SCROLL_LINE_BACK: return Key(KEY_UP);
    case SCROLL_LINE_FORWARD: return Key(KEY_DOWN);
    case SCROLL_PAGE_BACK: return Key(KEY_PGUP);
    case SCROLL_PAGE_FORWARD: return Key(KEY_PGDN);
    case SCROLL_TO_START: return Key(KEY_HOME);
    case SCROLL_TO_END: return Key(KEY_END);
    case SCROLL_DRAGGED: {
      const int64_t delta = int64_t{bar.position} - int64_t{EventOrdinal()};
      StepEventCursor(static_cast<int>(std::clamp<int64_t>(delta, -0x7FFFFFFF, 0x7FFFFFFF)));
      SetNowAtCursor();
      RedrawAll();
      return true;
    }
    default:
      return false;
  }
}

// A left press in the window at (row, col).
void LeftClick(int row, int col) {
  const bool twice = MouseDoubleClick(0);
  const int field = EventFieldAtX(col);
  if (field < 0) return;
  event_view.cursor_row += StepEventCursor(row - event_view.cursor_row);
  event_view.cursor_column = field;
  RedrawAll();
  if (twice) {
    EditEventCell(KEY_ENTER);
    return;
  }
  DragStepsCell(EditEventCell);
}

bool Mouse() {
  Window* w = ViewWindow();
  if (!w) return false;
  if (LastInputSource() == INPUT_WHEEL) {
    // Over the view or its bar: as many steps of the bar's arrows (Up, Down).
    const int n = WheelLines(w, &bar);
    for (int i = 0; i < (n < 0 ? -n : n); ++i) Key(n < 0 ? KEY_UP : KEY_DOWN);
    return true;
  }
  if ((LastInputSource() & INPUT_LEFT_DOWN) && BarClick()) return true;
  if (!MouseInWindow(w, 0) || !(LastInputSource() & INPUT_LEFT_DOWN)) return false;
  LeftClick(MouseRowIn(w, 0), MouseColumnIn(w, 0));
  return true;
}

bool HandleInput(int key) {
  if (key == INPUT_MOUSE) return Mouse();
  switch (key) {
    case KEY_ENTER:
    case '+':
    case '-':
    case '[':
    case ']':
      EditEventCell(key);
      return true;
    case KEY_INS:
      AfterListChange(InsertEventAtCursor());
      return true;
    case KEY_DEL:
      AfterListChange(DeleteEventAtCursor());
      return true;
    case '.':
      AfterListChange(ReinsertDeletedEvent());
      return true;
    case ' ':
      if (!space_selects && !(ShiftState() & (SHIFT_LEFT | SHIFT_RIGHT))) return false;
      AuditionEvent();
      return true;
    default:
      return Key(key);
  }
}

// While the song runs: the list follows Now until input arrives.
void FollowNow() {
  while (Busy() && !InputReady()) {
    RunPeriodicJobs();
    EventViewChange ch;
    ch.draw = FollowNowStep(ShiftState() & SHIFT_SCROLL_LOCK, &ch);
    Show(ch);
    if (!InputReady()) PumpInput(FOLLOW_WAIT_MS);
  }
}

void MidiSend(std::initializer_list<uint8_t> bytes) { MpuCommand(MPU_WANT_TO_SEND, bytes); }

}  // namespace

void SetEventBankSender(void (*send_bank)(int)) { bank_sender = send_bank; }
bool EventBankSenderInstalled() { return bank_sender != nullptr; }

void DrawEventRow(int row, const EventRowRef& ref, bool current) {
  Window* w = ViewWindow();
  if (!w || row < 0 || row >= EVENT_VIEW_ROWS) return;
  const ColorSet& c = Colors();
  char text[96];
  uint32_t time = song_end;
  uint8_t status = 0;
  if (ref.end_all) {
    FormatEndAllRow(text, sizeof text);
  } else {
    const Event& e = StreamEvents(tracks[static_cast<size_t>(ref.track)].stream)[ref.index];
    FormatEventRow(ref.track, e, text, sizeof text);
    time = e.time();
    status = e.status;
  }
  SetColors(w, InRegion(time) ? c.hot : c.fg, c.bg);
  MoveCursor(w, row, 0);
  PutRawString(w, text);
  SetColors(w, c.fg, c.bg);
  if (!current) return;
  int field = EF_TIME;
  if (!ref.end_all) {
    event_view.cursor_column = std::clamp(event_view.cursor_column, 0, EventFieldCount(status) - 1);
    field = event_view.cursor_column;
  }
  const EventCellPlace p = EventCellAt(field, status);
  SetAreaColors(w, row, p.start, row, p.start + p.width - 1, c.bg, c.fg);
}

void EditEventCell(int key) {
  editing = true;
  const EventCellResult r = StepEventCell(key);
  if (r == EC_ENTRY) EnterField();
  editing = false;
  if (r == EC_REFUSED) Beep();
  if (refresh_pending) {
    refresh_pending = false;
    RefreshEventView();
  } else if (r != EC_NOTHING && r != EC_REFUSED) {
    // A moved event re-positions the list; redrawing every row covers both.
    RedrawAll();
  }
}

int SoundEventUntilKey(int t, const Event& e) {
  const Track& tr = tracks[static_cast<size_t>(t)];
  const uint8_t kind = e.status & 0xF0;
  const uint8_t channel = static_cast<uint8_t>(tr.channel >= 0 && tr.channel <= 15 ? tr.channel : e.status & 0x0F);
  const uint8_t status = static_cast<uint8_t>(kind | channel);
  // Seven-bit data, as playback sends them: a byte from a file may have
  // the top bit set, and on the wire it would be a status byte.
  const uint8_t data1 = e.data1 & 0x7F;
  const uint8_t data2 = e.data2 & 0x7F;
  uint8_t key = 0;
  if (kind == 0x90) {
    int k = data1 + tr.key_plus;
    if (k < 0) k = data1 % 12;
    if (k > 127) k = k % 12 + 108;
    key = static_cast<uint8_t>(k);
    const int velocity = std::clamp(data2 + tr.vel_plus, 1, 127);
    MidiSend({status, key, static_cast<uint8_t>(velocity)});
  } else if (kind == 0xF0) {
    if (!bank_sender || e.data1 >= 64) {
      Beep();
      return -1;
    }
    bank_sender(e.data1);
  } else if (kind == 0xC0 || kind == 0xD0) {
    MidiSend({status, data1});
  } else if (kind >= 0x80) {
    MidiSend({status, data1, data2});
  } else {
    Beep();
    return -1;
  }
  const int next = WaitKey();
  UngetKey(next);
  if (kind == 0x90) MidiSend({status, key, 0});
  return next;
}

void AuditionEvent() {
  int t = 0;
  const Event* cur = CurrentEvent(&t);
  if (Busy() || !mpu_present || !cur) {
    Beep();
    return;
  }
  const Event e = *cur;
  if (SoundEventUntilKey(t, e) == ' ') Key(KEY_DOWN);
}

bool OpenEventView() {
  Window* w = ViewWindow();
  if (!w) return false;
  const ColorSet& c = Colors();
  // Without a bar the list still works: its position is only not shown.
  if (!bar.trough)
    CreateScrollBar(w, &bar, 0, VIEW_WINDOW_COLS - 1, EVENT_VIEW_ROWS - 1, VIEW_WINDOW_COLS - 1, c.fg, c.bg);
  bar.line_step = 1;
  bar.page_step = EVENT_VIEW_PAGE;
  BuildViewTracks();
  SeekEventTime(now);
  DrawViewHeader(EVENT_VIEW_HEADER);
  RedrawAll();
  if (Window* h = ViewHeaderWindow()) RefreshWindow(h);
  return true;
}

void CloseEventView() { DeleteScrollBar(&bar); }

int RunEventView() {
  PushHelpTopic("EVENT VIEW");
  PushInputMask();
  SetInputMask(INPUT_KEY | INPUT_LEFT_DOWN | INPUT_RIGHT_DOWN | INPUT_WHEEL);
  int key;
  for (;;) {
    if (Busy()) {
      FollowNow();
      if (Busy()) {
        key = WaitInput();
        break;
      }
    }
    key = WaitInput();
    if (!HandleInput(key)) break;
  }
  PopInputMask();
  PopHelpTopic();
  return key;
}

void RedrawEventView() { DrawAllRows(); }

void RefreshEventView() {
  if (editing) {
    refresh_pending = true;
    return;
  }
  if (!ViewWindow()) return;
  BuildViewTracks();
  SeekEventTime(now);
  RedrawAll();
}

void RefreshEventViewForNow() { RefreshEventView(); }

ViewOps EventViewOps() {
  return {.open = OpenEventView, .close = CloseEventView, .run = RunEventView, .redraw = RedrawEventView,
          .refresh = RefreshEventView, .refresh_for_now = RefreshEventViewForNow};
}

}  // namespace quav
