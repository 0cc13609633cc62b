#include "battle/magic/magic_hooks.h"

#include <array>
#include <cstdio>

#include "battle/magic/effect_sprites.h"
#include "field/actors/sprite_loaders.h"

namespace zr3 {

namespace {

constexpr uint32_t kReflect = 0x0400;
constexpr uint32_t kCancelCell = 0xFFFF;
constexpr std::array<uint32_t, 9> kElementMasks = {0,    0x01, 0x02, 0x04, 0x08,
                                                   0x10, 0x20, 0x40, 0x80};

void SayStandIn(bool& said, const char* what) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "zr3: %s is not built yet; a stand-in takes its place\n", what);
}

bool MagicDamageStandIn(BattleChar&, BattleChar&, int32_t, int32_t, bool) {
  static bool said = false;
  SayStandIn(said, "magic damage");
  return false;
}

void AreaMagicDamageStandIn(BattleChar&, int32_t, int32_t, bool) {
  static bool said = false;
  SayStandIn(said, "area magic damage");
}

bool PhysicalDamageStandIn(BattleChar&, BattleChar&, bool) {
  static bool said = false;
  SayStandIn(said, "physical damage");
  return false;
}

bool ApplyHitEffectStandIn(BattleChar&, BattleChar&, int32_t, int32_t) {
  static bool said = false;
  SayStandIn(said, "the on-hit effects");
  return false;
}

bool KnockBackStandIn(BattleChar&, uint32_t) {
  static bool said = false;
  SayStandIn(said, "the knockback");
  return false;
}

void PushActorStateStandIn(BattleChar&, uint8_t) {
  static bool said = false;
  SayStandIn(said, "the actor state machine");
}

uint8_t AttackPoseStepStandIn(int32_t, int32_t) {
  static bool said = false;
  SayStandIn(said, "the attack pose rows");
  return 0xFF;
}

void QueueActorActionStandIn(BattleChar&) {
  static bool said = false;
  SayStandIn(said, "the action queue");
}

void DequeueActorActionStandIn(BattleChar*) {
  static bool said = false;
  SayStandIn(said, "the action queue");
}

void SetActorCommandStandIn(BattleChar&, int32_t, int32_t, int32_t) {
  static bool said = false;
  SayStandIn(said, "the actor command");
}

void ClearActorCommandStandIn(BattleChar&) {
  static bool said = false;
  SayStandIn(said, "the actor command");
}

uint32_t SelectMoveDestinationStandIn(BattleChar&, int32_t) {
  static bool said = false;
  SayStandIn(said, "the destination picker");
  return kCancelCell;
}

uint32_t ElementBit(int32_t digit) {
  return digit >= 0 && static_cast<size_t>(digit) < kElementMasks.size()
             ? kElementMasks[static_cast<size_t>(digit)]
             : 0;
}

constexpr MagicBattleHooks kDefaults{
    .magic_damage = MagicDamageStandIn,
    .area_magic_damage = AreaMagicDamageStandIn,
    .physical_damage = PhysicalDamageStandIn,
    .apply_hit_effect = ApplyHitEffectStandIn,
    .knock_back = KnockBackStandIn,
    .push_actor_state = PushActorStateStandIn,
    .attack_pose_step = AttackPoseStepStandIn,
    .unlink_sprite_part = UnlinkSpritePartByChain,
    .is_immune = IsImmuneByStatus,
    .queue_actor_action = QueueActorActionStandIn,
    .dequeue_actor_action = DequeueActorActionStandIn,
    .set_actor_command = SetActorCommandStandIn,
    .clear_actor_command = ClearActorCommandStandIn,
    .select_move_destination = SelectMoveDestinationStandIn,
    .load_effect_sprite = LoadEffectSprite,
};

}  // namespace

MagicBattleHooks MagicHooks = kDefaults;

void ResetMagicHooks() {
  MagicHooks = kDefaults;
}

void UnlinkSpritePartByChain(int32_t body, int32_t part) {
  namespace F = EffectField;
  if (part == kNoSprite || (SpriteField(body, F::kAttributes) & kSpriteFree) != 0) return;
  const int32_t after = SpriteField(part, F::kLink);
  // A chain holds each record once at most, so 128 steps walk any chain, a looping one too.
  int32_t k = body;
  for (int32_t step = 0; step < 128 && k != kNoSprite; ++step) {
    const int32_t next = SpriteField(k, F::kLink);
    if (next == part) SetSpriteField(k, F::kLink, after);
    k = next == part ? after : next;
  }
  SetSpriteField(part, F::kAttributes, kSpriteFree);
  SetSpriteField(part, F::kLink, kNoSprite);
}

bool IsImmuneByStatus(const BattleChar& who, int32_t element) {
  if ((who.U32(BattleChar::kStatus) & kReflect) != 0) return true;
  const uint32_t mask = who.U32(BattleChar::kElementMask);
  return (mask & (ElementBit(element / 10) | ElementBit(element % 10))) != 0;
}

}  // namespace zr3
