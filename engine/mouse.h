// Where the pointer is: the device position, the position the game logic follows, and which
// device is in use.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zr3 {

// The pointer position as the game logic sees it; written at the end of every ReadInput.
extern platform::Point VirtualMousePos;
// 1 while the mouse is the device in use (the software pointer is shown); starts 1.
extern uint8_t PointerInUse;
// Set by MouseDirectionFromActor: the pointer is near the actor (under 56 pixels away), or far
// from it (more than 220 pixels across or 170 down).
extern uint8_t MouseNear;
extern uint8_t MouseFar;

platform::Point GetMousePos();
platform::Point GetVirtualMousePos();
// 0 <= x <= 639 and 0 <= y <= 479.
bool IsPointOnScreen(platform::Point p);

}  // namespace zr3
