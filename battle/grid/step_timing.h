// How long a participant rests between steps: its speed class against the leader's speed, and
// the step-wait pattern of each class.
#pragma once

#include <array>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Waits in frames by speed class 0-11 and step phase mod 16.
constexpr uint32_t kSpeedClassRows = 12;
extern const std::array<std::array<uint8_t, 16>, kSpeedClassRows> StepWaitPattern;

// 12 - 7 x speed / leader speed, limited to 1-10 (a higher class waits longer). A leader speed
// of 0 gives no measure: everybody keeps the leader's class, 5.
uint8_t SpeedClassFor(uint32_t speed, uint32_t leader_speed);
// Sets the class of every occupied slot against slot 0's speed.
void ComputeSpeedClasses();

// After a step: the phase advances and wait := the pattern's entry, then the fast, resting,
// slow and quick rules.
void SetStepWait(BattleChar& actor);
// A blocked wanderer waits 20 frames.
void SetShortWait(BattleChar& actor);

}  // namespace zr3
