#include "battle/actors/actor_state_table.h"

#include "battle/actions/attack_states.h"
#include "battle/actions/cast_states.h"
#include "battle/actions/combo_magic.h"
#include "battle/actions/curve_path_state.h"
#include "battle/actions/decisions.h"
#include "battle/actions/forced_states.h"
#include "battle/actors/monsters/monster_behaviours.h"

namespace zr3 {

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
    StepDying,           // 10 collapsing
    StepMoveAlong,       // 11 knocked back, sliding
    StepState12,         // 12 knocked up, hopping
    StepWait,            // 13 resting
    StepSplinePath,      // 14 moving along a curve
    StepVanish,          // 15 vanishing
    StepStand,           // 16 standing up after a revival
    StepRecover,         // 17 recovering HP in the rear
    nullptr,             // 18
    nullptr,             // 19
    StepPursue,          // 20 pursuing the target
    StepMeleeAttack,     // 21 melee attack
    StepState22,         // 22 ranged attack
    StepState23,         // 23 charging up for a dash
    StepJumpAttack,      // 24 dash attack
    StepState25,         // 25 invulnerable charge, then a random strike
    nullptr,             // 26
    nullptr,             // 27
    StepState28,         // 28 support cast with a preparation
    StepState29,         // 29 summoned actor's cast
    StepPrepareMagic,    // 30 approaching to cast
    StepCasting,         // 31 casting wait
    StepState32,         // 32 end of a cast, waiting for its effect
    StepState33,         // 33 action abandoned or ended
    StepUseItem,         // 34 approaching to use an item
    StepCastMagic,       // 35 casting at once
    StepComboCasting,    // 36 combination magic casting
    StepState37,         // 37 held by a script
    StepState33,         // 38 end of an item use
    nullptr,             // 39
};
// clang-format on

ActorStateHandler DecideActionRoutine = DecideAction;
ActorStateHandler UpdateSpecialActorRoutine = UpdateSpecialActor;

}  // namespace zr3
