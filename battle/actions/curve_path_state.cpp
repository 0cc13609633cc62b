/*
 * Flies a monster's body along a curve while another participant's cast lasts, then puts it back
 * on its cell. StepSplinePath goes from the body to its holder sprite, which keeps the curve and
 * the step counter, and moves the body one point per step. The end of the driver's cast, not the
 * end of the curve, brings the landing, so a flight can be cut short or wait at its last point.
 */
#include "battle/actions/curve_path_state.h"

#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/grid/battle_bodies.h"
#include "battle/magic/effect_sprites.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr uint16_t kFlyingMonster = 136;
// The body's +0x34 names the path holder; the holder's +0x34 its curve (-1 none), its +0x24 the
// step counter and its +0x38 the slot whose cast drives the path.
constexpr size_t kHolderOf = EffectField::kW34;
constexpr size_t kCurve = EffectField::kW34;
constexpr size_t kStep = EffectField::kW24;
constexpr size_t kDriver = EffectField::kW38;
constexpr int32_t kNone = -1;
constexpr int32_t kLastStep = 20;
constexpr double kStepLength = 0.05;
constexpr uint16_t kFlagsKept = 0x66DE;
constexpr int32_t kFlightAttributes = 0x0800 | kBodyIgnoresCollisions;
constexpr uint16_t kAfterFlightWait = 60;

int32_t Body(const BattleChar& a) {
  const uint32_t body = BodyRecord(a);
  return body == kNoBody ? kNone : static_cast<int32_t>(body);
}

void FreeCurve(int32_t holder) {
  FreeSplineWork(SpriteField(holder, kCurve));
  // Marks the curve as gone, so that StepSplinePath no longer evaluates the freed work.
  SetSpriteField(holder, kCurve, kNone);
}

// One step of the holder's curve: the body is put at its point.
void FollowCurve(int32_t body, int32_t holder) {
  const int32_t curve = SpriteField(holder, kCurve);
  const int32_t k = SpriteField(holder, kStep);
  double x = SpriteField(body, EffectField::kFineX);
  double y = SpriteField(body, EffectField::kFineY);
  // Steps 0 to 19 evaluate the curve at 0 to 0.95, step 5 for example at 0.25. Step 20 uses
  // exactly 1.0, so the body ends on the last point before the curve is freed.
  if (k >= kLastStep) {
    EvalSpline(curve, 1.0, &x, &y);
    FreeCurve(holder);
  } else {
    EvalSpline(curve, k * kStepLength, &x, &y);
    SetSpriteField(holder, kStep, k + 1);
  }
  SetSpriteField(body, EffectField::kFineX, static_cast<int32_t>(x));
  SetSpriteField(body, EffectField::kFineY, static_cast<int32_t>(y));
}

bool DriverStillCasting(int32_t holder) {
  const int32_t slot = SpriteField(holder, kDriver);
  // A slot out of range counts as no longer casting, so the monster lands instead of staying in
  // flight.
  if (slot < 0 || static_cast<size_t>(slot) >= kBattleSlots) return false;
  const uint8_t state = BattleChars[static_cast<size_t>(slot)].U8(BattleChar::kState);
  return state == ActorState::kSupportCast || state == ActorState::kCastAtOnce;
}

void Land(BattleChar& a, int32_t holder) {
  FreeCurve(holder);
  SnapBodyToCell(a, ParticipantCell(a));
  a.SetU16(BattleChar::kBattleFlags,
           static_cast<uint16_t>(a.U16(BattleChar::kBattleFlags) & kFlagsKept));
  ClearBodyAttributes(a, kFlightAttributes);
  ClearControlBits(a, BattleControl::kActsAlone | BattleControl::kAutomatic);
  SetActorState(a, ActorState::kRedecide);
  ResetSpriteFrame(a);
  // Released only after FreeCurve has read the curve from the holder's fields.
  FreeSpriteChain(holder);
  a.SetU16(BattleChar::kWait, kAfterFlightWait);
}

}  // namespace

void StepSplinePath(BattleChar& a) {
  const int32_t body = Body(a);
  if (a.U16(BattleChar::kCharId) != kFlyingMonster || body == kNone) return;
  const int32_t holder = SpriteField(body, kHolderOf);
  if (holder < 0 || static_cast<size_t>(holder) >= GameState::kActorSlots) return;
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  // Cycles through three frames, two counts each, within the current group of four: frame 9 at
  // count 4 gives 2 + 8 = 10.
  SetBodyFrame(a, (count / 2) % 3 + (BodyFrame(a) / 4) * 4);
  a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(count + 1));
  if (SpriteField(holder, kCurve) != kNone) FollowCurve(body, holder);
  if (!DriverStillCasting(holder)) Land(a, holder);
}

}  // namespace zr3
