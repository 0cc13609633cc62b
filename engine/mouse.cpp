/*
 * Holds the pointer state other code shares; the device position is asked of the platform on each
 * call, the virtual one returned as last stored.
 */
#include "engine/mouse.h"

#include "platform/display.h"
#include "platform/input.h"

namespace zr3 {

platform::Point VirtualMousePos;
uint8_t PointerInUse = 1;
uint8_t MouseNear = 0;
uint8_t MouseFar = 0;

platform::Point GetMousePos() {
  return platform::PointerPosition();
}

platform::Point GetVirtualMousePos() {
  return VirtualMousePos;
}

bool IsPointOnScreen(platform::Point p) {
  return p.x >= 0 && p.x < platform::kScreenWidth && p.y >= 0 && p.y < platform::kScreenHeight;
}

}  // namespace zr3
