/*
 * Checks how the command ring is filled for a member, spread over a circle, pointed at and drawn.
 * Build chooses the entries, holds the anchor in range and leaves the entries stacked on the
 * circle's centre; PlaceOnCircle and Rotate then give them their places. HitTest measures from
 * those places and sets the selection, flags and cursor that drawing depends on, so the tests call
 * them in that order. They share one global ring, and the drawing tests read pixels back from
 * surface 1.
 */
#include "battle/commands/command_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "battle/actors/participants.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/battle/commands/command_world.h"
#include "tests/support/pages.h"

namespace zr3 {
namespace {

using GS = GameState;
using Point = std::pair<int32_t, int32_t>;

class CommandRingTest : public CommandWorld {
 protected:
  // SetUp assigns a fresh CommandRing into this global object, so the reference stays valid while
  // its contents start anew for each test.
  CommandRing& ring = CommandRingObject;

  std::vector<int32_t> Commands() const {
    return {ring.command.begin(), ring.command.begin() + ring.count};
  }
  std::vector<Point> Places() const {
    std::vector<Point> places;
    for (int32_t i = 0; i < ring.count; ++i) places.emplace_back(ring.x[i], ring.y[i]);
    return places;
  }
};

TEST_F(CommandRingTest, TakesTheGroupsTheMemberHasSkillsInThenTheFixedCommands) {
  struct Case {
    std::vector<uint8_t> skills;
    uint32_t extra_moves;
    std::vector<int32_t> commands;
  };
  // Groups come out in ascending order and once each, whatever the order of the skills: 13, 10 and
  // 23 lie in groups 3, 0 and 3, which gives commands 0 and 3.
  const Case cases[] = {
      {{}, 0, {6, 9, 7, 8}},
      {{13, 10, 23}, 0, {0, 3, 6, 9, 7, 8}},
      // 145 and 146 count only while the extra moves are on.
      {{145, 146}, 0, {6, 9, 7, 8}},
      {{145, 11}, 1, {1, 5, 6, 9, 7, 8}},
      // Skills in all six groups: every command has its entry.
      {{15, 14, 13, 12, 11, 10}, 0, {0, 1, 2, 3, 4, 5, 6, 9, 7, 8}},
      // The list ends at its first 0.
      {{12, 0, 14}, 0, {2, 6, 9, 7, 8}},
  };
  for (const Case& c : cases) {
    GiveSkills(3, c.skills);
    CurrentState.SetU32(GS::kExtraMoves, c.extra_moves);
    // The same ring is rebuilt for each case, so Build has to drop what the former one left: the
    // case with ten entries comes just before one with five.
    ring.Build(3, 100, 100);
    EXPECT_EQ(Commands(), c.commands);
    for (int32_t i = 0; i < ring.count; ++i) {
      EXPECT_EQ(ring.icon[i], 128 + ring.command[i]);
      EXPECT_EQ(ring.flags[i], 0u);
      EXPECT_EQ(Point(ring.x[i], ring.y[i]), Point(132, 100));
    }
  }
}

TEST_F(CommandRingTest, AMemberWithThirtyTwoSkillsReadsNoFurtherThanItsOwnList) {
  // A list has 32 bytes, so this one is full and has no ending 0. Member 4's list follows
  // directly; reading on would meet its 11 and add command 1.
  const std::vector<uint8_t> skills(32, 10);
  GiveSkills(3, skills);
  GiveSkills(4, {11});
  ring.Build(3, 100, 100);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{0, 6, 9, 7, 8}));
}

TEST_F(CommandRingTest, HoldsTheAnchorInsideItsRange) {
  const std::pair<Point, Point> cases[] = {{{47, 63}, {48, 64}},
                                           {{48, 64}, {48, 64}},
                                           {{512, 304}, {512, 304}},
                                           {{513, 305}, {512, 304}},
                                           {{-500, 900}, {48, 304}}};
  for (const auto& [given, held] : cases) {
    ring.Build(0, given.first, given.second);
    EXPECT_EQ(Point(ring.anchor_x, ring.anchor_y), held);
  }
}

