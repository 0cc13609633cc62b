/*
 * Carries out the extra effect of a hit that has landed, chosen by its numeric code. Some codes
 * act at once on HP, MP, status or position and return false; others leave a move number in the
 * attacker's record and return true, so that the caller casts it. Knocking goes through KnockBack
 * first and, if that succeeds, through StartSlide.
 */
#include "battle/combat/hit_effects.h"

#include <algorithm>

#include "battle/actors/actor_states.h"
#include "battle/actors/participants.h"
#include "battle/combat/damage.h"
#include "battle/grid/battle_bodies.h"
#include "battle/magic/cast_magic.h"
#include "battle/ui/battle_hud.h"
#include "field/actors/actors.h"
#include "rules/equipment.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kSleepDrainMagic = 109;
constexpr int32_t kPoisonGuardItem = 287;
constexpr int32_t kStatusGuardItem = 288;
constexpr uint16_t kSlideOnCells = 40;
constexpr uint16_t kKnockWait = 2;

// Asked by codes 200, 201, 205 and 206; the drains, knocks and remaining moves ignore it.
bool Protected(const BC& t) {
  const uint16_t kind = t.U16(BC::kKind);
  return kind == ActorKind::kSummoned || kind == ActorKind::kRanged163;
}

// Enemies have no equipment: a slot past the party's tests false.
bool Wears(const BC& who, int32_t item) {
  const int32_t slot = who.U16(BC::kIdWord) & BC::kSlotBits;
  return slot < static_cast<int32_t>(kPartyBattleSlots) && IsEquippedBy(item, slot);
}

uint32_t Facing(const BC& who) {
  const uint32_t body = BodyRecord(who);
  return body == kNoBody ? 0 : static_cast<uint32_t>(ActorField(body, GS::kActorDirection));
}

// Must follow KnockBack: that call refuses a participant whose knocked flag is set here, and it
// zeroes the wait that becomes 2 here.
void StartSlide(BC& t, uint16_t further_cells) {
  PushActorState(t, ActorState::kKnockedBack);
  t.SetU16(BC::kBattleFlags, t.U16(BC::kBattleFlags) | BattleFlag::kKnockedBack);
  t.SetU16(BC::kStateFrame, further_cells);
  t.SetU16(BC::kWait, kKnockWait);
}

void GainMp(BC& who, int64_t amount) {
  const int64_t mp = who.U32(BC::kMp);
  // MP already above the maximum is kept, not cut: 95 of 100 plus 10 gives 100, while 120 of 100
  // stays 120.
  who.SetU32(BC::kMp, static_cast<uint32_t>(std::clamp<int64_t>(
                          mp + amount, 0, std::max<int64_t>(who.U32(BC::kMaxMp), mp))));
}

}  // namespace

bool ApplyHitEffect(BC& attacker, BC& target, int32_t code, int32_t power) {
  switch (code) {
    case 196:
      attacker.SetU16(BC::kMove, 196);
      return true;
    case 200:
      if (!Protected(target) && !Wears(target, kPoisonGuardItem)) {
        target.SetU32(BC::kStatus, target.U32(BC::kStatus) | BattleStatus::kPoison);
      }
      return false;
    case 201:
      if (!Protected(target)) {
        CastMagic(attacker, attacker.U16(BC::kTarget), kSleepDrainMagic, false);
      }
      return false;
    case 202: {
      const int64_t hp = attacker.U32(BC::kHp);
      // The floor of 0 keeps the clamp below valid when HP exceeds the maximum. With 90 of 100 HP
      // and power 30 the gain, and the number shown, is 10.
      const int64_t room = std::max<int64_t>(int64_t{attacker.U32(BC::kMaxHp)} - hp, 0);
      const int64_t gain = std::clamp<int64_t>(power, 0, room);
      attacker.SetU32(BC::kHp, static_cast<uint32_t>(hp + gain));
      ShowHealNumber(attacker, static_cast<int32_t>(gain));
      return false;
    }
    case 203: {
      const int64_t drained = std::max<int64_t>(power, 0);
      const int64_t mp = target.U32(BC::kMp);
      // The target loses four times the attacker's gain, and the gain does not depend on what was
      // there: power 10 empties a target with 25 MP and still yields 10.
      target.SetU32(BC::kMp, static_cast<uint32_t>(std::max<int64_t>(mp - 4 * drained, 0)));
      GainMp(attacker, drained);
      return false;
    }
    case 204:
      PhysicalDamage(attacker, target, true);
      if (KnockBack(target, Facing(attacker))) StartSlide(target, kSlideOnCells);
      return false;
    case 205:
    case 206:
      if (Protected(target) || Wears(target, kStatusGuardItem)) return false;
      attacker.SetU16(BC::kMove, code == 205 ? 56 : 53);
      return true;
    case 207:
      attacker.SetU16(BC::kMove, 12);
      return true;
    case 208:
      attacker.SetU16(BC::kMove, 16);
      return true;
    case 209:
      attacker.SetU16(BC::kMove, 20);
      return true;
    case 210:
      if (KnockBack(target, Facing(attacker))) StartSlide(target, 0);
      return false;
    default:
      return false;
  }
}

}  // namespace zr3
