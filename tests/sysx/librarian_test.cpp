// The librarian on the software MPU-401 in virtual time: dumps received
// from MIDI In into a slot (one, two back to back, one too long, one cut
// short), slots sent to MIDI Out byte for byte, and the Auto slots.
#include "sysx/sysx.h"

#include <gtest/gtest.h>

#include <vector>

#include "song/sysx_slots.h"
#include "sysx/sysx_text.h"
#include "sysx_fixture.h"

namespace quav {
namespace {


TEST_F(LibrarianTest, ReceivesOneDumpAndTwoBackToBack) {
  const Bytes one = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00, 0x11, 0x22, 0x33, 0xF7};
  incoming = one;
  ASSERT_EQ(ReceiveSlot(5, Instrument), 1);
  EXPECT_EQ(SlotBytes(5), one);
  EXPECT_EQ(count_seen, one.size());

  Bytes two = one;
  two.insert(two.end(), {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7});
  incoming = two;
  ASSERT_EQ(ReceiveSlot(6, Instrument), 1);
  EXPECT_EQ(SlotBytes(6), two);
  // Nothing arrives once the dump is over.
  runner.MidiIn({0xF0, 0x01, 0xF7});
  runner.AdvanceTicks(50);
  EXPECT_EQ(SlotBytes(6), two);
}

TEST_F(LibrarianTest, ADumpLongerThanTheBufferOrCutShortIsDiscarded) {
  struct Case {
    Bytes bytes;
    const char* message;
  } cases[] = {
      {Bytes{0xF0, 0x43, 0x00}, "A complete SYSX message was not received"},
      {[] {
         Bytes b(SYSX_BUFFER_MAX + 200, 0x55);
         b.front() = 0xF0;
         b.back() = 0xF7;
         return b;
       }(),
       "Buffer overflowed"},
  };
  for (const Case& c : cases) {
    snapshots.clear();
    incoming = c.bytes;
    TypeLater("x");  // dismisses the ERROR box
    EXPECT_EQ(ReceiveSlot(7, Instrument), 0);
    EXPECT_EQ(sysx_slots[7].byte_count, 0u);
    EXPECT_EQ(sysx_slots[7].data, NULL_HANDLE);
    EXPECT_LE(count_seen, SYSX_BUFFER_MAX);
    EXPECT_TRUE(ErrorShown(c.message)) << c.message;
    EXPECT_TRUE(ErrorShown("Discarding received data"));
  }
}

TEST_F(LibrarianTest, SendsEachMessageOfASlot) {
  const Bytes slot = {0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x42, 0xF7};
  Fill(3, slot);
  SendSlot(3);
  runner.AdvanceTicks(100);
  EXPECT_EQ(runner.OutBytes(), slot);

  // An empty slot sends nothing; without the interface a slot only beeps.
  runner.ClearOut();
  SendSlot(4);
  mpu_present = false;
  SendSlot(3);
  runner.AdvanceTicks(100);
  EXPECT_TRUE(runner.OutBytes().empty());
}

TEST_F(LibrarianTest, AutoSlotsAreSentInOrder) {
  Fill(9, {0xF0, 0x09, 0xF7});
  Fill(2, {0xF0, 0x02, 0xF7});
  Fill(4, {0xF0, 0x04, 0xF7});  // not Auto
  sysx_slots[9].flags |= SYSX_AUTO;
  sysx_slots[2].flags |= SYSX_AUTO;
  sysx_slots[11].flags |= SYSX_AUTO;  // Auto but empty
  SendAutoSlots();
  runner.AdvanceTicks(100);
  EXPECT_EQ(runner.OutBytes(), (Bytes{0xF0, 0x02, 0xF7, 0xF0, 0x09, 0xF7}));
}

}  // namespace
}  // namespace quav
