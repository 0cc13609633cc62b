// The engine's program-wide input, pointer, frame, timer, mode, display, hook and log state, put
// back when a fixture ends, so that tests sharing a process each start from the state the program
// starts in: no key or button held (SavedInputGlobals), no timer running and no wait skip armed,
// no entry that failed to load just before (a second failure in a row ends the program), the
// layer stack, the frame rule and render callback, the settings, the hooks, the log switch and
// the game state (the frame waits count frames in it) as they were.
#pragma once

#include <array>
#include <cstdint>

#include "engine/bad_entry.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "state/game_state.h"
#include "tests/support/input_globals.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

class SavedEngineGlobals {
 public:
  SavedEngineGlobals() : control_layer_(GetControlLayer()) {}
  ~SavedEngineGlobals() {
    ResetControlLayer(control_layer_);
    detail::ForgetTimers();
    ForgetLastBadEntry();
  }
  SavedEngineGlobals(const SavedEngineGlobals&) = delete;
  SavedEngineGlobals& operator=(const SavedEngineGlobals&) = delete;

 private:
  uint32_t control_layer_;
  SavedInputGlobals input_;
  SavedGlobal<uint8_t> hardware_flag_{HardwareFlag};
  SavedGlobal<uint8_t> direct_input_available_{DirectInputAvailable};
  SavedGlobal<uint8_t> joystick_available_{JoystickAvailable};
  SavedGlobal<bool> shut_down_begun_{ShutDownBegun};
  SavedGlobal<int> program_exit_status_{ProgramExitStatus};
  SavedGlobal<bool> start_up_finished_{StartUpFinished};
  SavedGlobal<uint32_t> flame_speed_{FlameSpeed};
  SavedGlobal<uint16_t> frame_hold_{FrameHold};
  SavedGlobal<RenderFunction> render_callback_{RenderCallback};
  SavedGlobal<SettingsRecord> settings_{Settings};
  SavedGlobal<uint32_t> game_mode_{GameMode};
  SavedGlobal<ViewRect> game_view_{GameView};
  SavedGlobal<uint32_t> page_parity_{PageParity};
  SavedGlobal<int> demo_restart_flag_{DemoRestartFlag};
  SavedGlobal<EngineHooks> hooks_{Hooks};
  SavedGlobal<std::array<RepaintFunction, kGameModeCount>> mode_repaint_{ModeRepaint};
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};
  SavedGlobal<GameState> state_{CurrentState};
};

}  // namespace zr3
