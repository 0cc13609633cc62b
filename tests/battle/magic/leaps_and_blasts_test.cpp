// The moves over the whole field: the lens blast, the leap that throws rocks, the double hop and
// the triple charge.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "platform/headless/headless.h"
#include "rules/curve_paths.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/magic_world.h"
#include "tests/support/palette_values.h"
#include "tests/support/random_reference.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

constexpr int32_t kMonster = 6;  // the caster, body record 7 at (320, 192)
constexpr int32_t kMonsterBody = 7;
constexpr int32_t kPower = 19;

// Whether an upload since the records were cleared showed palette entry 100 in that colour.
bool Uploaded(Rgb3 colour) {
  for (const platform::headless::PaletteRecord& r : platform::headless::PaletteUploads()) {
    const int at = 100 - r.first;
    if (at >= 0 && static_cast<size_t>(at) < r.entries.size() && Of(r.entries[at]) == colour) {
      return true;
    }
  }
  return false;
}

class LeapsAndBlastsTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {181, 184, 185, 187}) {
      rows.push_back({.id = id, .name = "技", .level = 1, .power = kPower});
    }
    InstallMagicTables(rows);
    Monster().SetU16(BattleChar::kTarget, kCaster);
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
  static int32_t Height() { return Field(kMonsterBody, F::kHeight); }
  static void ExpectHomeAndTargetable() {
    EXPECT_EQ(Field(kMonsterBody, F::kFineX), 320);
    EXPECT_EQ(Field(kMonsterBody, F::kFineY), 192);
    EXPECT_EQ(Height(), 0);
    EXPECT_EQ(Field(kMonsterBody, F::kAttributes) & 0x40, 0);
    EXPECT_EQ(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
    EXPECT_EQ(AllocSplineWork(), 0) << "the path is free again";
  }
};

TEST_F(LeapsAndBlastsTest, LensBlastHitsAndPushesBackTheLivingOpponentsAtThreeHundredTen) {
  WorldLog().physical_hp_loss = 10;
  Place(1, 2, 200, 100, BattleChar::kPartySide).SetU32(BattleChar::kHp, 0);   // no HP: skipped
  Place(2, 3, 220, 100, BattleChar::kPartySide).SetU32(BattleChar::kHp, 10);  // falls: no push
  Place(7, 8, 340, 200, BattleChar::kEnemySide);                              // an ally
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kOverlayOnly);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 181, false));
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{130, 131})) << "loaded at the cast";
  Frames(10);
  EXPECT_EQ(Task().work[1], 20) << "the lens grows 2 a frame";
  Frames(289);  // n = 299
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  Frames(1);  // n = 300: the view comes back
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  Frames(9);  // n = 309
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  Frames(1);  // n = 310
  EXPECT_EQ(WorldLog().physical_damage,
            (std::vector<DamageCall>{{6, 0, 0, 0, false}, {6, 2, 0, 0, false}}));
  EXPECT_EQ(WorldLog().knocked, std::vector<int32_t>{0});
  EXPECT_EQ(WorldLog().pushed, (std::vector<std::pair<int32_t, int32_t>>{{0, 11}}));
  const BattleChar& pushed = Slot(0);
  EXPECT_NE(pushed.U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack, 0);
  EXPECT_EQ(pushed.U16(BattleChar::kStateFrame), 2);
  EXPECT_EQ(pushed.U16(BattleChar::kWait), 2);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{130, 131, 130, 131}));
  EXPECT_EQ(RunToEnd(100), 90) << "ends at n = 400";
}

