/*
 * Tests streams, counted arrays of 8-byte events that live in heap blocks, for inserting,
 * deleting, merging, cloning and sorting. The shared fixture supplies a fresh heap and records
 * internal errors in Reports(). Events are tagged with their position when a stream is built, so a
 * comparison of contents shows which event went where even if times are equal. The tests also hold
 * the operations to a common rule: an empty stream has no block, and a refused operation leaves
 * its streams as they were. Free heap bytes before and after serve to detect lost blocks.
 */
#include "song/stream.h"

#include <array>
#include <cstring>

#include "song_fixture.h"

namespace quav::test {
namespace {

constexpr uint8_t A = 0x90;  // status of events from the first merge input
constexpr uint8_t B = 0xB0;  // ... and from the second

using StreamTest = SongTest;

TEST(Event, BytesAreTheWorkFileRecord) {
  const Event e = MakeEvent(0x123456, 0x92, 60, 100, 0x0180);
  // Copying out the raw bytes pins down the layout: the time in three bytes with the lowest first,
  // then the status, two data bytes and a 16-bit value, also lowest first, so 0x0180 becomes 80
  // 01.
  std::array<uint8_t, 8> bytes{};
  std::memcpy(bytes.data(), &e, sizeof e);
  EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0x56, 0x34, 0x12, 0x92, 60, 100, 0x80, 0x01}));

  Event f = e;
  f.set_time(0x1ABCDEF);  // masked to 24 bits; status untouched
  EXPECT_EQ(f.time(), 0xABCDEFu);
  EXPECT_EQ(f.status, 0x92);
}

TEST_F(StreamTest, InsertAppendsAtCountAndRejectsBeyond) {
  Stream s = MakeStream({10, 20});
  ASSERT_EQ(InsertEvent(s, 2, MakeEvent(30, A, 9)), 1);
  EXPECT_EQ(Contents(s).back(), (TimeTag{30, A, 9}));

  const auto before = Contents(s);
  // The stream holds 3 events, so 3 would be the last valid index, the append position. Index 4
  // would leave a gap and is refused with a report.
  EXPECT_EQ(InsertEvent(s, 4, MakeEvent(40, A)), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"stream:range error"});
  EXPECT_EQ(Contents(s), before);
  FreeStream(s);
}

TEST_F(StreamTest, InsertCopiesAnEventTakenFromTheSameStream) {
  Stream s = MakeStream({10, 20, 30});
  // The reference points into the block that the insertion resizes.
  ASSERT_EQ(InsertEvent(s, 0, StreamEvents(s)[2]), 1);
  // Tag 2 proves that the original third event was copied, and not whatever lay at its old address
  // after the block was resized or shifted.
  EXPECT_EQ(Contents(s).front(), (TimeTag{30, A, 2}));
  FreeStream(s);
}

TEST_F(StreamTest, DeletingTheLastEventReleasesTheBlock) {
  // Taken before the stream exists, so equality afterwards shows that the block and its header
  // were both returned.
  const uint32_t free_before = HeapFreeBytes();
  Stream s = MakeStream({10});
  DeleteEvent(s, 0);
  EXPECT_EQ(s.handle, NULL_HANDLE);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(HeapFreeBytes(), free_before);

  // The stream is empty now, so index 0 is out of range; the call must report that without looking
  // for a block.
  DeleteEvent(s, 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"stream:range error"});
}

