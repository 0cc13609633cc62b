// What the magic effects need of the combat rules, the actor state machine and the destination
// picker, as hooks that tests replace with fakes. They start as the real ones.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

struct MagicBattleHooks {
  // Damage of a single-target magic of the element code (two element digits) and power; true
  // when the victim was hit and lives. Turns the magic back on the caster where the rules say.
  bool (*magic_damage)(BattleChar& caster, BattleChar& target, int32_t element, int32_t power,
                       bool with_sound);
  // Damage of an area magic of the element digit and power to every opponent of the caster.
  void (*area_magic_damage)(BattleChar& caster, int32_t element, int32_t power, bool with_sound);
  // Damage of a physical hit; true when the target was hit and lives.
  bool (*physical_damage)(BattleChar& attacker, BattleChar& target, bool with_sound);
  // The on-hit effect of a move code; true when the attacker should now cast its move.
  bool (*apply_hit_effect)(BattleChar& attacker, BattleChar& target, int32_t code, int32_t power);
  // Knocks the participant two cells in the direction; true unless its guard refused.
  bool (*knock_back)(BattleChar& who, uint32_t direction);
  // Enters the state, keeping the current one to come back to.
  void (*push_actor_state)(BattleChar& who, uint8_t state);
  // Byte index of row of the attack pose rows: 0xFF ends a row.
  uint8_t (*attack_pose_step)(int32_t row, int32_t index);
  // Takes the part out of the chain of the body's record and frees it.
  void (*unlink_sprite_part)(int32_t body, int32_t part);
  // True when the participant reflects (status 0x400) or is immune to a digit of the element
  // code.
  bool (*is_immune)(const BattleChar& who, int32_t element);
  // The action queue: the participants whose action is being shown.
  void (*queue_actor_action)(BattleChar& actor);
  void (*dequeue_actor_action)(BattleChar* actor);  // null: nothing
  // The member's command: the state to enter, its target slot and the magic.
  void (*set_actor_command)(BattleChar& actor, int32_t command, int32_t target, int32_t magic);
  void (*clear_actor_command)(BattleChar& actor);
  // A cell within range of the member, x x 256 + y relative to the battle field's corner;
  // 0xFFFF for cancel.
  uint32_t (*select_move_destination)(BattleChar& member, int32_t range);
  // Loads the effect sprite set of the magic (LoadEffectSprite by default).
  void (*load_effect_sprite)(int32_t magic);
};

extern MagicBattleHooks MagicHooks;

// Puts every entry back to its default.
void ResetMagicHooks();

}  // namespace zr3
