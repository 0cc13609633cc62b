/*
 * Checks what a hit does beyond its plain damage, chosen by a numeric effect code, and how a body
 * is thrown by it. ApplyHitEffect returns true when the code turns the hit into a move, which it
 * stores in the attacker's kMove; the other codes tested return false after changing status, HP,
 * MP or position, or casting a magic. KnockBack and KnockUp are also called directly, to pin down
 * where the body lands, how it is turned and when it refuses to move.
 */
#include "battle/combat/hit_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/actor_states.h"
#include "battle/magic/cast_magic.h"
#include "tests/battle/actions/action_world.h"
#include "tests/support/combat_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
constexpr uint16_t kParty = BC::kPartySide;
constexpr uint16_t kEnemy = BC::kEnemySide;

class HitEffectTest : public CombatTest {};

TEST_F(HitEffectTest, CodesThatTurnTheHitIntoAMove) {
  struct Case {
    int32_t code;
    uint16_t target_kind;
    bool cast;
    uint16_t move;
  };
  // Code 196 is its own move number, while 205 to 209 map to other numbers. Kinds 0x1009 and
  // 0x1006 each refuse a code here, but 207 still works on 0x1009. Codes 195 and 211 leave the
  // move at 1.
  const Case cases[] = {
      {196, 0, true, 196},     {205, 0, true, 56},      {206, 0, true, 53}, {205, 0x1009, false, 1},
      {206, 0x1006, false, 1}, {207, 0x1009, true, 12}, {208, 0, true, 16}, {209, 0, true, 20},
      {195, 0, false, 1},      {211, 0, false, 1},
  };
  for (const Case& c : cases) {
    BC& a = Fighter(6, kEnemy, {5, 5}, 50);
    a.SetU16(BC::kMove, 1);
    BC& t = Fighter(0, kParty, {6, 5});
    t.SetU16(BC::kKind, c.target_kind);
    EXPECT_EQ(ApplyHitEffect(a, t, c.code, 3), c.cast) << c.code;
    EXPECT_EQ(a.U16(BC::kMove), c.move) << c.code;
  }
  // Choosing a move must not draw from the generator, or every later roll in the battle would
  // shift.
  EXPECT_EQ(RandomState, kSeed);
}

TEST_F(HitEffectTest, GuardItemsOfTheTargetsPartySlot) {
  constexpr int32_t kMember = 4;
  // Equipment is looked up by party member, not by battle slot: slot 1 leads to member 4, whose
  // items then count.
  CurrentState.SetI32(GS::PartySlot(1), kMember);
  BC& a = Fighter(6, kEnemy, {5, 5}, 50);
  BC& t = Fighter(1, kParty, {6, 5});
  EXPECT_FALSE(ApplyHitEffect(a, t, 200, 3));
  EXPECT_EQ(t.U32(BC::kStatus), BattleStatus::kPoison);
  t.SetU32(BC::kStatus, 0);
  CurrentState.SetU16(GS::EquipSlot(0, kMember), 287);
  ApplyHitEffect(a, t, 200, 3);
  EXPECT_EQ(t.U32(BC::kStatus), 0u);
  // Item 287 stops the poison of code 200 but not code 205, which needs item 288 in equip slot 2.
  EXPECT_TRUE(ApplyHitEffect(a, t, 205, 3));
  CurrentState.SetU16(GS::EquipSlot(2, kMember), 288);
  // The call above left its own move here, so it is reset to make a refusal visible.
  a.SetU16(BC::kMove, 1);
  EXPECT_FALSE(ApplyHitEffect(a, t, 205, 3));
  EXPECT_EQ(a.U16(BC::kMove), 1);
  // The double is protected from poison whatever it wears.
  t.SetU16(BC::kKind, 0x1006);
  // With the item taken off, only the target's kind can still keep the poison away.
  CurrentState.SetU16(GS::EquipSlot(0, kMember), 0);
  ApplyHitEffect(a, t, 200, 3);
  EXPECT_EQ(t.U32(BC::kStatus), 0u);
}

TEST_F(HitEffectTest, DrainCodesMoveHpAndMpWithinTheirLimits) {
  BC& a = Fighter(6, kEnemy, {5, 5});
  BC& t = Fighter(0, kParty, {6, 5});
  // Only 5 HP are missing, so a drain of 8 heals 5, and the number shown is the 5 gained, not the
  // 8.
  a.SetU32(BC::kHp, 95);
  EXPECT_FALSE(ApplyHitEffect(a, t, 202, 8));
  EXPECT_EQ(a.U32(BC::kHp), 100u);
  EXPECT_EQ(Shown(6), 5);
  EXPECT_EQ(BattleHudObject.At(6).flags, BattleHud::kNumberShown | BattleHud::kHeal);

  a.SetU32(BC::kMp, 8);
  a.SetU32(BC::kMaxMp, 10);
  t.SetU32(BC::kMp, 30);
  // The target loses 20 MP although the attacker has room for just 2: it pays in full and the
  // surplus is lost. The second call finds 10 left and stops at 0 instead of wrapping the unsigned
  // field.
  ApplyHitEffect(a, t, 203, 5);
  EXPECT_EQ(t.U32(BC::kMp), 10u);
  EXPECT_EQ(a.U32(BC::kMp), 10u);
  ApplyHitEffect(a, t, 203, 5);
  EXPECT_EQ(t.U32(BC::kMp), 0u);
}

