/*
 * Drives the interface through an MpuPorts object and passes what it sends to one shared decoder.
 * SetMpuPorts comes first, then a successful MpuReset, which sets interface_present; until then
 * commands, data writes and reads are refused. MpuInstall connects the interrupt service, and
 * MpuRemove undoes that. Input reaches the decoder by two paths, the interrupt service and the
 * acknowledge loop of MpuCommand, and the IRQ lock keeps the second from being interrupted by the
 * first.
 */
#include "midi/mpu.h"

#include <atomic>

#include "platform/mpu401/mpu_commands.h"
#include "platform/mpu401/mpu_ports.h"
#include "platform/report.h"
#include "time/mpu_send.h"

namespace quav {

namespace {

// The limits count port reads, not time, so the real length of a wait depends on how fast a read
// is.
constexpr int DATA_POLLS = 32768;
constexpr int COMMAND_ACK_READS = 9;
constexpr int RESET_READY_POLLS = 5000;
constexpr int RESET_EMPTY_POLLS = 10000;
constexpr int RESET_OTHER_BYTES = 5;
constexpr int DETECT_ATTEMPTS = 5;
constexpr uint8_t ACK = 0xFE;

MpuPorts* ports = nullptr;
const uint8_t* status_cell = nullptr;  // ports' status byte when readable in place
bool interface_present = false;  // set by the last reset attempt
MpuDecoder decoder;
MpuPorts::InterruptHandler saved_vector = nullptr;
bool installed = false;
uint16_t data_port = 0x330;
int irq_number = 2;
std::atomic<int> mask_depth{0};  // only changed with the IRQ lock held

uint8_t Status() { return status_cell ? *status_cell : ports->ReadStatus(); }
bool Busy() { return (Status() & MPU_STATUS_BUSY) != 0; }
bool Empty() { return (Status() & MPU_STATUS_EMPTY) != 0; }

// Bounded polls until the interface can take a byte / has one to read. The
// first poll is inline: an interface that is ready at once costs one read.
[[gnu::noinline]] bool PollWhileBusy() {
  bool busy = true;
  for (int i = 0; i < DATA_POLLS && busy; ++i) busy = Busy();
  return !busy;
}
[[gnu::noinline]] bool PollWhileEmpty() {
  bool empty = true;
  for (int i = 0; i < DATA_POLLS && empty; ++i) empty = Empty();
  return !empty;
}
inline bool WaitReady() { return !Busy() || PollWhileBusy(); }
inline bool WaitReadable() { return !Empty() || PollWhileEmpty(); }

// Only adapts the argument order: the hook passes data before count, MpuCommand takes count before
// data.
bool SendHook(uint8_t cmd, const uint8_t* data, int n) { return MpuCommand(cmd, n, data); }

}  // namespace

void SetMpuPorts(MpuPorts* p) {
  // Removal has to come before the pointer changes, because MpuRemove restores the vector through
  // the old ports.
  if (installed) MpuRemove();
  ports = p;
  status_cell = p ? p->StatusCell() : nullptr;
  interface_present = false;
  mask_depth = 0;
}

bool MpuWriteData(uint8_t b) {
  if (!interface_present || !ports || !WaitReady()) return false;
  ports->WriteData(b);
  return true;
}

void MpuSetReplyPort(uint8_t port) {
  if (interface_present && ports) ports->SetReplyPort(port);
}

void MpuUseOutPorts(uint16_t ports_used) {
  if (interface_present && ports) ports->UseOutPorts(ports_used);
}

int MpuReadData() {
  if (!interface_present || !ports || !WaitReadable()) return -1;
  return ports->ReadData();
}

bool MpuCommand(uint8_t cmd, int n, const uint8_t* bytes) {
  if (!interface_present || !ports || !WaitReady()) return false;
  // With the IRQ blocked, the interrupt service cannot take the acknowledge byte before the loop
  // below sees it.
  PicMaskPush();
  ports->WriteCommand(cmd);
  bool acked = false;
  for (int i = 0; i < COMMAND_ACK_READS && !acked; ++i) {
    int b = MpuReadData();
    // A read that timed out still uses up one of the nine tries, so a silent interface cannot hold
    // the loop for ever.
    if (b < 0) continue;
    if (b == ACK) {
      acked = true;
    } else {
      // Input queued ahead of the acknowledge goes to the decoder in arrival order; dropping it
      // would break a message in half. Receivers can therefore run from here too, with the IRQ
      // blocked.
      decoder.Feed(static_cast<uint8_t>(b));  // bytes that arrive meanwhile
    }
  }
  // Data bytes follow only an acknowledged command. The result reports the acknowledge, not the
  // data writes.
  if (acked) {
    for (int i = 0; i < n; ++i) MpuWriteData(bytes[i]);
  }
  PicMaskPop();
  return acked;
}

bool MpuCommand(uint8_t cmd, std::initializer_list<uint8_t> bytes) {
  return MpuCommand(cmd, static_cast<int>(bytes.size()), bytes.begin());
}

// Uses the ports directly, since MpuCommand and MpuReadData refuse to work while interface_present
// is false, as it is before the first reset.
bool MpuReset() {
  if (!ports) {
    interface_present = false;
    return false;
  }
  PicMaskPush();
  ports->ReadData();
  bool ok = false;
  int ready = 0;
  while (ready < RESET_READY_POLLS && Busy()) ++ready;
  // The loop above also ends when its polls run out, so the busy bit is looked at once more before
  // the command is written.
  if (!Busy()) {
    ports->WriteCommand(0xFF);
    int empty_polls = 0;
    int other_bytes = 0;
    // Two limits end the wait: 10000 empty polls in total, or five bytes that are not the
    // acknowledge. A byte does not restart the count of empty polls.
    while (empty_polls < RESET_EMPTY_POLLS && other_bytes < RESET_OTHER_BYTES) {
      if (Empty()) {
        ++empty_polls;
        continue;
      }
      if (ports->ReadData() == ACK) {
        ok = true;
        break;
      }
      ++other_bytes;
    }
    if (ok) ports->ReadData();
  }
  interface_present = ok;
  PicMaskPop();
  return ok;
}

bool MpuDetect() {
  mpu_present = false;
  for (int i = 0; i < DETECT_ATTEMPTS; ++i) {
    if (MpuReset()) {
      mpu_present = true;
      break;
    }
  }
  return mpu_present;
}

void MpuInstall(int irq, uint16_t port) {
  // The decoder is made idle before the vector is set, so the first interrupt starts with a timing
  // or request byte state.
  decoder.Reset();
  data_port = port;
  irq_number = irq;
  if (ports) {
    // The handler is in place before the line is unmasked; the other order could send an interrupt
    // to the old handler.
    ports->IrqLock();
    saved_vector = ports->SetVector(&MpuInterruptService);
    ports->SetLineMasked(false);
    ports->IrqUnlock();
    installed = true;
  }
  SetMpuSendHook(&SendHook);
}

void MpuRemove() {
  // The hook is cleared even when nothing was installed, because MpuInstall sets it without ports
  // as well.
  SetMpuSendHook(nullptr);
  if (!installed || !ports) return;
  ports->IrqLock();
  ports->SetLineMasked(true);
  ports->SetVector(saved_vector);
  ports->IrqUnlock();
  installed = false;
}

void PicMaskPush() {
  if (ports) ports->IrqLock();
  // The depth changes after the lock is taken here and before it is released in PicMaskPop, so
  // both changes happen under the lock.
  ++mask_depth;
}

void PicMaskPop() {
  if (mask_depth == 0) {
    InternalError("mpu", __LINE__, "IRQ mask stack underflow");
    // Returns without unlocking, since no push is left to match this pop.
    return;
  }
  --mask_depth;
  if (ports) ports->IrqUnlock();
}

int PicMaskDepth() { return mask_depth; }

void MpuInterruptService() {
  // The first byte is read without looking at the status: the interrupt
  // says one is there.
  do {
    decoder.Feed(ports->ReadData());
  } while (!Empty());
}

void SetMpuReceivers(const MpuReceivers& receivers) {
  PicMaskPush();
  // The whole set is replaced under the mask, so an interrupt cannot meet a mix of old and new
  // receivers.
  decoder.SetReceivers(receivers);
  PicMaskPop();
}

MpuDecoder& MpuInput() { return decoder; }
uint8_t MpuRunningStatus() { return decoder.RunningStatus(); }
int MpuHeldNotes() { return decoder.HeldNotes(); }
uint8_t MpuGetRecordFilter() { return decoder.RecordFilter(); }
void MpuSetRecordFilter(uint8_t bits) { decoder.SetRecordFilter(bits); }
bool MpuAllEnd() { return decoder.AllEnd(); }
void ClearRealtimeFlags() { decoder.ClearRealtimeFlags(); }

bool MpuTakeSongPosition(uint16_t* position) {
  // The mask keeps a new position from changing the two bytes between the test of the flag and
  // their use.
  PicMaskPush();
  bool got = decoder.TakeSongPosition(position);
  PicMaskPop();
  return got;
}

uint16_t MpuDataPort() { return data_port; }
uint16_t MpuCommandPort() { return static_cast<uint16_t>(data_port + 1); }
int MpuIrq() { return irq_number; }

void MpuSendFixedSetup() {
  using namespace mpucmd;
  static constexpr uint8_t FIXED[] = {TIMING_IN_STOP_MODE, MEASURE_END_OFF,     SYSEX_TO_HOST_OFF,
                                      COMMON_TO_HOST_ON,   REALTIME_TO_HOST_ON, CONDUCTOR_ON,
                                      CHANNEL_TABLE_A_OFF, CHANNEL_TABLE_B_OFF, CHANNEL_TABLE_C_OFF,
                                      CHANNEL_TABLE_D_OFF, NO_ALL_NOTES_OFF};
  MpuCommand(ACTIVE_TRACKS, {0xFF});      // all eight
  MpuCommand(CLOCK_TO_HOST_RATE, {0x04});  // one clock to host per tick
  for (uint8_t cmd : FIXED) MpuCommand(cmd);
}

}  // namespace quav
