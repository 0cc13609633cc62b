#include "engine/hooks.h"

namespace zr3 {

namespace {

void Nothing() {}
void NothingForDevice(uint32_t /*event*/) {}
void NothingForNotify(uint32_t /*flags*/, uint32_t /*device_id*/) {}
void NothingForActivate(bool /*active*/) {}

constexpr EngineHooks kDefaultHooks{Nothing,          Nothing,          Nothing,           Nothing,
                                    NothingForDevice, NothingForNotify, NothingForActivate};

}  // namespace

EngineHooks Hooks = kDefaultHooks;

void ResetEngineHooks() {
  Hooks = kDefaultHooks;
}

}  // namespace zr3
