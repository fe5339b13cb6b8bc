/*
 * Turns the bytes a terminal sends into key and mouse events. Feed hands each byte to the handler
 * for the current state; Ground takes plain characters and starts sequences, the other handlers
 * follow a sequence to its end, and finished events enter a ring queue that Next empties in order.
 * A lone Escape looks just like the start of a sequence, so only time can tell them apart: the
 * caller has to go on calling Poll while no bytes arrive, or the key stays undelivered.
 */
#include "platform/term/keydecode.h"

#include "platform/term/cp437.h"

namespace quav {

namespace {

// Keys without a character, in the order of kSpecial below.
enum Special : int {
  // The function keys must stay consecutive, because the decoders reach them by adding an offset
  // to SK_F1.
  SK_F1 = 0,  // SK_F1 + 0..11 are F1..F12
  SK_HOME = 12, SK_UP, SK_PGUP, SK_LEFT, SK_RIGHT, SK_END, SK_DOWN, SK_PGDN, SK_INS, SK_DEL,
  SK_COUNT
};

// Scan codes: plain, with Shift, with Ctrl, with Alt. The PC keyboard gives
// the plain code for shifted cursor keys (the shift state tells them apart).
struct Scan {
  uint8_t plain, shift, ctrl, alt;
};
constexpr Scan kSpecial[SK_COUNT] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
};

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) to
// shift-state bits.
uint8_t ShiftFromModifier(int param) {
  // 0 and 1 both mean no modifier. A 6 gives bits 5, which is Shift plus Ctrl; Meta is reported as
  // Alt.
  if (param < 2) return 0;
  int bits = param - 1;
  uint8_t s = 0;
  if (bits & 1) s |= SHIFT_LEFT;
  if (bits & (2 | 8)) s |= SHIFT_ALT;
  if (bits & 4) s |= SHIFT_CTRL;
  return s;
}

// Number in "CSI n ~" to a special key, or -1. rxvt and the Linux console send
// Shift-F3..F10 as 25~..34~.
int TildeKey(int n, uint8_t& shift) {
  // The numbering has gaps at 16, 22, 27 and 30, hence the separate ranges: 15 is F5 and 17 is F6.
  // shift is only added to, never cleared.
  switch (n) {
    case 1: case 7: return SK_HOME;
    case 2: return SK_INS;
    case 3: return SK_DEL;
    case 4: case 8: return SK_END;
    case 5: return SK_PGUP;
    case 6: return SK_PGDN;
    case 11: case 12: case 13: case 14: case 15: return SK_F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return SK_F1 + 5 + n - 17;
    case 23: return SK_F1 + 10;
    case 24: return SK_F1 + 11;
    case 25: case 26: shift |= SHIFT_LEFT; return SK_F1 + 2 + n - 25;
    case 28: case 29: shift |= SHIFT_LEFT; return SK_F1 + 4 + n - 28;
    case 31: case 32: case 33: case 34: shift |= SHIFT_LEFT; return SK_F1 + 6 + n - 31;
    default: return -1;
  }
}

int ArrowKey(uint8_t c) {
  switch (c) {
    case 'A': case 'a': return SK_UP;
    case 'B': case 'b': return SK_DOWN;
    case 'C': case 'c': return SK_RIGHT;
    case 'D': case 'd': return SK_LEFT;
    default: return -1;
  }
}

}  // namespace

// Reduces the character to its key, then finds that key's scan code. 'w' becomes 'W', the second
// key of the first row, so 0x100 + 0x10 + 1 = 0x111; '!' becomes '1' and gives 0x178.
KeyCode AltKeyFor(uint8_t ch) {
  static const char kRows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const uint8_t kRowScan[3] = {0x10, 0x1E, 0x2C};
  static const char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static const char kUnshifted[] = "1234567890-=[];'`\\,./";
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  for (int i = 0; kShifted[i]; ++i) {
    // No unshifted character appears in kShifted, so going on with the loop cannot translate ch a
    // second time.
    if (ch == static_cast<uint8_t>(kShifted[i])) ch = static_cast<uint8_t>(kUnshifted[i]);
  }
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (ch == static_cast<uint8_t>(kRows[r][i])) return static_cast<KeyCode>(0x100 + kRowScan[r] + i);
    }
  }
  uint8_t scan = 0;
  switch (ch) {
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      scan = static_cast<uint8_t>(0x78 + ch - '1'); break;
    case '0': scan = 0x81; break;
    case '-': scan = 0x82; break;
    case '=': scan = 0x83; break;
    case '[': scan = 0x1A; break;
    case ']': scan = 0x1B; break;
    case ';': scan = 0x27; break;
    case '\'': scan = 0x28; break;
    case '`': scan = 0x29; break;
    case '\\': scan = 0x2B; break;
    case ',': scan = 0x33; break;
    case '.': scan = 0x34; break;
    case '/': scan = 0x35; break;
    case 0x0D: scan = 0x1C; break;
    case 0x08: case 0x7F: scan = 0x0E; break;
    case 0x09: scan = 0xA5; break;
    default: return 0;
  }
  return static_cast<KeyCode>(0x100 + scan);
}

