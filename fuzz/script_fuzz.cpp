// Input: byte 0 chooses the current object (0..128), bytes 1-4 the random state, the rest is a
// script block, run from offset 0 over a fresh game state. The block lies in a buffer of exactly
// its size, so the sanitizers see any read past it; every opcode, built or not, may run.
// Messages, prompts and menus draw on the headless display; nobody presses a key, and a quit
// half a virtual second into each run ends whatever waits.
// One input's cost is bounded apart from what its script does: each instruction is charged what
// it costs under the sanitizers, and so is every frame shown and every save file written; a run
// whose charges pass the budget, or whose virtual time passes half a second, ends before its
// next instruction with a quit.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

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
constexpr uint32_t kRunMs = 500;
constexpr uint32_t kBaseLayer = 0x10;

// The budget of one input, in plain instructions (a few microseconds each under the
// sanitizers): a run that spends it all stays far below a second.
constexpr uint64_t kBudget = 20000;
// What costs more than a plain instruction, in plain instructions: a frame drawn and shown, a
// save file written (the map change writes the suspend file), and the instructions that move a
// field character (with every character linked to it), search a route, rebuild the map's cell
// attributes or draw the hex display.
constexpr uint64_t kFrameCost = 100;
constexpr uint64_t kSaveWriteCost = kBudget / 4;
struct Charge {
  uint64_t cost;
  std::initializer_list<uint8_t> opcodes;
};
const Charge kCharges[] = {
    {60, {112, 113, 115, 117, 119, 121, 122, 125, 127, 128, 132}},
    {100, {36, 37, 92, 93}},
    {120, {39, 73}},
    {3, {107, 110}},
};

std::array<zr3::ScriptOp, zr3::kScriptOpSlots> Handlers{};
std::array<uint64_t, zr3::kScriptOpSlots> Costs{};
uint64_t Spent = 0;
uint32_t RunStart = 0;

// Every instruction, at any depth (calls, nested runs, calls from expressions), comes through
// here: a run that has spent its budget or its virtual time ends with a quit, which passes every
// runner.
template <size_t Opcode>
void ChargedOp(zr3::ScriptContext& ctx) {
  if (Spent >= kBudget || platform::headless::VirtualNow() - RunStart >= kRunMs) {
    zr3::ThrowControl(zr3::kQuitProgram);
  }
  Spent += Costs[Opcode];
  Handlers[Opcode](ctx);
}

template <size_t... Opcode>
void ChargeEveryOpcode(std::index_sequence<Opcode...>) {
  ((Handlers[Opcode] = zr3::ScriptOpTable[Opcode],
    zr3::ScriptOpTable[Opcode] = Handlers[Opcode] != nullptr ? &ChargedOp<Opcode> : nullptr),
   ...);
  Costs.fill(1);
  for (const Charge& charge : kCharges) {
    for (const uint8_t opcode : charge.opcodes) Costs[opcode] = charge.cost;
  }
}

void ChargeFrame(uint32_t) {
  Spent += kFrameCost;
}

bool ChargeSaveWrite(zr3::SaveWriteStep step) {
  if (step == zr3::SaveWriteStep::Open) Spent += kSaveWriteCost;
  return true;
}

struct Setup {
  Setup() {
    platform::UseFakeGlyphs(true);
    platform::BackendOptions options;
    options.headless = true;
    // Frames and sound are made but not kept: nobody looks at them.
    options.kept_presents = 0;
    options.kept_audio_ms = 0;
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
    ChargeEveryOpcode(std::make_index_sequence<zr3::kScriptOpSlots>{});
    platform::headless::SetPresentNotice(ChargeFrame);
    zr3::SaveWriteCheck = ChargeSaveWrite;
  }
};

// Every run starts with no window listed, nothing spent, and ends, at the latest, with a quit.
void StartRun() {
  zr3::CloseAllWindows();
  zr3::MessageWindow.ClearStatus();
  zr3::ResetControlLayer(kBaseLayer);
  Spent = 0;
  RunStart = platform::headless::VirtualNow();
  std::string error;
  if (!platform::headless::LoadInputScript(std::to_string(RunStart + kRunMs) + " key-up f1\n",
                                           &error)) {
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
  StartRun();
  try {
    zr3::RunScriptAt(0);
  } catch (const zr3::ControlCode&) {
    // Return to title and quit pass every runner.
  }
  zr3::SetScriptBase({});
  return 0;
}
