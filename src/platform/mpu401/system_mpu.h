// The MPU-401 the program runs on, made from the environment on first use.
//
// QUAV_MPU=absent: a PC without the card (nothing answers). Otherwise the
// software MPU-401 on a real-time runner (SCHED_FIFO where allowed) with
// MIDI Out and MIDI In from QUAV_MIDI_OUT and QUAV_MIDI_IN (see
// platform/midiport/midi_port.h) and the metronome from QUAV_METRONOME
// (note, bell or off; default note). Foreground only.
#pragma once

#include "platform/mpu401/mpu_ports.h"

namespace quav {

MpuPorts& SystemMpu();
// Stops the runner and closes the endpoints; for the exit chain, after the
// driver's MpuRemove (also registered with atexit as a safety net). Safe to
// call more than once.
void CloseSystemMpu();
// Around a child program (the shell): the interface's clock thread stops,
// so nothing plays and no interrupt comes, and starts again; MIDI In that
// arrived meanwhile is dropped. Without an interface nothing happens.
void PauseSystemMpu();
void ResumeSystemMpu();

}  // namespace quav