TEST_F(CommandRingTest, MemberSixteenBesideTheExtraSlotMayTakeOnlyGroupThreeAndTactics) {
  GiveSkills(16, {13, 10});
  ring.Build(16, 100, 100);
  for (int32_t i = 0; i < ring.count; ++i) EXPECT_EQ(ring.flags[i], 0u) << ring.command[i];

  // Character 16 is restricted once battle slot 15 holds a party-side participant; the build
  // above, with that slot empty, left every entry at flag 0.
  BattleChars[15].SetU16(BattleChar::kIdWord, 15 | BattleChar::kPartySide);
  ring.Build(16, 100, 100);
  ASSERT_EQ(Commands(), (std::vector<int32_t>{0, 3, 6, 9, 7, 8}));
  const uint32_t disabled[] = {2, 0, 2, 0, 2, 2};
  for (int32_t i = 0; i < ring.count; ++i) EXPECT_EQ(ring.flags[i], disabled[i]) << i;
  EXPECT_TRUE(RingRestricts(16));
  EXPECT_FALSE(RingRestricts(15));
}

// Expected places: x = 100 + 32 - trunc(38 sin a), y = 100 - trunc(38 cos a), worked out apart.
TEST_F(CommandRingTest, PlacesTheEntriesOnTheCircleAsItTurns) {
  ring.Build(0, 100, 100);  // four entries
  ring.selected = 1;        // after a turn to the next entry
  // Step 0 of 7 already stands one seventh of the way. Four entries are 90 degrees apart, so entry
  // 1, bound for the top, still has 77.1 degrees to go: 132 - trunc(37.05) = 95 and 100 -
  // trunc(8.46) = 92.
  ring.Rotate(0, 7, 0);
  EXPECT_EQ(Places(), (std::vector<Point>{{140, 63}, {95, 92}, {124, 137}, {169, 108}}));
  ring.Rotate(2, 7, 6);
  EXPECT_EQ(Places(), (std::vector<Point>{{170, 100}, {132, 62}, {94, 100}, {132, 138}}));
  // Any other direction moves nothing.
  ring.Rotate(1, 7, 2);
  ring.Rotate(8, 7, 2);
  EXPECT_EQ(Places(), (std::vector<Point>{{170, 100}, {132, 62}, {94, 100}, {132, 138}}));

  GiveSkills(0, {10, 11});  // six entries
  ring.Build(0, 100, 100);
  ring.selected = 2;
  // Direction 6 brings the selected entry in from the other side. With 60 degrees between entries
  // and three of seven steps done, entry 2 is 34.3 degrees right of the top: 132 + 21 = 153 and
  // 100 - 31 = 69.
  ring.Rotate(6, 7, 2);
  EXPECT_EQ(Places(), (std::vector<Point>{
                          {148, 134}, {169, 102}, {153, 69}, {116, 66}, {95, 98}, {111, 131}}));
  ring.Rotate(4, 7, 6);
  EXPECT_EQ(Places()[2], Point(132, 62));

  GiveSkills(0, {10, 11, 12, 13, 14, 15});  // ten entries
  ring.Build(0, 100, 100);
  // Entry 9 is the last of ten, so entry 0 follows it round the wrap, 36 degrees on at (110, 70).
  ring.selected = 9;
  ring.Rotate(0, 7, 6);
  EXPECT_EQ(Places(), (std::vector<Point>{{110, 70},
                                          {96, 89},
                                          {96, 111},
                                          {110, 130},
                                          {132, 138},
                                          {154, 130},
                                          {168, 111},
                                          {168, 89},
                                          {154, 70},
                                          {132, 62}}));
}

TEST_F(CommandRingTest, OpensFromTheCentreWithRadiusTwiceTheFrame) {
  ring.Build(0, 100, 100);
  // About four degrees in radians. Opening frame f has radius 2f and an angle of 19 - f such
  // turns, so the calls below are frames 0, 1, 10 and 19, and the angle reaches 0 as the radius
  // reaches 38.
  constexpr double kTurn = 0.06981317007777778;
  ring.PlaceOnCircle(0, 19 * kTurn);
  EXPECT_EQ(Places(), (std::vector<Point>(4, {132, 100})));
  ring.PlaceOnCircle(2, 18 * kTurn);
  EXPECT_EQ(Places(), (std::vector<Point>{{133, 100}, {132, 99}, {131, 100}, {132, 101}}));
  ring.PlaceOnCircle(20, 9 * kTurn);
  EXPECT_EQ(Places(), (std::vector<Point>{{143, 84}, {116, 89}, {121, 116}, {148, 111}}));
  ring.selected = 2;
  ring.PlaceOnCircle(38, 0.0);
  EXPECT_EQ(Places(), (std::vector<Point>{{132, 138}, {170, 100}, {132, 62}, {94, 100}}));
}

