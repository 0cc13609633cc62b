// The attack spells of elements 1 to 3 other than the bolt: when each hits and ends, what its
// cast sets up, and the courses of its parts; and the palette and the sounds of the element
// spells of all six elements.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/color_tables.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/timers.h"
#include "state/battle_state.h"
#include "tests/support/magic_world.h"
#include "tests/support/random_reference.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

constexpr int32_t kOriginX = 10;
constexpr int32_t kOriginY = 5;
// Sprite records from 16 up are the ones a cast draws its parts from in these tests. Actor bodies
// use lower numbers, such as 7 to 10, so sweeps over the parts must start here and leave the
// bodies alone.
constexpr int32_t kFirstPart = 16;

// Gives each spell its own power, so a logged damage call also shows which table row was read:
// magic 82 must log 182, magic 2 must log 102.
int32_t Power(int32_t id) {
  return 100 + id;
}

// Casts run against a table in which the tested spells have known powers, with the battle origin
// at cell (10, 5). Field cells and absolute cells therefore differ, and a position that forgets
// the origin fails.
class ElementSpellsTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {2, 4, 5, 6, 7, 9, 10, 11, 12, 82, 83}) {
      rows.push_back({.id = id, .name = "術", .level = 1, .power = Power(id)});
    }
    // Magic 8 is not in the list above because its row is looked for among the rows of
    // WorldMagic(). Just its power is replaced, so that it follows Power() like the others.
    for (tools::MagicRow& row : rows) {
      if (row.id == 8) row.power = Power(8);
    }
    InstallMagicTables(rows);
    BattleOriginX = kOriginX;
    BattleOriginY = kOriginY;
    // Cleared for each test because the shower and the flood are later checked for the values they
    // put here, 1 and 4.
    FrameHold = 0;
    Slot(kCaster).SetU16(BattleChar::kTarget, kEnemy);
  }

  // A fresh pool, fresh paths, every effect record free and an empty log.
  static void Fresh() {
    // Tests that cast several spells in a row call this between casts, so that part numbers start
    // again at kFirstPart and the log holds one cast. It does not restore the palette, the flags
    // or the body sprites; a test that depends on those sets them itself.
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (int32_t k = kFirstPart; k < 128; ++k) {
      SetSpriteField(k, F::kAttributes, kSpriteFree);
      SetSpriteField(k, F::kLink, kNoSprite);
    }
    WorldLog() = MagicWorldLog();
  }

  // True when each record from kFirstPart to 127 has its free bit set, which shows that a finished
  // spell has returned its parts.
  static bool AllPartsFree() {
    for (int32_t k = kFirstPart; k < 128; ++k) {
      if ((Field(k, F::kAttributes) & kSpriteFree) == 0) return false;
    }
    return true;
  }

  // Turns a field cell into an absolute position in pixels, 16 to a cell. Field column 18 gives
  // (10 + 18) * 16 = 448.
  static int32_t FineX(int32_t cell) { return (kOriginX + cell) * 16; }
  static int32_t FineY(int32_t cell) { return (kOriginY + cell) * 16; }
};