// Drops the sequence in progress but not the queue, so events already decoded still reach the
// reader. Handlers that need the collected values copy them before calling this; utf8_cp_ is left
// as it is.
void KeyDecoder::Reset() {
  state_ = GROUND;
  alt_ = false;
  esc_twice_ = false;
  prefix_ = 0;
  intermediate_ = 0;
  overflow_ = false;
  nparams_ = 0;
  have_digit_ = false;
  for (int& p : params_) p = 0;
  x10_count_ = 0;
  utf8_left_ = 0;
}

void KeyDecoder::Push(const TermEvent& ev) {
  if (q_count_ == kQueue) return;  // the reader is far behind: drop the newest
  queue_[(q_head_ + q_count_) % kQueue] = ev;
  ++q_count_;
}

void KeyDecoder::PushKey(KeyCode k, uint8_t shift) {
  TermEvent ev;
  ev.kind = TermEvent::KEY;
  ev.key = k;
  ev.shift = shift;
  Push(ev);
}

bool KeyDecoder::Next(TermEvent& out) {
  if (q_count_ == 0) return false;
  out = queue_[q_head_];
  q_head_ = (q_head_ + 1) % kQueue;
  --q_count_;
  return true;
}

void KeyDecoder::Feed(uint8_t b, uint64_t now_ms) {
  // A byte that comes too late belongs to new input, so the old sequence is settled first. now_ms
  // must not run backwards: the unsigned difference would become huge and cut off a live sequence.
  if (state_ != GROUND && now_ms - last_ms_ > timeout_ms_) Settle();
  last_ms_ = now_ms;
  switch (state_) {
    case GROUND: Ground(b); break;
    case ESC: EscByte(b); break;
    case CSI: CsiByte(b); break;
    case SS3: Ss3Byte(b); break;
    case CSI_LINUX:
      // ESC [ [ A to E are the Linux console's F1 to F5. One byte decides, so the state is cleared
      // before looking at it.
      Reset();
      if (b >= 'A' && b <= 'E') {
        SpecialKey(SK_F1 + b - 'A', 0);
      } else {
        Ground(b);
      }
      break;
    case X10_MOUSE:
      x10_[x10_count_++] = b;
      if (x10_count_ == 3) {
        // The three raw bytes are buttons, column and row, each offset by 32, with positions
        // counted from 1. Bytes 20 21 21 hex are a left press at column 0, row 0.
        int cb = x10_[0] - 32;
        TermEvent ev;
        ev.kind = TermEvent::MOUSE;
        ev.col = static_cast<int16_t>(x10_[1] > 32 ? x10_[1] - 33 : 0);
        ev.row = static_cast<int16_t>(x10_[2] > 32 ? x10_[2] - 33 : 0);
        ev.shift = static_cast<uint8_t>(((cb & 4) ? SHIFT_LEFT : 0) | ((cb & 8) ? SHIFT_ALT : 0) |
                                        ((cb & 16) ? SHIFT_CTRL : 0));
        ev.motion = (cb & 32) != 0;
        if (cb & 64) {
          // Wheel steps become buttons 4 and 5 and are always a press, since a wheel has no
          // release.
          ev.button = static_cast<uint8_t>(4 + (cb & 1));
          ev.press = true;
        } else if ((cb & 3) == 3) {
          // This older format does not say which button was let go, so the release carries button
          // 3.
          ev.button = 3;
          ev.release = !ev.motion;
        } else {
          ev.button = static_cast<uint8_t>(cb & 3);
          ev.press = !ev.motion;
        }
        Reset();
        Push(ev);
      }
      break;
    case UTF8:
      if ((b & 0xC0) != 0x80) {
        Reset();
        Ground(b);
        break;
      }
      utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) {
        Reset();
        // Reset has not touched utf8_cp_. Characters outside the PC set give -1 and are dropped.
        int c = UnicodeToCp437(utf8_cp_, true);
        if (c > 0) PushKey(static_cast<KeyCode>(c), 0);
      }
      break;
  }
}

