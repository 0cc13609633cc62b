// What the physical special moves share: poses of a body, arcs, bodies and parts on a curve
// path, the blow with a changed attack value and its spark, the afterimages, the latch, the
// chain move and the lunges' path ends.
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3 {

// Pose p keeping the facing (frame := frame mod 4 + 4p), and pose p facing the record's
// direction (frame := direction / 2 + 4p).
void SetPose(int32_t record, int32_t pose);
void SetFacingPose(int32_t record, int32_t pose);

// trunc(h x sin(k x pi' / m)).
int32_t Arc(int32_t h, int32_t m, int32_t k);
int32_t Clamp(int32_t k, int32_t low, int32_t high);

// A body on the path at t: its fine position only (it keeps its home cell).
void MoveBodyAlongPath(int32_t body, int32_t path, double t);
// Home: fine position := cell x 16, height 0.
void GoHome(int32_t body);

// The task's caster hits the victim with its attack value x k / 10, plus the magic's power
// when asked, for this one hit.
void Blow(const MagicEffectTask& task, BattleChar& victim, int32_t k, bool with_power = true);
// The hit spark (magic 58) on a battle slot; the caster's target when none is named.
void Spark(const MagicEffectTask& task, int32_t slot = -1);

// Whether a part lies within 8 pixels of the body in both x and y.
bool Near8(int32_t part, int32_t body);
// The Manhattan distance of two records' fine positions.
int64_t FineDistance(int32_t a, int32_t b);

// The afterimages in work2 and work3.
constexpr size_t kFirstAfterimage = 2;
// Each afterimage on the path at its own step (t = step / steps) with its own arc.
void MoveAfterimages(MagicEffectTask& task, int32_t path, int32_t step, int32_t behind,
                     int32_t steps, int32_t arc_height);
void PoseAfterimages(MagicEffectTask& task, int32_t pose);
void ReleaseAfterimages(MagicEffectTask& task);

// The latch of routines that hit once (work4).
constexpr size_t kLatch = 4;

// When Random(10) < 2, the caster's move codes are tried in order; the first whose on-hit
// effect says so makes the caster cast its move at its target, queued when the cast starts.
void ChainMove(const MagicEffectTask& task, int32_t amount);

// The participant's body, or kNoSprite.
int32_t BodyOfTask(const BattleChar* who);

}  // namespace zr3
