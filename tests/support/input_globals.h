// The input state that outlives a backend: the keys held and the pointer's place as the platform
// keeps them, and the engine's device in use, pointer positions and latches, buttons held and
// frame input word. A test whose picker returns on a key or button press leaves it held (the
// release is in the script the next test replaces), so the next test of the process would start
// on the keyboard or with a button down. Saved when the fixture is built and put back when it
// ends (a member of the fixture: it outlives TearDown); every key is released then.
#pragma once

#include <array>
#include <cstdint>

#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/ui/pointer.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/input_state.h"
#include "platform/types.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

class SavedInputGlobals {
 public:
  SavedInputGlobals() : pointer_at_(platform::PointerPosition()), raw_(InputRaw), edge_(InputEdge) {
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = MouseButtons[i];
  }
  ~SavedInputGlobals() {
    for (int k = 1; k < static_cast<int>(platform::Key::Count); ++k) {
      platform::ReleaseKey(static_cast<platform::Key>(k));
    }
    platform::detail::SetPointerState(pointer_at_);
    for (size_t i = 0; i < buttons_.size(); ++i) MouseButtons[i] = buttons_[i];
    SetFrameInput(raw_, edge_);
    ResetInputRepeat();
    ResetInputRepeat2();
  }
  SavedInputGlobals(const SavedInputGlobals&) = delete;
  SavedInputGlobals& operator=(const SavedInputGlobals&) = delete;

 private:
  SavedGlobal<uint8_t> pointer_in_use_{PointerInUse};
  SavedGlobal<platform::Point> virtual_mouse_{VirtualMousePos};
  SavedGlobal<uint8_t> mouse_near_{MouseNear};
  SavedGlobal<uint8_t> mouse_far_{MouseFar};
  SavedGlobal<uint8_t> walk_latch_{MouseWalkLatch};
  SavedGlobal<uint8_t> chord_latch_{MouseChordLatch};
  SavedGlobal<MousePointerState> pointer_{MousePointer};
  platform::Point pointer_at_;
  std::array<uint32_t, 3> buttons_{};
  uint16_t raw_;
  uint16_t edge_;
};

}  // namespace zr3