// Casts each spell alone and compares the update of its first damage and the update of its end
// with the table, then checks that sprites, paths and palette are back as they were.
TEST_F(ElementSpellsTest, EachSpellHitsOnItsFrameAndEndsOnItsFrameWithEverythingGivenBack) {
  struct Case {
    int32_t id;
    int32_t hit;  // the update that deals the damage
    int32_t end;  // the update after which the task is free
    int32_t element;
    bool area;
  };
  // Magic 2: the seventh rock waits 170 updates from update 30 and lands after falling
  // 1 + 1 + 2 + 2 + ... + 20 = 400 pixels, on update 239; the impact is the next update.
  // Magics 5 and 82: the first flight update starts 2 pixels from the trembling shot, so the
  // clock steps once more and everything after comes one update early.
  // Magics 9, 11, 83: the clock adds 0, 1, 1, 2, 2, ... and passes 512 on update 46 (529).
  const Case cases[] = {{2, 240, 301, 1, true}, {4, 16, 24, 1, false},   {5, 79, 87, 2, false},
                        {82, 79, 87, 2, false}, {6, 140, 201, 2, true},  {7, 380, 380, 2, true},
                        {8, 24, 32, 2, false},  {9, 46, 66, 3, false},   {11, 46, 66, 3, false},
                        {83, 46, 66, 3, false}, {10, 340, 401, 3, true}, {12, 1, 20, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Fresh();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    EXPECT_EQ(WorldLog().sprite_loads, std::vector<int32_t>{c.id});
    int32_t hit = 0;
    int32_t end = 0;
    // Runs up to three updates beyond the expected end, so a spell that ends slightly late reports
    // its real number instead of 0. Updates count from 1, which leaves 0 free to mean "has not
    // happened".
    for (int32_t update = 1; update <= c.end + 3 && end == 0; ++update) {
      Frames(1);
      // Damage is looked at before the task count because both can change in one update: magic 7
      // deals its damage and ends on update 380.
      const bool damaged = !WorldLog().damage.empty() || !WorldLog().area_damage.empty();
      if (hit == 0 && damaged) hit = update;
      if (CountRunningMagicTasks() == 0) end = update;
    }
    EXPECT_EQ(hit, c.hit);
    EXPECT_EQ(end, c.end);
    // The log of the other damage kind must stay empty, and the expected log has exactly one
    // entry, so a second hit or a hit of the wrong kind fails too.
    if (c.area) {
      EXPECT_TRUE(WorldLog().damage.empty());
      EXPECT_EQ(WorldLog().area_damage,
                (std::vector<AreaDamageCall>{{kCaster, c.element, Power(c.id), true}}));
    } else {
      EXPECT_TRUE(WorldLog().area_damage.empty());
      EXPECT_EQ(WorldLog().damage,
                (std::vector<DamageCall>{{kCaster, kEnemy, c.element, Power(c.id), true}}));
    }
    EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
    EXPECT_TRUE(AllPartsFree());
    // Getting path 0 is the proof here. The path this call takes is released by Fresh() before the
    // next case.
    EXPECT_EQ(AllocSplineWork(), 0) << "every path is free again";
    // Entry 100 stands for the range 16 to 207 that the area spells colour.
    EXPECT_EQ(BasePalette[100].red, SavedPalette[100].red);
    EXPECT_EQ(PaletteLevel, 16);
  }
}

TEST_F(ElementSpellsTest, ReflectingTargetsTurnTheSingleTargetSpellsBack) {
  // Status bit 0x400 makes the target reflect.
  Slot(kEnemy).SetU32(BattleChar::kStatus, 0x400);
  const int32_t ids[] = {4, 5, 8, 9, 12};
  // These are the same end updates as without reflection: the spell runs its full course, and the
  // rebound takes its place on the update where it would have ended.
  const int32_t ends[] = {24, 87, 32, 66, 20};
  for (size_t i = 0; i < std::size(ids); ++i) {
    SCOPED_TRACE(ids[i]);
    Fresh();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, ids[i], false));
    Frames(ends[i]);
    EXPECT_TRUE(WorldLog().damage.empty());
    EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kCaster}) << "the rebound starts";
    ASSERT_EQ(CountRunningMagicTasks(), 1u);
    // The rebound is a cast of its own, magic 77, and sits in the first pool entry that the
    // finished spell has just left.
    EXPECT_EQ(MagicEffectTaskPool[0].magic_id, 77);
  }
}

TEST_F(ElementSpellsTest, TheShowerPlacesSevenRocksAtRandomCellsTheLastOnItsOwnCell) {
  RandomState = 4242;
  // The reference generator starts from the same seed and repeats the draws of the cast. The
  // expected values hold only while both draw with the same limits in the same order.
  RandomReference g{4242};
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 2, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.sprite, kNoSprite);
  EXPECT_EQ(task.target, &Slot(kEnemy));
  const int32_t delays[] = {0, 14, 10, 22, 28, 36, 170};
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const int32_t rock = task.work[static_cast<size_t>(i) + 1];
    ASSERT_EQ(rock, kFirstPart + i);
    // Columns run from 4 to 32 and rows from 8 to 16 in steps of 4; a draw of 7 gives column 32.
    // The two draws stand in separate statements to fix their order, column first.
    const int32_t column = 4 + 4 * g(8);
    const int32_t row = 8 + 4 * g(3);
    // The seventh rock draws its two numbers like the others but does not use them and lands at
    // (18, 20). The loop must draw for it as well, or the final comparison of the generator states
    // would fail.
    EXPECT_EQ(Field(rock, F::kFineX), i < 6 ? FineX(column) : FineX(18));
    EXPECT_EQ(Field(rock, F::kFineY), i < 6 ? FineY(row) : FineY(20));
    EXPECT_EQ(Field(rock, F::kCellX), (i < 6 ? column : 18) + kOriginX);
    EXPECT_EQ(Field(rock, F::kW24), delays[i]);
    // The last rock alone carries a 1 here. It is also the rock that deals the damage.
    EXPECT_EQ(Field(rock, F::kW34), i == 6 ? 1 : 0);
    EXPECT_EQ(Field(rock, F::kAttributes), 0x442);
    EXPECT_EQ(Field(rock, F::kFrame), 8);
    EXPECT_EQ(Field(rock, F::kHeight), 400);
    EXPECT_EQ(Field(rock, F::kW50), 1);
    EXPECT_EQ(Field(rock, F::kW58), 255);
    EXPECT_EQ(Field(rock, F::kChipBank), 720);
  }
  EXPECT_EQ(task.work[8], 0);
  // Equal states mean that the cast made exactly these 14 draws, with none before, between or
  // after them that would shift later random numbers.
  EXPECT_EQ(RandomState, g.state);
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & 0x20, 0u);
}

