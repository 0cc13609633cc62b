// The scripted effects: the enemies' arrival, the shock wave, the column, the triple attack with
// battle slots 8 and 9 and the channelled aura.
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/hooks.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;

constexpr int32_t kMonster = 6;
constexpr int32_t kMonsterBody = 7;
constexpr int32_t kPower = 23;

class ScriptedEffectsTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {78, 166, 167, 168, 169, 186}) {
      rows.push_back({.id = id, .name = "技", .level = 1, .power = kPower});
    }
    InstallMagicTables(rows);
    ActionInProgress = 0;
  }
  static BattleChar& Monster() { return Slot(kMonster); }
  static const MagicEffectTask& Task() { return MagicEffectTaskPool[0]; }
  static bool Running() { return (Task().flags & kTaskFree) == 0; }
  static int32_t RunToEnd(int32_t limit) {
    for (int32_t update = 1; update <= limit; ++update) {
      Frames(1);
      if (!Running()) return update;
    }
    return -1;
  }
};

TEST_F(ScriptedEffectsTest, ArrivalShowsTheEnemiesAtFrameHundredAndEndsAfterTwoHundred) {
  for (int32_t slot : {6, 7, 10}) {
    Place(slot, slot + 1, 320, 16 * slot, BattleChar::kEnemySide);
    SetSpriteField(slot + 1, F::kAttributes, 0x23);
  }
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 78, false));
  Frames(99);
  EXPECT_EQ(Field(8, F::kAttributes), 0x23);
  Frames(1);  // n = 100
  for (int32_t slot : {6, 7, 10}) EXPECT_EQ(Field(slot + 1, F::kAttributes), 0x01) << slot;
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{160});
  EXPECT_EQ(RunToEnd(200), 101) << "ends at n = 201";
}

TEST_F(ScriptedEffectsTest, ShockWaveHitsWithinFortyEightAcrossAndAnyDepthBelow) {
  Place(kMonster, kMonsterBody, 320, 200, BattleChar::kEnemySide);
  Place(0, 1, 320 + 47, 184, BattleChar::kPartySide);  // 47 right, 16 above: hit
  Place(1, 2, 320 - 48, 300, BattleChar::kPartySide);  // 48 left: safe
  Place(2, 3, 320, 183, BattleChar::kPartySide);       // 17 above: safe
  Place(3, 4, 320 - 47, 900, BattleChar::kPartySide);  // far below: hit
  Place(4, 5, 320, 250, BattleChar::kPartySide).SetU32(BattleChar::kStatus, 0x400);  // reflects
  Place(7, 8, 320, 220, BattleChar::kEnemySide);                                     // an ally
  ASSERT_TRUE(CastMagic(Monster(), 0, 166, false));
  Frames(17);  // f = 16: the three parts
  const MagicEffectTask& task = Task();
  EXPECT_EQ(Field(task.work[1], F::kPatternBase), 1148);
  EXPECT_EQ(Field(task.work[3], F::kPatternBase), 1164);
  EXPECT_EQ(Field(task.work[3], F::kFineY), 200 + 256);
  Frames(23);  // f = 39
  EXPECT_TRUE(WorldLog().damage.empty());
  Frames(1);  // f = 40
  EXPECT_EQ(WorldLog().damage,
            (std::vector<DamageCall>{{6, 0, 6, kPower, true}, {6, 3, 6, kPower, true}}));
  EXPECT_EQ(RunToEnd(200), 97) << "ends on update 138, which enters with frame 137";
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{123});
}

TEST_F(ScriptedEffectsTest, ColumnHitsAtHundredAndBouncesOffAnImmuneTarget) {
  for (bool immune : {false, true}) {
    SCOPED_TRACE(immune);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Slot(0).SetU32(BattleChar::kStatus, immune ? 0x400 : 0);
    ASSERT_TRUE(CastMagic(Monster(), 0, 167, false));
    EXPECT_EQ(Field(Task().work[4], F::kHeight), 384);
    EXPECT_EQ(Field(Task().work[4], F::kPatternBase), 1180);
    Frames(100);
    EXPECT_EQ(WorldLog().damage.size(), immune ? 0u : 1u);
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), 40 + 50 % 3);
    Frames(20);  // n = 120
    EXPECT_EQ(Task().magic_id, 167);
    EXPECT_TRUE(Running());
    Frames(1);  // n = 121: ended; the rebound takes the freed record
    EXPECT_EQ(Running(), immune);
    EXPECT_EQ(Task().magic_id, immune ? 77 : 167);
  }
}

