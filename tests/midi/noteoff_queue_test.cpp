// The note-off queue: a min-heap of 63 entries over a time-0 sentinel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "midi/noteoff_queue.h"

namespace quav {
namespace {

TEST(NoteOffQueue, GivesEntriesBackEarliestFirstThroughMixedUse) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> time(1, 500);
  NoteOffQueue q;
  ClearNoteOffs(q);
  std::vector<uint32_t> model;  // what the queue should hold
  for (int step = 0; step < 5000; ++step) {
    bool push = model.empty() || (model.size() < NOTE_OFF_QUEUE_SIZE && rng() % 3 != 0);
    if (push) {
      uint32_t t = time(rng);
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
  EXPECT_FALSE(PushNoteOff(q, NoteOff{1, 62, 1}));
  EXPECT_EQ(q.count, NOTE_OFF_QUEUE_SIZE);
  NoteOff first = PopNoteOff(q);
  EXPECT_EQ(first.time, 1u);
  EXPECT_EQ(first.key, 60);
}

}  // namespace
}  // namespace quav
