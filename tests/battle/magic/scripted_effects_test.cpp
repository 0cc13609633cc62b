// The scripted effects: the enemies' arrival, the formation shuffle, the shock wave, the column,
// the triple attack with battle slots 8 and 9, the channelled aura, the joint revival of slots 8
// and 9, and the closing effect of a won battle.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/effect_sprites.h"
#include "engine/color_tables.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/timers.h"
#include "field/view/display_list.h"
#include "rules/curve_paths.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/magic_world.h"
#include "tests/support/palette_values.h"
#include "tests/support/saved_globals.h"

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
    for (int32_t id : {35, 78, 79, 166, 167, 168, 169, 170, 186}) {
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

// From n = 101 the scene comes back from white, (140 - n) / 40 of the way, and the enemies'
// bodies take an animation step every update from 101 to 199.
TEST_F(ScriptedEffectsTest, ArrivalTintsTheSceneBackFromWhiteAndAnimatesTheEnemies) {
  SavedGlobal<Palette> base{BasePalette};
  SavedGlobal<Palette> work{WorkPalette};
  BasePalette[120] = {100, 60, 20, 0};
  WorkPalette[120] = {1, 1, 1, 0};
  Place(6, 7, 320, 96, BattleChar::kEnemySide);
  SetSpriteField(7, F::kW54, 1000);  // the animation period, and its countdown
  SetSpriteField(7, F::kW58, 500);
  const std::map<int32_t, std::pair<Rgb3, int32_t>> course = {
      {100, {{1, 1, 1}, 500}},     {101, {{251, 250, 249}, 499}}, {120, {{177, 157, 137}, 480}},
      {139, {{103, 64, 25}, 461}}, {140, {{100, 60, 20}, 460}},   {199, {{100, 60, 20}, 401}},
      {200, {{100, 60, 20}, 401}}};
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 78, false));
  int32_t n = 0;
  for (const auto& [at, want] : course) {
    Frames(at - n);
    n = at;
    EXPECT_EQ(Of(WorkPalette[120]), want.first) << n;
    EXPECT_EQ(Field(7, F::kW58), want.second) << n;
  }
}

// The shuffle's blink: colour 64 when K[n mod 8] is 1, K = 1, 1, 1, 0, 1, 0, 0, 1.
TEST_F(ScriptedEffectsTest, ShuffleBlinksTheEnemiesByItsPattern) {
  Place(6, 7, 320, 96, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 79, false));
  const uint16_t blink[] = {64, 64, 64, 0, 64, 0, 0, 64};  // n = 8, 1, 2, ... 7
  for (int32_t n = 1; n <= 8; ++n) {
    Frames(1);
    EXPECT_EQ(Slot(6).U16(BattleChar::kFlashColour), blink[n % 8]) << n;
  }
}

// By f, the frame at entry, and with the facing 2 kept: the caster's poses 4 to 7 by f / 4,
// its three parts' frames (f - 16) / 2, 12 + (f / 2) mod 4, (120 - f) / 2, and pose 0 from 121.
TEST_F(ScriptedEffectsTest, ShockWaveTakesItsPosesAndPartFramesFrameByFrame) {
  Place(kMonster, kMonsterBody, 320, 200, BattleChar::kEnemySide);
  SetSpriteField(kMonsterBody, F::kFrame, 4 * 9 + 2);
  ASSERT_TRUE(CastMagic(Monster(), 0, 166, false));
  const std::map<int32_t, std::pair<int32_t, int32_t>> frames = {
      {0, {18, -1}},  {3, {18, -1}},   {4, {22, -1}},   {15, {30, -1}},
      {16, {30, 0}},  {17, {30, 0}},   {18, {30, 1}},   {33, {30, 8}},
      {34, {30, 13}}, {36, {30, 14}},  {102, {30, 15}}, {103, {30, 8}},
      {119, {30, 0}}, {120, {30, -1}}, {121, {2, -1}},  {135, {2, -1}}};
  int32_t f = -1;
  for (const auto& [at, want] : frames) {
    SCOPED_TRACE(at);
    Frames(at - f);
    f = at;
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), want.first);
    if (want.second < 0) continue;
    for (size_t k = 1; k <= 3; ++k) EXPECT_EQ(Field(Task().work[k], F::kFrame), want.second);
  }
}

