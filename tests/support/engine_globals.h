// The engine's program-wide input, pointer, frame, mode, display, hook and log state, put back when
// a fixture ends, so that tests sharing a process each start from the state the program starts in:
// no key or button held, no wait skip armed, the pointer where it was, the frame rule, the settings
// and the log switch as they were.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mouse.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "platform/events.h"
#include "platform/input.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

class SavedEngineGlobals {
 public:
  SavedEngineGlobals()
      : mouse_buttons_{MouseButtons[0], MouseButtons[1], MouseButtons[2]},
        input_raw_(InputRaw),
        input_edge_(InputEdge),
        pointer_(platform::PointerPosition()),
        control_layer_(GetControlLayer()) {}
  ~SavedEngineGlobals() {
    // The key state lives below the backend and outlives it.
    for (size_t k = 1; k < static_cast<size_t>(platform::Key::Count); ++k) {
      platform::ReleaseKey(static_cast<platform::Key>(k));
    }
    platform::SetPointerPosition(pointer_);
    std::copy(mouse_buttons_.begin(), mouse_buttons_.end(), MouseButtons);
    SetFrameInput(input_raw_, input_edge_);
    ResetControlLayer(control_layer_);
    detail::DisarmWaitSkip();
  }
  SavedEngineGlobals(const SavedEngineGlobals&) = delete;
  SavedEngineGlobals& operator=(const SavedEngineGlobals&) = delete;

 private:
  std::array<uint32_t, 3> mouse_buttons_;
  uint16_t input_raw_;
  uint16_t input_edge_;
  platform::Point pointer_;
  uint32_t control_layer_;
  SavedGlobal<uint8_t> mouse_walk_latch_{MouseWalkLatch};
  SavedGlobal<uint8_t> mouse_chord_latch_{MouseChordLatch};
  SavedGlobal<platform::Point> virtual_mouse_pos_{VirtualMousePos};
  SavedGlobal<uint8_t> pointer_in_use_{PointerInUse};
  SavedGlobal<uint8_t> mouse_near_{MouseNear};
  SavedGlobal<uint8_t> mouse_far_{MouseFar};
  SavedGlobal<MousePointerState> mouse_pointer_{MousePointer};
  SavedGlobal<uint8_t> hardware_flag_{HardwareFlag};
  SavedGlobal<uint8_t> direct_input_available_{DirectInputAvailable};
  SavedGlobal<uint8_t> joystick_available_{JoystickAvailable};
  SavedGlobal<bool> shut_down_begun_{ShutDownBegun};
  SavedGlobal<int> program_exit_status_{ProgramExitStatus};
  SavedGlobal<uint32_t> flame_speed_{FlameSpeed};
  SavedGlobal<uint16_t> frame_hold_{FrameHold};
  SavedGlobal<SettingsRecord> settings_{Settings};
  SavedGlobal<uint32_t> game_mode_{GameMode};
  SavedGlobal<ViewRect> game_view_{GameView};
  SavedGlobal<uint32_t> page_parity_{PageParity};
  SavedGlobal<int> demo_restart_flag_{DemoRestartFlag};
  SavedGlobal<EngineHooks> hooks_{Hooks};
  SavedGlobal<std::array<RepaintFunction, kGameModeCount>> mode_repaint_{ModeRepaint};
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};
};

}  // namespace zr3
