// The note-off queue: a min-heap of 63 entries over a time-0 sentinel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "midi/noteoff_queue.h"

namespace quav {
namespace {

// Compares the queue with a plain vector searched for its minimum. The seed is fixed, so a failure
// repeats.
TEST(NoteOffQueue, GivesEntriesBackEarliestFirstThroughMixedUse) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> time(1, 500);
  NoteOffQueue q;
  ClearNoteOffs(q);
  std::vector<uint32_t> model;  // what the queue should hold
  for (int step = 0; step < 5000; ++step) {
    // Pushes win about two times in three, so the queue drifts towards full; at the limit a pop is
    // forced, and when empty a push.
    bool push = model.empty() || (model.size() < NOTE_OFF_QUEUE_SIZE && rng() % 3 != 0);
    if (push) {
      uint32_t t = time(rng);
      // The key follows from the time, for example 300 gives 44, so entries with equal times are
      // interchangeable and their order doesn't matter here.
      ASSERT_TRUE(PushNoteOff(q, NoteOff{t, static_cast<uint8_t>(t % 128), 0}));
      model.push_back(t);
    } else {
      auto earliest = std::min_element(model.begin(), model.end());
      ASSERT_EQ(EarliestNoteOff(q).time, *earliest);
      NoteOff n = PopNoteOff(q);
      EXPECT_EQ(n.time, *earliest);
      EXPECT_EQ(n.key, n.time % 128);  // the entry travels whole
      model.erase(earliest);
    }
    ASSERT_EQ(q.count, static_cast<int>(model.size()));
    ASSERT_EQ(q.entry[0].time, 0u);  // the sentinel stays
  }
}

TEST(NoteOffQueue, FullQueueRefusesAndTimeZeroBecomesOne) {
  NoteOffQueue q;
  ClearNoteOffs(q);
  ASSERT_TRUE(PushNoteOff(q, NoteOff{0, 60, 1}));
  for (int i = 1; i < NOTE_OFF_QUEUE_SIZE; ++i) ASSERT_TRUE(PushNoteOff(q, NoteOff{5, 61, 1}));
  EXPECT_TRUE(NoteOffsFull(q));
  // A full queue refuses even an entry due before the fives it holds; nothing is displaced.
  EXPECT_FALSE(PushNoteOff(q, NoteOff{1, 62, 1}));
  EXPECT_EQ(q.count, NOTE_OFF_QUEUE_SIZE);
  NoteOff first = PopNoteOff(q);
  // Time 0 belongs to the sentinel, so the entry pushed with time 0 was stored as 1.
  EXPECT_EQ(first.time, 1u);
  EXPECT_EQ(first.key, 60);
}

TEST(NoteOffQueue, RaisingTakesOnlyAnEntryDueWithTheEarliest) {
  NoteOffQueue q;
  ClearNoteOffs(q);
  for (NoteOff n : {NoteOff{20, 64, 0}, NoteOff{10, 60, 0}, NoteOff{10, 62, 0}, NoteOff{10, 64, 0}, NoteOff{10, 62, 1},
                    NoteOff{15, 67, 0}})
    ASSERT_TRUE(PushNoteOff(q, n));
  EXPECT_FALSE(RaiseEarliestNoteOff(q, 67, 0));  // due later
  EXPECT_FALSE(RaiseEarliestNoteOff(q, 60, 1));  // another channel
  ASSERT_TRUE(RaiseEarliestNoteOff(q, 62, 1));
  NoteOff n = PopNoteOff(q);
  EXPECT_EQ(n.key, 62);
  EXPECT_EQ(n.channel, 1);
  // Key 64 is queued twice on channel 0, for 10 and for 20; the one due at 10 must be taken.
  ASSERT_TRUE(RaiseEarliestNoteOff(q, 64, 0));
  n = PopNoteOff(q);
  EXPECT_EQ(n.time, 10u);
  EXPECT_EQ(n.key, 64);
  // The rest still leave in time order.
  std::vector<uint32_t> times;
  while (!NoteOffsEmpty(q)) times.push_back(PopNoteOff(q).time);
  EXPECT_EQ(times, (std::vector<uint32_t>{10, 10, 15, 20}));
}

}  // namespace
}  // namespace quav
