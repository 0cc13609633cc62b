/*
 * Keeps the mode and the input layer in two globals; the current layer sits outside the stack,
 * which holds just the layers to return to, up to sixteen deep.
 */
#include "engine/game_mode.h"

#include <cstddef>

#include "engine/log.h"

namespace zr3 {

uint32_t GameMode = 0;
uint32_t ControlLayer = 0;

namespace {

constexpr size_t kStackSize = 16;
uint32_t ControlLayerStack[kStackSize] = {};
size_t StackTop = 0;

bool OverflowLogged = false;
bool UnderflowLogged = false;

}  // namespace

void SetGameMode(uint32_t mode) {
  GameMode = mode;
}
uint32_t GetGameMode() {
  return GameMode;
}
void ResetGameMode() {
  SetGameMode(0);
}

void PushControlLayer(uint32_t layer) {
  if (StackTop == kStackSize) {
    if (!OverflowLogged) DebugPrint("PushControlLayer: stack full, push ignored\n");
    // Stays set after the first report, so a push repeated every frame cannot flood the log.
    OverflowLogged = true;
    return;
  }
  // With 0x10 current, pushing 0x11 stores 0x10 in slot 0; the matching pop brings 0x10 back.
  ControlLayerStack[StackTop++] = ControlLayer;
  ControlLayer = layer;
}

uint32_t PopControlLayer() {
  if (StackTop == 0) {
    if (!UnderflowLogged) DebugPrint("PopControlLayer: stack empty, pop ignored\n");
    UnderflowLogged = true;
    return ControlLayer;
  }
  ControlLayer = ControlLayerStack[--StackTop];
  return ControlLayer;
}

void ResetControlLayer(uint32_t layer) {
  StackTop = 0;
  ControlLayer = layer;
}

uint32_t GetControlLayer() {
  return ControlLayer;
}

namespace detail {

void ForgetControlLayerMisuse() {
  OverflowLogged = false;
  UnderflowLogged = false;
}

}  // namespace detail

}  // namespace zr3