TEST_F(CommandRingTest, SelectsTheIconNearerThanTwentyFourPixels) {
  ring.Build(0, 100, 100);
  ring.PlaceOnCircle(38, 0.0);  // entry 1 at (94, 100): its centre (102, 108)
  struct Case {
    int32_t x, y, hit;
  };
  // The distance is a straight line and has to be below 24, whose square is 576: offsets 16 and 17
  // give 545 and hit, 17 and 17 give 578 and miss. A miss right after a hit also shows that the
  // pointed flag is taken back.
  const Case cases[] = {{102, 108, 1},           {102 - 23, 108, 1},  {102, 108 + 23, 1},
                        {102 - 24, 108, -3},     {102, 108 + 24, -3}, {102 - 16, 108 + 17, 1},
                        {102 - 17, 108 + 17, -3}};
  for (const Case& c : cases) {
    ring.selected = 0;
    const int32_t hit = ring.HitTest(c.x, c.y);
    EXPECT_EQ(hit, c.hit) << c.x << ", " << c.y;
    EXPECT_EQ(ring.cursor_shown, c.hit >= 0 ? 1 : 0);
    EXPECT_EQ(ring.selected, c.hit >= 0 ? c.hit : 0);
    EXPECT_EQ(ring.flags[1], c.hit >= 0 ? kRingEntryPointed : 0u);
  }
  // All icons at the centre: the last one wins the tie, and a miss leaves no entry pointed.
  ring.Build(0, 100, 100);
  EXPECT_EQ(ring.HitTest(140, 108), 3);
  EXPECT_EQ(ring.HitTest(300, 300), kRingMissed);
  for (uint32_t f : ring.flags) EXPECT_EQ(f, 0u);
}

class RingDrawingTest : public CommandRingTest {
 protected:
  void SetUp() override {
    CommandRingTest::SetUp();
    // Icon chip 0x3600 + n: a square of colour n (its edges transparent).
    for (int32_t n = 0; n < 192; ++n) {
      uint8_t* chip = Chip + (0x3600 + n) * kChipBytes;
      // The 12 by 12 middle holds n, so a pixel read back tells which icon was drawn. Going up to
      // 191 leaves room for the blink variants, 16 and 32 above the plain icon.
      std::memset(chip, 16, kChipBytes);
      for (int y = 2; y < 14; ++y) std::memset(chip + 16 * y + 2, n, 12);
    }
    FillSurface(1, [](int, int) { return 1; });
  }
};

TEST_F(RingDrawingTest, DrawsEachIconWhereItStandsAndBlinksThePointedOne) {
  ring.Build(0, 100, 100);
  ring.PlaceOnCircle(38, 0.0);  // 6 at (132, 62), 9 at (94, 100), 7 at (132, 138), 8 at (170, 100)
  ring.Draw();
  Page page = SurfacePage(1);
  EXPECT_EQ(PageAt(page, 134, 64), 128 + 6);
  EXPECT_EQ(PageAt(page, 96, 102), 128 + 9);
  EXPECT_EQ(PageAt(page, 134, 140), 128 + 7);
  EXPECT_EQ(PageAt(page, 183, 113), 128 + 8);
  EXPECT_EQ(PageAt(page, 132, 62), 1);  // transparent edge

  ASSERT_EQ(ring.HitTest(180, 110), 3);
  // Bit 2 of the counter chooses the variant, so the icon changes every four counts: 16 for 0 to
  // 3, 32 for 4 to 7, and 16 again at 8.
  const std::pair<uint32_t, int> blinks[] = {{0, 16}, {3, 16}, {4, 32}, {7, 32}, {8, 16}};
  for (const auto& [counter, offset] : blinks) {
    ring.blink_counter = counter;
    ring.Draw();
    EXPECT_EQ(PageAt(SurfacePage(1), 180, 110), 128 + 8 + offset) << counter;
  }
  // The rotating cursor around the selected icon: centre (177, 107), first corner 15 below.
  EXPECT_NE(PageAt(SurfacePage(1), 177, 107 + 15), 1);
}

