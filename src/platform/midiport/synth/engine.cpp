#ifdef QUAV_HAVE_FLUIDSYNTH
#include "platform/midiport/synth/engine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/midiport/synth/port.h"

namespace quav::midiport::synth {
namespace {

std::mutex log_mutex;
std::string last_error;

// FluidSynth writes its log to the terminal by default, which would break
// the screen; errors are kept for the one notice instead, the rest dropped.
void KeepError(int level, const char* message, void*) {
  if (level != FLUID_PANIC && level != FLUID_ERR) return;
  std::lock_guard<std::mutex> lock(log_mutex);
  last_error = message ? message : "";
}

void Drop(int, const char*, void*) {}

int DataLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    case 0xF0:
      return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    default:
      return 2;
  }
}

}  // namespace

fluid_settings_t* NewSettings(std::string* error) {
  fluid_set_log_function(FLUID_PANIC, &KeepError, nullptr);
  fluid_set_log_function(FLUID_ERR, &KeepError, nullptr);
  fluid_set_log_function(FLUID_WARN, &Drop, nullptr);
  fluid_set_log_function(FLUID_INFO, &Drop, nullptr);
  fluid_set_log_function(FLUID_DBG, &Drop, nullptr);
  LastEngineError();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) *error = "FluidSynth could not start";
  return settings;
}

std::string LastEngineError() {
  std::lock_guard<std::mutex> lock(log_mutex);
  std::string e;
  e.swap(last_error);
  return e;
}

std::string ResolveSoundFont(std::string_view name, std::string* error) {
  if (name.empty()) {
    std::string path = DefaultSoundFont();
    if (path.empty()) *error = "no GM SoundFont (Debian: timgm6mb-soundfont)";
    return path;
  }
  std::string path(name);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": " + std::strerror(errno);
    return {};
  }
  // A RIFF file of SoundFont (or DLS) form. Anything else is refused here:
  // FluidSynth's loaders would complain about it on the terminal.
  char head[12] = {};
  size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
      (std::memcmp(head + 8, "sfbk", 4) != 0 && std::memcmp(head + 8, "DLS ", 4) != 0)) {
    *error = path + " is not a SoundFont";
    return {};
  }
  return path;
}

bool LoadSoundFont(fluid_synth_t* synth, const std::string& path, std::string* error) {
  if (fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) return true;
  std::string why = LastEngineError();
  *error = path + " is not a SoundFont FluidSynth can load";
  if (!why.empty()) *error += " (" + why + ")";
  return false;
}

void MidiFeed::Feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) Byte(bytes[i]);
}

void MidiFeed::Byte(uint8_t b) {
  if (b >= 0xF8) {  // real-time: anywhere, even inside a message
    if (b == 0xFC) ReleaseAll();
    if (b == 0xFF) fluid_synth_system_reset(synth_);
    return;
  }
  if (b == 0xF7) {
    if (in_sysex_ && !sysex_overflow_) {
      fluid_synth_sysex(synth_, sysex_, static_cast<int>(sysex_len_), nullptr, nullptr, nullptr, 0);
    }
    in_sysex_ = false;
    return;
  }
  if (b & 0x80) {
    in_sysex_ = b == 0xF0;  // a dump cut short by a status byte is dropped
    sysex_overflow_ = false;
    sysex_len_ = 0;
    status_ = in_sysex_ ? 0 : b;
    have_ = 0;
    need_ = in_sysex_ ? 0 : DataLength(b);
    if (status_ >= 0xF0 && need_ == 0) status_ = 0;  // tune request and the like
    return;
  }
  if (in_sysex_) {
    if (sysex_len_ < sizeof sysex_) {
      sysex_[sysex_len_++] = static_cast<char>(b);
    } else {
      sysex_overflow_ = true;
    }
    return;
  }
  if (!status_) return;  // data with no status to run on
  data_[have_++] = b;
  if (have_ < need_) return;
  have_ = 0;
  if (status_ < 0xF0) {
    Channel();
  } else {
    status_ = 0;  // system common messages cancel running status
  }
}

void MidiFeed::Channel() {
  int ch = status_ & 0x0F;
  int a = data_[0];
  int v = data_[1];
  switch (status_ & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, ch, a); break;
    case 0x90:
      if (v == 0) {
        fluid_synth_noteoff(synth_, ch, a);
      } else {
        fluid_synth_noteon(synth_, ch, a, v);
      }
      break;
    case 0xA0: fluid_synth_key_pressure(synth_, ch, a, v); break;
    case 0xB0: fluid_synth_cc(synth_, ch, a, v); break;
    case 0xC0: fluid_synth_program_change(synth_, ch, a); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, ch, a); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, ch, a | v << 7); break;
    default: break;
  }
}

// Playback stopped: pedals up and every note released, so nothing rings on.
void MidiFeed::ReleaseAll() {
  int channels = fluid_synth_count_midi_channels(synth_);
  for (int ch = 0; ch < channels; ++ch) {
    fluid_synth_cc(synth_, ch, 64, 0);
    fluid_synth_cc(synth_, ch, 66, 0);
  }
  fluid_synth_all_notes_off(synth_, -1);
}

}  // namespace quav::midiport::synth
#endif  // QUAV_HAVE_FLUIDSYNTH
