#include "battle/actors/actor_state_table.h"

#include <algorithm>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "engine/log.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

// The action states, the automatic decisions and the monster behaviours are built elsewhere;
// until then their rows do nothing (docs/stand-ins.md).
void ActionStateStandIn(BattleChar&) {
  static bool said = false;
  ReportStandIn(said, "the actor action states (an action state does nothing)");
}

// Until the action states exist a battle still ends: every 30 frames the first living
// participant of each side in the pursuit strikes the first living opponent for its attack (at
// least 1), and a dying one falls at once, its body hidden.
constexpr int32_t kStrikePeriod = 30;

bool Living(const BattleChar& c) {
  return IsOccupied(c) && c.U16(BattleChar::kCharId) != BattleChar::kNone &&
         (c.U16(BattleChar::kBattleFlags) & (BattleFlag::kDead | BattleFlag::kDying)) == 0 &&
         c.U32(BattleChar::kHp) > 0;
}

BattleChar* FirstLiving(uint16_t side) {
  for (BattleChar& c : BattleChars) {
    if (Living(c) && (c.U16(BattleChar::kIdWord) & side) != 0) return &c;
  }
  return nullptr;
}

void PursueStandIn(BattleChar& a) {
  ActionStateStandIn(a);
  if (BattleFrameCounter % kStrikePeriod != 0) return;
  const uint16_t side =
      a.U16(BattleChar::kIdWord) & (BattleChar::kPartySide | BattleChar::kEnemySide);
  if (side == 0 || FirstLiving(side) != &a) return;
  BattleChar* target = FirstLiving(side ^ (BattleChar::kPartySide | BattleChar::kEnemySide));
  if (target == nullptr) return;
  const uint32_t hp = target->U32(BattleChar::kHp);
  target->SetU32(BattleChar::kHp,
                 hp - std::min<uint32_t>(std::max<uint32_t>(a.U16(BattleChar::kAttack), 1), hp));
}

void FallStandIn(BattleChar& a) {
  ActionStateStandIn(a);
  a.SetU16(BattleChar::kBattleFlags, a.U16(BattleChar::kBattleFlags) | BattleFlag::kDead);
  if (const int32_t body = BodyOf(a); body != BattleChar::kNoBody) {
    const auto k = static_cast<uint32_t>(body);
    SetActorField(k, GameState::kActorFlags,
                  ActorField(k, GameState::kActorFlags) | ActorFlag::kHidden);
  }
}

void DecideActionStandIn(BattleChar&) {
  static bool said = false;
  ReportStandIn(said, "the automatic battle decisions (nothing is decided)");
}

void UpdateSpecialActorStandIn(BattleChar&) {
  static bool said = false;
  ReportStandIn(said, "the monster behaviours (a kind 0xFF00 participant does nothing)");
}

}  // namespace

// clang-format off
std::array<ActorStateHandler, kActorStateCount> ActorStateTable = {
    StepState0,          //  0 ready
    StepState1,          //  1 countdown before pursuing
    StepState2,          //  2 re-decide
    StepState3,          //  3 move command
    StepState4,          //  4 attack command
    StepState5,          //  5 magic command
    StepState6,          //  6 item command
    nullptr,             //  7
    nullptr,             //  8
    nullptr,             //  9
    FallStandIn,         // 10 StepDying: collapsing
    ActionStateStandIn,  // 11 StepMoveAlong: knocked back, sliding
    ActionStateStandIn,  // 12 StepState12: knocked up, hopping
    StepWait,            // 13 resting
    ActionStateStandIn,  // 14 StepSplinePath: moving along a curve
    FallStandIn,         // 15 StepVanish: vanishing
    StepStand,           // 16 standing up after a revival
    StepRecover,         // 17 recovering HP in the rear
    nullptr,             // 18
    nullptr,             // 19
    PursueStandIn,       // 20 StepPursue: pursuing the target
    ActionStateStandIn,  // 21 StepMeleeAttack
    ActionStateStandIn,  // 22 StepState22: ranged attack
    ActionStateStandIn,  // 23 StepState23: charging up for a dash
    ActionStateStandIn,  // 24 StepJumpAttack: dash attack
    ActionStateStandIn,  // 25 StepState25: invulnerable charge, then a random strike
    nullptr,             // 26
    nullptr,             // 27
    ActionStateStandIn,  // 28 StepState28: support cast with a preparation
    ActionStateStandIn,  // 29 StepState29: summoned actor's cast
    ActionStateStandIn,  // 30 StepPrepareMagic: approaching to cast
    ActionStateStandIn,  // 31 StepCasting: casting wait
    StepState32,         // 32 end of a cast, waiting for its effect
    StepState33,         // 33 action abandoned or ended
    ActionStateStandIn,  // 34 StepUseItem: approaching to use an item
    ActionStateStandIn,  // 35 StepCastMagic: casting at once
    ActionStateStandIn,  // 36 StepComboCasting: combination magic casting
    StepState37,         // 37 held by a script
    StepState33,         // 38 end of an item use
    nullptr,             // 39
};
// clang-format on

ActorStateHandler DecideActionRoutine = DecideActionStandIn;
ActorStateHandler UpdateSpecialActorRoutine = UpdateSpecialActorStandIn;

}  // namespace zr3
