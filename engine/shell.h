// The program shell: the event pump and window-procedure dispatch, flags set at start-up.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint8_t HardwareFlag;
extern uint8_t DirectInputAvailable;
extern uint8_t SoundAvailable;
extern uint8_t MidiAvailable;
extern uint8_t JoystickAvailable;

// [0] click latch, [1] left held, [2] right held.
extern uint32_t MouseButtons[3];

void PumpMessages();
void WaitMouseClick();
void WaitConfirmPumping();

}  // namespace zr3