TEST_F(HitEffectTest, KnockbackCodesPushTheTargetIntoTheSlide) {
  for (const int32_t code : {204, 210}) {
    // With both lucks at 0 the hit is a normal one without bonus, so code 204 takes 50 - 20 = 30
    // HP. Code 210 pushes without damage.
    BC& a = Fighter(0, kParty, {5, 5}, 50, 0, 0);
    SetActorField(0, GS::kActorDirection, 4);
    BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
    t.SetU8(BC::kState, ActorState::kPursue);
    t.SetU16(BC::kTarget, 0);
    t.SetU16(BC::kMove, 9);
    RandomState = kSeed;
    EXPECT_FALSE(ApplyHitEffect(a, t, code, 3));
    EXPECT_EQ(t.U32(BC::kHp), code == 204 ? 70u : 100u) << code;
    EXPECT_EQ(t.U8(BC::kState), ActorState::kKnockedBack);
    // The interrupted state, target and move are all saved, so that the pursuit can be taken up
    // again after the slide.
    EXPECT_EQ(t.U8(BC::kNextState), ActorState::kPursue);
    EXPECT_EQ(t.U16(BC::kSavedTarget), 0);
    EXPECT_EQ(t.U16(BC::kSavedMove), 9);
    EXPECT_EQ(t.U16(BC::kStateFrame), code == 204 ? 40 : 0);
    // KnockBack on its own leaves kWait at 0; by way of a hit effect it ends at 2.
    EXPECT_EQ(t.U16(BC::kWait), 2);
    EXPECT_EQ(t.U16(BC::kBattleFlags) & BattleFlag::kKnockedBack, BattleFlag::kKnockedBack);
    EXPECT_EQ(BodyCell(6), (FieldCell{8, 5}));
  }
}

class KnockBackTest : public CombatTest {};

TEST_F(KnockBackTest, TheBodyFliesUpToTwoFreeCellsTurnedBackInTheHurtPose) {
  struct Case {
    FieldCell from;
    uint32_t direction;
    std::vector<FieldCell> walls;
    FieldCell to;
  };
  // Directions 0, 2, 4 and 6 push left, up, right and down. Each cell is tested in turn, so a wall
  // two cells away still allows one: from row 10 with a wall in row 12 the body lands in row 11.
  const Case cases[] = {
      {{10, 10}, 4, {}, {12, 10}},
      {{10, 10}, 0, {}, {8, 10}},
      {{10, 10}, 6, {{10, 12}}, {10, 11}},
      {{10, 10}, 2, {{10, 9}}, {10, 10}},  // a wall right behind: it stays
      {{34, 10}, 4, {}, {35, 10}},         // column 35 is the last
      {{10, 1}, 2, {}, {10, 0}},
      {{10, 20}, 6, {}, {10, 21}},   // row 21 is the last
      {{10, 10}, 12, {}, {12, 10}},  // only the low three bits of the direction count
  };
  for (const Case& c : cases) {
    // The field is drawn afresh for each case, or the walls of earlier cases would still block the
    // way.
    std::vector<std::string> rows = OpenBattleField();
    for (const FieldCell& w : c.walls) rows[w.y][w.x] = '#';
    DrawBattleField(rows);
    BC& t = Fighter(6, kEnemy, c.from);
    t.SetU16(BC::kWait, 5);
    t.SetU8(BC::kSubCounter, 9);
    SetActorField(6, GS::kActorPattern, 5);
    // A part linked behind the body, 8 pixels above it.
    SetActorField(6, GS::kActorNextLinked, 20);
    SetActorField(20, GS::kActorFlags, 0);
    SetActorField(20, GS::kActorFineX, ActorField(6, GS::kActorFineX));
    SetActorField(20, GS::kActorFineY, ActorField(6, GS::kActorFineY) - 8);
    // True means that the knock was accepted, not that the body moved: the case with the wall
    // right behind it returns true as well.
    EXPECT_TRUE(KnockBack(t, c.direction));
    const uint32_t dir = c.direction & 7;
    EXPECT_EQ(BodyCell(6), c.to) << c.from.x << "," << c.from.y << " " << dir;
    EXPECT_EQ(ActorField(6, GS::kActorFineX), (c.to.x + BattleOriginX) * 16);
    EXPECT_EQ(ActorField(6, GS::kActorFineY), (c.to.y + BattleOriginY) * 16);
    EXPECT_EQ(ActorField(20, GS::kActorFineY), (c.to.y + BattleOriginY) * 16 - 8);
    // Flipping bit 4 gives the opposite direction, so the body faces where the push came from:
    // pushed to 4 it looks to 0. The pose follows the push direction itself, 4 / 2 + 16 = 18.
    EXPECT_EQ(ActorField(6, GS::kActorDirection), static_cast<int32_t>(dir ^ 4));
    EXPECT_EQ(ActorField(6, GS::kActorPattern), static_cast<int32_t>(dir / 2 + 16));
    EXPECT_EQ(t.U16(BC::kPushDir), dir);
    EXPECT_EQ(t.U16(BC::kWait), 0);
    EXPECT_EQ(t.U8(BC::kSubCounter), 0);
    SetActorField(6, GS::kActorNextLinked, -1);
  }
}

