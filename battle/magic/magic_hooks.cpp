#include "battle/magic/magic_hooks.h"

#include <array>
#include <cstdio>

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

bool IsImmuneByStatus(const BattleChar& who, int32_t element) {
  if ((who.U32(BattleChar::kStatus) & kReflect) != 0) return true;
  const uint32_t mask = who.U32(BattleChar::kElementMask);
  return (mask & (ElementBit(element / 10) | ElementBit(element % 10))) != 0;
}

}  // namespace zr3
