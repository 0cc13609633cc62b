/*
 * Drives three pieces of battle bookkeeping: the start of a participant's death, the removal of
 * one part from a linked sprite chain, and the placing of enemy gauge panels. A test sets raw
 * fields of a participant and of its map actor, makes one call and reads both records back. The
 * calls work on globals such as CurrentState and EnemyPanels, so within a test each step starts
 * from what the step before left there.
 */
#include "battle/combat/actor_death.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "battle/actors/actor_states.h"
#include "battle/combat/body_parts.h"
#include "battle/combat/enemy_panels.h"
#include "engine/loaders.h"
#include "state/game_state.h"
#include "tests/support/combat_world.h"
#include "tests/support/saved_globals.h"
#include "tools/battle_data_builder.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
constexpr uint16_t kEnemy = BC::kEnemySide;

class ActorDeathTest : public CombatTest {};

TEST_F(ActorDeathTest, ZeroHpStartsTheCollapseOnceAndTheDeadStayOut) {
  BC& a = Fighter(6, kEnemy, {10, 10});
  EXPECT_FALSE(CheckActorDeath(a));
  EXPECT_EQ(a.U8(BC::kState), 0);

  // Both kinds of death go through the same reset and differ only in the state they enter. Of the
  // old battle flags kVanishes alone survives: kKnockedBack is dropped, and kDying and
  // kStateChanged are set.
  for (const uint16_t vanishes : {uint16_t{0}, BattleFlag::kVanishes}) {
    BC& d = Fighter(6, kEnemy, {10, 10});
    d.SetU32(BC::kHp, 0);
    d.SetU8(BC::kState, ActorState::kMeleeAttack);
    d.SetU16(BC::kBattleFlags, vanishes | BattleFlag::kKnockedBack);
    d.SetU32(BC::kStatus, BattleStatus::kPoison | BattleStatus::kAsleep);
    // Only part of this word is cleared: 0x0105 becomes 0x0100.
    d.SetU16(BC::kControl, 0x0105);
    d.SetU16(BC::kTarget, 2);
    d.SetU16(BC::kWait, 7);
    SetActorField(6, GS::kActorFineZ, 12);
    EXPECT_FALSE(CheckActorDeath(d));
    EXPECT_EQ(d.U8(BC::kState), vanishes ? ActorState::kVanish : ActorState::kDying);
    EXPECT_EQ(d.U16(BC::kBattleFlags), vanishes | BattleFlag::kDying | BattleFlag::kStateChanged);
    EXPECT_EQ(d.U32(BC::kStatus), 0u);
    EXPECT_EQ(d.U16(BC::kControl), 0x0100);
    EXPECT_EQ(d.U16(BC::kTarget), 0xFFFF);
    EXPECT_EQ(d.U16(BC::kWait), 0);
    EXPECT_EQ(ActorField(6, GS::kActorFineZ), 0);
    // Dying: not yet out, and nothing starts again.
    d.SetU8(BC::kState, ActorState::kDying);
    EXPECT_FALSE(CheckActorDeath(d));
    EXPECT_EQ(d.U8(BC::kState), ActorState::kDying);
    // The return value follows kDead, not the HP: with 0 HP the call keeps returning false until
    // this flag is set.
    d.SetU16(BC::kBattleFlags, d.U16(BC::kBattleFlags) | BattleFlag::kDead);
    EXPECT_TRUE(CheckActorDeath(d));
  }
}

TEST_F(ActorDeathTest, AWalkerThatDiesFinishesItsStepOntoAWholeCell) {
  BC& d = Fighter(6, kEnemy, {10, 10});
  SetActorField(6, GS::kActorDirection, 4);
  // The body stands 6 pixels into a 16-pixel step while kActorX already names the next cell, 11.
  // Death must put it on that cell, 10 pixels further on, and not back on cell 10.
  SetActorField(6, GS::kActorFineX, ActorField(6, GS::kActorFineX) + 6);
  SetActorField(6, GS::kActorX, 10 + BattleOriginX + 1);
  SetActorField(6, GS::kActorSpeed, 1);
  d.SetU16(BC::kControl, BattleControl::kApproaching);
  d.SetU32(BC::kHp, 0);
  CheckActorDeath(d);
  EXPECT_EQ(ActorField(6, GS::kActorFineX), (11 + BattleOriginX) * 16);
  EXPECT_EQ(ActorField(6, GS::kActorSpeed), 0);
  EXPECT_EQ(d.U16(BC::kWait), 0);
}