TEST_F(ElementSpellsTest, TheFirstRockFallsFasterEachUpdateAndFallsAgainFromARandomCell) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 2, false));
  const int32_t rock = MagicEffectTaskPool[0].work[1];  // no delay
  Frames(29);
  EXPECT_EQ(Field(rock, F::kHeight), 400) << "nothing falls while the palette ramps";
  EXPECT_EQ(FrameHold, 0);
  // Heights fall by 0, 1, 1, 2, 2, ... from update 30 on; 400 is reached on the 40th.
  int32_t height = 400;
  // Step k is update 29 + k and lowers the rock by k / 2 in whole numbers. The 40 steps add up to
  // 2 * (1 + ... + 19) + 20 = 400, so the rock reaches 0 exactly on update 69 and needs no
  // clamping.
  for (int32_t k = 1; k <= 40; ++k) {
    Frames(1);
    height -= k / 2;
    ASSERT_EQ(Field(rock, F::kHeight), height) << k;
    ASSERT_EQ(Field(rock, F::kAttributes) & 0x40, 0) << k;
  }
  EXPECT_EQ(Field(rock, F::kHeight), 0);
  EXPECT_EQ(Field(rock, F::kAttributes) & 0x400, 0) << "landed: drawn among the actors";
  EXPECT_EQ(FrameHold, 1);
  Frames(1);  // 70: the impact
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{101});
  EXPECT_TRUE(WorldLog().area_damage.empty()) << "only the seventh rock deals damage";
  Frames(9);  // stages 2 to 10
  EXPECT_EQ(Field(rock, F::kAttributes) & 0x400, 0x400);
  Frames(4);  // stages 11 to 14
  EXPECT_EQ(Field(rock, F::kAttributes) & 0x40, 0x40);
  // Seeded from the state just before stage 15, so the test need not know what was drawn earlier.
  // The next two draws must be the column and the row of the new cell.
  RandomReference g{RandomState};
  Frames(1);  // stage 15 at update 84: it falls again
  EXPECT_EQ(Field(rock, F::kFineX), FineX(4 * g(8) + 4));
  EXPECT_EQ(Field(rock, F::kFineY), FineY(4 * g(3) + 8));
  // Height and kW50 return to the values the cast gave them. If either kept its old value, the
  // second fall would not start like the first.
  EXPECT_EQ(Field(rock, F::kHeight), 400);
  EXPECT_EQ(Field(rock, F::kW38), 0);
  EXPECT_EQ(Field(rock, F::kW50), 1);
}

TEST_F(ElementSpellsTest, TheDroppedRockFallsFasterEachFrameAndBurstsFrom16On) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 4, false));
  const int32_t part = MagicEffectTaskPool[0].sprite;
  EXPECT_EQ(Field(part, F::kAttributes), 0x440);
  EXPECT_EQ(Field(part, F::kFrame), 4);
  EXPECT_EQ(Field(part, F::kFineX), 320) << "over the target";
  // The drop between updates grows 2, 2, 3, 3 and so on up to 8, 8. The fifteenth update
  // overshoots the ground to -7, and update 16 puts the height at 0 as the burst begins.
  const int32_t heights[] = {63, 61, 59, 56, 53, 49, 45, 40, 35, 29, 23, 16, 9, 1, -7};
  for (int32_t h : heights) {
    Frames(1);
    EXPECT_EQ(Field(part, F::kHeight), h);
  }
  // Each burst picture stays for two updates.
  const int32_t frames[] = {0, 0, 1, 1, 2, 2, 3, 3};  // 16 to 23
  for (int32_t f : frames) {
    Frames(1);
    EXPECT_EQ(Field(part, F::kFrame), f);
    EXPECT_EQ(Field(part, F::kHeight), 0);
  }
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 8);
  Frames(1);
  // Checked after the last update, so this list covers the whole spell: one sound and no more.
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{100});
}

