// Input: byte 0 chooses the current object (0..128), bytes 1-4 the random state, the rest is a
// script block, run from offset 0 over a fresh game state with an instruction limit. The block
// lies in a buffer of exactly its size, so the sanitizers see any read past it; every opcode,
// built or not, may run. Messages, prompts and menus draw on the headless display; nobody
// presses a key, and a quit half a virtual second into each run ends whatever waits; a few save
// writes end a run too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/color_tables.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/random.h"
#include "engine/ui/font.h"
#include "engine/ui/message_window.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/game/save_files.h"
#include "field/menus/choice_windows.h"
#include "field/script/script.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"

namespace {

constexpr size_t kHeader = 5;
constexpr uint64_t kStepLimit = 20000;
constexpr uint32_t kRunMs = 500;
constexpr uint32_t kBaseLayer = 0x10;
// A file write costs far more than a step: a script that writes the suspend file over and over
// ends its run after this many.
constexpr int kWriteBudget = 4;
int WritesLeft = 0;

// Counts the save writes of a run; the last one allowed ends the script at its next step.
bool CountSaveWrite(zr3::SaveWriteStep step) {
  if (step == zr3::SaveWriteStep::Open && --WritesLeft <= 0) zr3::detail::LimitScriptSteps(1);
  return true;
}

struct Setup {
  Setup() {
    platform::UseFakeGlyphs(true);
    platform::BackendOptions options;
    options.headless = true;
    options.kept_presents = 1;
    std::string error;
    // The work areas give external scripts their buffer; no archive exists, so they never load.
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitDraw() ||
        !zr3::InitFonts() || !zr3::MessageWindow.Create()) {
      std::abort();
    }
    // The map change writes the suspend file: into a directory of the fuzzer's own.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zr3-script-fuzz";
    std::filesystem::create_directories(dir);
    platform::SetProgramDirectory(dir.string() + "/");
    zr3::ResetBlendTable();
    zr3::SetupYesNoWindow();
    zr3::SetGameMode(1);
    zr3::SaveWriteCheck = CountSaveWrite;
  }
};

// Every run starts with no window listed and ends, at the latest, with a quit.
void StartRun() {
  zr3::CloseAllWindows();
  zr3::MessageWindow.ClearStatus();
  zr3::ResetControlLayer(kBaseLayer);
  std::string error;
  const uint32_t quit_at = platform::headless::VirtualNow() + kRunMs;
  if (!platform::headless::LoadInputScript(std::to_string(quit_at) + " key-up f1\n", &error)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  zr3::CurrentState = zr3::GameState{};
  zr3::SetCurrentObject(data[0] % 129);
  zr3::RandomState = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) |
                     static_cast<uint32_t>(data[4]) << 24;

  const size_t length = size - kHeader;
  const std::unique_ptr<uint8_t[]> block(new uint8_t[length]);
  std::copy(data + kHeader, data + size, block.get());
  zr3::SetScriptBase({block.get(), length});
  zr3::detail::LimitScriptSteps(kStepLimit);
  WritesLeft = kWriteBudget;
  StartRun();
  try {
    zr3::RunScriptAt(0);
  } catch (const zr3::ControlCode&) {
    // Return to title and quit pass every runner.
  }
  zr3::SetScriptBase({});
  return 0;
}