TEST(UnlinkSpritePart, ThePartLeavesTheChainAndIsFreed) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  CurrentState = GameState();
  // Body 3 leads to the parts 20, 21 and 22, and a link of -1 ends the chain. Flag 0x80 marks a
  // free actor, so 0x01 keeps these four in use.
  const int32_t chain[] = {3, 20, 21, 22};
  for (size_t i = 0; i < std::size(chain); ++i) {
    SetActorField(static_cast<uint32_t>(chain[i]), GS::kActorFlags, 0x01);
    SetActorField(static_cast<uint32_t>(chain[i]), GS::kActorNextLinked,
                  i + 1 < std::size(chain) ? chain[i + 1] : -1);
  }
  UnlinkSpritePart(3, 21);
  EXPECT_EQ(ActorField(20, GS::kActorNextLinked), 22);
  EXPECT_EQ(ActorField(21, GS::kActorFlags), 0x80);
  EXPECT_EQ(ActorField(21, GS::kActorNextLinked), -1);
  UnlinkSpritePart(3, 22);  // the last part
  EXPECT_EQ(ActorField(20, GS::kActorNextLinked), -1);
  const GameState before = CurrentState;
  // A part index of -1 means no part; comparing the whole state shows that nothing at all is
  // written.
  UnlinkSpritePart(3, -1);
  EXPECT_TRUE(CurrentState == before);
  SetActorField(5, GS::kActorFlags, 0x80);
  SetActorField(5, GS::kActorNextLinked, 20);
  const GameState free_body = CurrentState;
  UnlinkSpritePart(5, 20);  // a free body keeps its chain
  EXPECT_TRUE(CurrentState == free_body);
}

class EnemyPanelTest : public CombatTest {};

TEST_F(EnemyPanelTest, OpeningPlacesAndNamesThePanelRefreshingKeepsItsPlace) {
  tools::BattleDataBuilder b(5, {{}}, {"スライム", "ゴーレム"});
  b.StartSetupScript();
  b.Script().End();
  const std::vector<uint8_t> block = b.Finish();
  const std::span<uint8_t> buffer = BattleDataBuffer();
  // The copy below has no bound of its own, so a block larger than the buffer has to stop the test
  // here.
  ASSERT_GE(buffer.size(), block.size());
  std::copy(block.begin(), block.end(), buffer.begin());

  BC& e = Fighter(9, kEnemy, {20, 3});
  e.SetU16(BC::kNameIndex, 1);
  e.SetU32(BC::kHp, 70);
  Place(0, BC::kPartySide, {19, 10});  // the leader left of column 20: panels on the right
  RefreshEnemyPanel(e, true);
  // Enemy slots start at 6, so slot 9 owns panel 3, at y = 32 + 3 * 40 = 152. The reference lets
  // the later refreshes show through the same name.
  const GaugeBox& panel = EnemyPanels[3];
  EXPECT_EQ(panel.x, 480);
  EXPECT_EQ(panel.y, 32 + 3 * 40);
  EXPECT_EQ(panel.value, 70);
  EXPECT_EQ(panel.maximum, 100);
  ASSERT_NE(panel.label.bytes, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(panel.label.bytes),
               "\x83\x53\x81\x5b\x83\x8c\x83\x80");

  // Column 20 puts the panels on the left, but a refresh without opening updates the value alone;
  // x moves from 480 to 48 only at the next opening.
  Place(0, BC::kPartySide, {20, 10});
  e.SetU32(BC::kHp, 40);
  RefreshEnemyPanel(e, false);
  EXPECT_EQ(panel.x, 480);
  EXPECT_EQ(panel.value, 40);
  RefreshEnemyPanel(e, true);
  EXPECT_EQ(panel.x, 48);

  // Only the enemy slots 6 to 13 have panels.
  std::vector<int32_t> before;
  for (const GaugeBox& p : EnemyPanels) before.push_back(p.x);
  // Slots 5 and 14 lie just outside the range at either end; less 6 they would give the panel
  // indices -1 and 8.
  BC& party = Fighter(5, BC::kPartySide, {3, 3});
  RefreshEnemyPanel(party, true);
  BC& extra = Fighter(14, kEnemy, {3, 6});
  RefreshEnemyPanel(extra, true);
  for (size_t k = 0; k < EnemyPanels.size(); ++k) EXPECT_EQ(EnemyPanels[k].x, before[k]);
}

}  // namespace
}  // namespace zr3