// The range is half-open: 1..3 removes the events at 1 and 2, and 2..2 removes nothing. The full
// range 0..4 must also release the block.
TEST_F(StreamTest, DeleteEventRange) {
  struct Case {
    uint16_t first, end;
    std::vector<uint32_t> left;
  };
  for (const Case& c : std::vector<Case>{
           {1, 3, {10, 40}}, {0, 4, {}}, {2, 2, {10, 20, 30, 40}}, {3, 4, {10, 20, 30}}, {0, 1, {20, 30, 40}}}) {
    Stream s = MakeStream({10, 20, 30, 40});
    DeleteEventRange(s, c.first, c.end);
    std::vector<uint32_t> times;
    for (const TimeTag& t : Contents(s)) times.push_back(t.time);
    EXPECT_EQ(times, c.left) << c.first << ".." << c.end;
    EXPECT_EQ(s.handle == NULL_HANDLE, s.count == 0);
    FreeStream(s);
  }
  Stream s = MakeStream({10, 20});
  DeleteEventRange(s, 1, 5);  // past the end: refused, nothing removed
  EXPECT_EQ(s.count, 2);
  // One report in total also means that the loop above caused none, including FreeStream on the
  // stream emptied by 0..4.
  EXPECT_EQ(Reports(), std::vector<std::string>{"stream:range error"});
  FreeStream(s);
}

TEST_F(StreamTest, InsertStreamPutsCopiesBeforeIndex) {
  Stream dst = MakeStream({10, 40});
  Stream src = MakeStream({20, 30}, B);
  ASSERT_EQ(InsertStream(dst, 1, src), 1);
  EXPECT_EQ(Contents(dst), (std::vector<TimeTag>{{10, A, 0}, {20, B, 0}, {30, B, 1}, {40, A, 1}}));
  EXPECT_EQ(src.count, 2);  // the source keeps its events

  // The destination has no block yet, so the insertion has to allocate one.
  Stream empty;
  ASSERT_EQ(InsertStream(empty, 0, src), 1);
  EXPECT_EQ(Contents(empty), Contents(src));
  FreeStream(dst);
  FreeStream(src);
  FreeStream(empty);
}

TEST_F(StreamTest, CloneFromEmptyReportsAndLeavesDestination) {
  Stream empty;
  Stream dst = MakeStream({5, 6});
  // Cloning nothing counts as success for the caller but is recorded as an internal error, and the
  // destination keeps its two events.
  EXPECT_EQ(CloneStream(empty, dst), 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"stream:CloneStream"});
  EXPECT_EQ(dst.count, 2);

  Stream src = MakeStream({1, 2, 3}, B);
  ASSERT_EQ(CloneStream(src, dst), 1);
  EXPECT_EQ(Contents(dst), Contents(src));
  // The clone needs a block of its own; with a shared one, the two FreeStream calls below would
  // free it twice.
  EXPECT_NE(dst.handle, src.handle);
  FreeStream(src);
  FreeStream(dst);
}

// A stream filled to the 16-bit count limit.
Stream FullStream() {
  Stream s;
  Event* ev = AllocStream(s, MAX_STREAM_EVENTS);
  EXPECT_NE(ev, nullptr);
  // The pointer stays valid through the loop because nothing in it calls the heap. Times run up to
  // the limit less one, and the tags repeat after 256 events.
  for (uint32_t i = 0; i < MAX_STREAM_EVENTS; ++i) ev[i] = MakeEvent(i, A, static_cast<uint8_t>(i));
  return s;
}

