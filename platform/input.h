// Keyboard, pointer and joystick state.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "platform/types.h"

namespace platform {

bool KeyIsDown(Key key);
// Forgets that a key is held, as if it had been released (no event is posted).
void ReleaseKey(Key key);

Point PointerPosition();              // in 640x480 coordinates
void SetPointerPosition(Point point);  // clamped to the screen

struct JoystickCaps {
  int x_min = 0;
  int x_max = 0;
  int y_min = 0;
  int y_max = 0;
  int buttons = 0;
};

struct JoystickState {
  int x = 0;
  int y = 0;
  uint32_t buttons = 0;  // bit 0 button 1, bit 1 button 2, ...
};

int JoystickCount();
bool JoystickCapabilities(int index, JoystickCaps* caps);
bool ReadJoystick(int index, JoystickState* state);

}  // namespace platform