TEST_F(LeapsAndBlastsTest, LeapPassesBesideSlotEightOnTheSideTheCasterComesFrom) {
  // The third point lies 192 pixels from slot 8's body, on the caster's side of it.
  for (const auto& [caster_x, aside_x] : std::map<int32_t, int32_t>{{320, 208}, {480, 592}}) {
    SCOPED_TRACE(caster_x);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    Place(kMonster, kMonsterBody, caster_x, 192, BattleChar::kEnemySide);
    Place(8, 9, 400, 300, BattleChar::kEnemySide);
    ASSERT_TRUE(CastMagic(Monster(), kCaster, 184, false));
    EXPECT_EQ(Task().work[2], 16);
    // The curve passes its points at their shares of the chord length.
    const double xs[] = {static_cast<double>(caster_x), 400, static_cast<double>(aside_x), 160};
    const double ys[] = {192, 236, 300, 96};
    double chords[3];
    for (int i = 0; i < 3; ++i) chords[i] = std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]);
    const double total = chords[0] + chords[1] + chords[2];
    for (int k = 1; k <= 2; ++k) {
      const double t = (k == 1 ? chords[0] : chords[0] + chords[1]) / total;
      double x = 0;
      double y = 0;
      EvalSpline(Task().work[1], t, &x, &y);
      EXPECT_NEAR(x, xs[k], 1e-6) << k;
      EXPECT_NEAR(y, ys[k], 1e-6) << k;
    }
  }
  // Without anybody in slot 8 the leap is not cast.
  ResetMagicEffectTasks();
  Slot(8).SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
  EXPECT_FALSE(CastMagic(Monster(), kCaster, 184, false));
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(LeapsAndBlastsTest, LeapRisesHoversThrowsRocksThatBounceTwiceAndComesHome) {
  Place(8, 9, 400, 300, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 184, false));
  // Heights by frame: the rise (w x 128 / 40), the hover between 128 and 135, the way home.
  const std::map<int32_t, int32_t> heights = {{1, 3},    {20, 64},  {40, 128}, {41, 134},
                                              {44, 131}, {48, 128}, {52, 132}, {121, 125},
                                              {150, 64}, {179, 2},  {200, 2}};
  int32_t n = 0;
  std::vector<int32_t> rocks;
  for (const auto& [frame, height] : heights) {
    Frames(frame - n);
    n = frame;
    EXPECT_EQ(Height(), height) << n;
    if (n == 40) {
      // On the target at the end of the rise (the curve's end point, truncated).
      EXPECT_NEAR(Field(kMonsterBody, F::kFineX), 160, 1);
      EXPECT_NEAR(Field(kMonsterBody, F::kFineY), 96, 1);
    }
    if (n == 52) {
      Frames(27);  // n = 79
      EXPECT_EQ(Task().work[4], 0) << "no rock yet";
      Frames(1);  // n = 80: three rocks, 8 below the body, a delay of 4 between each
      for (size_t k = 4; k <= 6; ++k) {
        const int32_t rock = Task().work[k];
        rocks.push_back(rock);
        EXPECT_EQ(Field(rock, F::kHeight), 120);
        EXPECT_EQ(Field(rock, F::kFrame), 36);
        EXPECT_EQ(Field(rock, F::kW38), 4 * static_cast<int32_t>(k - 4));
      }
      Frames(10);  // n = 90: the blow of element 5
      EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{6, 0, 5, kPower, false}}));
      Frames(29);  // n = 119
      for (int32_t rock : rocks) EXPECT_EQ(Field(rock, F::kW34), 2) << "bounces of " << rock;
      Frames(1);  // n = 120: every rock freed wherever it is
      n = 120;
      for (int32_t rock : rocks) EXPECT_NE(Field(rock, F::kAttributes) & kSpriteFree, 0);
    }
  }
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{31, 120, 46}));
  EXPECT_EQ(RunToEnd(10), 1) << "ends at n = 201";
  ExpectHomeAndTargetable();
}

TEST_F(LeapsAndBlastsTest, LeapOverAnImmuneTargetHitsNothingButSoundsAndSkipsMissingRocks) {
  Place(8, 9, 400, 300, BattleChar::kEnemySide);
  Slot(kCaster).SetU32(BattleChar::kStatus, BattleStatus::kReflect);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 184, false));
  LeaveFreeSprites(1);
  Frames(90);
  EXPECT_NE(Task().work[4], kNoSprite);
  EXPECT_EQ(Task().work[5], kNoSprite);
  EXPECT_EQ(Task().work[6], kNoSprite);
  EXPECT_TRUE(WorldLog().damage.empty());
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{31, 120, 46}));
  EXPECT_EQ(RunToEnd(200), 111);
}

TEST_F(LeapsAndBlastsTest, DoubleHopTracesItsArcsHitsTwiceAndPoisonsOneUseInFive) {
  SetSpriteField(kMonsterBody, F::kPatternBase, 500);
  SetSpriteField(kMonsterBody, F::kFrame, 6);
  CurrentState.SetI32(GS::PartySlot(0), 0);
  RandomState = 12345;  // Random(100) gives 1 first: a poisoning draw
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 185, false));
  const int32_t image = Task().sprite;
  EXPECT_EQ(Field(image, F::kPatternBase), 548);
  EXPECT_EQ(Field(image, F::kFrame), 2);
  EXPECT_EQ(Field(image, F::kFineX), 320);
  // Heights: two hops of 40 and one spring of 80 between the hits, then the hop home.
  const std::map<int32_t, int32_t> heights = {{40, 6},  {50, 39}, {59, 0}, {61, 6},  {69, 51},
                                              {71, 51}, {79, 6},  {81, 4}, {95, 40}, {109, 4}};
  int32_t n = 0;
  for (const auto& [frame, height] : heights) {
    Frames(frame - n);
    n = frame;
    EXPECT_EQ(Height(), height) << n;
    if (n == 40) {
      EXPECT_NE(Field(image, F::kAttributes) & kSpriteFree, 0) << "the image released";
    }
  }
  EXPECT_EQ(WorldLog().physical_damage,
            (std::vector<DamageCall>{{6, 0, 0, 0, true}, {6, 0, 0, 0, true}}));
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kStatus), BattleStatus::kPoison);
  EXPECT_EQ(RunToEnd(20), 12) << "ends at n = 121";
  ExpectHomeAndTargetable();
  // A draw of 20 or more, and a target wearing item 287 (no draw at all), stay clean.
  for (bool wears : {false, true}) {
    SCOPED_TRACE(wears);
    Slot(kCaster).SetU32(BattleChar::kStatus, 0);
    CurrentState.SetU16(GS::EquipSlot(0, 0), wears ? 287 : 0);
    RandomState = 12345;
    if (!wears) Random(100);  // the next draw is 96
    const uint32_t state = RandomState;
    ASSERT_TRUE(CastMagic(Monster(), kCaster, 185, false));
    EXPECT_EQ(RunToEnd(200), 121);
    EXPECT_EQ(Slot(kCaster).U32(BattleChar::kStatus), 0u);
    EXPECT_EQ(RandomState == state, wears);
  }
}

