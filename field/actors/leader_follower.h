// The party on the field map, one frame at a time: the leader walks by the player's input (keys
// or the mouse, running with Ctrl or a far pointer) and opens doors it walks into; the follower
// keeps up with the leader straight, by route search around obstacles or by a fast catch-up,
// and plays idle poses when the leader has stood still for a long time.
#pragma once

#include <cstdint>

namespace zr3 {

// The distance in fine units (sixteenths of a cell) inside which the follower stops; the party
// gathering of a battle start sets 0 for a while.
constexpr int32_t kDefaultFollowDistance = 32;
extern int32_t FollowDistance;
// Frames since the leader last had a direction to walk in on a cell; the follower's idle poses
// run on it.
extern uint32_t IdleCounter;

// The follower's actor index (GameState +0xF0), or kNoActor when there is none.
int32_t FollowerActor();

// One frame of the leader, or of the probe actor (which never opens doors).
void MoveLeader(uint32_t actor);
// One frame of the follower.
void MoveFollower(uint32_t actor);
// Input direction bits (1 up, 2 down, 4 left, 8 right) from the follower toward the leader, 0 to
// stay; sets the follower's speed and walk-animation period by the distance.
uint16_t FollowDirection(uint32_t follower, uint32_t leader);

}  // namespace zr3
