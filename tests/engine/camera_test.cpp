/*
 * Checks the camera's share of a map change, in cells and in sixteenths of a cell.
 * UpdateLeaderScreenPos stores the leader and camera relative to the field origin in
 * CarriedPosition, and ScrollCamera adds that record to a leader and camera placed on the new
 * origin, then pulls the camera toward the leader within the scroll limits. SetCameraBounds is
 * tested apart, turning those limits into MoveBox. The functions take their input from globals, so
 * each test fills CurrentState before the call.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include "state/game_state.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using GS = GameState;

// The leader is the record at the start of kActors, so field is an offset inside that record,
// while Field() below takes one from the start of the state.
void SetLeader(size_t field, int32_t v) {
  CurrentState.SetI32(GS::kActors + field, v);
}
int32_t Leader(size_t field) {
  return CurrentState.I32(GS::kActors + field);
}
int32_t Field(size_t off) {
  return CurrentState.I32(off);
}

// The game state put back for the next test of the process.
class Camera : public ::testing::Test {
  // gtest builds a new fixture for each TEST_F, so the save and restore wrap every test
  // separately.
  SavedGlobal<GameState> saved_state_{CurrentState};
};

TEST_F(Camera, LeaderScreenPosCarriesCellsRelativeToTheFieldOrigin) {
  CurrentState.SetI32(GS::kOriginX, 320);
  CurrentState.SetI32(GS::kOriginY, 276);
  SetLeader(GS::kActorX, 500);
  SetLeader(GS::kActorY, 300);
  SetLeader(GS::kActorZ, 3);
  CurrentState.SetI32(GS::kCameraX, 510);
  CurrentState.SetI32(GS::kCameraY, 290);
  UpdateLeaderScreenPos();
  // Cells less the origin: 500 - 320 = 180 here, 300 - 276 = 24 below. The z has no origin and is
  // carried as it is.
  EXPECT_EQ(CarriedPosition.leader_x, 180);
  EXPECT_EQ(CarriedPosition.leader_y, 24);
  EXPECT_EQ(CarriedPosition.camera_x, 190);
  EXPECT_EQ(CarriedPosition.camera_y, 14);
  EXPECT_EQ(CarriedPosition.leader_z, 3);
}

// A map entered at block (1, 1): origin (160, 138), the leader and the camera on the origin
// cell, scroll limits from the origin.
void EnterAtOrigin(int32_t right_limit, int32_t bottom_limit) {
  CurrentState.SetI32(GS::kOriginX, 160);
  CurrentState.SetI32(GS::kOriginY, 138);
  CurrentState.SetI32(GS::kCameraX, 160);
  CurrentState.SetI32(GS::kCameraY, 138);
  CurrentState.SetI32(GS::kScrollLeft, 160);
  CurrentState.SetI32(GS::kScrollRight, right_limit);
  CurrentState.SetI32(GS::kScrollTop, 138);
  CurrentState.SetI32(GS::kScrollBottom, bottom_limit);
  SetLeader(GS::kActorX, 160);
  SetLeader(GS::kActorY, 138);
  // Starts above zero so that a carried z shows as an addition: 32 + 5 = 37 in "y only".
  SetLeader(GS::kActorFineZ, 32);
}

TEST_F(Camera, ScrollCameraAppliesTheCarriedPositionAndFollowsTheLeaderIntoItsDeadZone) {
  struct Case {
    const char* name;
    uint8_t flags;
    // In order: leader x, leader y, camera x, camera y, leader z.
    CarriedPositionRecord carried;
    int32_t right_limit, bottom_limit;
    int32_t leader_x, camera_x, leader_y, camera_y, fine_z;
  };
  // The expected camera ends 17 to 18 cells from the leader in x and 11 to 13 in y, unless a limit
  // stops it. "too close" has leader 185 and camera 180, so the camera backs off to 185 - 17 =
  // 168. "y only" has 178 and 158, so it advances to 178 - 13 = 165; in "both" the bottom limit
  // holds it at 160.
  const Case cases[] = {
      // 30 cells apart: the camera moves 12 so that the leader stands 18 cells from it.
      {"30 right", kCarryX, {50, 0, 20, 0, 0}, 400, 400, 210, 192, 138, 138, 32},
      {"stopped by the right limit", kCarryX, {50, 0, 20, 0, 0}, 185, 400, 210, 185, 138, 138, 32},
      {"too close", kCarryX, {25, 0, 20, 0, 0}, 400, 400, 185, 168, 138, 138, 32},
      {"stopped by the left limit", kCarryX, {5, 0, 2, 0, 0}, 400, 400, 165, 160, 138, 138, 32},
      {"inside the dead zone", kCarryX, {58, 0, 40, 0, 0}, 400, 400, 218, 200, 138, 138, 32},
      {"y only", kCarryY, {50, 40, 20, 20, 5}, 400, 400, 160, 160, 178, 165, 37},
      {"y above", kCarryY, {0, 25, 0, 20, 0}, 400, 400, 160, 160, 163, 152, 32},
      {"both", kCarryX | kCarryY, {50, 40, 20, 20, 16}, 400, 160, 210, 192, 178, 160, 48},
      {"neither", 0, {50, 40, 20, 20, 16}, 400, 400, 160, 160, 138, 138, 32},
  };
  for (const Case& c : cases) {
    // ScrollCamera moves the leader and camera in place, so every case has to start from the
    // origin again.
    EnterAtOrigin(c.right_limit, c.bottom_limit);
    CarriedPosition = c.carried;
    CameraCarryFlags = c.flags;
    ScrollCamera();
    EXPECT_EQ(Leader(GS::kActorX), c.leader_x) << c.name;
    EXPECT_EQ(Field(GS::kCameraX), c.camera_x) << c.name;
    EXPECT_EQ(Leader(GS::kActorY), c.leader_y) << c.name;
    EXPECT_EQ(Field(GS::kCameraY), c.camera_y) << c.name;
    EXPECT_EQ(Leader(GS::kActorFineZ), c.fine_z) << c.name;
    // EnterAtOrigin leaves the fine x and y unset, so they are compared only on an axis that was
    // carried.
    if (c.flags & kCarryX) {
      EXPECT_EQ(Field(GS::kCameraFineX), c.camera_x * 16) << c.name;
      EXPECT_EQ(Leader(GS::kActorFineX), c.leader_x * 16) << c.name;
    }
    if (c.flags & kCarryY) {
      EXPECT_EQ(Field(GS::kCameraFineY), c.camera_y * 16) << c.name;
      EXPECT_EQ(Leader(GS::kActorFineY), c.leader_y * 16) << c.name;
    }
  }
}

TEST_F(Camera, BoundsGiveTheFinePositionBoxAndTheRowsTheMovementTestMayIndex) {
  CurrentState.SetI32(GS::kOriginY, 138);
  CurrentState.SetI32(GS::kScrollLeft, 160);
  CurrentState.SetI32(GS::kScrollRight, 284);
  CurrentState.SetI32(GS::kScrollTop, 140);
  CurrentState.SetI32(GS::kScrollBottom, 254);
  SetCameraBounds();
  EXPECT_EQ(MoveBox.left, 160 * 16);
  EXPECT_EQ(MoveBox.right, (284 + 34) * 16);
  EXPECT_EQ(MoveBox.top, (140 + 2) * 16);
  EXPECT_EQ(MoveBox.bottom, (254 + 21) * 16);
  // Rows count from the field origin, unlike the box edges: 140 - 138 = 2 and 254 - 138 = 116,
  // times 320 entries a row.
  EXPECT_EQ(MoveBox.first_row, 2 * 320);
  EXPECT_EQ(MoveBox.last_row, (116 + 23) * 320);
}

}  // namespace
}  // namespace zr3
