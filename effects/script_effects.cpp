/*
 * Starts effect routines by table slot and lists the numbered picture scenes. Slots outside the
 * table and null slots both end in the refusal branch, which prints once per operand and returns
 * normally to the script.
 */
#include "effects/script_effects.h"

#include <bitset>
#include <cstdio>

#include "effects/table_scenes.h"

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

}  // namespace

void RunScriptFx(uint8_t slot, ScriptContext& ctx) {
  if (slot < kScriptFxSlots && ScriptFxTable[slot] != nullptr) {
    ScriptFxTable[slot](ctx);
    return;
  }
  // 256 bits cover each possible uint8_t operand, so slot needs no range check here.
  if (RefusedReported[slot]) return;
  RefusedReported[slot] = true;
  std::fprintf(stderr, "zr3: the effect opcode's operand %u names no effect routine\n", slot);
}

}  // namespace zr3