TEST_F(ElementSpellsTest, TheShotCirclesTremblesAndNearATargetFliesAtLeastEightPixelsAFrame) {
  // 37 pixels to the right: the straight path steps 2.3125 pixels per sixteenth.
  Place(kEnemy, 7, 160 + 37, 96, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 5, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t part = task.sprite;
  EXPECT_EQ(Field(part, F::kW34), 16);
  // The distance of 37 pixels counts as 37 / 16 = 2 whole cells, and the integer division gives
  // 256 / 5 = 51.
  EXPECT_EQ(task.work[3], 256 / (2 / 2 + 4)) << "D over two cells";
  for (int32_t n = 1; n < 32; ++n) {
    Frames(1);
    // One turn takes 16 updates at a radius of 8 pixels, so the shot makes two turns before it
    // trembles. At n = 4 it stands 8 pixels to the right of its centre at (160, 96).
    const double a = n * (3.1415926535 / 8);
    ASSERT_EQ(Field(part, F::kFineX), 160 + static_cast<int32_t>(8 * std::sin(a))) << n;
    ASSERT_EQ(Field(part, F::kFineY), 96 + static_cast<int32_t>(8 * std::cos(a))) << n;
    ASSERT_EQ(Field(part, F::kFrame), n / 8) << n;
  }
  for (int32_t n = 32; n < 64; ++n) {
    Frames(1);
    ASSERT_EQ(Field(part, F::kFineX), 160) << n;
    // The height changes by bit 1 of the counter: two updates at 96, then two at 98. Update 63
    // leaves the shot at 98, which is where the flight measures its first step from.
    ASSERT_EQ(Field(part, F::kFineY), 96 + (n & 2)) << n;
    ASSERT_EQ(Field(part, F::kFrame), 4) << n;
  }
  // Each flight update pushes the clock on until the point lies 8 pixels away (the first from
  // the trembling height 98): clocks 67, 71, 75 and 79.
  const int32_t clocks[] = {67, 71, 75, 79};
  // Each position is 160 plus 2.3125 for each clock step past 64, cut to a whole pixel. Clock 67
  // gives 160 + 6.9 = 166, clock 79 gives 160 + 34.7 = 194.
  const int32_t xs[] = {166, 176, 185, 194};
  const int32_t poses[] = {5, 7, 5, 7};
  for (size_t i = 0; i < 4; ++i) {
    Frames(1);
    EXPECT_EQ(task.frame, clocks[i]);
    EXPECT_EQ(Field(part, F::kFineX), xs[i]);
    EXPECT_EQ(Field(part, F::kFineY), 96);
    EXPECT_EQ(Field(part, F::kCellX), xs[i] / 16);
    EXPECT_EQ(Field(part, F::kFrame), poses[i]);
  }
  EXPECT_TRUE(WorldLog().damage.empty());
  Frames(1);  // clock 80: the hit, four updates early
  EXPECT_EQ(WorldLog().damage.size(), 1u);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{102});
  EXPECT_EQ(Field(part, F::kFrame), 8);
  // The burst lasts eight updates however short the flight was, as in the table of the first test,
  // where magic 5 hits on 79 and ends on 87.
  Frames(7);
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(ElementSpellsTest, TheFloodShakesTheCameraRowAndPutsItBack) {
  // The cast names target 9, yet the task must point at slot 0: an area spell does not keep the
  // target it was given.
  ASSERT_TRUE(CastMagic(Slot(kCaster), 9, 6, false)) << "any target";
  EXPECT_EQ(MagicEffectTaskPool[0].target, &Slot(0));
  // A camera position far from the battle origin shows whether the quake works from the origin or
  // from the current camera. The flag is set by hand so that its clearing on update 130 can be
  // seen.
  CurrentState.SetI32(GS::kCameraFineY, 1000);
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kOverlayOnly);
  Frames(20);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 1000) << "no quake before update 21";
  const int32_t quake[] = {0, 2, 4, 1, -3, -4, -1, 2};
  for (int32_t n = 21; n < 70; ++n) {
    Frames(1);
    // The offset is added to the origin, not to the previous position, so it cannot drift. On
    // update 21 the index is 5, the offset -4, the fine position 80 - 4 = 76 and the camera row 76
    // / 16 = 4.
    const int32_t y = kOriginY * 16 + quake[n & 7];
    ASSERT_EQ(CurrentState.I32(GS::kCameraFineY), y) << n;
    ASSERT_EQ(CurrentState.I32(GS::kCameraY), y / 16) << n;
  }
  Frames(1);  // 70
  // The camera ends on the battle origin, not on the 1000 it held before the quake.
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), kOriginY * 16);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), kOriginY);
  EXPECT_EQ(FrameHold, 4);
  Frames(59);  // 129
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  Frames(1);  // 130
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{103, 103, 103, 103}));
  // The counter is 1 on update 70 itself, hence 130 - 70 + 1 = 61.
  EXPECT_EQ(MagicEffectTaskPool[0].work[1], 61) << "counted from update 70";
}

