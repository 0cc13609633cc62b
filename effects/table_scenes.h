// The special scenes of the effect table (slots 8 to 13): actors on circles, the floor-switch
// puzzle, the white flash or the actor doubles, the start of the scrolling picture, the narrowed
// view of a window scene and the end of the game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

void SceneOrbit(ScriptContext& ctx);        // 8
void SceneTileAnim(ScriptContext& ctx);     // 9
void SceneWhiteFlash(ScriptContext& ctx);   // 10
void SceneStartScroll(ScriptContext& ctx);  // 11
void SceneSetWindow(ScriptContext& ctx);    // 12
// Never returns: it ends by throwing ReturnToTitle.
[[noreturn]] void SceneGameEnd(ScriptContext& ctx);  // 13

// The floor-switch puzzle of one map, which lies in map block (17, 41). A zone is a grid of
// width x height values, each covering 2 x 2 cells from (x0, y0) of the block; a switch is a
// width x height patch of the patch plane at (source x + width, source y) copied to (x, y).
struct FloorZone {
  int32_t x0, y0, width, height;
  std::array<uint8_t, 15 * 8> values;  // row by row, width values a row
};
struct FloorSwitch {
  uint8_t x, y, width, height, source_x, source_y;
};
constexpr size_t kFloorZones = 3;
constexpr size_t kFloorSwitches = 34;
extern std::array<FloorZone, kFloorZones> FloorZones;
extern std::array<FloorSwitch, kFloorSwitches> FloorSwitches;

}  // namespace zr3