TEST_F(ScriptedEffectsTest, ColumnShowsTheCasterAndItsPartsFrameByFrame) {
  ASSERT_TRUE(CastMagic(Monster(), 0, 167, false));
  // The caster 40 + (n / 2) mod 3 whatever its facing, the parts (n / 2) mod 4.
  const std::pair<int32_t, int32_t> frames[] = {{40, 0}, {41, 1}, {41, 1}, {42, 2},
                                                {42, 2}, {40, 3}, {40, 3}, {41, 0}};
  for (int32_t n = 1; n <= 8; ++n) {
    Frames(1);
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), frames[n - 1].first) << n;
    for (size_t k = 1; k <= 4; ++k) {
      EXPECT_EQ(Field(Task().work[k], F::kFrame), frames[n - 1].second) << n;
    }
  }
}

// By f: the scene tinted toward the tone min(255, B + A x luma / 256) of A = (18, 80, 95),
// B = (0, 0, 10) by f / 40 below 40 and by (200 - f) / 40 above 160; the parts' scale and level
// as the pulsing image's; at the end the partners' bodies lose the bits 0x0822.
TEST_F(ScriptedEffectsTest, TripleAttackTintsTheSceneAndPulsesItsParts) {
  SavedGlobal<Palette> base{BasePalette};
  SavedGlobal<Palette> work{WorkPalette};
  SavedGlobal<decltype(LumaTable)> luma{LumaTable};
  BasePalette[120] = {0, 0, 0, 0};
  LumaTable[120] = 128;  // the tone: (9, 40, 57)
  Place(8, 9, 400, 160, BattleChar::kEnemySide);
  SetSpriteField(9, F::kAttributes, 0x0823);
  SetSpriteField(9, F::kW34, -1);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 168, false));
  const int32_t part = Task().work[1];
  struct Step {
    int32_t f;
    Rgb3 tint;
    int32_t frame, scale, level;
  };
  const Step steps[] = {
      {0, {0, 0, 0}, 0, 0, 255},      {4, {0, 4, 5}, 1, 4, 255},     {16, {3, 16, 22}, 0, 16, 255},
      {17, {3, 17, 24}, 0, 16, 255},  {20, {4, 20, 28}, 1, 16, 2},   {39, {8, 39, 55}, 1, 16, 255},
      {160, {8, 39, 55}, 0, 16, 2},   {164, {8, 36, 51}, 1, 16, 2},  {165, {7, 35, 49}, 1, 15, 255},
      {168, {7, 32, 45}, 0, 12, 255}, {180, {4, 20, 28}, 1, 0, 255}, {200, {0, 0, 0}, 0, -20, 255}};
  int32_t f = -1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.f);
    Frames(step.f - f - 1);
    SetSpriteField(part, F::kAttributes, 0x442);
    Frames(1);
    f = step.f;
    EXPECT_EQ(Of(WorkPalette[120]), step.tint);
    EXPECT_EQ(Field(part, F::kFrame), step.frame);
    EXPECT_EQ(Field(part, F::kW24), step.scale);
    EXPECT_EQ(Field(part, F::kTint), step.level);
    EXPECT_EQ(Field(part, F::kAttributes), 0x402) << "bit 0x40 cleared";
  }
  Frames(1);  // f = 201
  EXPECT_FALSE(Running());
  EXPECT_EQ(Field(9, F::kAttributes), 0x01);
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

// Their opponents are the ones with HP: a fallen one in reach is passed over, and the triple
// attack's hit sound needs an opponent it hits.
TEST_F(ScriptedEffectsTest, ShockWaveAndTripleAttackPassOverOpponentsWithoutHp) {
  Place(kMonster, kMonsterBody, 320, 200, BattleChar::kEnemySide);
  Place(0, 1, 330, 210, BattleChar::kPartySide).SetU32(BattleChar::kHp, 0);
  Place(1, 2, 310, 210, BattleChar::kPartySide);
  ASSERT_TRUE(CastMagic(Monster(), 0, 166, false));
  Frames(41);  // f = 40
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{6, 1, 6, kPower, true}}));

  ResetMagicEffectTasks();
  WorldLog() = MagicWorldLog();
  Slot(1).SetU32(BattleChar::kStatus, 0x400);  // the only standing opponent reflects
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 168, false));
  Frames(101);  // f = 100
  EXPECT_TRUE(WorldLog().damage.empty());
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{127});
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

