/*
 * Builds one MPU-401 for the whole program when it is first asked for and hands out the same one
 * until it is closed. Environment variables choose between ports that never answer and a runner
 * with its own thread. Pausing, resuming and closing act on that one instance and do nothing when
 * there is none.
 */
#include "platform/mpu401/system_mpu.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/midiport/midi_port.h"
#include "platform/mpu401/realtime_runner.h"

namespace quav {
namespace {

struct System {
  std::unique_ptr<MidiOut> out;
  std::unique_ptr<MidiIn> in;
  std::unique_ptr<RealtimeRunner> runner;
};

System* system_mpu = nullptr;
bool runner_failed = false;
AbsentMpuPorts absent;

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

MpuPorts& SystemMpu() {
  if (system_mpu) return *system_mpu->runner;
  if (runner_failed || Env("QUAV_MPU") == "absent") return absent;
  MpuCoreOptions options;
  std::string_view metronome = Env("QUAV_METRONOME");
  if (metronome == "bell") options.metronome = MetronomeSound::Bell;
  if (metronome == "off") options.metronome = MetronomeSound::Off;
  system_mpu = new System;
  // Whatever way the program ends, the clock thread stops before the
  // statics it reaches are destroyed.
  static bool registered = false;
  if (!registered) registered = std::atexit(&CloseSystemMpu) == 0;
  system_mpu->out = OpenMidiOutPorts();
  system_mpu->in = OpenMidiIn(Env("QUAV_MIDI_IN"));
  system_mpu->runner = std::make_unique<RealtimeRunner>(MonotonicClock(), system_mpu->out.get(),
                                                        system_mpu->in.get(), options);
  if (!system_mpu->runner->Start(true)) {
    MidiNotice("MPU-401: cannot start its clock thread; going on without it");
    CloseSystemMpu();
    // Later calls get the absent ports at once instead of trying to start the thread again.
    runner_failed = true;
    return absent;
  }
  return *system_mpu->runner;
}

void PauseSystemMpu() {
  if (system_mpu) system_mpu->runner->Stop();
}

void ResumeSystemMpu() {
  if (!system_mpu) return;
  // Must come before Start, since dropping does nothing once the thread exists.
  system_mpu->runner->DropPendingInput();
  if (!system_mpu->runner->Start(true)) MidiNotice("MPU-401: cannot start its clock thread again");
}

void CloseSystemMpu() {
  if (!system_mpu) return;
  // The runner goes first: its destructor joins the thread, which uses the endpoints through raw
  // pointers.
  system_mpu->runner.reset();
  system_mpu->in.reset();
  system_mpu->out.reset();
  delete system_mpu;
  system_mpu = nullptr;
}

}  // namespace quav