TEST_F(ElementSpellsTest, TheRainFallsOnEightColumnsAndMarksEachOpponent) {
  Place(8, 9, 400, 200, BattleChar::kEnemySide);
  // A fighter of a third side stands among the opponents, so that building the list and flashing
  // the targets both have to pass over it.
  Place(9, 10, 420, 200, BattleChar::kThirdSide);  // left out of the lists
  RandomState = 777;
  RandomReference g{777};
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 7, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t head = task.sprite;
  EXPECT_EQ(head, kFirstPart);
  EXPECT_EQ(Field(head, F::kAttributes), 0x442);
  const int32_t columns[] = {0, 2, 5, 7, 8, 9, 13, 16};
  const int32_t rows[] = {17, 18, 17, 18, 18, 17, 16, 18};
  const int32_t delays[] = {8, 0, 24, 16, 8, 4, 16, 12};
  std::vector<int32_t> wobble;
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const int32_t drop = task.work[i + 1];
    EXPECT_EQ(drop, kFirstPart + 1 + static_cast<int32_t>(i));
    // Each drop draws twice, first its picture and then the start of its wobble. Swapping the
    // draws would change all later values.
    EXPECT_EQ(Field(drop, F::kFrame), g(2));
    wobble.push_back(g(8));
    EXPECT_EQ(Field(drop, F::kW34), wobble.back());
    EXPECT_EQ(Field(drop, F::kFineX), FineX(2 * columns[i]));
    EXPECT_EQ(Field(drop, F::kFineY), FineY(rows[i]));
    // For drops the cell fields hold pixels. The wobble is added to this fixed base on each
    // update, so the column does not wander.
    EXPECT_EQ(Field(drop, F::kCellX), FineX(2 * columns[i])) << "the base position";
    EXPECT_EQ(Field(drop, F::kCellY), FineY(rows[i]));
    EXPECT_EQ(Field(drop, F::kW24), delays[i]);
    EXPECT_EQ(Field(drop, F::kW50), i % 2 == 0 ? 2 : 3);
    EXPECT_EQ(Field(drop, F::kHeight), 320);
    EXPECT_EQ(Field(drop, F::kAttributes), 0x440);
  }
  // Behind the head: a copy of each opponent in slot order.
  const int32_t first = Field(head, F::kLink);
  // The head takes record 16 and the eight drops 17 to 24, so the copies of the opponents start at
  // 25. They hang on the head's link and are not kept in the task's work values.
  ASSERT_EQ(first, kFirstPart + 9);
  EXPECT_EQ(Field(first, F::kFineX), 320);
  const int32_t second = Field(first, F::kLink);
  ASSERT_EQ(second, kFirstPart + 10);
  EXPECT_EQ(Field(second, F::kFineX), 400);
  EXPECT_EQ(Field(second, F::kLink), kNoSprite);
  EXPECT_EQ(Field(second, F::kFrame), 2);
  EXPECT_EQ(Field(second, F::kAttributes), 0x442);

  // The second drop has no delay: it wobbles and falls 3 pixels an update.
  const int32_t drop = task.work[2];
  const int32_t wiggle[] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (int32_t n = 1; n <= 8; ++n) {
    Frames(1);
    // The wobble counter moves on by one each update and the offset changes every fourth, so a
    // full swing takes 32 updates. A start of 5 gives 8 / 4 = 2 on the third update, an offset of
    // 2 pixels.
    const int32_t w = wobble[1] + n;
    EXPECT_EQ(Field(drop, F::kFineX), FineX(4) + wiggle[(w / 4) & 7]) << n;
    EXPECT_EQ(Field(drop, F::kHeight), 320 - 3 * n) << n;
    EXPECT_EQ(Field(drop, F::kFrame), (n / 8) & 1) << n;
  }
  // Stops one update short of the flash, to show that it starts on update 280 and not earlier.
  Frames(279 - 8);
  EXPECT_EQ(Slot(8).U8(BattleChar::kFlashFrames), 0);
  Frames(1);  // 280
  EXPECT_EQ(Slot(kEnemy).U8(BattleChar::kFlashFrames), 6);
  EXPECT_EQ(Slot(8).U16(BattleChar::kFlashColour), 64);
  EXPECT_EQ(Slot(9).U8(BattleChar::kFlashFrames), 0) << "the third side is left out";
  Frames(40);  // 320
  EXPECT_EQ(Field(second, F::kAttributes), 0x440) << "shown";
  EXPECT_EQ(Field(second, F::kFrame), 2);
  Frames(8);  // 328
  EXPECT_EQ(Field(second, F::kFrame), 4);
}

TEST_F(ElementSpellsTest, TheSwarmWithThreeFreeRecordsFliesThreePartsAndWithoutPartsStillHits) {
  // Three records for five parts: the first three places are filled and the last two hold
  // kNoSprite, which later updates must skip.
  LeaveFreeSprites(3);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 9, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.work[1], 0) << "the path";
  EXPECT_NE(task.work[2], kNoSprite);
  EXPECT_NE(task.work[4], kNoSprite);
  EXPECT_EQ(task.work[5], kNoSprite);
  EXPECT_EQ(task.work[6], kNoSprite);
  EXPECT_EQ(Field(task.work[3], F::kPatternBase), 1792 + 17);
  EXPECT_EQ(Field(task.work[4], F::kAttributes), 0x440);

  Fresh();
  // With no records at all, the clock, the sound, the damage and the end must still come on time.
  // They depend on the task and not on its sprites.
  LeaveFreeSprites(0);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 11, false));
  Frames(45);
  // After 45 updates the clock is 2 * (1 + ... + 22) = 506, still below 512. The next update adds
  // 23 and brings the hit.
  EXPECT_EQ(MagicEffectTaskPool[0].frame, 506);
  EXPECT_TRUE(WorldLog().damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().damage.size(), 1u);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{104});
  Frames(20);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(ElementSpellsTest, TheSwarmFollowsItsPathSixteenStepsApartAndBurstsOnTheFirstPart) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 83, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  Frames(20);  // clock 100
  ASSERT_EQ(task.frame, 100);
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t part = task.work[static_cast<size_t>(i) + 2];
    double x = 0, y = 0;
    // Part i trails the first by 16 clock steps, so the five stand at clocks 100, 84, 68, 52 and
    // 36 of 512 on one shared path.
    EvalSpline(task.work[1], (100 - 16 * i) / 512.0, &x, &y);
    EXPECT_EQ(Field(part, F::kFineX), static_cast<int32_t>(x)) << i;
    EXPECT_EQ(Field(part, F::kFineY), static_cast<int32_t>(y)) << i;
    EXPECT_EQ(Field(part, F::kCellY), static_cast<int32_t>(y) / 16) << i;
    // The picture comes from the shared clock and not from the part's own place on the path, so
    // all five show picture 4.
    EXPECT_EQ(Field(part, F::kFrame), 100 & 12) << i;
  }
  Frames(26);  // update 46: the burst
  const int32_t first = task.work[2];
  EXPECT_EQ(Field(first, F::kPatternBase), 1792);
  EXPECT_EQ(Field(first, F::kFrame), 33);
  // The other parts are given back when the burst starts, and the first part alone plays it.
  EXPECT_EQ(task.work[3], kNoSprite);
  EXPECT_EQ(task.work[6], kNoSprite);
  // Five pictures are held for four updates each, 20 updates from 46 to 65. The first of them was
  // checked above, which leaves 19 here, and the task is free on update 66.
  const int32_t bursts[] = {33, 33, 33, 37, 37, 37, 37, 41, 41, 41,
                            41, 45, 45, 45, 45, 34, 34, 34, 34};
  for (int32_t b : bursts) {
    Frames(1);
    EXPECT_EQ(Field(first, F::kFrame), b);
  }
}

