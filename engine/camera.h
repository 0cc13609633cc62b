// The leader's and the camera's position carried across a map change, and the box that field
// movement may not leave.
#pragma once

#include <cstdint>

namespace zr3 {

// Cells relative to the field map's origin, and the leader's height.
struct CarriedPositionRecord {
  uint16_t leader_x;
  uint16_t leader_y;
  uint16_t camera_x;
  uint16_t camera_y;
  uint16_t leader_z;
};
extern CarriedPositionRecord CarriedPosition;

// Set at map entry from the entrance: bit 0 keep x, bit 1 keep y.
extern uint8_t CameraCarryFlags;
constexpr uint8_t kCarryX = 0x01;
constexpr uint8_t kCarryY = 0x02;

// The fine-position box of the movement test and the first and last field-map row offsets it
// may index.
struct MoveBoxRecord {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
  int32_t first_row;
  int32_t last_row;
};
extern MoveBoxRecord MoveBox;

void UpdateLeaderScreenPos();
void ScrollCamera();
void SetCameraBounds();

}  // namespace zr3
