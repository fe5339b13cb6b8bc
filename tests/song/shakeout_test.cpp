// Stream operations with the heap compacting on every allocation and resize,
// against plain vectors doing the same. Spacer blocks are freed and taken
// again between operations so that every compaction moves the streams: an
// address kept across a heap call then reads poisoned or foreign memory.
#include <algorithm>
#include <random>

#include "song/timeindex.h"
#include "song_fixture.h"

namespace quav::test {
namespace {

class ShakeOutTest : public SongTest {
 protected:
  void SetUp() override {
    HeapSetCompactEveryAlloc(true);
    SongTest::SetUp();
  }
  void TearDown() override {
    SongTest::TearDown();
    HeapSetCompactEveryAlloc(false);
  }
};

using Model = std::vector<TimeTag>;

bool ByTime(const TimeTag& a, const TimeTag& b) { return a.time < b.time; }

void Churn(std::vector<Handle>& spacers, std::mt19937& rng) {
  if (!spacers.empty() && rng() % 2) {
    const size_t i = rng() % spacers.size();
    FreeHandle(spacers[i]);
    spacers.erase(spacers.begin() + static_cast<ptrdiff_t>(i));
  }
  if (spacers.size() < 40) spacers.push_back(AllocHandle(16 * (1 + rng() % 8)));
}

void Insert(Model& m, size_t at, const TimeTag& e) { m.insert(m.begin() + static_cast<ptrdiff_t>(at), e); }

Model Merge(const Model& a, const Model& b, int32_t offset) {
  Model out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i == a.size() || (j < b.size() && int64_t{b[j].time} + offset <= int64_t{a[i].time})) {
      TimeTag e = b[j++];
      e.time = static_cast<uint32_t>(int64_t{e.time} + offset) & TIME_MASK;
      out.push_back(e);
    } else {
      out.push_back(a[i++]);
    }
  }
  return out;
}

TEST_F(ShakeOutTest, StreamOperationsMatchPlainVectors) {
  constexpr int N = 4;
  std::array<Stream, N> s;
  std::array<Model, N> m;
  std::vector<Handle> spacers;
  std::mt19937 rng(3);
  uint8_t tag = 0;

  for (int step = 0; step < 3000; ++step) {
    Churn(spacers, rng);
    const size_t x = rng() % N;
    const size_t y = (x + 1 + rng() % (N - 1)) % N;
    switch (rng() % 8) {
      case 0:
      case 1: {  // insert in time order, sometimes copying an event of another stream
        TimeTag e{static_cast<uint32_t>(rng() % 2000), 0x90, tag++};
        Event ev = MakeEvent(e.time, e.status, e.tag);
        const Event* from = &ev;
        if (!m[y].empty() && rng() % 2) {
          const size_t k = rng() % m[y].size();
          e = m[y][k];
          from = EventsOf(s[y]) + k;  // lives in a block that may move
        }
        const uint16_t at = FindTimeIndexAfter(s[x], e.time);
        ASSERT_EQ(InsertEvent(s[x], at, *from), 1);
        Insert(m[x], at, e);
        break;
      }
      case 2:
        if (!m[x].empty()) {
          const size_t k = rng() % m[x].size();
          DeleteEvent(s[x], static_cast<uint16_t>(k));
          m[x].erase(m[x].begin() + static_cast<ptrdiff_t>(k));
        }
        break;
      case 3: {
        const size_t first = m[x].empty() ? 0 : rng() % m[x].size();
        const size_t end = std::min(m[x].size(), first + rng() % 5);
        DeleteEventRange(s[x], static_cast<uint16_t>(first), static_cast<uint16_t>(end));
        m[x].erase(m[x].begin() + static_cast<ptrdiff_t>(first), m[x].begin() + static_cast<ptrdiff_t>(end));
        break;
      }
      case 4:
        if (m[x].size() + m[y].size() < 400) {
          const size_t at = m[x].empty() ? 0 : rng() % (m[x].size() + 1);
          ASSERT_EQ(InsertStream(s[x], static_cast<uint16_t>(at), s[y]), 1);
          m[x].insert(m[x].begin() + static_cast<ptrdiff_t>(at), m[y].begin(), m[y].end());
          ASSERT_EQ(Contents(s[x]), m[x]) << "step " << step;
          // Back into time order; the sort is not stable, so only the times
          // are known beforehand.
          std::stable_sort(m[x].begin(), m[x].end(), ByTime);
          SortStream(s[x]);
          const Model sorted = Contents(s[x]);
          ASSERT_TRUE(std::equal(sorted.begin(), sorted.end(), m[x].begin(), m[x].end(),
                                 [](const TimeTag& a, const TimeTag& b) { return a.time == b.time; }));
          m[x] = sorted;
        }
        break;
      case 5:
        if (m[x].size() + m[y].size() < 400) {  // x = merge of x and y, y kept or consumed
          const bool consume = rng() % 2;
          const int32_t offset = static_cast<int32_t>(rng() % 50);
          ASSERT_EQ(MergeStreams(s[x], s[x], false, s[y], consume, offset), 1);
          m[x] = Merge(m[x], m[y], offset);
          if (consume) m[y].clear();
        }
        break;
      case 6:
        if (!m[y].empty()) {
          ASSERT_EQ(CloneStream(s[y], s[x]), 1);
          m[x] = m[y];
        }
        break;
      case 7: {
        const uint32_t from = rng() % 2000;
        const uint32_t delta = rng() % (std::min(from, 30u) + 1);  // no time goes below 0
        ShiftStreamTimesEarlier(s[x], from, delta);
        // Moved events go after the unmoved ones of equal time, in order.
        for (TimeTag& e : m[x]) {
          if (e.time >= from) e.time = (e.time - delta) & TIME_MASK;
        }
        std::stable_sort(m[x].begin(), m[x].end(), ByTime);
        break;
      }
    }
    for (int k = 0; k < N; ++k) {
      ASSERT_EQ(s[k].count, m[k].size()) << "step " << step;
      ASSERT_EQ(s[k].handle == NULL_HANDLE, s[k].count == 0) << "step " << step;
      ASSERT_EQ(Contents(s[k]), m[k]) << "step " << step << " stream " << k;
    }
  }
  EXPECT_EQ(chkheap(), 1);
  EXPECT_TRUE(Reports().empty());
  for (Stream& st : s) FreeStream(st);
  for (Handle h : spacers) FreeHandle(h);
}

}  // namespace
}  // namespace quav::test
