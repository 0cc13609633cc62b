/*
 * Fills the table of function pointers through which magic effects reach the combat rules, the
 * action queue and the pickers. Most entries point straight at the real function, and small
 * adapters cover those whose signature or edge cases differ. MagicHooks is one shared, writable
 * table, so a replaced entry stays in force until ResetMagicHooks copies the defaults back.
 */
#include "battle/magic/magic_hooks.h"

#include "battle/actions/attack_poses.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/combat/body_parts.h"
#include "battle/combat/damage.h"
#include "battle/combat/hit_effects.h"
#include "battle/commands/target_pickers.h"
#include "field/actors/sprite_loaders.h"

namespace zr3 {

namespace {

// Step index of attack pose row, the row's end past its tenth step.
uint8_t AttackPoseStepOfRow(int32_t row, int32_t index) {
  // An index past the row reads as its end marker, so a loop that stops at kPoseRowEnd needs no
  // length.
  if (index < 0 || static_cast<size_t>(index) >= kAttackPoseSteps) return kPoseRowEnd;
  return AttackPoseSteps(row)[static_cast<size_t>(index)];
}

void DequeueIfAny(BattleChar* actor) {
  if (actor != nullptr) DequeueActorAction(*actor);
}

uint32_t SelectMemberDestination(BattleChar& member, int32_t range) {
  return SelectMoveDestination(member.U16(BattleChar::kNameIndex), range);
}

// Designated initializers must follow the order of the struct's fields; an entry left out would be
// a null pointer.
constexpr MagicBattleHooks kDefaults{
    .magic_damage = MagicDamage,
    .area_magic_damage = AreaMagicDamage,
    .physical_damage = PhysicalDamage,
    .apply_hit_effect = ApplyHitEffect,
    .knock_back = KnockBack,
    .push_actor_state = PushActorState,
    .attack_pose_step = AttackPoseStepOfRow,
    .unlink_sprite_part = UnlinkSpritePart,
    .is_immune = IsImmune,
    .queue_actor_action = QueueActorAction,
    .dequeue_actor_action = DequeueIfAny,
    .set_actor_command = SetActorCommand,
    .clear_actor_command = ClearActorCommand,
    .select_move_destination = SelectMemberDestination,
    .load_effect_sprite = LoadEffectSprite,
};

}  // namespace

MagicBattleHooks MagicHooks = kDefaults;

void ResetMagicHooks() {
  MagicHooks = kDefaults;
}

}  // namespace zr3