TEST_F(ElementSpellsTest, TheRingsHeadsCloseInLeavingBurstingTrailsThenThreeSpiralsTurn) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 10, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  // Start directions of the eight heads around field cell (18, 11), each 16 cells out. Head 0
  // starts at (2, 11), and its facing is its index.
  const int32_t dx[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const int32_t dy[] = {0, -1, -1, -1, 0, 1, 1, 1};
  for (size_t i = 0; i < 8; ++i) {
    const int32_t head = task.work[i + 1];
    EXPECT_EQ(Field(head, F::kFineX), FineX(18 + 16 * dx[i])) << i;
    EXPECT_EQ(Field(head, F::kFineY), FineY(11 + 16 * dy[i])) << i;
    EXPECT_EQ(Field(head, F::kFacing), static_cast<int32_t>(i));
    EXPECT_EQ(Field(head, F::kW34), i % 2 == 0 ? 0 : 12);
    EXPECT_EQ(Field(head, F::kAttributes), 0x442);
  }
  const int32_t head = task.work[1];  // facing 0: moves right
  Frames(80);
  EXPECT_EQ(Field(head, F::kLink), kNoSprite) << "no move before update 80";
  Frames(1);  // 81
  EXPECT_EQ(Field(head, F::kFineX), FineX(4)) << "two cells in from field cell (2, 11)";
  // Each move leaves a part at the head's new cell, linked directly behind the head.
  const int32_t trail = Field(head, F::kLink);
  ASSERT_NE(trail, kNoSprite);
  EXPECT_EQ(Field(trail, F::kFineX), FineX(4));
  EXPECT_EQ(Field(trail, F::kAttributes), 0x440);
  EXPECT_EQ(Field(task.work[2], F::kLink), kNoSprite) << "odd heads wait 12 moves";
  const int32_t heights[] = {0, 0, 0, 0, 0, 16, 16, 32, 32};  // ages 1 to 9
  for (int32_t age = 1; age <= 9; ++age) {
    Frames(1);
    EXPECT_EQ(Field(trail, F::kFrame), age / 2) << age;
    EXPECT_EQ(Field(trail, F::kHeight), heights[age - 1]) << age;
  }
  Frames(1);  // age 10: gone, and its place behind the head taken by the newer parts
  EXPECT_NE(Field(trail, F::kAttributes) & kSpriteFree, 0);
  // Freeing a part must also take it out of the chain, or the chain would lead through a record
  // that another effect may reuse. The limit of ten steps keeps a broken, circular chain from
  // hanging the test.
  for (int32_t k = Field(head, F::kLink), steps = 0; k != kNoSprite && steps < 10; ++steps) {
    EXPECT_NE(k, trail);
    k = Field(k, F::kLink);
  }

  // Brings the count to update 160, where the heads are gone and the first three work values hold
  // the spirals.
  Frames(160 - 91);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int32_t spiral = task.work[k + 1];
    EXPECT_EQ(Field(spiral, F::kFineX), FineX(18));
    EXPECT_EQ(Field(spiral, F::kFineY), FineY(11));
    EXPECT_EQ(Field(spiral, F::kW58), 90);
    EXPECT_EQ(Field(spiral, F::kAttributes), 0x442);
    const int32_t phase[] = {1, 16, 31};
    int32_t part = Field(spiral, F::kLink);
    for (int32_t j = 0; j < 4; ++j) {
      ASSERT_NE(part, kNoSprite) << j;
      // kW58 is the angle in degrees. Parts of one spiral lie 8 degrees apart and the spirals
      // start 120 degrees apart: 8, 128 and 248.
      EXPECT_EQ(Field(part, F::kW58), (j + phase[k]) * 8);
      EXPECT_EQ(Field(part, F::kW34), 128 + 8 * j);
      part = Field(part, F::kLink);
    }
    EXPECT_EQ(part, kNoSprite);
  }
  for (size_t i = 4; i <= 8; ++i) EXPECT_EQ(task.work[i], kNoSprite);
  // The first spiral's first part waits 8 updates, then turns at radius 32 and widens by 40
  // every fifth update.
  const int32_t part = Field(task.work[1], F::kLink);
  Frames(8);  // 168: delay 120, shown
  EXPECT_EQ(Field(part, F::kW24), 1);
  // The first part stands at 8 degrees, converted here to radians. At radius 32 that is 4 pixels
  // right and 31 down from the centre after cutting to whole pixels.
  const double a = 8 * 0.017453292519444445;
  EXPECT_EQ(Field(part, F::kFineX), FineX(18) + static_cast<int32_t>(std::sin(a) * 32));
  EXPECT_EQ(Field(part, F::kFineY), FineY(11) + static_cast<int32_t>(std::cos(a) * 32));
  Frames(4);  // 172: the fifth step widens the radius
  EXPECT_EQ(Field(part, F::kW54), 72);
  // The step counter returns to 0 as the radius grows from 32 to 72. The angle is still 8 degrees,
  // so the same a serves for both checks.
  EXPECT_EQ(Field(part, F::kW24), 0);
  EXPECT_EQ(Field(part, F::kFineY), FineY(11) + static_cast<int32_t>(std::cos(a) * 72));
}