TEST_F(LeapsAndBlastsTest, TripleChargeHitsWithinThirtyTwoAcrossAtEachArrivalAndComesHome) {
  // Each run starts from (336, 32), the end of the cast's path, and ends 208 below, 64 left,
  // straight below and 64 right of it: strikes at x 272, 336 and 400.
  Place(0, 1, 304, 100, BattleChar::kPartySide);                             // 1st and 2nd
  Place(1, 2, 239, 100, BattleChar::kPartySide);                             // never
  Place(2, 3, 336, 900, BattleChar::kPartySide);                             // 2nd
  Place(3, 4, 432, 240, BattleChar::kPartySide);                             // 3rd
  Place(4, 5, 400, 240, BattleChar::kPartySide).SetU32(BattleChar::kHp, 0);  // no HP
  Place(7, 8, 336, 240, BattleChar::kEnemySide);                             // an ally
  SetSpriteField(kMonsterBody, F::kLink, 40);                                // a linked part
  SetSpriteField(40, F::kAttributes, 0x440);
  SetSpriteField(40, F::kFineX, 330);
  SetSpriteField(40, F::kFineY, 190);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 187, false));
  Frames(14);
  EXPECT_NE(Field(kMonsterBody, F::kFineY), 32) << "slow steps arrive at the 15th";
  Frames(1);
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 336);
  EXPECT_EQ(Field(kMonsterBody, F::kFineY), 32);
  EXPECT_EQ(Field(40, F::kFineX), 330 + 16) << "the linked part follows the body";
  EXPECT_EQ(Field(40, F::kFineY), 190 - 160);
  Frames(37);  // n = 52: the first run arrives at its 12th fast step
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 272);
  EXPECT_EQ(Field(kMonsterBody, F::kFineY), 240);
  EXPECT_EQ(Task().frame, 79);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
  const std::vector<int32_t> first = {0};
  std::vector<int32_t> hit;
  for (const DamageCall& d : WorldLog().physical_damage) hit.push_back(d.target);
  EXPECT_EQ(hit, first);
  EXPECT_EQ(RunToEnd(200), 113) << "165 updates in all";
  hit.clear();
  for (const DamageCall& d : WorldLog().physical_damage) hit.push_back(d.target);
  EXPECT_EQ(hit, (std::vector<int32_t>{0, 0, 2, 3}));
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{132, 132, 133}));
  ExpectHomeAndTargetable();
}

// From n = 300 the view comes back from black: entries 16-207 (not 96-111) at (400 - n) / 100
// of the way to black; the blow at 310 flashes white.
TEST_F(LeapsAndBlastsTest, LensBlastBringsTheViewBackFromBlackAndFlashesWhiteAtItsBlow) {
  SavedGlobal<Palette> base{BasePalette};
  SavedGlobal<Palette> work{WorkPalette};
  for (platform::PaletteEntry& e : BasePalette) e = {100, 60, 20, 0};
  for (platform::PaletteEntry& e : WorkPalette) e = {1, 1, 1, 0};
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 181, false));
  Frames(299);
  EXPECT_EQ(Of(WorkPalette[100]), (Rgb3{1, 1, 1}));
  struct Step {
    int32_t n;
    Rgb3 colour;
  };
  const Step steps[] = {{300, {0, 0, 0}}, {350, {50, 30, 10}}, {399, {99, 59, 19}}};
  int32_t n = 299;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.n);
    CurrentState.SetU32(GS::kSystemFlags, 0);
    Frames(step.n - n);
    n = step.n;
    EXPECT_EQ(Of(WorkPalette[16]), step.colour);
    EXPECT_EQ(Of(WorkPalette[207]), step.colour);
    EXPECT_EQ(Of(WorkPalette[96]), (Rgb3{1, 1, 1})) << "the entries tints leave alone";
    EXPECT_EQ(Of(WorkPalette[208]), (Rgb3{1, 1, 1}));
    EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kPaletteChanged, 0u);
    if (n == 300) {
      Frames(9);  // n = 309
      platform::headless::ClearRecords();
      Frames(1);  // n = 310
      EXPECT_TRUE(Uploaded({255, 255, 255}));
      n = 310;
    }
  }
}

