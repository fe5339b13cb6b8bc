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

// Taking one entry by time, key and channel from anywhere in the heap keeps
// the rest in order; a missing entry leaves the queue as it was.
TEST(NoteOffQueue, TakesAGivenEntryFromAnywhere) {
  std::mt19937 rng(11);
  NoteOffQueue q;
  ClearNoteOffs(q);
  std::vector<NoteOff> model;
  auto same = [](const NoteOff& a, const NoteOff& b) {
    return a.time == b.time && a.key == b.key && a.channel == b.channel;
  };
  for (int step = 0; step < 5000; ++step) {
    const int op = static_cast<int>(rng() % 3);
    if (op == 0 && model.size() < NOTE_OFF_QUEUE_SIZE) {
      NoteOff n{static_cast<uint32_t>(1 + rng() % 40), static_cast<uint8_t>(rng() % 4), static_cast<uint8_t>(rng() % 2)};
      ASSERT_TRUE(PushNoteOff(q, n));
      model.push_back(n);
    } else if (op == 1 && !model.empty()) {
      const NoteOff want = model[rng() % model.size()];
      NoteOff got{};
      ASSERT_TRUE(TakeNoteOff(q, want.time, want.key, want.channel, &got));
      EXPECT_TRUE(same(got, want));
      model.erase(std::find_if(model.begin(), model.end(), [&](const NoteOff& n) { return same(n, want); }));
    } else if (op == 2) {
      NoteOff got{};
      EXPECT_FALSE(TakeNoteOff(q, 41, 0, 0, &got));  // no entry has time 41
    }
    ASSERT_EQ(q.count, static_cast<int>(model.size()));
  }
  // What is left comes out earliest first.
  uint32_t last = 0;
  while (!NoteOffsEmpty(q)) {
    const NoteOff n = PopNoteOff(q);
    EXPECT_GE(n.time, last);
    last = n.time;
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
