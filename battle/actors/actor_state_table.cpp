#include "battle/actors/actor_state_table.h"

#include "engine/log.h"

namespace zr3 {

namespace {

// The action states, the automatic decisions and the monster behaviours are built elsewhere;
// until then their rows do nothing (docs/stand-ins.md).
void ActionStateStandIn(BattleChar&) {
  static bool said = false;
  ReportStandIn(said, "the actor action states (an action state does nothing)");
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
    ActionStateStandIn,  // 10 StepDying: collapsing
    ActionStateStandIn,  // 11 StepMoveAlong: knocked back, sliding
    ActionStateStandIn,  // 12 StepState12: knocked up, hopping
    StepWait,            // 13 resting
    ActionStateStandIn,  // 14 StepSplinePath: moving along a curve
    ActionStateStandIn,  // 15 StepVanish: vanishing
    StepStand,           // 16 standing up after a revival
    StepRecover,         // 17 recovering HP in the rear
    nullptr,             // 18
    nullptr,             // 19
    ActionStateStandIn,  // 20 StepPursue: pursuing the target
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