// n = 220 asks for a full redraw; 224 to 255 tint the scene toward the blue-white tone
// min(255, B + A x luma / 256) of A = (224, 224, 255), B = black by (n - 224) / 32; from 257 to
// 420 every frame is held for 2 frames.
TEST_F(ScriptedEffectsTest, ClosingEffectRedrawsTintsTowardBlueWhiteAndHoldsItsFrames) {
  SavedGlobal<Palette> base{BasePalette};
  SavedGlobal<Palette> work{WorkPalette};
  SavedGlobal<decltype(LumaTable)> luma{LumaTable};
  SavedGlobal<decltype(ScreenRings)> rings{ScreenRings};
  SavedGlobal<uint16_t> hold{FrameHold};
  BasePalette[120] = {0, 0, 0, 0};
  LumaTable[120] = 128;  // the tone: (112, 112, 127)
  WorkPalette[120] = {1, 1, 1, 0};
  WorkPalette[96] = {1, 1, 1, 0};
  ScreenRings[0].last_x = 7;
  const std::map<int32_t, Rgb3> tints = {
      {223, {1, 1, 1}}, {224, {0, 0, 0}}, {240, {56, 56, 63}}, {255, {108, 108, 123}}};
  const std::map<int32_t, uint16_t> holds = {{256, 0}, {257, 2}, {299, 2}, {300, 2},
                                             {301, 2}, {420, 2}, {421, 0}};
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 186, false));
  Frames(219);
  EXPECT_EQ(ScreenRings[0].last_x, 7);
  Frames(1);  // n = 220
  EXPECT_EQ(ScreenRings[0].last_x, -2);
  for (int32_t n = 221; n <= 421; ++n) {
    SCOPED_TRACE(n);
    FrameHold = 0;
    Frames(1);
    ASSERT_EQ(Task().frame, n);
    if (n == 256) {
      DrawMagicEffects();  // the snapshot
      DrawMagicEffects();
    }
    const auto tint = tints.find(n);
    if (tint != tints.end()) {
      EXPECT_EQ(Of(WorkPalette[120]), tint->second);
      EXPECT_EQ(Of(WorkPalette[96]), (Rgb3{1, 1, 1})) << "the entries tints leave alone";
    }
    const auto held = holds.find(n);
    if (held != holds.end()) {
      EXPECT_EQ(FrameHold, held->second);
    }
  }
}

// From n = 301 the band sinks 3 rows a frame through the saved view; at n = 421 the view is
// black. The snapshot (composition A) holds a pattern of x and y, the saved view 200, and remap
// row j adds 10 j, so that each row of the band shows which picture row and level it took.
TEST_F(ScriptedEffectsTest, ClosingEffectSinksTheSavedViewIntoBlackThenBlacksItOut) {
  SavedGlobal<decltype(RemapTables)> saved_remap{RemapTables};
  for (size_t j = 0; j < 8; ++j) {
    for (size_t p = 0; p < 256; ++p) RemapTables[j][p] = static_cast<uint8_t>(p + 10 * j);
  }
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 186, false));
  Frames(256);
  DrawMagicEffects();  // the snapshot
  DrawMagicEffects();
  const PixelView a = CompositionA();
  const PixelView saved = GameViewSaveView();
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(saved.Empty());
  const auto pattern = [](int x, int y) { return static_cast<uint8_t>((3 * x + 7 * y) % 200); };
  for (int y = 0; y < 352; ++y) {
    for (int x = 0; x < 576; ++x) {
      a.Row(y)[x] = pattern(x, y);
      saved.Row(y)[x] = 200;
    }
  }
  Frames(340 - 256);  // n = 340: k = 40, wave amplitude 4, band height 38
  ASSERT_EQ(Task().frame, 340);
  // Columns whose wave offset trunc(sin(8 x degrees) x 4) is 0, 3 and -3.
  const struct { int x, offset; } columns[] = {{0, 0}, {11, 3}, {34, -3}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.x);
    const int y0 = c.offset - 120 + 370;
    EXPECT_EQ(saved.Row(y0 - 1)[c.x], 200) << "above the band";
    for (int y = y0; y < y0 + 38; ++y) {
      const int j = 8 * (y - y0) / 38;
      const int from = y0 + (y - y0) * (352 - 120) / 352;
      EXPECT_EQ(saved.Row(y)[c.x], static_cast<uint8_t>(pattern(c.x, from) + 10 * j)) << y;
    }
    for (int y = y0 + 38; y <= y0 + 45; ++y) EXPECT_EQ(saved.Row(y)[c.x], 0) << y;
  }
  Frames(80);  // n = 420: the last band; the rows above it still show the saved view
  EXPECT_EQ(saved.Row(0)[0], 200);
  Frames(1);  // n = 421
  int lit = 0;
  for (int y = 0; y < 352; ++y) {
    for (int x = 0; x < 576; ++x) lit += saved.Row(y)[x] != 0;
  }
  EXPECT_EQ(lit, 0);
}

