#include "battle/magic/magic_hooks.h"

#include <cstdio>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/combat/damage.h"
#include "field/actors/sprite_loaders.h"

namespace zr3 {

namespace {

constexpr uint32_t kCancelCell = 0xFFFF;

void SayStandIn(bool& said, const char* what) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "zr3: %s is not built yet; a stand-in takes its place\n", what);
}

void DequeueIfAny(BattleChar* actor) {
  if (actor != nullptr) DequeueActorAction(*actor);
}

uint32_t SelectMoveDestinationStandIn(BattleChar&, int32_t) {
  static bool said = false;
  SayStandIn(said, "the destination picker");
  return kCancelCell;
}

constexpr MagicBattleHooks kDefaults{
    .magic_damage = MagicDamage,
    .area_magic_damage = AreaMagicDamage,
    .is_immune = IsImmune,
    .queue_actor_action = QueueActorAction,
    .dequeue_actor_action = DequeueIfAny,
    .set_actor_command = SetActorCommand,
    .clear_actor_command = ClearActorCommand,
    .select_move_destination = SelectMoveDestinationStandIn,
    .load_effect_sprite = LoadEffectSprite,
};

}  // namespace

MagicBattleHooks MagicHooks = kDefaults;

void ResetMagicHooks() {
  MagicHooks = kDefaults;
}

}  // namespace zr3
