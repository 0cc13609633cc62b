// Event-script opcodes of the field characters, the camera, routes and map cells: actor fields
// and sprites, placement and facing, walks with a temporary speed, route tests and steps, camera
// steps, position queries, doors, tile patches and map blocks loaded into quadrants; and the
// camera scroll that the battle runs.
#pragma once

#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

// Actor attributes.
void ScrOpActorPattern(ScriptContext& ctx);      // 22
void ScrOpActorFlagsOr(ScriptContext& ctx);      // 29
void ScrOpObjectPattern(ScriptContext& ctx);     // 30
void ScrOpActorFlagsAnd(ScriptContext& ctx);     // 31
void ScrOpObjectFlagsAnd(ScriptContext& ctx);    // 32
void ScrOpActorFlagsSet(ScriptContext& ctx);     // 34
void ScrOpActorSprite(ScriptContext& ctx);       // 46
void ScrOpSetFollower(ScriptContext& ctx);       // 75
void ScrOpActorSpriteBank(ScriptContext& ctx);   // 101
void ScrOpClearArrivals(ScriptContext& ctx);     // 108
void ScrOpClearWander(ScriptContext& ctx);       // 109
void ScrOpObjectFlagsOr(ScriptContext& ctx);     // 131
void ScrOpClearArc(ScriptContext& ctx);          // 135
void ScrOpObjectSpriteBank(ScriptContext& ctx);  // 136
void ScrOpObjectSprite(ScriptContext& ctx);      // 137
void ScrOpObjectFlagsSet(ScriptContext& ctx);    // 138

// Placement and facing.
void ScrOpPlaceActor(ScriptContext& ctx);  // 47
void ScrOpActorFace(ScriptContext& ctx);   // 82
void ScrOpObjectFace(ScriptContext& ctx);  // 118

// Walking, curves and jumps (CurrentObject).
void ScrOpCurvePath(ScriptContext& ctx);           // 99
void ScrOpJumpSetup(ScriptContext& ctx);           // 100
void ScrOpMoveCommand(ScriptContext& ctx);         // 112
void ScrOpWalkTo(ScriptContext& ctx);              // 113
void ScrOpStepDirection(ScriptContext& ctx);       // 115
void ScrOpWander(ScriptContext& ctx);              // 117
void ScrOpWalkToKeepFacing(ScriptContext& ctx);    // 119
void ScrOpWalkToX(ScriptContext& ctx);             // 121
void ScrOpWalkToY(ScriptContext& ctx);             // 122
void ScrOpStepToward(ScriptContext& ctx);          // 125
void ScrOpWalkToActorX(ScriptContext& ctx);        // 127
void ScrOpWalkToActorY(ScriptContext& ctx);        // 128
void ScrOpStepDirectionCount(ScriptContext& ctx);  // 132

// Routes.
void ScrOpRouteTest(ScriptContext& ctx);    // 36
void ScrOpRouteStep(ScriptContext& ctx);    // 37
void ScrOpRouteTestAt(ScriptContext& ctx);  // 92
void ScrOpRouteStepAt(ScriptContext& ctx);  // 93

// Positions and the camera.
void ScrOpCameraStep(ScriptContext& ctx);      // 35
void ScrOpActorOnScreen(ScriptContext& ctx);   // 38
void ScrOpActorDistance(ScriptContext& ctx);   // 51
void ScrOpActorFineX(ScriptContext& ctx);      // 52
void ScrOpActorFineY(ScriptContext& ctx);      // 53
void ScrOpCameraToLeader(ScriptContext& ctx);  // 57
void ScrOpActorFlagsTest(ScriptContext& ctx);  // 94
void ScrOpBlockFineX(ScriptContext& ctx);      // 96
void ScrOpBlockFineY(ScriptContext& ctx);      // 97
void ScrOpCameraSnap(ScriptContext& ctx);      // 98
void ScrOpCellAttribute(ScriptContext& ctx);   // 124

// Map cells.
void ScrOpDoor(ScriptContext& ctx);          // 39
void ScrOpLoadMapBlock(ScriptContext& ctx);  // 56
void ScrOpTilePatch(ScriptContext& ctx);     // 73

// The speed and rise divisor of a jump of half-duration n frames and height h: the counter and
// the arc parameter (divisor + 100 x n) of the arc move.
struct JumpSetup {
  int32_t speed = 0;
  int32_t arc = 0;
};
JumpSetup ComputeJumpSetup(uint16_t n, uint16_t h);

// Walks and camera steps that never land on their goal end after this many frames toward it.
constexpr uint32_t kWalkFrameCap = 3600;

// Scrolls the camera to cell (x, y), s fine units a frame on each axis that differs, one frame
// drawn per step; the pointer's page 1 is put back at the end. A step that would pass the goal
// lands on it instead (reported once).
void ScrollCameraTo(int32_t x, int32_t y, int32_t s);

}  // namespace zr3
