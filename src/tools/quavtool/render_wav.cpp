/*
 * Turns the messages of a finished song render into a WAV file through the synthesizer, drawing
 * progress on standard error as the synthesizer calls back. The rate is checked before any work
 * starts. Messages are handed on as a time, a pointer and a length, and the pointers lead into the
 * result's own bytes, so the result must not change during the call.
 */
#include "tools/quavtool/render_wav.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/midiport/synth/wav_render.h"
#include "tools/quavtool/tool_song.h"

namespace quav::tool {
namespace {

constexpr uint64_t BAR_AFTER_NS = 1'000'000'000;
constexpr int BAR_WIDTH = 40;

// Draws "render [####....]  42%" over itself once the render has run for a
// second; Finish ends the line if anything was drawn.
class ProgressBar {
 public:
  ProgressBar() : start_ns_(MonotonicNs()), enabled_(ConsoleIsTerminal(ConsoleStream::Err)) {}

  void Update(int64_t done, int64_t total) {
    if (!enabled_ || total <= 0) return;
    int percent = static_cast<int>(done * 100 / total);
    // shown_ starts at -1, so even 0 percent counts as a change. Skipping repeats saves rewriting
    // an identical line on each callback.
    if (percent == shown_ || MonotonicNs() - start_ns_ < BAR_AFTER_NS) return;
    shown_ = percent;
    char line[BAR_WIDTH + 32];
    // Whole cells only, rounded down: 42 percent of 40 cells is 16.8, so 16 are filled.
    int filled = percent * BAR_WIDTH / 100;
    int n = 0;
    line[n++] = '\r';
    for (const char* p = "render ["; *p;) line[n++] = *p++;
    for (int i = 0; i < BAR_WIDTH; ++i) line[n++] = i < filled ? '#' : '.';
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "] %3d%%", percent);
    ConsoleWrite(ConsoleStream::Err, line, static_cast<size_t>(n));
    drawn_ = true;
  }

  void Finish() {
    if (drawn_) ConsoleErr("\n");
  }

 private:
  uint64_t start_ns_;
  bool enabled_;
  bool drawn_ = false;
  int shown_ = -1;
};

}  // namespace

bool WriteRenderWav(const RenderResult& result, const std::string& path,
                    const WavToolOptions& options) {
  midiport::synth::WavRenderOptions wav;
  wav.soundfont = options.soundfont;
  if (!options.rate_text.empty()) {
    char* end = nullptr;
    long rate = std::strtol(options.rate_text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "44100x" is refused by the end test; a
    // number too large for long comes back as the limit and fails the range test.
    if (*end != '\0' || rate < 8000 || rate > 96000) {
      ToolError("render: bad rate \"%s\" (8000 to 96000)", options.rate_text.c_str());
      return false;
    }
    wav.rate = static_cast<int>(rate);
  }
  std::vector<midiport::synth::SynthMessage> messages;
  messages.reserve(result.messages.size());
  for (const RenderedMessage& m : result.messages) {
    messages.push_back({m.usec, result.bytes.data() + m.offset, m.length});
  }
  ProgressBar bar;
  wav.progress = [&bar](int64_t done, int64_t total) { bar.Update(done, total); };
  std::string error;
  bool ok = midiport::synth::RenderWav(messages, path, wav, &error);
  // The bar's line is ended before any error is reported, so the message starts on a line of its
  // own.
  bar.Finish();
  if (!ok) ToolError("render: %s", error.c_str());
  return ok;
}

}  // namespace quav::tool