TEST_F(RingDrawingTest, DrawsStraightLinesWithBothEnds) {
  struct Case {
    int32_t x0, y0, x1, y1;
    std::vector<Point> pixels;
  };
  // Pixels step along the longer axis and the other coordinate is rounded. The exact half stays on
  // the start's side: from (20, 20) to (21, 24), x is 20.5 at y = 22 and 20 is drawn.
  const Case cases[] = {
      {10, 10, 13, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {10, 10, 10, 10, {{10, 10}}},
      {10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {13, 11, 10, 10, {{13, 11}, {12, 11}, {11, 10}, {10, 10}}},
      {20, 20, 21, 24, {{20, 20}, {20, 21}, {20, 22}, {21, 23}, {21, 24}}},
      {20, 20, 17, 17, {{20, 20}, {19, 19}, {18, 18}, {17, 17}}},
  };
  for (const Case& c : cases) {
    FillSurface(1, [](int, int) { return 1; });
    LockSurface(1);
    DrawLine8(c.x0, c.y0, c.x1, c.y1, 200);
    UnlockSurface();
    Page expected = MakePage([](int, int) { return 1; });
    for (const auto& [x, y] : c.pixels) expected[y * 640 + x] = 200;
    EXPECT_TRUE(SamePage(expected, SurfacePage(1)))
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(RingDrawingTest, TheCursorTurnsAndCyclesItsColourEveryCall) {
  RingCursorPhase = 0;
  LockSurface(1);
  // The centre is the halved sum, rounded down: (100 + 123) / 2 = 111. Offset (7, 8) lies on the
  // edge between two corners, since its parts add to 15.
  DrawRotatingCursor(100, 100, 123, 123);  // centre (111, 111)
  UnlockSurface();
  EXPECT_EQ(RingCursorPhase, 1);
  Page page = SurfacePage(1);
  // Phase 0: corners (0, 15), (15, 0), (0, -15), (-15, 0) about the centre, in colour 244.
  for (const auto& [dx, dy] : std::vector<Point>{{0, 15}, {15, 0}, {0, -15}, {-15, 0}, {7, 8}}) {
    EXPECT_EQ(PageAt(page, 111 + dx, 111 + dy), 244) << dx << ", " << dy;
  }
  EXPECT_EQ(PageAt(page, 111, 111), 1);

  RingCursorPhase = 31;
  FillSurface(1, [](int, int) { return 1; });
  LockSurface(1);
  DrawRotatingCursor(100, 100, 123, 123);
  UnlockSurface();
  EXPECT_EQ(RingCursorPhase, 0);
  page = SurfacePage(1);
  // Phase 31: a quarter turn on, corners (16, 0), (0, -16), (-16, 0), (0, 16), colour 247.
  for (const auto& [dx, dy] : std::vector<Point>{{16, 0}, {0, -16}, {-16, 0}, {0, 16}}) {
    EXPECT_EQ(PageAt(page, 111 + dx, 111 + dy), 247) << dx << ", " << dy;
  }
}

TEST_F(RingDrawingTest, ShowsTheChosenCommandsPictureOnlyWhileTheCursorShows) {
  // Picture 0x5F0 + 8: one chip, the grid's bottom-right cell, icon chip 0x3600 + 100.
  uint8_t* pattern = CharPat + (0x5F0 + 8) * 128;
  for (int i = 0; i < 64; ++i) {
    pattern[2 * i] = 0xFF;
    pattern[2 * i + 1] = 0x07;
  }
  // The other 63 cells keep the filler word 0x07FF. The count of 144 below is the 12 by 12 middle
  // of this one cell's chip, whose border is transparent.
  pattern[0] = 100;
  pattern[1] = 0;
  ring.Build(0, 100, 100);
  ring.PlaceOnCircle(38, 0.0);
  DrawSelectedCommandIcon();
  const Page before = SurfacePage(1);
  EXPECT_TRUE(SamePage(MakePage([](int, int) { return 1; }), before));

  // Pointing at entry 3, command 8, sets cursor_shown and selected; before that, the same drawing
  // call left the page untouched.
  ASSERT_EQ(ring.HitTest(178, 108), 3);  // attack
  DrawSelectedCommandIcon();
  const Page after = SurfacePage(1);
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] == 100;
  EXPECT_EQ(changed, 12 * 12);
}

}  // namespace
}  // namespace zr3
