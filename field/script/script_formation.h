// The formation walks of a scene: the party's field characters spread from the leader's spot
// onto the cells of the chosen formation, the formation's fanfare plays while they stand, and
// they gather back into the single leader sprite.
#pragma once

#include <array>
#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

void ScrOpFormationWalk(ScriptContext& ctx);     // 87
void ScrOpFormationMusic(ScriptContext& ctx);    // 88
void ScrOpFormationRegroup(ScriptContext& ctx);  // 89

// The party slots in walk order (-1 none), kept from the spread for the regroup.
extern std::array<int32_t, 6> FormationWalkOrder;
// The leader's fine position when the spread started, and the direction it was given.
extern int32_t FormationOriginX;
extern int32_t FormationOriginY;
extern uint32_t FormationDir;
// The fanfare's progress: 0 not started, 1 playing, 2 over.
extern int32_t FormationMusicState;

// The cell offset (dx, dy) of layout cell 0..15 for a facing 0..3, from the leader's spot.
struct FormationOffset {
  int32_t dx = 0;
  int32_t dy = 0;
};
FormationOffset FormationCellOffset(uint32_t facing, int32_t cell);

// Spreads the party from the leader's spot onto the cells of formation row 0..21, facing
// direction d (0-7; a larger value keeps d & 7).
void FormationWalk(int32_t row, uint32_t direction);
// One poll of the fanfare of track k + 100: true once it is over and the map's music plays
// again.
bool FormationMusicStep(int32_t k);
// Gathers the walkers back on the leader's spot (members 3 and 14 two cells away in direction
// e; e = 8 on the spot) and makes the leader and the follower the field party again.
void FormationRegroup(uint32_t direction);

// Walking frames after which walkers that cannot reach their cell stop where they stand.
constexpr int kFormationWalkFrameCap = 300;

}  // namespace zr3
