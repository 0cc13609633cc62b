// The program shell: the event pump and window-procedure dispatch, flags set at start-up.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace zr3 {

extern uint8_t HardwareFlag;
extern uint8_t DirectInputAvailable;
extern uint8_t SoundAvailable;
extern uint8_t MidiAvailable;
extern uint8_t JoystickAvailable;

// [0] click latch, [1] left held, [2] right held.
extern uint32_t MouseButtons[3];

// Set when the orderly shut-down begins: from then on the pumps drop quit events, so that every
// release step runs.
extern bool ShutDownBegun;
// The program's exit status: 0, or 1 once something has stopped the game because it could not go
// on (the same data entry failing twice).
extern int ProgramExitStatus;
// Set once start-up has brought the title menu up; until then a data entry that was never read
// means the run did not start.
extern bool StartUpFinished;

// Handles one event other than quit (paint, activation, keys, mouse buttons, device and music
// notices).
void WndProc(const platform::Event& event);

// Delivers every queued event; throws ControlCode{kQuitProgram} on quit (before the shut-down)
// and does not return while the shown surface is lost.
void PumpMessages();
// Pumps until the left button is pressed.
void WaitMouseClick();
// Shows frames until confirm or cancel is pressed.
void WaitConfirmPumping();

}  // namespace zr3
