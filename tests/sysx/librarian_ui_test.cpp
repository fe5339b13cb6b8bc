// The librarian's screens: a dump asked for with a macro (its question, the
// request on MIDI Out, the dump landing in the slot), the slot list, and
// editing a slot as hex text, refused then accepted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/term/keycodes.h"
#include "platform/timer.h"
#include "sysx/sysxreq.h"
#include "sysx_fixture.h"

namespace quav {
namespace {

class LibrarianScreenTest : public LibrarianTest {
 protected:
  void TearDown() override {
    SetPeriodicHook(JOB_PLAYBACK, nullptr);
    ResetDumpMacros();
    std::remove(macro_path.c_str());
    LibrarianTest::TearDown();
  }
  // Virtual time goes on while the program waits for keys; the instrument
  // sends `incoming` once the program listens.
  void TimeRunsWhileWaiting() {
    SetPeriodicHook(JOB_PLAYBACK, [] {
      if (!self->incoming.empty()) self->runner.MidiIn(self->incoming.data(), self->incoming.size());
      self->incoming.clear();
      self->runner.AdvanceTicks(2);
    });
  }
  static std::vector<std::string> Block(const Snapshot& s, int top, int n, int left, int width) {
    std::vector<std::string> rows;
    for (int r = top; r < top + n; ++r) rows.push_back(Cut(s.rows[static_cast<size_t>(r)], left, width));
    return rows;
  }
  bool Seen(const std::string& text) const {
    for (const Snapshot& s : snapshots)
      for (const std::string& row : s.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::string macro_path = ::testing::TempDir() + "QUAVERLY-" + std::to_string(getpid()) + ".SXT";
};

TEST_F(LibrarianScreenTest, AMacroAsksForThePatchSendsTheRequestAndTheDumpLands) {
  FILE* f = std::fopen(macro_path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("; test\n\"Voice\" F0 43 20 FE F7\n", f);
  std::fclose(f);
  LoadDumpMacros(macro_path.c_str());
  ASSERT_EQ(DumpMacros().size(), 2u);
  const Bytes dump = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B, 0x2A, 0x55, 0xF7};
  incoming = dump;
  TimeRunsWhileWaiting();
  for (const char* k : {keys::DOWN, "\r", "42", "\r", "x"}) TypeLater(k);
  ASSERT_EQ(ReceiveSlot(2, RequestDump), 1);
  EXPECT_TRUE(Seen("Select Dump Request Macro"));
  EXPECT_TRUE(Seen("<You start dump on front panel>"));
  EXPECT_TRUE(Seen("Patch number:"));
  EXPECT_TRUE(Seen("WAITING: 9 bytes received.  Press a key when done."));
  EXPECT_EQ(runner.OutBytes(), (Bytes{0xF0, 0x43, 0x20, 42, 0xF7}));
  EXPECT_EQ(SlotBytes(2), dump);
}

TEST_F(LibrarianScreenTest, FrontPanelDumpCancelledPickerAndTheList) {
  const Bytes dump = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};
  incoming = dump;
  TimeRunsWhileWaiting();
  for (const char* k : {"\r", "x"}) TypeLater(k);
  ASSERT_EQ(ReceiveSlot(0, RequestDump), 1);
  EXPECT_TRUE(Seen("Initiate dump"));
  EXPECT_EQ(SlotBytes(0), dump);
  TypeLater(keys::ESC);  // Escape in the picker: nothing received
  EXPECT_EQ(ReceiveSlot(1, RequestDump), 0);
  EXPECT_EQ(sysx_slots[1].byte_count, 0u);

  snapshots.clear();
  sysx_slots[0].flags |= SYSX_AUTO;
  TypeLater(keys::ESC);
  SysexLibrarian();
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(Block(snapshots[0], 1, 5, 4, 44), (std::vector<std::string>{
      "║  Num Name                      Bytes Auto ",
      "║┌──────────────────────────────────────────",
      "║│  0: -------------------------     6 YES  ",
      "║│  1: -------------------------     0 no   ",
      "║│  2: -------------------------     0 no   ",
  }));
  EXPECT_EQ(snapshots[0].attrs[3][7], 0x70);  // the selected slot
  EXPECT_EQ(snapshots[0].attrs[4][7], 0x07);
}

TEST_F(LibrarianScreenTest, HexEditingRefusesABadNumberThenStoresTheNewBytes) {
  Fill(1, {0xF0, 0x41, 0xF7});
  work_changed = false;
  for (const char* k : std::initializer_list<const char*>{keys::DOWN, "e",                     // slot 1 into the notepad
                        keys::END, " zz", "\x1b[21~", "y",    // a bad number, kept: refused
                        nullptr,                              // the ERROR box
                        "\x15", "f0 42 43 f7", "\x1b[21~", "y",  // Ctrl-U, new bytes, kept
                        keys::ESC})
    k ? TypeLater(k) : term.Type("k", 2000);
  SysexLibrarian();
  EXPECT_TRUE(Seen("NOTEPAD: System Exclusive Edit"));
  EXPECT_TRUE(Seen("f0 41 f7"));
  EXPECT_TRUE(Seen("Keep editing changes?"));
  EXPECT_TRUE(Seen("You entered a bad number I couldn't convert!"));
  EXPECT_EQ(SlotBytes(1), (Bytes{0xF0, 0x42, 0x43, 0xF7}));
  EXPECT_TRUE(work_changed);
}

TEST_F(LibrarianScreenTest, HexEditingShowsTheSlotsBytesWhenTheHeapMovesThem) {
  // A free hole below the slot's block and another block after it: making
  // room for the notepad moves both down.
  const Handle below = AllocHandle(16384);
  ASSERT_NE(below, NULL_HANDLE);
  Fill(1, {0xF0, 0x41, 0xF7});
  const Handle after = AllocHandle(16384);
  ASSERT_NE(after, NULL_HANDLE);
  std::memset(HandlePtr(after), 0x55, 16384);
  FreeHandle(below);
  for (const char* k : {keys::DOWN, "e", "\x1b[21~", "n", keys::ESC}) TypeLater(k);
  SysexLibrarian();
  FreeHandle(after);
  EXPECT_TRUE(Seen("NOTEPAD: System Exclusive Edit"));
  EXPECT_TRUE(Seen("f0 41 f7"));
  EXPECT_FALSE(Seen("55 55"));
  EXPECT_EQ(SlotBytes(1), (Bytes{0xF0, 0x41, 0xF7}));
}

}  // namespace
}  // namespace quav