TEST_F(ScriptedEffectsTest, TripleAttackHitsQuietlyBringsThePartnersBackAndFreesThem) {
  Place(8, 9, 400, 160, BattleChar::kEnemySide).SetU16(BattleChar::kBattleFlags, 0x9921);
  Place(9, 10, 400, 224, BattleChar::kEnemySide);
  Place(1, 2, 100, 100, BattleChar::kPartySide).SetU32(BattleChar::kStatus, 0x400);
  // Slot 8's body carries a linked part; slot 9's has none.
  SetSpriteField(9, F::kW34, 40);
  SetSpriteField(40, F::kAttributes, 0x01);
  SetSpriteField(10, F::kW34, -1);
  SetSpriteField(9, F::kFineX, 300);  // away from home
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 168, false));
  EXPECT_EQ(Task().target, nullptr);
  EXPECT_EQ(Field(Task().work[1], F::kW34), 0);
  EXPECT_EQ(Field(Task().work[2], F::kW34), 1);
  EXPECT_EQ(Task().work[3], kNoSprite);
  Frames(101);  // f = 100
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{6, 0, 6, kPower, false}}));
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{127, 46}));
  EXPECT_EQ(Field(Task().work[1], F::kW24), 16);
  EXPECT_EQ(Field(Task().work[1], F::kTint), 2);
  EXPECT_EQ(Field(9, F::kFrame), 48 + 50 % 3);
  EXPECT_EQ(Field(10, F::kFrame), 52 + 50 % 3);
  Frames(70);  // f = 170: slot 8's way home through the caster
  EXPECT_EQ(Field(40, F::kW34), 0);
  Frames(21);  // f = 191, k = 20: home
  EXPECT_EQ(Field(9, F::kFineX), 400);
  EXPECT_EQ(Field(40, F::kW34), kNoSprite);
  EXPECT_EQ(RunToEnd(20), 10) << "ends at f = 201";
  EXPECT_EQ(Slot(8).U16(BattleChar::kBattleFlags) & 0x9921, 0);
  EXPECT_EQ(Slot(8).U16(BattleChar::kWait), 60);
  EXPECT_EQ(Slot(9).U8(BattleChar::kState), 2);
  EXPECT_NE(Field(40, F::kAttributes) & kSpriteFree, 0);
  EXPECT_EQ(AllocSplineWork(), 0);
}

TEST_F(ScriptedEffectsTest, AuraLivesWhileTheCasterChannelsAndNeverDequeues) {
  Monster().SetU8(BattleChar::kState, 28);
  ASSERT_TRUE(CastMagic(Monster(), 0, 169, false));
  const int32_t part = Task().work[1];
  EXPECT_EQ(Field(part, F::kPatternBase), 1188);
  SetSpriteField(part, F::kFrame, 8);
  Frames(6);  // the countdown of 6 runs out: frame 9 wraps to 5
  EXPECT_EQ(Field(part, F::kFrame), 5);
  ActionInProgress = 1;
  Frames(1);
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteHidden, 0);
  Monster().SetU8(BattleChar::kState, 32);
  SetSpriteField(part, F::kFrame, 13);
  SetSpriteField(part, F::kW24, 2);
  Frames(1);
  EXPECT_TRUE(Running());
  Frames(1);  // frame 14
  EXPECT_FALSE(Running());
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0);
  // Any other state ends it at once.
  ASSERT_TRUE(CastMagic(Monster(), 0, 169, false));
  Monster().SetU8(BattleChar::kState, 5);
  Frames(1);
  EXPECT_FALSE(Running());
  EXPECT_TRUE(WorldLog().dequeued.empty());
}

TEST_F(ScriptedEffectsTest, ClosingEffectPansWavesAndWaitsForItsSnapshotBeforeItEnds) {
  using GS = GameState;
  CurrentState.SetI32(GS::kCameraFineY, 1000);
  CurrentState.SetI32(GS::kLayerFineY, 500);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 186, false));
  EXPECT_EQ(Task().target, nullptr);
  Frames(191);  // n = 191: the last pan
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 1000 - 191);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), (1000 - 191) / 16);
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineY), 500 - 191 / 4);
  Frames(65);  // n = 256
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 1000 - 191);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{134});
  EXPECT_EQ(Task().work[2], 1);
  Frames(5);  // held while the draw routine has not taken its snapshot
  EXPECT_EQ(Task().frame, 256);
  EXPECT_EQ(CurrentState.I32(GS::kWavePhase), 256);
  DrawMagicEffects();  // the snapshot
  Frames(1);
  EXPECT_EQ(Task().frame, 256);
  DrawMagicEffects();  // shown: the count goes on
  Frames(1);
  EXPECT_EQ(Task().frame, 257);
  EXPECT_EQ(CurrentState.U32(GS::kRenderMode), 13u);
  EXPECT_EQ(CurrentState.I32(GS::kWaveAmplitude), 1);
  Frames(42);  // n = 299: the amplitude stops at 12
  EXPECT_EQ(CurrentState.I32(GS::kWaveAmplitude), 12);
  Frames(2);  // n = 301
  EXPECT_EQ(Task().work[2], 10);
  EXPECT_EQ(RunToEnd(200), 150) << "ends at n = 451";
}

}  // namespace
}  // namespace zr3