void KeyDecoder::Poll(uint64_t now_ms) {
  // A poll settles at exactly the timeout, whereas a byte arriving at that same moment in Feed
  // still continues the sequence.
  if (state_ != GROUND && now_ms - last_ms_ >= timeout_ms_) Settle();
}

// A sequence timed out: what was typed was Escape (or Alt-[ / Alt-O); any
// other partial sequence is dropped.
void KeyDecoder::Settle() {
  State s = state_;
  bool twice = esc_twice_;
  // Nothing followed the introducer, so it can be a typed Alt-[ or Alt-O; with parameters it is a
  // truncated sequence and yields no key.
  bool bare = nparams_ == 0 && !have_digit_ && prefix_ == 0 && intermediate_ == 0;
  bool alt = alt_;
  Reset();
  if (s == ESC) {
    PushKey(KEY_ESCAPE, 0);
    if (twice) PushKey(KEY_ESCAPE, 0);
  } else if (s == CSI && bare) {
    // alt_ records an extra Escape before the introducer, which turns out to have been a key of
    // its own.
    if (alt) PushKey(KEY_ESCAPE, 0);
    PushKey(AltKeyFor('['), SHIFT_ALT);
  } else if (s == SS3 && bare) {
    if (alt) PushKey(KEY_ESCAPE, 0);
    PushKey(AltKeyFor('O'), SHIFT_ALT);
  }
}

void KeyDecoder::Ground(uint8_t b) {
  if (b == 0x1B) {
    Reset();
    state_ = ESC;
    return;
  }
  if (b >= 0x80) {
    // C0 and C1 could only begin overlong forms and bytes above F4 lie beyond Unicode, so none of
    // them starts a character.
    int more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
    if (more == 0) return;  // not a UTF-8 lead byte
    state_ = UTF8;
    utf8_left_ = more;
    utf8_cp_ = b & (0x3F >> more);
    return;
  }
  if (b == 0x7F || b == 0x08) {
    PushKey(KEY_BACKSPACE, 0);
  } else if (b == 0) {
    PushKey(0x103, SHIFT_CTRL);  // Ctrl-@ / Ctrl-Space
  } else if (b < 0x20) {
    // Tab, Enter and line feed have the same codes as Ctrl-I, Ctrl-M and Ctrl-J; they are reported
    // without Ctrl.
    bool ctrl_letter = b != 0x09 && b != 0x0D && b != 0x0A;
    PushKey(b, ctrl_letter ? SHIFT_CTRL : 0);
  } else {
    // The terminal sends no shift state, so Shift is inferred for capital letters only.
    PushKey(b, b >= 'A' && b <= 'Z' ? SHIFT_LEFT : 0);
  }
}

void KeyDecoder::EscByte(uint8_t b) {
  if (b == '[' || b == 'O') {
    bool twice = esc_twice_;
    Reset();
    state_ = b == '[' ? CSI : SS3;
    // A doubled Escape before the introducer is how some terminals send Alt with a special key.
    alt_ = twice;
    return;
  }
  if (b == 0x1B) {
    // At most two Escapes are held back. A third proves that the first was a key, so that one is
    // sent and two stay pending.
    if (esc_twice_) PushKey(KEY_ESCAPE, 0);
    esc_twice_ = true;
    return;
  }
  bool twice = esc_twice_;
  Reset();
  // Of two Escapes before an ordinary character, the first is the key and the second is the Alt
  // prefix: ESC ESC x gives Escape, then Alt-X.
  if (twice) PushKey(KEY_ESCAPE, 0);
  KeyCode alt = b < 0x80 ? AltKeyFor(b) : 0;
  if (alt != 0) {
    PushKey(alt, SHIFT_ALT);
  } else {
    Ground(b);
  }
}

