// What kind of screen runs, and which layer owns the input.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint32_t GameMode;
extern uint32_t ControlLayer;

void SetGameMode(uint32_t mode);
void ResetGameMode();
void PushControlLayer(uint32_t layer);
void PopControlLayer();
void ResetControlLayer(uint32_t layer);

}  // namespace zr3