// The body's frames keep its facing (2) until the throw's poses (64 to 79) drop it; each rock
// falls 4, 12, 20, ... pixels a frame through frames 36, 40, 44 and breaks where it lands,
// moved by Random(4) x 4 - 4 in x and then in y, through frames 48 to 51.
TEST_F(LeapsAndBlastsTest, LeapPosesItsBodyAndBreaksItsRocksWhereTheyLand) {
  Place(8, 9, 400, 300, BattleChar::kEnemySide);
  SetSpriteField(kMonsterBody, F::kFrame, 4 * 3 + 2);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 184, false));
  const std::map<int32_t, int32_t> body_frames = {{1, 2},   {2, 6},   {4, 10},  {6, 2},
                                                  {63, 6},  {64, 32}, {66, 24}, {79, 24},
                                                  {80, 24}, {81, 4},  {120, 0}, {200, 4}};
  RandomState = 777;
  RandomReference g{777};
  const int32_t dx = g(4) * 4 - 4;
  const int32_t dy = g(4) * 4 - 4;
  // Rock 0: heights 116, 104, 84, 56, 20 from n = 81; it lands at 86.
  const std::map<int32_t, std::pair<int32_t, int32_t>> rock_frames = {
      {81, {40, 116}}, {82, {44, 104}}, {84, {36, 56}}, {85, {36, 20}}, {86, {48, 0}},
      {87, {48, 0}},   {88, {48, 0}},   {89, {49, 0}},  {94, {51, 0}}};
  int32_t n = 0;
  int32_t landing_x = 0;
  int32_t landing_y = 0;
  for (int32_t frame = 1; frame <= 200; ++frame) {
    Frames(1);
    n = frame;
    const auto body = body_frames.find(n);
    if (body != body_frames.end()) {
      EXPECT_EQ(Field(kMonsterBody, F::kFrame), body->second) << n;
    }
    const int32_t rock = Task().work[4];
    if (n == 85) {
      landing_x = Field(rock, F::kFineX);
      landing_y = Field(rock, F::kFineY);
    }
    const auto r = rock_frames.find(n);
    if (r == rock_frames.end()) continue;
    EXPECT_EQ(Field(rock, F::kFrame), r->second.first) << n;
    EXPECT_EQ(Field(rock, F::kHeight), r->second.second) << n;
    if (n == 86) {
      EXPECT_EQ(Field(rock, F::kFineX), landing_x + dx);
      EXPECT_EQ(Field(rock, F::kFineY), landing_y + dy);
    }
  }
}

// The image hops in place (frames by n / 2 mod 3, keeping its facing 2) until it is released at
// 40; the body shows 32 + 4 (n / 2 mod 3) + facing, 24 while it springs back, 28 from 70 to 80.
TEST_F(LeapsAndBlastsTest, DoubleHopTakesItsPosesFrameByFrame) {
  SetSpriteField(kMonsterBody, F::kFrame, 6);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 185, false));
  const int32_t image = Task().sprite;
  const std::map<int32_t, std::pair<int32_t, int32_t>> frames = {
      {1, {34, 2}},   {2, {38, 6}},   {4, {42, 10}},  {6, {34, 2}},   {39, {38, 6}},
      {59, {42, -1}}, {60, {42, -1}}, {61, {26, -1}}, {69, {26, -1}}, {70, {30, -1}},
      {80, {30, -1}}, {81, {38, -1}}, {120, {34, -1}}};
  int32_t n = 0;
  for (const auto& [frame, want] : frames) {
    Frames(frame - n);
    n = frame;
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), want.first) << n;
    if (want.second >= 0) {
      EXPECT_EQ(Field(image, F::kFrame), want.second) << n;
    }
  }
}

// Each arrival of a charge flashes red.
TEST_F(LeapsAndBlastsTest, TripleChargeFlashesRedAtEachArrival) {
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 187, false));
  Frames(51);  // n = 51: the first run arrives at its 12th fast step, n = 52
  platform::headless::ClearRecords();
  Frames(1);
  EXPECT_EQ(Task().frame, 79);
  EXPECT_TRUE(Uploaded({255, 0, 0}));
  EXPECT_FALSE(Uploaded({255, 255, 255}));
}

}  // namespace
}  // namespace zr3