TEST_F(ElementSpellsTest, TheAreaSpellsRampAndTintThePaletteWithTheirOwnColoursAndFactors) {
  // 53 is odd, so this fills the table with each value from 0 to 255 exactly once, in mixed order.
  // A real gradient of brightness results, and a wrong colour or factor shows up in the entries.
  for (size_t i = 0; i < 256; ++i) LumaTable[i] = static_cast<uint32_t>((i * 53) % 256);
  enum Kind { kRamp, kTint };
  struct Case {
    int32_t id;
    int32_t update;
    Kind kind;
    Colour a, b;  // scale and offset of a ramp; the colour of a tint
    double f;
  };
  const Colour white = Rgb(255, 255, 255);
  const Colour green = Rgb(50, 180, 50);
  const Colour dark_green = Rgb(20, 40, 20);
  const Colour violet = Rgb(225, 0, 255);
  const Colour navy = Rgb(0, 0, 150);
  // Factors are written as products because 69 * 0.01 may differ in its last bit from 0.69, which
  // could round a colour differently. Falling ramps count down to the end of the effect: magic 6
  // uses 200 - n, so update 130 gives 70 and update 199 gives 1.
  const Case cases[] = {{2, 1, kRamp, Rgb(80, 200, 80), Rgb(0, 20, 0), 1 * 0.01},
                        {2, 29, kRamp, Rgb(80, 200, 80), Rgb(0, 20, 0), 29 * 0.01},
                        {6, 1, kRamp, Rgb(0, 30, 255), Rgb(0, 20, 60), 1 * 0.01},
                        {6, 69, kRamp, Rgb(0, 30, 255), Rgb(0, 20, 60), 69 * 0.01},
                        {6, 130, kRamp, Rgb(0, 30, 255), Rgb(0, 20, 60), 70 * 0.01},
                        {6, 199, kRamp, Rgb(0, 30, 255), Rgb(0, 20, 60), 1 * 0.01},
                        {7, 1, kRamp, Rgb(50, 50, 60), Rgb(20, 20, 30), 1 * 0.01},
                        {7, 39, kRamp, Rgb(50, 50, 60), Rgb(20, 20, 30), 39 * 0.01},
                        {7, 341, kRamp, Rgb(50, 50, 60), Rgb(20, 20, 30), 39 * 0.01},
                        {10, 1, kRamp, Rgb(220, 0, 10), Rgb(80, 0, 0), 1 * 0.01},
                        {10, 79, kRamp, Rgb(220, 0, 10), Rgb(80, 0, 0), 79 * 0.01},
                        {10, 321, kRamp, Rgb(220, 0, 10), Rgb(80, 0, 0), 79 * 0.01},
                        {14, 1, kRamp, green, dark_green, 1 * 0.01},
                        {14, 39, kRamp, green, dark_green, 39 * 0.01},
                        {14, 236, kTint, white, 0, 1.0},
                        {14, 241, kTint, white, 0, 1.0},
                        {14, 243, kTint, green, 0, 0.4},
                        {14, 249, kTint, green, 0, 0.4},
                        {14, 281, kRamp, green, dark_green, 39 * 0.01},
                        {18, 1, kRamp, violet, navy, 1 * 0.005},
                        {18, 69, kRamp, violet, navy, 69 * 0.005},
                        {18, 200, kRamp, violet, navy, 70 * 0.005},
                        {22, 1, kRamp, Rgb(18, 80, 95), Rgb(0, 0, 10), 1 * 0.01},
                        {22, 79, kRamp, Rgb(18, 80, 95), Rgb(0, 0, 10), 79 * 0.01},
                        {22, 321, kRamp, Rgb(18, 80, 95), Rgb(0, 0, 10), 79 * 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " at " << c.update);
    Fresh();
    // Each case stops in the middle of a spell and Fresh() leaves the palette alone, so the base
    // colours are restored here.
    BasePalette = SavedPalette;
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    Frames(c.update - 1);
    // The flags are cleared right before the update under test, so the palette flag found
    // afterwards must come from that update.
    CurrentState.SetU32(GS::kSystemFlags, 0);
    Frames(1);
    // A copy is needed because the tint below writes into WorkPalette again.
    const auto shown = WorkPalette;
    // The same palette work done here on what was shown must change nothing.
    if (c.kind == kRamp) {
      TintPaletteRangeEx(16, 192, c.f, c.a, c.b);
    } else {
      TintPaletteRange(16, 192, c.f, c.a);
    }
    // Counting the differences gives one failure per case instead of up to 192.
    int differing = 0;
    for (size_t i = 16; i < 208; ++i) {
      const platform::PaletteEntry& a = shown[i];
      const platform::PaletteEntry& b = WorkPalette[i];
      differing += a.red != b.red || a.green != b.green || a.blue != b.blue;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kPaletteChanged, 0u);
  }
}