void KeyDecoder::CsiByte(uint8_t b) {
  // This bracket lies in the final-byte range tested below, so it has to be caught first, and only
  // directly after the introducer.
  if (b == '[' && nparams_ == 0 && !have_digit_ && prefix_ == 0 && intermediate_ == 0) {
    state_ = CSI_LINUX;
    return;
  }
  if (b >= '0' && b <= '9') {
    if (nparams_ == 0) nparams_ = 1;
    if (!overflow_) {
      int& p = params_[nparams_ - 1];
      // The limit stops growth at 999999 at most, so a long run of digits cannot overflow the int.
      if (p < 100000) p = p * 10 + (b - '0');
    }
    have_digit_ = true;
  } else if (b == ';' || b == ':') {
    if (nparams_ == 0) nparams_ = 1;
    if (nparams_ < kMaxParams) {
      ++nparams_;
    } else {
      // The sequence is still read to its final byte, so that its tail is not taken for typed
      // text; FinishCsi then discards it.
      overflow_ = true;
    }
  } else if (b >= 0x3C && b <= 0x3F) {
    if (nparams_ == 0 && !have_digit_ && prefix_ == 0) {
      prefix_ = b;
    } else {
      overflow_ = true;  // a marker in the middle: a sequence we do not know
      prefix_ = 0xFF;
    }
  } else if (b >= 0x20 && b <= 0x2F) {
    intermediate_ = b;
  } else if (b >= 0x40 && b <= 0x7E) {
    FinishCsi(b);
  } else if (b == 0x1B) {
    Reset();
    state_ = ESC;
  } else {
    Reset();  // a control byte breaks the sequence; the byte itself is a key
    Ground(b);
  }
}

void KeyDecoder::Ss3Byte(uint8_t b) {
  if (b >= '0' && b <= '9') {  // konsole: SS3 2 P is Shift-F1
    nparams_ = 1;
    params_[0] = params_[0] * 10 + (b - '0');
    have_digit_ = true;
    // Modifier parameters end at 16 (1 plus all four bits), so a larger number is not a key
    // sequence.
    if (params_[0] > 16) Reset();
    return;
  }
  uint8_t shift = ShiftFromModifier(params_[0]);
  bool alt = alt_;
  Reset();
  if (alt) shift |= SHIFT_ALT;
  int arrow = ArrowKey(b);
  static const char kPad[] = "pqrstuvwxy";
  switch (b) {
    case 'A': case 'B': case 'C': case 'D':
      break;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Ctrl-arrows
      shift |= SHIFT_CTRL;
      break;
    case 'H': arrow = SK_HOME; break;
    case 'F': arrow = SK_END; break;
    // Relies on P, Q, R, S being consecutive for F1 to F4. With the digit 2 before it, P carries
    // Shift and becomes 0x154.
    case 'P': case 'Q': case 'R': case 'S': arrow = SK_F1 + b - 'P'; break;
    case 'M': PushKey(KEY_ENTER, shift); return;
    case 'j': PushKey('*', shift); return;
    case 'k': PushKey('+', shift); return;
    case 'm': PushKey('-', shift); return;
    case 'o': PushKey('/', shift); return;
    case 'l': PushKey(',', shift); return;
    case 'n': PushKey('.', shift); return;
    case 'X': PushKey('=', shift); return;
    default:
      for (int i = 0; kPad[i]; ++i) {
        if (b == static_cast<uint8_t>(kPad[i])) {
          // The position in kPad is the digit: 'p' is 0 and 'y' is 9.
          PushKey(static_cast<KeyCode>('0' + i), shift);
          return;
        }
      }
      if (b < 0x20 || b == 0x7F) Ground(b);  // broken sequence: keep the key
      return;
  }
  // Encode the collected shift state back into an xterm modifier parameter.
  int param = 1 + ((shift & SHIFT_LEFT) ? 1 : 0) + ((shift & SHIFT_ALT) ? 2 : 0) +
              ((shift & SHIFT_CTRL) ? 4 : 0);
  SpecialKey(arrow, param);
}