TEST_F(StreamTest, FullStreamRefusesInsertionsUnchanged) {
  Stream s = FullStream();
  const Handle h = s.handle;
  // Size and handle are recorded to show that a refusal comes without growing or replacing the
  // block.
  const uint32_t size = HandleSize(h);
  Stream one = MakeStream({7}, B);

  EXPECT_EQ(InsertEvent(s, 0, MakeEvent(0, B)), 0);
  EXPECT_EQ(InsertEvent(s, s.count, MakeEvent(0, B)), 0);
  EXPECT_EQ(InsertStream(s, 0, one), 0);
  EXPECT_EQ(s.count, MAX_STREAM_EVENTS);
  EXPECT_EQ(s.handle, h);
  EXPECT_EQ(HandleSize(h), size);
  const Event* ev = EventsOf(s);
  EXPECT_EQ(ev[0].status, A);
  EXPECT_EQ(ev[0].time(), 0u);
  EXPECT_EQ(ev[MAX_STREAM_EVENTS - 1].time(), MAX_STREAM_EVENTS - 1u);

  // A merge whose result would not fit fails and leaves both inputs.
  Stream out;
  // Both inputs are passed as consumable, but they may be given up only once the merge has
  // succeeded; otherwise a failure would lose the events.
  EXPECT_EQ(MergeStreams(out, s, true, one, true, 0), 0);
  EXPECT_EQ(s.count, MAX_STREAM_EVENTS);
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(out.count, 0);

  // One below the limit, one more still fits.
  DeleteEvent(s, 0);
  EXPECT_EQ(InsertEvent(s, 0, MakeEvent(0, B)), 1);
  EXPECT_EQ(s.count, MAX_STREAM_EVENTS);
  EXPECT_TRUE(Reports().empty());
  FreeStream(s);
  FreeStream(one);
}

