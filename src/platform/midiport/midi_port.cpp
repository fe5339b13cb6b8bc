#include "platform/midiport/midi_port.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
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
  MidiNotice(text.c_str());
  return none();
}

std::unique_ptr<MidiOut> OpenOutBackend(std::string_view kind, std::string_view target,
                                        std::string* error) {
  if (kind == "alsa") return midiport::alsa::OpenOut(target, error);
  if (kind == "jack") return midiport::jack::OpenOut(target, error);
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
  if (auto p = midiport::alsa::OpenConnectedOut(&error)) {
    MidiNotice("MIDI Out: ALSA sequencer");
    return p;
  }
  if (auto p = midiport::jack::OpenOut({}, &error)) {
    MidiNotice("MIDI Out: JACK (Quaverly:midi_out)");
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
  if (kind == "alsa") return midiport::alsa::OpenIn(target, error);
  if (kind == "jack") return midiport::jack::OpenIn(target, error);
  if (kind == "raw") return midiport::raw::OpenIn(target, error);
  if (kind == "file") return midiport::file::OpenIn(target, error);
  *error = "unknown kind of endpoint";
  return nullptr;
}

}  // namespace

std::unique_ptr<MidiOut> OpenMidiOut(std::string_view choice) {
  if (choice.empty() || choice == "auto") return OpenAutoOut();
  return OpenOrNone<MidiOut>("MIDI Out", choice, OpenOutBackend, &midiport::none::OpenOut);
}

std::unique_ptr<MidiIn> OpenMidiIn(std::string_view choice) {
  return OpenOrNone<MidiIn>("MIDI In", choice, OpenInBackend, &midiport::none::OpenIn);
}

void SetMidiNoticeHook(MidiNoticeHook hook) { notice_hook = hook; }
MidiNoticeHook InstalledMidiNoticeHook() { return notice_hook.load(); }

void MidiNotice(const char* text) {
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
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  MidiNotice(text);
}

int64_t EndpointNowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace quav
