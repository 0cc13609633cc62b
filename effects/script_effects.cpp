#include "effects/script_effects.h"

#include <bitset>
#include <cstdio>

#include "effects/table_scenes.h"
#include "engine/log.h"

namespace zr3 {

std::array<ScriptFx, kScriptFxSlots> ScriptFxTable = {
    RunScriptFx0,
    nullptr,
    RunScriptFxPoker,
    nullptr,
    nullptr,
    RunScriptFxRoulette,
    RunScriptFxBlackjack,
    RunScriptFx7,
    SceneOrbit,
    SceneTileAnim,
    SceneWhiteFlash,
    SceneStartScroll,
    SceneSetWindow,
    SceneGameEnd,
    nullptr,
    nullptr,
};

std::array<PictureScene, kPictureScenes> PictureSceneTable = {
    RunScene0, RunScene1, RunScene2, RunScene3, RunScene4,
    RunScene5, RunScene6, RunScene7, RunScene8,
};

namespace {

std::bitset<256> RefusedReported;
std::array<bool, kScriptFxSlots> StandInReported{};
constexpr const char* kStandIns[kScriptFxSlots] = {"effect routine 0 (each step does nothing)",
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr};

void ReportRoutineStandIn(uint8_t slot) {
  ReportStandIn(StandInReported[slot], kStandIns[slot]);
}

}  // namespace

void RunScriptFx0(ScriptContext& /*ctx*/) {
  ReportRoutineStandIn(0);
}

void RunScriptFx(uint8_t slot, ScriptContext& ctx) {
  if (slot < kScriptFxSlots && ScriptFxTable[slot] != nullptr) {
    ScriptFxTable[slot](ctx);
    return;
  }
  if (RefusedReported[slot]) return;
  RefusedReported[slot] = true;
  std::fprintf(stderr, "zr3: the effect opcode's operand %u names no effect routine\n", slot);
}

}  // namespace zr3
