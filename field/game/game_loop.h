// The game loop: a started game runs map visits one after another until a thrown control code
// ends it. A visit loads the map the game state names, enters it, fades it in and runs field
// frames until the frame script reports the end of the visit.
#pragma once

#include <cstdint>

namespace zr3 {

// Runs a started game; true when the player goes back to the title menu (the caller plays the
// title music and shows the menu again), false when the program is to end. Leaves the title
// picture, game mode 5 and no renderer behind it.
bool PlayGame();
// One map visit; returns when the frame script reports a battle's end or a map change. Every
// other control code passes through.
void RunMap();
// The camera's fine position that puts the leader at the middle of the view, held inside the
// scroll limits (the lower bound tested first).
struct CameraFine {
  int64_t x;
  int64_t y;
};
CameraFine LeaderCameraTarget();
// The camera follows the leader to that position; nothing while the camera is fixed.
void UpdateCamera();

// Frames the leader cannot walk after a message closed.
constexpr int32_t kMessageWalkLock = 20;

// What the field frame does with the frame script's result; true when the visit ends.
bool HandleFrameVerdict(uint32_t verdict);

}  // namespace zr3
