/*
 * Feeds KeyDecoder the byte sequences that terminals send and checks the key and mouse events that
 * come out. Time is passed in as plain millisecond numbers, so the Escape timeout is tested
 * without waiting. Bytes go in through Feed, Poll settles what silence has ended, and Next hands
 * out finished events until there are none.
 */
#include "platform/term/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quav {
namespace {

// Feeds bytes 1 ms apart, then lets the Escape timeout pass.
std::vector<int> Decode(const std::string& bytes, std::vector<TermEvent>* mouse = nullptr) {
  // The timeout is 50 ms, so bytes 1 ms apart always belong together.
  KeyDecoder d(50);
  uint64_t t = 1000;
  std::vector<int> keys;
  // Mouse events go to the caller's list if there is one and are otherwise discarded, so they
  // never mix with the keys.
  auto drain = [&] {
    TermEvent ev;
    while (d.Next(ev)) {
      if (ev.kind == TermEvent::KEY) keys.push_back(ev.key);
      else if (mouse) mouse->push_back(ev);
    }
  };
  for (char c : bytes) {
    d.Feed(static_cast<uint8_t>(c), t++);
    drain();
  }
  // This is 101 ms after the last byte, enough to settle an unfinished sequence: a lone Escape
  // becomes 27, and ESC [ becomes Alt-[.
  d.Poll(t + 100);
  drain();
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

// Keys without a character are 0x100 plus their PC scan code: F1 is 0x3B and gives 0x13B. Some
// literals are split, as in "\x1b" "f", because a hex escape takes in every hex digit that follows
// and would swallow the f.
TEST(KeyDecoder, KeysOfEveryTerminal) {
  const Case cases[] = {
      {"letter", "a", {97}},
      {"Enter, Tab, Backspace DEL and BS", "\r\t\x7f\x08", {13, 9, 8, 8}},
      {"Ctrl-C and Ctrl-Z are keys", "\x03\x1a", {3, 26}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x13B, 0x13C, 0x13D, 0x13E}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x13F, 0x140, 0x141, 0x142, 0x143, 0x144}},
      {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0x13B, 0x13C, 0x13D, 0x13E}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x13B, 0x13C, 0x13D, 0x13E, 0x13F}},
      {"arrows CSI and SS3", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD", {0x148, 0x150, 0x14D, 0x14B, 0x148, 0x14B}},
      {"Home/End forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
       {0x147, 0x147, 0x147, 0x147, 0x14F, 0x14F, 0x14F, 0x14F}},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x149, 0x151, 0x152, 0x153}},
      {"Shift-Tab", "\x1b[Z", {0x10F}},
      {"xterm Shift/Ctrl/Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0x154, 0x15E, 0x168}},
      {"konsole Shift-F1", "\x1bO2P", {0x154}},
      {"modified F-keys with ~", "\x1b[15;2~\x1b[21;5~\x1b[17;3~", {0x158, 0x167, 0x16D}},
      {"Shift/Ctrl/Alt-F3 look like a position report", "\x1b[1;2R\x1b[1;5R", {0x156, 0x160}},
      {"rxvt Shift-F3..F10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~", {0x156, 0x157, 0x158, 0x159, 0x15A, 0x15D}},
      {"rxvt Ctrl-F1 and Ctrl-F10", "\x1b[11^\x1b[21^", {0x15E, 0x167}},
      {"Ctrl-arrows xterm", "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B", {0x173, 0x174, 0x18D, 0x191}},
      {"Ctrl-arrows rxvt", "\x1bOd\x1bOc", {0x173, 0x174}},
      {"Ctrl-Home/End/PgUp/PgDn xterm", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", {0x177, 0x175, 0x184, 0x176}},
      {"Ctrl-Home/End/PgUp/PgDn rxvt", "\x1b[7^\x1b[8^\x1b[5^\x1b[6^", {0x177, 0x175, 0x184, 0x176}},
      {"Shift-arrows keep the plain code", "\x1b[1;2A\x1b[a", {0x148, 0x148}},
      {"Alt-letters by Escape prefix", "\x1b" "f\x1bq\x1bm\x1bZ", {0x121, 0x110, 0x132, 0x12C}},
      {"Alt-digits", "\x1b" "1\x1b" "0", {0x178, 0x181}},
      {"Escape then F4 is Alt-F4", "\x1b\x1bOS", {0x16B}},
      {"xterm Alt-F4", "\x1b[1;3S", {0x16B}},
      {"lone Escape after the timeout", "\x1b", {27}},
      {"Escape Escape then a letter", "\x1b\x1b" "a", {27, 0x11E}},
      {"ESC [ alone is Alt-[", "\x1b[", {0x11A}},
      {"ESC O alone is Alt-O", "\x1bO", {0x118}},
      {"UTF-8 letter to the PC set", "\xc3\xa9", {0x82}},
      {"unknown sequence dropped, next key kept", "\x1b[99;9zq", {'q'}},
      {"reply to a query dropped", "\x1b[?62;c\x1b[>1;2cz", {'z'}},
      {"control byte breaks a sequence and is kept", "\x1b[1;\rx", {13, 'x'}},
      {"bad UTF-8 continuation keeps the next byte", "\xc3" "a", {'a'}},
      {"over-long parameters dropped", "\x1b[1;2;3;4;5;6;7;8;9Ak", {'k'}},
      {"stray continuation byte ignored", "\x80y", {'y'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// In sequences the modifier parameter is one more than its bits: 2 is Shift, and 6 - 1 = 5 is
// Shift plus Ctrl. No Poll is made, so each case must be complete with its last byte.
TEST(KeyDecoder, ShiftStateComesWithTheKey) {
  KeyDecoder d(50);
  TermEvent ev;
  struct {
    std::string bytes;
    uint8_t shift;
  } cases[] = {{"\x1b[1;2H", SHIFT_LEFT}, {"\x1b[1;6D", SHIFT_LEFT | SHIFT_CTRL}, {"x", 0}, {"X", SHIFT_LEFT},
               {"\x1b" "f", SHIFT_ALT}, {"\x01", SHIFT_CTRL}};
  for (auto& c : cases) {
    for (char b : c.bytes) d.Feed(static_cast<uint8_t>(b), 5);
    ASSERT_TRUE(d.Next(ev)) << c.bytes;
    EXPECT_EQ(ev.shift, c.shift) << c.bytes;
  }
}

// Each byte restarts the timeout. The '5' at 160 is past the first deadline of 150 but only 39 ms
// after the '1', so the F5 sequence still holds together.
TEST(KeyDecoder, EscapeWaitsForTheTimeoutAndSplitReadsJoin) {
  KeyDecoder d(50);
  TermEvent ev;
  d.Feed(0x1b, 100);
  d.Poll(149);
  EXPECT_FALSE(d.Next(ev)) << "Escape is not settled before the timeout";
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(d.Deadline(), 150u);
  d.Feed('[', 120);  // the rest of F5 in a later read
  d.Feed('1', 121);
  d.Feed('5', 160);
  d.Feed('~', 161);
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, 0x13F);
  // A sequence broken off by silence is dropped, and the next byte is a key.
  d.Feed(0x1b, 200);
  d.Feed('[', 201);
  d.Feed('1', 202);
  // 198 ms after the '1': Feed itself notices the gap, without a Poll, and drops the unfinished
  // sequence.
  d.Feed('a', 400);
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, 'a');
  EXPECT_FALSE(d.Next(ev));
}

// Reports count columns and rows from 1, events from 0, so 10;5 becomes column 9, row 4. In the
// first number 32 marks motion, and 20 is 16 + 4, Ctrl plus Shift with button 0. A final m means
// release.
TEST(KeyDecoder, MouseReports) {
  std::vector<TermEvent> m;
  // The last report is the older form with 32 added to each value: the space is button 0 and each
  // '!' (33) is position 1.
  std::vector<int> keys = Decode("\x1b[<0;10;5M\x1b[<32;11;6M\x1b[<0;11;6m\x1b[<2;1;1M\x1b[<20;3;4M\x1b[M !!", &m);
  EXPECT_TRUE(keys.empty());
  ASSERT_EQ(m.size(), 6u);
  EXPECT_TRUE(m[0].press);
  EXPECT_EQ(m[0].button, 0);
  EXPECT_EQ(m[0].col, 9);
  EXPECT_EQ(m[0].row, 4);
  EXPECT_TRUE(m[1].motion);
  EXPECT_FALSE(m[1].press);
  EXPECT_TRUE(m[2].release);
  EXPECT_EQ(m[2].col, 10);
  EXPECT_EQ(m[3].button, 2);
  EXPECT_EQ(m[4].shift, SHIFT_LEFT | SHIFT_CTRL);
  EXPECT_TRUE(m[5].press);  // X10 form: left press at 1,1
  EXPECT_EQ(m[5].col, 0);
  EXPECT_EQ(m[5].row, 0);
}

// The letters repeat a to z, so a lost or swapped key shows at its index; events are taken out
// after each byte.
TEST(KeyDecoder, BurstLargerThanTheQueueKeepsOrder) {
  KeyDecoder d(50);
  TermEvent ev;
  std::string got;
  for (int i = 0; i < 200; ++i) {
    d.Feed(static_cast<uint8_t>('a' + i % 26), 1);
    while (d.Next(ev)) got.push_back(static_cast<char>(ev.key));
  }
  ASSERT_EQ(got.size(), 200u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], 'a' + i % 26);
}

}  // namespace
}  // namespace quav
