/*
 * Turns an endpoint choice such as "jack" or "file:PATH" into a MidiOut or MidiIn from one of the
 * backends, and falls back to the none backend when nothing opens. OpenMidiOutPorts starts from
 * the environment: it opens port 1's endpoint and wraps it in a PortRouter only if another port
 * has a choice of its own. The router opens those endpoints in UsePorts, which has to run before
 * Send can reach them. What was opened, or why it failed, goes through MidiNotice to the installed
 * hook or to stderr.
 */
#include "platform/midiport/midi_port.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/midiport/alsa/port.h"
#include "platform/midiport/file/port.h"
#include "platform/midiport/jack/port.h"
#include "platform/midiport/none/port.h"
#include "platform/midiport/raw/port.h"
#include "platform/midiport/synth/port.h"

namespace quav {
namespace {

std::atomic<MidiNoticeHook> notice_hook{nullptr};

struct Choice {
  std::string_view kind;
  std::string_view target;
};

// Cuts at the first colon only, so a target keeps its own colons: "alsa:128:0" gives kind "alsa"
// and target "128:0", while "jack" gives an empty target. Both views point into the caller's text.
Choice Split(std::string_view choice) {
  size_t colon = choice.find(':');
  if (colon == std::string_view::npos) return {choice, {}};
  return {choice.substr(0, colon), choice.substr(colon + 1)};
}

template <typename Port, typename Open>
std::unique_ptr<Port> OpenOrNone(const char* direction, std::string_view choice, Open open_backend,
                                 std::unique_ptr<Port> (*none)()) {
  Choice s = Split(choice.empty() ? std::string_view("auto") : choice);
  std::string error;
  // Plain "auto" for MIDI Out is handled by OpenMidiOut before it gets here, so this mainly serves
  // MIDI In. Failure texts left in error are not shown.
  if (s.kind == "auto") {
    // Quietly: only a working endpoint or none, without complaint.
    if (auto p = open_backend("alsa", {}, &error)) return p;
    if (auto p = open_backend("jack", {}, &error)) return p;
    return none();
  }
  if (s.kind == "none") return none();
  if (auto p = open_backend(s.kind, s.target, &error)) return p;
  std::string text = std::string(direction) + ": cannot open \"" + std::string(choice) + "\"";
  if (!error.empty()) text += " (" + error + ")";
  text += "; going on without it";
  // Passed as finished text, since a % in the user's choice would be read as a conversion by
  // MidiNoticeF.
  MidiNotice(text.c_str());
  return none();
}

// "MIDI Out: JACK, connected to fluidsynth:midi_00" when an endpoint
// connected itself (nothing was named).
void NoticeConnected(bool out, std::string_view kind, const std::string& connected) {
  if (connected.empty()) return;
  MidiNoticeF("%s: %s, connected %s %s", out ? "MIDI Out" : "MIDI In",
              kind == "alsa" ? "ALSA sequencer" : "JACK", out ? "to" : "from", connected.c_str());
}

std::unique_ptr<MidiOut> OpenOutBackend(std::string_view kind, std::string_view target,
                                        std::string* error) {
  // Stays empty unless the backend picked a port by itself, and then NoticeConnected keeps quiet.
  std::string connected;
  if (kind == "alsa" || kind == "jack") {
    auto p = kind == "alsa" ? midiport::alsa::OpenOut(target, error, &connected)
                            : midiport::jack::OpenOut(target, error, &connected);
    if (p) NoticeConnected(true, kind, connected);
    return p;
  }
  if (kind == "raw") return midiport::raw::OpenOut(target, error);
  if (kind == "file") return midiport::file::OpenOut(target, error);
  if (kind == "synth") return midiport::synth::OpenOut(target, error);
  *error = "unknown kind of endpoint";
  return nullptr;
}

// The first that makes sound: an ALSA port with a synth or device connected,
// a running JACK server, the built-in synth on an audio device; else none.
// One notice says which.
std::unique_ptr<MidiOut> OpenAutoOut() {
  std::string error;
  std::string connected;
  // Asks for a port with a listener because a plain ALSA open could succeed with nothing
  // connected, and the search would end in silence.
  if (auto p = midiport::alsa::OpenConnectedOut(&error, &connected)) {
    MidiNoticeF("MIDI Out: ALSA sequencer%s%s", connected.empty() ? "" : ", connected to ", connected.c_str());
    return p;
  }
  if (auto p = midiport::jack::OpenOut({}, &error, &connected)) {
    MidiNoticeF("MIDI Out: JACK (Quaverly:midi_out)%s%s", connected.empty() ? "" : ", connected to ",
                connected.c_str());
    return p;
  }
  std::string what;
  if (auto p = midiport::synth::OpenOut({}, &error, &what)) {
    MidiNoticeF("MIDI Out: built-in synthesizer (%s)", what.c_str());
    return p;
  }
  // Short enough for the message line with the longest reason.
  MidiNoticeF("MIDI Out: none; built-in synth: %s", error.c_str());
  return midiport::none::OpenOut();
}

std::unique_ptr<MidiIn> OpenInBackend(std::string_view kind, std::string_view target,
                                      std::string* error) {
  if (kind == "alsa" || kind == "jack") {
    std::string connected;
    auto p = kind == "alsa" ? midiport::alsa::OpenIn(target, error, &connected)
                            : midiport::jack::OpenIn(target, error, &connected);
    if (p) NoticeConnected(false, kind, connected);
    return p;
  }
  if (kind == "raw") return midiport::raw::OpenIn(target, error);
  if (kind == "file") return midiport::file::OpenIn(target, error);
  *error = "unknown kind of endpoint";
  return nullptr;
}

// MIDI Out ports with an endpoint of their own (QUAV_MIDI_OUT_2 ... _16);
// the other ports go to port 1's endpoint, which carries them itself. The
// interface's real-time bytes (clock, start, stop) reach every endpoint.
class PortRouter final : public MidiOut {
 public:
  PortRouter(std::unique_ptr<MidiOut> first, std::array<std::string, 16> choices)
      : first_(std::move(first)), choices_(std::move(choices)) {}