TEST_F(KnockBackTest, AnotherBodyBehindStopsTheFlight) {
  BC& t = Fighter(6, kEnemy, {10, 10});
  Fighter(7, kEnemy, {12, 10});
  EXPECT_TRUE(KnockBack(t, 4));
  EXPECT_EQ(BodyCell(6), (FieldCell{11, 10}));
}

TEST_F(KnockBackTest, AGuardedParticipantIsLeftExactlyAsItWas) {
  struct Case {
    uint16_t flags;
    uint32_t status;
  };
  // Either battle flag or the status bit is enough to refuse both kinds of knock. The guard must
  // come before any write, since participant and game state are compared whole.
  for (const Case c : {Case{0x0100, 0}, Case{0x0200, 0}, Case{0, 0x2000}}) {
    BC& t = Fighter(6, kEnemy, {10, 10});
    t.SetU16(BC::kBattleFlags, c.flags);
    t.SetU32(BC::kStatus, c.status);
    const BC before = t;
    const GameState state = CurrentState;
    EXPECT_FALSE(KnockBack(t, 4));
    EXPECT_FALSE(KnockUp(t, 4));
    EXPECT_EQ(t, before);
    EXPECT_TRUE(CurrentState == state);
  }
}

TEST_F(KnockBackTest, KnockUpSnapsToTheCellAndStartsTheHopAtHeightNine) {
  BC& t = Fighter(6, kEnemy, {10, 10});
  SetActorField(6, GS::kActorFineX, ActorField(6, GS::kActorFineX) + 5);  // between cells
  // Pattern 13 must not influence the result: the hurt pose comes from the push direction alone, 2
  // / 2 + 16 = 17.
  SetActorField(6, GS::kActorPattern, 4 * 3 + 1);
  t.SetU16(BC::kWait, 3);
  EXPECT_TRUE(KnockUp(t, 2));
  EXPECT_EQ(ActorField(6, GS::kActorFineX), (10 + BattleOriginX) * 16);
  EXPECT_EQ(ActorField(6, GS::kActorFineZ), 9);  // sin(pi / 16) x 48
  // The first frame of the hop is already done inside the call, which is why the height is 9 and
  // not 0.
  EXPECT_EQ(t.U32(BC::kHopFrame), 1u);
  EXPECT_EQ(ActorField(6, GS::kActorDirection), 6);
  EXPECT_EQ(ActorField(6, GS::kActorPattern), 17);
  EXPECT_EQ(t.U16(BC::kPushDir), 2);
  EXPECT_EQ(t.U16(BC::kWait), 0);
  EXPECT_EQ(BodyCell(6), (FieldCell{10, 10}));
}

// Code 201 casts magic 109 from the attacker at the attacker's own target, except on the
// protected kinds.
TEST_F(HitEffectTest, CodeTwoHundredAndOneCastsMagic109AtTheAttackersTarget) {
  MagicCastTable.fill(&RecordingCast);
  for (const uint16_t kind : {uint16_t{0}, uint16_t{0x1009}, uint16_t{0x1006}}) {
    Log() = ActionLog();
    BC& a = Fighter(6, kEnemy, {5, 5}, 50);
    // The attacker's own target is slot 2 while the body hit is slot 0, so the recorded call shows
    // which of the two the magic is aimed at.
    a.SetU16(BC::kTarget, 2);
    BC& t = Fighter(0, kParty, {6, 5});
    t.SetU16(BC::kKind, kind);
    // The result is false even when the magic is cast, because the attacker's hit is not replaced
    // by a move.
    EXPECT_FALSE(ApplyHitEffect(a, t, 201, 3));
    const std::vector<CastCall> expected =
        kind == 0 ? std::vector<CastCall>{{6, 2, 109}} : std::vector<CastCall>{};
    EXPECT_EQ(Log().casts, expected) << kind;
  }
}
}  // namespace
}  // namespace zr3
