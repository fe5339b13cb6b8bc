/*
 * Routes commands through one replaceable function pointer; the byte array lives only until the
 * send returns.
 */
#include "time/mpu_send.h"

namespace quav {
namespace {
MpuSendHook send_hook = nullptr;
}

void SetMpuSendHook(MpuSendHook hook) { send_hook = hook; }

bool MpuSend(uint8_t cmd, std::initializer_list<uint8_t> data) {
  if (!send_hook) return false;
  return send_hook(cmd, data.begin(), static_cast<int>(data.size()));
}

}  // namespace quav