  // Foreground: opens the endpoints of the ports a song is about to use.
  void UsePorts(uint16_t ports) override {
    // Bit 0 is set from the start because port 1 belongs to the first endpoint. With ports 0x0007
    // and a choice for port 3 only, port 2 adds bit 1, port 3 gets its own endpoint, and first_ is
    // told 0x0003.
    uint16_t shared = 1;
    for (int p = 1; p < 16; ++p) {
      if (!(ports >> p & 1)) continue;
      if (choices_[p].empty()) {
        shared = static_cast<uint16_t>(shared | 1u << p);
      } else if (!owned_[p]) {
        owned_[p] = OpenMidiOut(choices_[p]);
        // Published only once the endpoint is fully opened; the release pairs with the acquire in
        // Send. An opened endpoint stays in owned_ as long as the router lives, so the raw pointer
        // remains valid there.
        own_[p].store(owned_[p].get(), std::memory_order_release);
      }
    }
    first_->UsePorts(shared);
  }

  void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int port) override {
    port &= 15;
    // choices_ does not change after construction, so Send can read it without synchronisation.
    if (port != 0 && !choices_[port].empty()) {
      // A separate endpoint gets everything on its first port, whatever the router's port number
      // was.
      if (MidiOut* own = own_[port].load(std::memory_order_acquire)) own->Send(bytes, n, when_ns, 0);
      return;  // a port not opened yet: dropped
    }
    first_->Send(bytes, n, when_ns, port);
    // Only a lone byte from 0xF8 up is real-time and goes on to the other endpoints. Slot 0 of
    // own_ stays null, so port 1 does not get it twice.
    if (n != 1 || bytes[0] < 0xF8) return;
    for (std::atomic<MidiOut*>& slot : own_) {
      if (MidiOut* own = slot.load(std::memory_order_acquire)) own->Send(bytes, n, when_ns, 0);
    }
  }

 private:
  std::unique_ptr<MidiOut> first_;
  std::array<std::string, 16> choices_;           // "" for a port of the first endpoint
  std::array<std::unique_ptr<MidiOut>, 16> owned_;  // foreground
  std::array<std::atomic<MidiOut*>, 16> own_{};   // what Send reads
};

}  // namespace

std::unique_ptr<MidiOut> OpenMidiOutPorts() {
  const char* first = std::getenv("QUAV_MIDI_OUT");
  std::unique_ptr<MidiOut> out = OpenMidiOut(first ? first : "");
  // Entry 0 stays empty, as port 1's choice has already been opened above.
  std::array<std::string, 16> choices;
  bool any = false;
  for (int p = 1; p < 16; ++p) {
    std::string name = "QUAV_MIDI_OUT_" + std::to_string(p + 1);
    // A variable set to nothing counts as unset, which leaves that port with the first endpoint.
    if (const char* v = std::getenv(name.c_str()); v && *v) {
      choices[static_cast<size_t>(p)] = v;
      any = true;
    }
  }
  if (!any) return out;
  return std::make_unique<PortRouter>(std::move(out), std::move(choices));
}

std::unique_ptr<MidiOut> OpenMidiOut(std::string_view choice) {
  if (choice.empty() || choice == "auto") return OpenAutoOut();
  return OpenOrNone<MidiOut>("MIDI Out", choice, OpenOutBackend, &midiport::none::OpenOut);
}

std::unique_ptr<MidiIn> OpenMidiIn(std::string_view choice) {
  return OpenOrNone<MidiIn>("MIDI In", choice, OpenInBackend, &midiport::none::OpenIn);
}

// Passing nullptr brings back output to stderr.
void SetMidiNoticeHook(MidiNoticeHook hook) { notice_hook = hook; }
MidiNoticeHook InstalledMidiNoticeHook() { return notice_hook.load(); }

void MidiNotice(const char* text) {
  // Loaded once into a local, so the hook tested is the hook called even if another thread swaps
  // it in between.
  if (MidiNoticeHook hook = notice_hook.load()) {
    hook(text);
    return;
  }
  // write(2) rather than stdio: callable from the runner's thread.
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
}

void MidiNoticeF(const char* format, ...) {
  // Longer notices are cut to 511 characters.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  MidiNotice(text);
}

// Monotonic, so setting the system's wall clock does not shift message times; backends compare
// when_ns with this clock.
int64_t EndpointNowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace quav
