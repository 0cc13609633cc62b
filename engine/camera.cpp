/*
 * Carries the leader's and the camera's cells across a map change and works out the box that
 * limits movement. UpdateLeaderScreenPos saves them relative to the map origin in CarriedPosition,
 * so it must run while the old map's values are still in CurrentState. ScrollCamera then adds them
 * to the new map's values, and SetCameraBounds derives MoveBox from the same limits and origin.
 */
#include "engine/camera.h"

#include <algorithm>

#include "state/game_state.h"

namespace zr3 {

CarriedPositionRecord CarriedPosition{};
uint8_t CameraCarryFlags = 0;
MoveBoxRecord MoveBox{};

namespace {

using GS = GameState;

int64_t Get(size_t off) {
  return CurrentState.I32(off);
}
// Stores with the 32-bit wrap-around of the record's fields.
void Set(size_t off, int64_t v) {
  CurrentState.SetU32(off, static_cast<uint32_t>(v));
}
int32_t Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}
size_t Leader(size_t field) {
  return GS::kActors + field;
}

// One axis of ScrollCamera: the fields of x or of y.
struct Axis {
  // These are offsets into the state, not values: the two leader ones go through Leader(), the
  // others are used directly.
  size_t leader;       // leader's cell
  size_t leader_fine;  // leader's fine position
  size_t camera;       // camera cell
  size_t camera_fine;
  size_t origin;
  size_t low_limit;
  size_t high_limit;
  int dead_low;  // the leader stays dead_low..dead_high cells from the camera
  int dead_high;
};

void CarryAxis(const Axis& a, uint16_t carried_leader, uint16_t carried_camera) {
  // The cut to 16 bits lets a negative carried offset work: -1 was saved as 65535, and 10 + 65535
  // becomes 9.
  const int64_t leader = static_cast<uint16_t>(Get(Leader(a.leader)) + carried_leader);
  Set(Leader(a.leader), leader);
  int64_t camera = carried_camera + Get(a.camera) + (Get(a.low_limit) - Get(a.origin));
  const int64_t d = leader - camera;
  // Moves the camera just far enough to put the leader on the edge of the band. With 17..18,
  // leader 50 and camera 30 give d = 20, so the camera goes to 32. The limits come afterwards and
  // win over the band.
  if (d < a.dead_low) camera += d - a.dead_low;
  if (d > a.dead_high) camera += d - a.dead_high;
  camera = std::max(camera, Get(a.low_limit));
  camera = std::min(camera, Get(a.high_limit));
  Set(a.camera, camera);
  Set(a.camera_fine, camera * 16);
  Set(Leader(a.leader_fine), leader * 16);
}

}  // namespace

void UpdateLeaderScreenPos() {
  const int64_t origin_x = Get(GS::kOriginX);
  const int64_t origin_y = Get(GS::kOriginY);
  CarriedPosition.leader_x = static_cast<uint16_t>(Get(Leader(GS::kActorX)) - origin_x);
  CarriedPosition.leader_y = static_cast<uint16_t>(Get(Leader(GS::kActorY)) - origin_y);
  CarriedPosition.camera_x = static_cast<uint16_t>(Get(GS::kCameraX) - origin_x);
  CarriedPosition.camera_y = static_cast<uint16_t>(Get(GS::kCameraY) - origin_y);
  CarriedPosition.leader_z = static_cast<uint16_t>(Get(Leader(GS::kActorZ)));
}

void ScrollCamera() {
  if ((CameraCarryFlags & (kCarryX | kCarryY)) == 0) return;
  if (CameraCarryFlags & kCarryX) {
    CarryAxis({GS::kActorX, GS::kActorFineX, GS::kCameraX, GS::kCameraFineX, GS::kOriginX,
               GS::kScrollLeft, GS::kScrollRight, 17, 18},
              CarriedPosition.leader_x, CarriedPosition.camera_x);
  }
  if (CameraCarryFlags & kCarryY) {
    CarryAxis({GS::kActorY, GS::kActorFineY, GS::kCameraY, GS::kCameraFineY, GS::kOriginY,
               GS::kScrollTop, GS::kScrollBottom, 11, 13},
              CarriedPosition.leader_y, CarriedPosition.camera_y);
  }
  // Height has no flag of its own and goes along with either axis. Like the cells it is added, so
  // a second call would count the carried values twice.
  Set(Leader(GS::kActorFineZ), Get(Leader(GS::kActorFineZ)) + CarriedPosition.leader_z);
}

void SetCameraBounds() {
  const int64_t left = Get(GS::kScrollLeft);
  const int64_t right = Get(GS::kScrollRight);
  const int64_t top = Get(GS::kScrollTop);
  const int64_t bottom = Get(GS::kScrollBottom);
  const int64_t origin_y = Get(GS::kOriginY);
  MoveBox.left = Wrap(left * 16);
  MoveBox.right = Wrap((right + 34) * 16);
  MoveBox.top = Wrap((top + 2) * 16);
  MoveBox.bottom = Wrap((bottom + 21) * 16);
  // A map row counts 320 here: origin 10, top 10 and bottom 40 give 0 and 53 * 320 = 16960.
  MoveBox.first_row = Wrap((top - origin_y) * 320);
  MoveBox.last_row = Wrap((bottom - origin_y + 23) * 320);
}

}  // namespace zr3