void KeyDecoder::FinishCsi(uint8_t f) {
  int p0 = nparams_ > 0 ? params_[0] : 0;
  int p1 = nparams_ > 1 ? params_[1] : 1;
  uint8_t prefix = prefix_;
  uint8_t inter = intermediate_;
  bool alt = alt_;
  bool bad = overflow_;
  int nparams = nparams_;
  if (prefix == '<' && (f == 'M' || f == 'm') && !bad && inter == 0 && nparams == 3) {
    // Has to run before Reset, because it reads the position and buttons from params_.
    FinishSgrMouse(f == 'm');
    Reset();
    return;
  }
  Reset();
  if (bad || inter != 0 || prefix != 0) return;  // replies and sequences we never asked for
  // A bare CSI M announces the older mouse report, whose three bytes follow the final byte and may
  // have any value, so they get a state of their own.
  if (f == 'M' && nparams == 0) {
    state_ = X10_MOUSE;
    return;
  }
  // Without a modifier parameter p1 is 1, so ESC ESC [ A gives 3, which is Alt: key 0x198.
  int mod = p1 + (alt ? 2 : 0);
  int key = -1;
  uint8_t extra = 0;
  switch (f) {
    case 'A': case 'B': case 'C': case 'D':
      key = ArrowKey(f);
      break;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
      key = ArrowKey(f);
      extra = SHIFT_LEFT;
      break;
    case 'H': key = SK_HOME; break;
    case 'F': key = SK_END; break;
    case 'P': case 'Q': case 'R': case 'S': key = SK_F1 + f - 'P'; break;
    case 'Z':
      PushKey(KEY_SHIFT_TAB, SHIFT_LEFT);
      return;
    case '~': case '^': case '$': case '@':
      key = TildeKey(p0, extra);
      if (f == '^') extra |= SHIFT_CTRL;
      if (f == '$') extra |= SHIFT_LEFT;
      if (f == '@') extra |= SHIFT_CTRL | SHIFT_LEFT;
      break;
    default:
      return;
  }
  if (key < 0) return;
  // Merges the modifiers named by the parameter with those implied by the final byte. CSI 1;5 A
  // gives Ctrl-Up, 0x18D, and CSI 5 ^ gives Ctrl-PgUp, 0x184.
  uint8_t s = static_cast<uint8_t>(ShiftFromModifier(mod) | extra);
  int param = 1 + ((s & SHIFT_LEFT) ? 1 : 0) + ((s & SHIFT_ALT) ? 2 : 0) + ((s & SHIFT_CTRL) ? 4 : 0);
  SpecialKey(key, param);
}

void KeyDecoder::SpecialKey(int key, int modifier_param) {
  if (key < 0 || key >= SK_COUNT) return;
  uint8_t s = ShiftFromModifier(modifier_param);
  const Scan& sc = kSpecial[key];
  // A key has one code per modifier, so Alt wins over Ctrl and Ctrl over Shift, while the event's
  // shift byte keeps them all. Ctrl-Shift-Left is 0x173 with both bits set.
  uint8_t code = (s & SHIFT_ALT) ? sc.alt : (s & SHIFT_CTRL) ? sc.ctrl : (s & SHIFT_LEFT) ? sc.shift : sc.plain;
  PushKey(static_cast<KeyCode>(0x100 + code), s);
}

void KeyDecoder::FinishSgrMouse(bool release) {
  int b = params_[0];
  TermEvent ev;
  ev.kind = TermEvent::MOUSE;
  // Positions arrive counted from 1 and are capped at 999, so they fit int16_t however large the
  // number was; 0 or a missing number gives 0.
  ev.col = static_cast<int16_t>(params_[1] > 0 ? (params_[1] > 1000 ? 999 : params_[1] - 1) : 0);
  ev.row = static_cast<int16_t>(params_[2] > 0 ? (params_[2] > 1000 ? 999 : params_[2] - 1) : 0);
  ev.shift = static_cast<uint8_t>(((b & 4) ? SHIFT_LEFT : 0) | ((b & 8) ? SHIFT_ALT : 0) |
                                  ((b & 16) ? SHIFT_CTRL : 0));
  ev.motion = (b & 32) != 0;
  if (b & 64) {
    ev.button = static_cast<uint8_t>(4 + (b & 1));
    ev.press = !release;
  } else {
    ev.button = static_cast<uint8_t>(b & 3);
    if (release) {
      // Here the final 'm' marks the release, so the event still names the button that was let go.
      ev.release = true;
    } else {
      ev.press = !ev.motion;
    }
  }
  Push(ev);
}

}  // namespace quav