TEST_F(ElementSpellsTest, EachElementSpellSoundsItsEffectsOnTheirUpdates) {
  struct Sound {
    int32_t update, sound;
    bool overlaps;
    // Lets the vectors of heard and expected sounds be compared as a whole, with update, number
    // and overlap flag all having to match.
    bool operator==(const Sound&) const = default;
  };
  struct Case {
    int32_t id;
    std::vector<Sound> sounds;
  };
  // Magic 18 plays its storm single on every update from 100 to 189, so that it restarts when it
  // stops; magic 22 sounds each landing of its six drops, 26 updates apart, each drop 8 later
  // than the one before, as long as a drop rests no later than update 300.
  std::vector<Sound> storm;
  for (int32_t n = 100; n < 190; ++n) storm.push_back({n, 109, false});
  storm.push_back({200, 108, true});
  std::vector<Sound> drops;
  for (int32_t n = 100; n < 400; ++n) {
    for (int32_t i = 0; i < 6; ++i) {
      // k is the number of the drop's landing. Before a drop's first landing the difference is
      // negative and k is meaningless, so lands tests the sign itself.
      const int32_t k = (n - 100 - 8 * i) / 26;
      const bool lands = n - 100 - 8 * i >= 0 && (n - 100 - 8 * i) % 26 == 0;
      // A drop falls again only if its rest after the previous landing began by update 300. Drop 0
      // rests at 105, 131 and so on up to 287, so its last landing is on 308; drop 5 last lands on
      // 296.
      if (lands && (k == 0 || 105 + 8 * i + 26 * (k - 1) <= 300)) drops.push_back({n, 112, true});
    }
  }
  // Sounds of one update are listed separately and in order, so the two entries for update 231 of
  // magic 14 demand two calls.
  const Case cases[] = {{6, {{70, 103, true}, {90, 103, true}, {100, 103, true}, {105, 103, true}}},
                        {8, {{24, 102, true}}},
                        {10,
                         {{80, 105, true},
                          {120, 105, true},
                          {161, 105, true},
                          {205, 105, true},
                          {250, 105, true},
                          {290, 105, true}}},
                        {12, {{1, 104, true}}},
                        {13, {{100, 106, true}, {216, 36, true}, {224, 36, true}, {232, 36, true}}},
                        {14, {{1, 107, true}, {16, 107, true}, {231, 80, true}, {231, 80, true}}},
                        {16, {{1, 106, true}}},
                        {17, {{1, 108, true}}},
                        {18, storm},
                        {19, {{1, 108, true}}},
                        {20, {{1, 108, true}}},
                        {21, {{1, 110, true}, {272, 111, true}}},
                        {22, drops},
                        {24, {{48, 111, true}}},
                        {84, {{1, 106, true}}},
                        {85, {{1, 120, true}}},
                        {86, {{1, 121, true}, {66, 122, true}, {236, 123, true}}}};
  // Magic 14 lifts both enemies; the second waits 16 updates and sounds when its wait is over.
  Place(7, 8, 400, 240, BattleChar::kEnemySide);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Fresh();
    // Fresh() starts at record 16 and does not touch the bodies, so their attributes are set again
    // to keep one spell's changes out of the next.
    for (int32_t body : {7, 8}) SetSpriteField(body, F::kAttributes, kSpriteShadow);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    std::vector<Sound> heard;
    // The limit of 600 updates turns a spell that never ends into a failed check below instead of
    // an endless loop.
    for (int32_t update = 1; update <= 600 && CountRunningMagicTasks() != 0; ++update) {
      // The log keeps growing through the cast. Remembering its length before the update tells
      // which sounds belong to this one.
      const size_t before = WorldLog().sounds.size();
      Frames(1);
      for (size_t k = before; k < WorldLog().sounds.size(); ++k) {
        heard.push_back({update, WorldLog().sounds[k], WorldLog().sound_overlaps[k] != 0});
      }
    }
    EXPECT_EQ(CountRunningMagicTasks(), 0u);
    EXPECT_EQ(heard, c.sounds);
  }
}

}  // namespace
}  // namespace zr3
