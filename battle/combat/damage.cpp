/*
 * Hits are worked out from attack or magic power, defence, luck rolls and element affinity, then
 * taken off HP. The physical, magic and area paths share one order: pass over those who can't be
 * hit, roll a strong or weak bonus, settle who takes the damage, limit it, then refresh the panel,
 * flash, show the number and mirror the loss. The one who takes the damage can be the one who
 * dealt it. Luck, bonus and chance rolls draw from the same generator, so moving or skipping one
 * changes the later results.
 */
#include "battle/combat/damage.h"

#include <algorithm>
#include <array>

#include "battle/actors/actor_states.h"
#include "battle/actors/participants.h"
#include "battle/combat/enemy_panels.h"
#include "battle/magic/cast_magic.h"
#include "battle/ui/battle_hud.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "rules/equipment.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"

namespace zr3 {

namespace {

using BC = BattleChar;

// Percentages, by the target's element class (row) and the element digit (column). Column 0 is 0,
// so a missing digit adds nothing when MagicDamage sums two entries: code 34 on class 3 gives 5 +
// 20 = 25 percent, code 22 gives 240.
constexpr std::array<std::array<int32_t, kElementClasses>, kElementClasses> kAffinity = {{
    {0, 100, 100, 100, 100, 100, 100},
    {0, 5, 20, 50, 120, 50, 20},
    {0, 20, 5, 120, 50, 20, 50},
    {0, 50, 120, 5, 20, 50, 20},
    {0, 120, 50, 20, 5, 20, 50},
    {0, 50, 20, 50, 20, 5, 120},
    {0, 20, 50, 20, 50, 120, 5},
}};

constexpr int32_t kHitSound = 36;
constexpr int32_t kStrongHitSound = 46;
constexpr uint16_t kHitFlash = 64;
constexpr uint8_t kHitFlashFrames = 6;
constexpr int32_t kSelfHurtItem = 224;
constexpr int32_t kDoubleCharacter = 16;
constexpr int32_t kBounceMagic = 148;
constexpr uint16_t kNoBounceMonster = 112;
constexpr uint16_t kPhysicalPassOver = 0x8202;
constexpr uint16_t kMagicPassOver = BattleFlag::kImmune | BattleFlag::kKnockedBack;

// Random sees only the low 16 bits of its range: a range past them is cut to the largest it can
// draw, so that a luck of 65535 still rolls rather than always giving 0.
uint16_t RandomUpTo(int64_t n) {
  return Random(static_cast<uint32_t>(std::clamp<int64_t>(n, 0, 0xFFFF)));
}
uint16_t LuckRoll(const BC& who) {
  return RandomUpTo(int64_t{who.U16(BC::kLuck)} + 1);
}

uint32_t Status(const BC& who) {
  return who.U32(BC::kStatus);
}
uint16_t Flags(const BC& who) {
  return who.U16(BC::kBattleFlags);
}
uint16_t Kind(const BC& who) {
  return who.U16(BC::kKind);
}
// kElementMask packs three sets of element bits: immunities in bits 0-7, the only elements that
// hurt in bits 8-15, resistances in bits 16-23.
uint32_t Immunities(const BC& who) {
  return who.U32(BC::kElementMask) & 0xFF;
}
uint32_t OnlyHurtBy(const BC& who) {
  return (who.U32(BC::kElementMask) >> 8) & 0xFF;
}
uint32_t Resistances(const BC& who) {
  return (who.U32(BC::kElementMask) >> 16) & 0xFF;
}
void WakeUp(BC& who) {
  who.SetU32(BC::kStatus, Status(who) & ~BattleStatus::kAsleep);
}

void Flash(BC& who) {
  who.SetU16(BC::kFlashColour, kHitFlash);
  who.SetU8(BC::kFlashFrames, kHitFlashFrames);
}

// The two digits of an element code; a code past two digits leaves a tens digit without a bit.
struct ElementDigits {
  uint32_t units;
  uint32_t tens;
};
ElementDigits DigitsOf(int32_t code) {
  const uint32_t c = static_cast<uint32_t>(code);
  return {c % 10, c / 10};
}

// The weak or strong bonus of a hit of strength s: strong up to a fifth more, weak within a
// tenth either way.
int64_t StrongBonus(int64_t s) {
  // Strength 100 draws from a range of 20. The floor of 2 keeps a small strength, such as 4, from
  // asking for a range of 0.
  return RandomUpTo(std::max<int64_t>(s * 120 / 100 - s, 2));
}
int64_t WeakBonus(int64_t s) {
  // Strength 100 gives a range of 10 shifted down by 5, so the bonus can be negative.
  const int64_t n = std::max<int64_t>(s * 110 / 100 - s, 2);
  return RandomUpTo(n) - n / 2;
}

bool Resists(const BC& who, uint32_t bits) {
  return (Resistances(who) & bits) != 0;
}

// Halving by resistance, then at least 1 and at most the HP left.
uint32_t LimitDamage(const BC& who, int64_t damage, uint32_t element_bits) {
  // Small hits are not halved: 21 stays 21 because its half is 10, while 22 becomes 11.
  if (Resists(who, element_bits) && damage / 2 > 10) damage /= 2;
  damage = std::max<int64_t>(damage, 1);
  // The cap comes last because HP is unsigned: a larger loss would wrap around to a huge value.
  return static_cast<uint32_t>(std::min<int64_t>(damage, who.U32(BC::kHp)));
}

void PlayHitSound(int32_t sound) {
  Hooks.play_se(sound, 1, 0, 0);
}

// The HP loss with its panel, flash, number and mirrors; the sound is the caller's.
void TakeDamage(BC& who, uint32_t damage) {
  // Expects damage already capped by LimitDamage.
  who.SetU32(BC::kHp, who.U32(BC::kHp) - damage);
  RefreshEnemyPanel(who, false);
  Flash(who);
  ShowDamageNumber(who, static_cast<int32_t>(damage));
  MirrorHpLoss(who, static_cast<int32_t>(damage));
}

void CopyHpTo(BC& mirror, const BC& who, int32_t amount) {
  // HP is copied, not reduced by the amount, so the mirror ends up equal to the source whatever it
  // held before.
  mirror.SetU32(BC::kHp, who.U32(BC::kHp));
  Flash(mirror);
  ShowDamageNumber(mirror, amount);
}

// Stricter than MagicDamage's own checks: kinds that turn magic back and participants with an
// only-hurt-by set are left out, so the area loop needs no case for them.
bool InAreaOfEffect(const BC& t) {
  const uint16_t kind = Kind(t);
  return t.U32(BC::kHp) > 0 && (Flags(t) & (BattleFlag::kImmune | BattleFlag::kKnockedBack)) == 0 &&
         t.U8(BC::kState) != ActorState::kInvulnerableCharge && kind != ActorKind::kRanged163 &&
         kind != ActorKind::kMagicReturning && kind != ActorKind::kMagicAdjacent &&
         (Status(t) & BattleStatus::kHidden) == 0 && OnlyHurtBy(t) == 0;
}

bool BasicElementMagic(uint16_t move) {
  // True for moves 1, 5, 9, 13, 17 and 21.
  return move >= 1 && move <= 21 && (move - 1) % 4 == 0;
}

}  // namespace

int32_t ElementAffinity(uint32_t element_class, uint32_t digit) {
  // Digits 7 and 8 have a mask bit but no column in the table, so their affinity is 0.
  if (element_class >= kElementClasses || digit >= kElementClasses) return 0;
  return kAffinity[element_class][digit];
}

void MirrorHpLoss(const BC& who, int32_t amount) {
  if (Kind(who) == ActorKind::kRanged163) {
    // Without character 16 in the party there is nobody to mirror to.
    const int slot = FindPartySlot(kDoubleCharacter);
    if (slot >= 0) CopyHpTo(BattleChars[static_cast<size_t>(slot)], who, amount);
  } else if ((Flags(who) & BattleFlag::kSharesHp) != 0) {
    CopyHpTo(BattleChars[kSharedHpSlot], who, amount);
  }
}

// True only when a hit landed and whoever took it still has HP. A fatal hit, an evaded one and a
// target passed over all give false.
bool PhysicalDamage(BC& attacker, BC& target, bool with_sound) {
  if (target.U32(BC::kHp) == 0 || (Flags(target) & kPhysicalPassOver) != 0 ||
      target.U8(BC::kState) == ActorState::kInvulnerableCharge ||
      (Status(target) & BattleStatus::kHidden) != 0) {
    return false;
  }
  int64_t att = attacker.U16(BC::kAttack);
  int64_t def = target.U16(BC::kDefence);
  int32_t sound = kHitSound;
  BC* damaged = &target;
  BC* hitter = &attacker;
  const int32_t attacker_slot = attacker.U16(BC::kIdWord) & BC::kSlotBits;
  if ((attacker.U16(BC::kIdWord) & BC::kPartySide) != 0 &&
      IsEquippedBy(kSelfHurtItem, attacker_slot) && Random(100) < 40) {
    // From here status, luck and the HP loss follow the swapped pair, while att and def keep the
    // values read above.
    std::swap(damaged, hitter);
  }
  if ((Status(*damaged) & BattleStatus::kEvasion) != 0 && Random(100) < 80) return false;
  // Half again, capped: attack 40 gains 20, attack 100 gains 30 rather than 50.
  if ((Status(*hitter) & BattleStatus::kAttackUp) != 0) att += std::min<int64_t>(att / 2, 30);
  if ((Status(*damaged) & BattleStatus::kDefenceUp) != 0) def += std::min<int64_t>(def / 2, 50);
  // Drawn in its own statement so that the hitter rolls first; the operands of one subtraction
  // have no fixed order.
  const int64_t hitter_roll = LuckRoll(*hitter);
  const int64_t v = hitter_roll - LuckRoll(*damaged);
  const int64_t luck = int64_t{hitter->U16(BC::kLuck)} + 1;
  int64_t bonus = 0;
  // With a luck of 79, a lead above 40 is strong, one below 10 is weak, and 10 to 40 leaves the
  // bonus at 0.
  if (v > luck / 2 || (Status(*hitter) & BattleStatus::kStrongHits) != 0) {
    bonus = StrongBonus(att);
    sound = kStrongHitSound;
  } else if (v < luck / 8) {
    bonus = WeakBonus(att);
  }
  const int64_t hp = damaged->U32(BC::kHp);
  // Attack 100, bonus 15 and defence 30 give 85; a defence of 150 would give -35, which becomes 1.
  const uint32_t damage =
      static_cast<uint32_t>(std::min(std::max<int64_t>(bonus - def + att, 1), hp));
  damaged->SetU32(BC::kHp, static_cast<uint32_t>(hp - damage));
  RefreshEnemyPanel(*damaged, false);
  if (with_sound) PlayHitSound(sound);
  Flash(*damaged);
  ShowDamageNumber(*damaged, static_cast<int32_t>(damage));
  WakeUp(*damaged);
  // Must follow the HP write, since the mirror copies the HP that is left.
  MirrorHpLoss(*damaged, static_cast<int32_t>(damage));
  return damaged->U32(BC::kHp) != 0;
}

// The result speaks of whoever took the damage: after a reflection it tells whether the caster
// still has HP.
bool MagicDamage(BC& caster, BC& target, int32_t element, int32_t power, bool with_sound) {
  if (target.U32(BC::kHp) == 0 || (Flags(target) & kMagicPassOver) != 0 ||
      target.U8(BC::kState) == ActorState::kInvulnerableCharge ||
      (Status(target) & BattleStatus::kHidden) != 0) {
    return false;
  }
  if (Kind(target) == ActorKind::kMagicAdjacent && Kind(caster) != ActorKind::kSummoned) {
    return false;
  }
  // Such a target sends back every move except the ones BasicElementMagic accepts.
  const bool turn_back =
      Kind(target) == ActorKind::kMagicReturning && !BasicElementMagic(caster.U16(BC::kMove));
  const ElementDigits d = DigitsOf(element);
  const uint32_t bit_a = ElementMaskOf(d.units);
  const uint32_t bit_b = ElementMaskOf(d.tens);
  // Both digits must be in the set. With only 0x04 allowed, code 33 passes, but code 3 fails
  // because its tens digit has no bit.
  if (const uint32_t only = OnlyHurtBy(target);
      only != 0 && ((only & bit_a) == 0 || (only & bit_b) == 0)) {
    return false;
  }
  // Comes before the reflection test, so a sleeper wakes even when the spell goes back to the
  // caster.
  WakeUp(target);
  const int64_t base = int64_t{caster.U16(BC::kMagicPower)} + power;
  const int64_t def = target.U16(BC::kMagicDefence);
  int32_t sound = kHitSound;
  const int64_t caster_roll = LuckRoll(caster);
  int64_t bonus = 0;
  // Unlike a physical hit there is no middle band: a tie is already strong and anything lower is
  // weak.
  if (caster_roll >= LuckRoll(target) || (Status(caster) & BattleStatus::kStrongHits) != 0) {
    bonus = StrongBonus(base);
    sound = kStrongHitSound;
  } else {
    bonus = WeakBonus(base);
  }
  const int64_t raw = bonus - def + base;
  BC* damaged = &target;
  int64_t damage = raw;
  if ((Status(target) & BattleStatus::kReflect) != 0 ||
      (Immunities(target) & (bit_a | bit_b)) != 0 || turn_back) {
    // Reflected damage stays at raw, without affinity; the resistances LimitDamage looks at are
    // then the caster's.
    damaged = &caster;
    if (caster.U32(BC::kHp) == 0 || (Flags(caster) & BattleFlag::kKnockedBack) != 0 ||
        OnlyHurtBy(caster) != 0 || Kind(caster) == ActorKind::kMagicAdjacent) {
      return false;
    }
  } else {
    const uint32_t cls = target.U8(BC::kElementClass);
    // A raw 80 at 25 percent does 20.
    damage = raw * (ElementAffinity(cls, d.units) + ElementAffinity(cls, d.tens)) / 100;
  }
  const uint32_t limited = LimitDamage(*damaged, damage, bit_a | bit_b);
  damaged->SetU32(BC::kHp, damaged->U32(BC::kHp) - limited);
  RefreshEnemyPanel(*damaged, false);
  if (with_sound) PlayHitSound(sound);
  Flash(*damaged);
  ShowDamageNumber(*damaged, static_cast<int32_t>(limited));
  MirrorHpLoss(*damaged, static_cast<int32_t>(limited));
  return damaged->U32(BC::kHp) != 0;
}

void AreaMagicDamage(BC& caster, int32_t digit, int32_t power, bool with_sound) {
  const int64_t base = int64_t{caster.U16(BC::kMagicPower)} + power;
  // Rolled once and compared with a fresh roll of each target, so one high roll favours the caster
  // against all of them.
  const int64_t caster_roll = LuckRoll(caster);
  const uint32_t side = GetOpponentMask(caster);
  const uint32_t bit = digit >= 0 ? ElementMaskOf(static_cast<uint32_t>(digit)) : 0;
  bool handled = false;
  for (BC& t : BattleChars) {
    if (!IsOccupied(t) || !InSideMask(t, side) || !InAreaOfEffect(t)) continue;
    handled = true;
    const int64_t def = t.U16(BC::kMagicDefence);
    const bool strong =
        caster_roll >= LuckRoll(t) || (Status(caster) & BattleStatus::kStrongHits) != 0;
    const int64_t raw = (strong ? StrongBonus(base) : WeakBonus(base)) - def + base;
    WakeUp(t);
    if ((Status(t) & BattleStatus::kReflect) != 0 || (Immunities(t) & bit) != 0) {
      // This caster takes nothing back, and the target is unharmed as well.
      if (caster.U16(BC::kCharId) == kNoBounceMonster) continue;
      // Each reflecting target costs the caster HP again; once it is at 0 the cap makes further
      // losses 0.
      TakeDamage(caster, LimitDamage(caster, raw, bit));
      CastMagic(caster, t.U16(BC::kIdWord) & BC::kSlotBits, kBounceMagic, false);
      continue;
    }
    // A negative digit reads column 0, so the product is 0 and LimitDamage raises it to 1.
    const int64_t damage =
        raw * ElementAffinity(t.U8(BC::kElementClass), static_cast<uint32_t>(std::max(digit, 0))) /
        100;
    TakeDamage(t, LimitDamage(t, damage, bit));
  }
  // One plain hit sound for the whole area, however many were hit and even for strong hits.
  if (handled && with_sound) PlayHitSound(kHitSound);
}

bool IsImmune(const BC& who, int32_t element) {
  if ((Status(who) & BattleStatus::kReflect) != 0) return true;
  const ElementDigits d = DigitsOf(element);
  // Element bits end at 0x80, so only the immunity byte of the mask can match.
  return (who.U32(BC::kElementMask) & (ElementMaskOf(d.tens) | ElementMaskOf(d.units))) != 0;
}

}  // namespace zr3