TEST_F(ScriptedEffectsTest, ShuffleTurnsOnlyTheEnemiesOnTheirRingCellsAndPushesTheParty) {
  // Map block (1, 0): ring cells 0, 1 and 4 are (294, 70), (290, 72) and (292, 67).
  const auto on_cell = [](int32_t slot, int32_t x, int32_t y) {
    Place(slot, slot + 1, 16 * x, 16 * y, BattleChar::kEnemySide);
    SetSpriteField(slot + 1, GameState::kActorBlockX, 1);
    SetSpriteField(slot + 1, F::kAttributes, 0x21);
  };
  on_cell(6, 294, 70);   // on ring cell 0: to ring cell 1
  on_cell(7, 290, 72);   // on ring cell 1: to ring cell 2
  on_cell(8, 290, 72);   // on ring cell 1, but its own is cell 2: stays
  on_cell(10, 292, 67);  // on ring cell 4: to ring cell 0
  on_cell(11, 10, 10);   // flashes with the others, never moves
  Place(1, 2, 100, 100, BattleChar::kPartySide).SetU32(BattleChar::kHp, 0);  // not pushed
  SetSpriteField(1, F::kAttributes, 0x21);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 79, false));
  // The blink K = 1, 1, 1, 0, 1, 0, 0, 1 by n mod 8, on slots 6 to 11.
  Frames(3);
  EXPECT_EQ(Slot(11).U16(BattleChar::kFlashColour), 0);
  Frames(1);
  EXPECT_EQ(Slot(11).U16(BattleChar::kFlashColour), 64);
  Frames(75);  // n = 79
  EXPECT_EQ(Slot(6).U16(BattleChar::kFlashColour), 64);
  Frames(1);  // n = 80
  EXPECT_EQ(Slot(6).U16(BattleChar::kFlashColour), 0);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{51});
  EXPECT_EQ(Task().work[3], -1) << "slot 8 is not on its own ring cell";
  Frames(20);  // n = 100
  EXPECT_EQ(WorldLog().knocked, std::vector<int32_t>{0});
  EXPECT_EQ(WorldLog().pushed, (std::vector<std::pair<int32_t, int32_t>>{{0, 11}}));
  EXPECT_EQ(Slot(0).U16(BattleChar::kStateFrame), 2);
  EXPECT_NE(Slot(0).U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack, 0);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{51, 19}));
  EXPECT_EQ(RunToEnd(5), 1) << "ends at n = 101";
  const struct {
    int32_t body, cell_x, cell_y;
  } ends[] = {{7, 290, 72}, {8, 286, 70}, {9, 290, 72}, {11, 294, 70}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.body);
    EXPECT_NEAR(Field(e.body, F::kFineX), 16 * e.cell_x, 1);
    EXPECT_NEAR(Field(e.body, F::kFineY), 16 * e.cell_y, 1);
    EXPECT_EQ(Field(e.body, F::kAttributes), 0x01);
  }
  EXPECT_EQ(Field(2, F::kAttributes), 0x01) << "party bodies lose bit 0x20";
  for (int32_t path = 0; path < 3; ++path) EXPECT_EQ(AllocSplineWork(), path);
}

// The revival pictures of 35 and 170: step s after W[s] updates, W = 6 for steps 0-3, 10 for 4-13
// and 6 for 14-31, frames F = 0, 1, 2, 3, 4, 5, 4, 5, 4, 6, 7, 6, 7, 6, then 8 to 25; the part is
// released after step 31. Magic 35 sounds at 140 and revives at 160, magic 170 revives at 106.
TEST_F(ScriptedEffectsTest, RevivalPicturesStepThroughTheirThirtyTwoFramesAndReviveOnTime) {
  struct Case {
    int32_t magic, target, revives, sounds;
  };
  for (const Case c : {Case{35, 8, 160, 140}, Case{170, 0xFFFF, 106, 106}}) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    for (int32_t k = 16; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
    BattleChar& fallen = Place(8, 9, 300, 260, BattleChar::kEnemySide);
    fallen.SetU32(BattleChar::kHp, 0);
    fallen.SetU32(BattleChar::kMaxHp, 50);
    fallen.SetU16(BattleChar::kBattleFlags, BattleFlag::kDead);
    Place(9, 10, 300, 280, BattleChar::kEnemySide);
    ASSERT_TRUE(CastMagic(Monster(), c.target, c.magic, false));
    const int32_t part = Task().work[1];
    // The update at which each step begins, and its frame; the cast's hold of 6 comes first.
    const int32_t kFrames[32] = {0,  1,  2,  3,  4,  5,  4,  5,  4,  6,  7,  6,  7,  6,  8,  9,
                                 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    std::map<int32_t, int32_t> frames;
    int32_t begins = 6;
    for (int32_t step = 1; step < 32; ++step) {
      frames[begins] = kFrames[step];
      frames[begins - 1] = kFrames[step - 1];
      begins += step >= 4 && step <= 13 ? 10 : 6;
    }
    ASSERT_EQ(begins, 232);
    frames[232] = -1;
    for (int32_t n = 1; n <= 232; ++n) {
      Frames(1);
      if (n == c.revives - 1) {
        EXPECT_EQ(fallen.U32(BattleChar::kHp), 0u);
      }
      if (n == c.revives) {
        EXPECT_EQ(fallen.U32(BattleChar::kHp), static_cast<uint32_t>(kPower));
      }
      if (n == c.sounds - 1) {
        EXPECT_TRUE(WorldLog().sounds.empty()) << n;
      }
      if (n == c.sounds) {
        EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{12}) << n;
      }
      const auto frame = frames.find(n);
      if (frame == frames.end()) continue;
      if (frame->second < 0) {
        EXPECT_EQ(Task().work[1], kNoSprite) << n;
        EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0) << n;
      } else {
        EXPECT_EQ(Field(part, F::kFrame), frame->second) << n;
      }
    }
  }
}

