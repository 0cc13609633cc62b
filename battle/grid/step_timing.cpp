/*
 * Turns a participant's speed, measured against slot 0's, into a class, and that class into a wait
 * after each step. ComputeSpeedClasses stores the class; SetStepWait later combines it with a
 * running step phase to pick a pattern entry, which behaviour and status bits may override. A
 * changed speed has no effect on the waits until ComputeSpeedClasses runs again.
 */
#include "battle/grid/step_timing.h"

#include "battle/grid/battle_bodies.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

constexpr std::array<uint8_t, 16> Repeat(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  std::array<uint8_t, 16> row{};
  for (size_t i = 0; i < row.size(); i += 4) {
    row[i] = a;
    row[i + 1] = b;
    row[i + 2] = c;
    row[i + 3] = d;
  }
  return row;
}

constexpr uint8_t kMinClass = 1;
constexpr uint8_t kMaxClass = 10;
constexpr uint8_t kLeaderClass = 5;

constexpr uint8_t kRestState = 13;
constexpr uint16_t kRestCounts = 45;
constexpr uint16_t kShortWait = 20;

// Behaviour and status bits of the step rules.
constexpr uint16_t kRestsAfterSteps = 0x0020;
constexpr uint16_t kFastBehaviour = 0x0200;
constexpr uint16_t kSlowBehaviour = 0x1000;
constexpr uint32_t kSlowStatus = 0x0200;
constexpr uint32_t kQuickStatus = 0x0100;

}  // namespace

const std::array<std::array<uint8_t, 16>, kSpeedClassRows> StepWaitPattern = {
    Repeat(0, 0, 0, 0), Repeat(0, 0, 0, 0), Repeat(0, 0, 0, 0), Repeat(0, 1, 0, 0),
    Repeat(0, 1, 0, 1), Repeat(1, 1, 0, 1), Repeat(1, 1, 1, 1), Repeat(1, 2, 1, 2),
    Repeat(2, 2, 2, 2), Repeat(2, 3, 2, 3), Repeat(3, 3, 3, 3), Repeat(3, 4, 3, 4),
};

uint8_t SpeedClassFor(uint32_t speed, uint32_t leader_speed) {
  if (leader_speed == 0) return kLeaderClass;
  // Equal speeds give 12 - 7 = 5, and 5 against 10 gives 12 - 35 / 10 = 9. The signed 64-bit sum
  // may go below zero before the limits apply: 20 against 10 gives -2, which becomes 1.
  const int64_t c = 12 - (int64_t{7} * speed) / leader_speed;
  if (c < kMinClass) return kMinClass;
  if (c > kMaxClass) return kMaxClass;
  return static_cast<uint8_t>(c);
}

void ComputeSpeedClasses() {
  const uint16_t leader_speed = BattleChars[0].U16(BattleChar::kSpeed);
  for (BattleChar& a : BattleChars) {
    if (!Occupied(a)) continue;
    a.SetU8(BattleChar::kSpeedClass, SpeedClassFor(a.U16(BattleChar::kSpeed), leader_speed));
  }
}

void SetStepWait(BattleChar& actor) {
  // The phase is a byte that wraps at 256, a multiple of 16, so the pattern runs on unbroken.
  const auto phase = static_cast<uint8_t>(actor.U8(BattleChar::kStepPhase) + 1);
  actor.SetU8(BattleChar::kStepPhase, phase);
  uint32_t row = actor.U8(BattleChar::kSpeedClass);
  if (row >= kSpeedClassRows) row = kSpeedClassRows - 1;
  uint16_t wait = StepWaitPattern[row][phase % 16];
  const uint16_t behaviour = actor.U16(BattleChar::kBehaviour);
  const uint32_t status = actor.U32(BattleChar::kStatus);
  // The first matching rule wins, so a slow participant that also has kQuickStatus still waits
  // double.
  if ((behaviour & kRestsAfterSteps) != 0) {
    wait = 0;
    // The chance is drawn only when the body stands on its cell, so a body between cells uses up
    // no random number.
    if (ActorOnCell(BodyRecord(actor)) && Random(8) == 0) {
      SetActorState(actor, kRestState);
      actor.SetU16(BattleChar::kStateFrame, kRestCounts);
    }
  } else if ((behaviour & kFastBehaviour) != 0) {
    wait = 0;
  } else if ((behaviour & kSlowBehaviour) != 0 || (status & kSlowStatus) != 0) {
    wait = static_cast<uint16_t>(wait * 2);
  } else if ((status & kQuickStatus) != 0) {
    wait = 0;
  }
  actor.SetU16(BattleChar::kWait, wait);
}

void SetShortWait(BattleChar& actor) {
  actor.SetU16(BattleChar::kWait, kShortWait);
}

}  // namespace zr3
