// Note onsets in recorded or rendered sound, for the synthesizer tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quav::test {

// Frames where a note starts: the magnitude rises through a level at least
// `floor` and three times the loudest of the 30 ms before (so a ringing
// tail does not hide the next note), found per millisecond and then to the
// frame, at most one per 50 ms. amp(i) is the magnitude at frame i.
template <typename Amp>
std::vector<size_t> FindOnsets(size_t frames, int rate, double floor, Amp amp) {
  const size_t ms = static_cast<size_t>(rate / 1000);
  std::vector<double> peak;  // per millisecond
  for (size_t start = 0; start + ms <= frames; start += ms) {
    double p = 0;
    for (size_t i = start; i < start + ms; ++i) p = std::max(p, static_cast<double>(amp(i)));
    peak.push_back(p);
  }
  std::vector<size_t> onsets;
  size_t last = 0;
  for (size_t b = 30; b < peak.size(); ++b) {
    double before = *std::max_element(peak.begin() + static_cast<long>(b - 30), peak.begin() + static_cast<long>(b));
    double level = std::max(floor, 3 * before);
    if (peak[b] < level || (!onsets.empty() && b - last < 50)) continue;
    size_t i = b * ms;
    while (static_cast<double>(amp(i)) < level) ++i;
    onsets.push_back(i);
    last = b;
  }
  return onsets;
}

}  // namespace quav::test