TEST_F(ScriptedEffectsTest, JointRevivalRaisesSlotsEightAndNineAndPlaysItsThirtyTwoSteps) {
  for (int32_t slot : {8, 9}) {
    BattleChar& who = Place(slot, slot + 1, 300, 100 + 20 * slot, BattleChar::kEnemySide);
    who.SetU32(BattleChar::kMaxHp, 50);
    who.SetU32(BattleChar::kMaxMp, 30);
    who.SetU32(BattleChar::kMp, 0);
  }
  BattleChar& fallen = Slot(8);
  fallen.SetU32(BattleChar::kHp, 0);
  fallen.SetU16(BattleChar::kBattleFlags, BattleFlag::kDead);
  fallen.SetU32(BattleChar::kStatus, BattleStatus::kPoison);
  for (int32_t body : {9, 10}) SetSpriteField(body, F::kAttributes, 0x21);
  Slot(9).SetU32(BattleChar::kHp, 40);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 170, false));
  const int32_t part = Task().work[1];
  EXPECT_EQ(Field(part, F::kAttributes), 0x442);
  EXPECT_EQ(Field(part, F::kW50), 6);
  // Step s comes after 6, 6 x 3, 10 x 10 and 6 x 18 updates: frames F[4] = 4, F[14] = 8,
  // F[31] = 25, and after the last step the part is gone.
  Frames(5);
  EXPECT_EQ(Field(part, F::kAttributes) & kSpriteHidden, 0) << "shown from the first update";
  const std::map<int32_t, int32_t> frames = {{24, 4}, {33, 4}, {34, 5}, {124, 8}, {226, 25}};
  int32_t n = 5;
  for (const auto& [update, frame] : frames) {
    Frames(update - n);
    n = update;
    EXPECT_EQ(Field(part, F::kFrame), frame) << n;
    if (n == 124) {
      EXPECT_EQ(fallen.U32(BattleChar::kHp), static_cast<uint32_t>(kPower));
      EXPECT_EQ(fallen.U32(BattleChar::kMp), static_cast<uint32_t>(kPower));
      EXPECT_EQ(fallen.U16(BattleChar::kBattleFlags) & 0xC0, 0);
      EXPECT_EQ(Field(9, F::kAttributes), 0x01) << "the fallen body shown again";
      EXPECT_EQ(fallen.U32(BattleChar::kStatus), 0u);
      EXPECT_EQ(fallen.U8(BattleChar::kState), 2);
      EXPECT_EQ(Slot(9).U32(BattleChar::kHp), 50u) << "healed up to its maximum";
      EXPECT_EQ(Slot(9).U32(BattleChar::kMp), 10u);
      EXPECT_EQ(Field(10, F::kAttributes), 0x21) << "a living partner keeps its body as it was";
    }
  }
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{12});
  Frames(6);  // n = 232: after the last step
  EXPECT_EQ(Task().work[1], kNoSprite);
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0);
  EXPECT_EQ(RunToEnd(20), 8) << "ends at n = 240";
  // With nobody in slot 9 the revival still runs for slot 8 alone.
  Slot(9).SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
  ASSERT_TRUE(CastMagic(Monster(), 0xFFFF, 170, false));
  EXPECT_EQ(Task().work[2], kNoSprite);
  EXPECT_EQ(RunToEnd(300), 240);
}

}  // namespace
}  // namespace zr3