TEST_F(StreamTest, MergePutsTheSecondStreamFirstOnEqualTimes) {
  Stream a = MakeStream({10, 20, 20, 40}, A);
  Stream b = MakeStream({5, 10, 20, 50}, B);
  Stream out;
  // Neither input is consumed, so both must still have their 4 events afterwards.
  ASSERT_EQ(MergeStreams(out, a, false, b, false, 0), 1);
  EXPECT_EQ(Contents(out), (std::vector<TimeTag>{{5, B, 0},
                                                 {10, B, 1},
                                                 {10, A, 0},
                                                 {20, B, 2},
                                                 {20, A, 1},
                                                 {20, A, 2},
                                                 {40, A, 3},
                                                 {50, B, 3}}));
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(b.count, 4);

  // With an offset the tie is decided on the moved time.
  ASSERT_EQ(MergeStreams(out, a, true, b, true, 10), 1);  // frees out's previous events
  // The times of b become 15, 20, 30 and 60. Its event from time 10 now ties with the two A events
  // at 20 and goes ahead of them.
  EXPECT_EQ(Contents(out), (std::vector<TimeTag>{{10, A, 0},
                                                 {15, B, 0},
                                                 {20, B, 1},
                                                 {20, A, 1},
                                                 {20, A, 2},
                                                 {30, B, 2},
                                                 {40, A, 3},
                                                 {60, B, 3}}));
  // Consumed inputs end up empty with no block, so they need no FreeStream.
  EXPECT_EQ(a.handle, NULL_HANDLE);
  EXPECT_EQ(b.handle, NULL_HANDLE);
  FreeStream(out);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(StreamTest, MergeWrapsTimesPastTwentyFourBits) {
  Stream a = MakeStream({0x20}, A);
  Stream b = MakeStream({0xFFFFF0}, B);
  Stream out;
  ASSERT_EQ(MergeStreams(out, a, true, b, true, 0x20), 1);
  // Ordered on the unmasked sum 0x1000010, stored as its low 24 bits.
  EXPECT_EQ(Contents(out), (std::vector<TimeTag>{{0x20, A, 0}, {0x10, B, 0}}));
  FreeStream(out);

  // A negative offset wraps the other way.
  a = MakeStream({0x20}, A);
  b = MakeStream({0x8}, B);
  ASSERT_EQ(MergeStreams(out, a, true, b, true, -0x10), 1);
  // 8 - 16 is -8, which sorts before 0x20 but is stored as 0xFFFFF8. The stored times of a wrapped
  // merge are therefore not necessarily ascending.
  EXPECT_EQ(Contents(out), (std::vector<TimeTag>{{0xFFFFF8, B, 0}, {0x20, A, 0}}));
  FreeStream(out);
}

TEST_F(StreamTest, MergeWithOneSideEmpty) {
  Stream empty;
  Stream b = MakeStream({10, 0xFFFFFF}, B);
  Stream out;
  // Empty first input: the result is b moved by the offset, a copy unless consumed.
  ASSERT_EQ(MergeStreams(out, empty, false, b, false, 3), 1);
  // 0xFFFFFF + 3 wraps to 2, and the order of b is kept all the same.
  EXPECT_EQ(Contents(out), (std::vector<TimeTag>{{13, B, 0}, {2, B, 1}}));
  // The offset must be applied to the copy and not to b itself, which the caller keeps.
  EXPECT_EQ(Contents(b), (std::vector<TimeTag>{{10, B, 0}, {0xFFFFFF, B, 1}}));
  const Handle hb = b.handle;
  ASSERT_EQ(MergeStreams(out, empty, false, b, true, 0), 1);
  // With nothing to merge and b given up, its block is handed over as it is: the same handle shows
  // that no copy was made.
  EXPECT_EQ(out.handle, hb);
  EXPECT_EQ(b.count, 0);

  // Empty second input: the offset plays no part.
  Stream a;
  ASSERT_EQ(MergeStreams(a, out, true, empty, false, 100), 1);
  EXPECT_EQ(Contents(a), (std::vector<TimeTag>{{10, B, 0}, {0xFFFFFF, B, 1}}));
  EXPECT_EQ(out.count, 0);

  // Both empty: an empty result, nothing to report.
  ASSERT_EQ(MergeStreams(out, empty, false, b, false, 0), 1);
  EXPECT_EQ(out.count, 0);
  EXPECT_TRUE(Reports().empty());
  FreeStream(a);
}

TEST_F(StreamTest, MergeIntoOneOfItsInputs) {
  const uint32_t free_before = HeapFreeBytes();
  // The recorder's "track = merge of track and take" and paste's
  // "track = merge of track and clipboard (kept)".
  Stream track = MakeStream({10, 30}, A);
  Stream take = MakeStream({20}, B);
  ASSERT_EQ(MergeStreams(track, track, false, take, false, 0), 1);
  EXPECT_EQ(Contents(track), (std::vector<TimeTag>{{10, A, 0}, {20, B, 0}, {30, A, 1}}));
  EXPECT_EQ(take.count, 1);
  // The output is now the second input, which is consumed. Its event moves from 20 to 21, while
  // the event at 20 comes from track, which already contains the first merge.
  ASSERT_EQ(MergeStreams(take, track, false, take, true, 1), 1);
  EXPECT_EQ(Contents(take), (std::vector<TimeTag>{{10, A, 0}, {20, B, 0}, {21, B, 0}, {30, A, 1}}));
  FreeStream(track);
  FreeStream(take);
  EXPECT_EQ(HeapFreeBytes(), free_before);  // no block was lost on the way
}

TEST_F(StreamTest, SortStreamOrdersByTime) {
  Stream s = MakeStream({50, 10, 40, 10, 0xFFFFFF, 0, 30, 20, 20});
  SortStream(s);
  std::vector<uint32_t> times;
  for (const TimeTag& t : Contents(s)) times.push_back(t.time);
  // Times alone are compared, because the order of events with equal times, here 10 and 20, is not
  // something this test fixes.
  EXPECT_EQ(times, (std::vector<uint32_t>{0, 10, 10, 20, 20, 30, 40, 50, 0xFFFFFF}));
  FreeStream(s);
}

TEST_F(StreamTest, StreamFreeEventsKeepsAReserveAndACap) {
  // An arena small enough to be one free block, filled to leave a given
  // number of bytes free.
  HeapShutdown();
  // 0x9000 paragraphs stay below the size limit of one free block, so the largest free block is
  // the whole arena.
  ASSERT_EQ(HeapInit(250, 0x9000, 0), 1);
  struct Case {
    uint32_t free_bytes;
    uint16_t events;
  };
  // The expected counts follow from holding back 4096 bytes and dividing by 8: 4112 leaves 16
  // bytes, or 2 events, and 16000 leaves 11904, or 1488. From 528384 bytes the result would be
  // 65536, so the 16-bit cap of 65535 applies.
  for (const Case& c : std::vector<Case>{{0, 0}, {4096, 0}, {4112, 2}, {16000, 1488}, {65536, 7680}, {528384, 65535}, {540000, 65535}}) {
    const uint32_t all = HeapLargestFree(true);
    const Handle filler = AllocHandle(all - c.free_bytes - PARAGRAPH);  // its header takes a paragraph
    ASSERT_NE(filler, NULL_HANDLE);
    ASSERT_EQ(HeapFreeBytes(), c.free_bytes);
    EXPECT_EQ(StreamFreeEvents(false), c.events) << c.free_bytes;
    // The free memory is a single block, so both settings of the argument must agree.
    EXPECT_EQ(StreamFreeEvents(true), c.events) << c.free_bytes;
    FreeHandle(filler);
  }
}

TEST_F(StreamTest, OutOfMemoryIsAResultThatChangesNothing) {
  HeapShutdown();
  ASSERT_EQ(HeapInit(250, 0x8000, 0), 1);
  // Two events are 16 bytes, so a third needs another paragraph. With room to spare in the block,
  // the insertion below would succeed without any memory.
  Stream a = MakeStream({10, 20});  // two events: exactly one paragraph
  Stream b = MakeStream({15, 25}, B);
  // Leaves a free block that is nothing but a header: zero usable bytes, so even a single event
  // cannot be placed.
  const Handle filler = AllocHandle(HeapLargestFree(true) - PARAGRAPH);
  ASSERT_NE(filler, NULL_HANDLE);
  ASSERT_EQ(HeapFreeBytes(), 0u);
  const auto a_before = Contents(a);

  EXPECT_EQ(InsertEvent(a, 1, MakeEvent(12, A)), 0);
  Stream empty;
  EXPECT_EQ(InsertEvent(empty, 0, MakeEvent(12, A)), 0);
  EXPECT_EQ(InsertStream(a, 0, b), 0);
  Stream out;
  // Consuming would free both inputs, but the result has to be allocated while they still exist,
  // so the merge fails and must keep them.
  EXPECT_EQ(MergeStreams(out, a, true, b, true, 0), 0);
  EXPECT_EQ(b.count, 2);
  Stream three;
  EXPECT_EQ(AllocStream(three, 3), nullptr);
  EXPECT_EQ(three.handle, NULL_HANDLE);

  EXPECT_EQ(Contents(a), a_before);
  EXPECT_EQ(empty.handle, NULL_HANDLE);
  EXPECT_EQ(out.handle, NULL_HANDLE);
  // Running out of memory is told by the return value; internal errors are for misuse.
  EXPECT_TRUE(Reports().empty());
  FreeHandle(filler);
  FreeStream(a);
  FreeStream(b);
}

TEST_F(StreamTest, AllocStreamOnAStreamWithABlockReportsAndDoesNotLeak) {
  const uint32_t free_before = HeapFreeBytes();
  Stream s = MakeStream({1});
  // The old block has to be released before the handle is overwritten, or nothing would refer to
  // it any more. The free-byte comparison below would show that loss.
  ASSERT_NE(AllocStream(s, 4), nullptr);
  EXPECT_EQ(Reports(), std::vector<std::string>{"stream:AllocStream"});
  EXPECT_EQ(s.count, 4);
  FreeStream(s);
  EXPECT_EQ(HeapFreeBytes(), free_before);

  // Zero events cannot have a block, so the result is null and the stream stays empty. The request
  // is recorded as the second internal error.
  EXPECT_EQ(AllocStream(s, 0), nullptr);
  EXPECT_EQ(s.handle, NULL_HANDLE);
  EXPECT_EQ(Reports().size(), 2u);
}

}  // namespace
}  // namespace quav::test
