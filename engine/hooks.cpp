#include "engine/hooks.h"

namespace zr3 {

namespace {

void Nothing() {}
void NothingForDevice(uint32_t /*event*/) {}
void NothingForNotify(uint32_t /*flags*/, uint32_t /*device_id*/) {}
void NothingForActivate(bool /*active*/) {}
bool NoSound(int32_t /*n*/, uint8_t /*allow_dup*/, uint8_t /*load_only*/, int32_t /*attenuation*/) {
  return false;
}
bool NobodyInControl() {
  return false;
}
const uint8_t* NoName(uint32_t /*id*/) {
  return reinterpret_cast<const uint8_t*>("");
}

// Filled by position, so the order must follow the struct; the first four share a signature and
// the compiler would not notice a swap.
constexpr EngineHooks kDefaultHooks{Nothing,
                                    Nothing,
                                    Nothing,
                                    Nothing,
                                    NothingForDevice,
                                    NothingForNotify,
                                    NothingForActivate,
                                    NoSound,
                                    NobodyInControl,
                                    NoName};

}  // namespace

EngineHooks Hooks = kDefaultHooks;

void ResetEngineHooks() {
  Hooks = kDefaultHooks;
}

}  // namespace zr3
