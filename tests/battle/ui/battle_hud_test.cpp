#include "battle/ui/battle_hud.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/canvas.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

// Participant in slot s with its body record s, HP of max HP.
BC& Member(size_t s, uint32_t hp, uint32_t max_hp) {
  BC& who = BattleChars[s];
  who = BC();
  who.SetU16(BC::kIdWord, static_cast<uint16_t>(BC::kPartySide | s));
  who.SetU32(BC::kHp, hp);
  who.SetU32(BC::kMaxHp, max_hp);
  who.SetI32(BC::kActorLink, static_cast<int32_t>(s));
  return who;
}

void EmptySlots() {
  for (BC& who : BattleChars) {
    who = BC();
    who.SetU16(BC::kIdWord, BC::kAbsent);
    who.SetI32(BC::kActorLink, -1);
  }
}

TEST(BattleHud, GaugeWidthIsHpTimes24OverMaxNeverPastTheEnds) {
  struct Case {
    uint32_t hp, max_hp;
    int32_t width;
  };
  const Case cases[] = {
      {0, 100, 0},    {1, 100, 0},
      {5, 100, 1},    {99, 100, 23},
      {100, 100, 24}, {150, 100, 24},  // more HP than the maximum: still one gauge wide
      {5, 0, 24},                      // no maximum: never divided by
      {0, 0, 0},      {0xFFFFFFFE, 0xFFFFFFFF, 23},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GaugeWidth(c.hp, c.max_hp), c.width) << c.hp << "/" << c.max_hp;
}

TEST(BattleHud, NumberRisesFortyPixelsInTwentyFramesAndLives91Frames) {
  EmptySlots();
  BattleHud hud;
  hud.Init();
  hud.ShowDamage(Member(2, 50, 100), 7);
  const int32_t rises[] = {4,  8,  12, 16, 19, 22, 25, 28, 30, 32, 34,
                           36, 37, 38, 39, 40, 40, 40, 40, 40, 40};
  for (int32_t expected : rises) {
    hud.Update();
    EXPECT_EQ(hud.At(2).rise, expected);
  }
  for (int frame = 21; frame < 90; ++frame) hud.Update();
  EXPECT_EQ(hud.At(2).flags & BattleHud::kNumberShown, BattleHud::kNumberShown);
  EXPECT_EQ(hud.At(2).number_timer, 0);
  hud.Update();  // the 91st frame
  EXPECT_EQ(hud.At(2).flags & BattleHud::kNumberShown, 0u);
  EXPECT_EQ(hud.At(2).rise, 40);
}

TEST(BattleHud, HitsInTheSameFrameAddUpAndALaterOneReplaces) {
  EmptySlots();
  BattleHud hud;
  hud.Init();
  const BC& who = Member(0, 80, 100);
  hud.ShowDamage(who, 12);
  hud.ShowDamage(who, 8);
  EXPECT_EQ(hud.At(0).amount, 20);
  hud.Update();
  hud.ShowDamage(who, 5);
  EXPECT_EQ(hud.At(0).amount, 5);
  // A heal in the frame of a hit does not add to the damage, and heals add among themselves.
  hud.ShowHeal(who, 3);
  EXPECT_EQ(hud.At(0).amount, 3);
  EXPECT_EQ(hud.At(0).flags, BattleHud::kNumberShown | BattleHud::kHeal);
  hud.ShowHeal(who, 4);
  EXPECT_EQ(hud.At(0).amount, 7);
}

TEST(BattleHud, TheLostPartStays41FramesThenShrinksAPixelEvery21) {
  EmptySlots();
  BattleHud hud;
  BC& who = Member(1, 100, 100);
  hud.Init();
  EXPECT_EQ(hud.At(1).gauge, 24);
  who.SetU32(BC::kHp, 50);
  hud.ShowDamage(who, 50);
  EXPECT_EQ(hud.At(1).gauge, 12);
  EXPECT_EQ(hud.At(1).drain, 12);
  EXPECT_EQ(hud.At(1).empty, 0);
  for (int frame = 1; frame <= 40; ++frame) hud.Update();
  EXPECT_EQ(hud.At(1).drain, 12);
  hud.Update();  // frame 41
  EXPECT_EQ(hud.At(1).drain, 11);
  EXPECT_EQ(hud.At(1).empty, 1);
  for (int frame = 1; frame <= 20; ++frame) hud.Update();
  EXPECT_EQ(hud.At(1).drain, 11);
  hud.Update();
  EXPECT_EQ(hud.At(1).drain, 10);
  // A heal clears the drain at once and gives the new gauge back.
  who.SetU32(BC::kHp, 75);
  EXPECT_EQ(hud.ShowHeal(who, 25), 18);
  EXPECT_EQ(hud.At(1).drain, 0);
  EXPECT_EQ(hud.At(1).empty, 6);
}

TEST(BattleHud, InitMatchesTheGaugesOfPresentSlotsOnly) {
  EmptySlots();
  Member(0, 1, 100);
  Member(3, 0, 100);
  BattleHud hud;
  hud.Show();
  hud.Init();
  EXPECT_FALSE(hud.Visible());
  EXPECT_EQ(hud.At(0).gauge, 0);  // 24 / 100 truncates to nothing
  EXPECT_EQ(hud.At(0).empty, 24);
  EXPECT_EQ(hud.At(0).drain_timer, 40);
  EXPECT_EQ(hud.At(3).gauge, 0);
  EXPECT_EQ(hud.At(5).gauge, 24);  // an empty slot keeps the full gauge
  EXPECT_EQ(hud.At(5).empty, 0);
  EXPECT_EQ(hud.At(5).drain_timer, 0);
}

TEST(BattleHud, GaugeIsDrawnPixelForPixel) {
  struct Case {
    int32_t a, b, c;
    int filled, drained, empty;  // what is drawn
  };
  const Case cases[] = {{10, 5, 9, 10, 5, 9},
                        {24, 0, 0, 24, 0, 0},
                        {0, 0, 24, 0, 0, 24},
                        {30, 5, 5, 24, 0, 0},      // more than fits: cut at 24
                        {12, -3, 15, 12, 0, 12}};  // a drain below 0 draws nothing
  const uint8_t rows[3][3] = {{64, 75, 85}, {75, 85, 74}, {85, 74, 78}};
  for (const Case& c : cases) {
    Canvas canvas;
    DrawHpGauge(canvas.view(), 100, 50, c.a, c.b, c.c);
    for (int y = 49; y <= 55; ++y) {
      for (int x = 98; x <= 126; ++x) {
        uint8_t expected = Canvas::kPaper;
        const int i = x - 100;
        if ((y == 50 || y == 54) && i >= 0 && i < 24) expected = 240;
        if (y >= 51 && y <= 53) {
          const int row = y - 51;
          if (x == 99 || x == 124) expected = 240;
          if (i >= 0 && i < c.filled) expected = rows[0][row];
          if (i >= c.filled && i < c.filled + c.drained) expected = rows[1][row];
          if (i >= c.filled + c.drained && i < c.filled + c.drained + c.empty) {
            expected = rows[2][row];
          }
        }
        ASSERT_EQ(canvas.at(x, y), expected)
            << c.a << "," << c.b << "," << c.c << " at " << x << "," << y;
      }
    }
  }
}

// MiniFont glyphs whose one inked pixel names the digit: pixel d x 6 + 1 of its 8 x 8 cell.
class HudFontTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::fill(MiniFont, MiniFont + 64 * 64, uint8_t{16});
    for (int d = 0; d < 10; ++d) MiniFont[(16 + d) * 64 + d * 6 + 1] = 1;
  }
  // The digit drawn in the 8 x 8 cell at (x, y), -1 for an empty cell, -2 for anything else.
  template <typename At>
  static int DigitIn(At at, int x, int y, uint8_t colour) {
    int found = -1;
    for (int p = 0; p < 64; ++p) {
      const uint8_t v = at(x + p % 8, y + p / 8);
      if (v == colour) {
        if (found != -1 || (p - 1) % 6 != 0) return -2;
        found = (p - 1) / 6;
      }
    }
    return found;
  }
};

TEST_F(HudFontTest, NumbersShowThreeDigitsWithoutLeadingZeros) {
  struct Case {
    int32_t value;
    int cells[3];
  };
  const Case cases[] = {{5, {-1, -1, 5}}, {0, {-1, -1, 0}}, {40, {-1, 4, 0}},
                        {105, {1, 0, 5}}, {999, {9, 9, 9}}, {1234, {2, 3, 4}}};
  for (const Case& c : cases) {
    Canvas canvas;
    DrawNumber3(canvas.view(), 200, 100, c.value, 247);
    const auto at = [&](int x, int y) { return canvas.at(x, y); };
    for (int cell = 0; cell < 3; ++cell) {
      EXPECT_EQ(DigitIn(at, 200 + 8 * cell, 100, 247), c.cells[cell]) << c.value << " " << cell;
    }
    int inked = 0;
    for (uint8_t p : canvas.pixels) inked += p == 247;
    EXPECT_EQ(inked, 3 - std::count(c.cells, c.cells + 3, -1)) << c.value;
  }
}

TEST_F(HudFontTest, DrawPlacesGaugesAndBlinkingNumbersInsideThePlayView) {
  EmptySlots();
  BattleOriginX = 10;
  BattleOriginY = 20;
  const auto body_at = [](uint32_t k, int32_t x, int32_t y, int32_t z) {
    SetActorField(k, GS::kActorFineX, x);
    SetActorField(k, GS::kActorFineY, y);
    SetActorField(k, GS::kActorFineZ, z);
  };
  BC& a = Member(0, 100, 100);
  body_at(0, 160 + 200, 320 + 100, 0);  // 200, 100 from the field's corner
  Member(1, 100, 100);
  body_at(1, 160 + 600, 320 + 400, 0);  // past the right and bottom of the view
  BC& e = Member(7, 30, 30);
  e.SetU16(BC::kIdWord, BC::kEnemySide | 7);
  body_at(7, 160 + 100, 320 + 60, 8);
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kHpBars);
  InitBattleHud();
  ShowBattleHud();
  a.SetU32(BC::kHp, 60);
  ShowDamageNumber(a, 40);
  ShowHealNumber(e, 3);
  for (int frame = 0; frame < 6; ++frame) UpdateBattleHud();  // timer 84: phase 1; rise 22
  FillSurface(1, [](int, int) { return uint8_t{0}; });
  DrawBattleHud();
  const Page page = SurfacePage(1);
  const auto at = [&](int x, int y) { return PageAt(page, x, y); };
  // Slot 0: gauge at (236, 134), 14 filled and 10 drained pixels; its number 40 at
  // (236, 100 + 24 - 22), in the second damage colour.
  EXPECT_EQ(at(236, 134), 240);
  EXPECT_EQ(at(235, 135), 240);
  EXPECT_EQ(at(236 + 13, 135), 64);
  EXPECT_EQ(at(236 + 14, 135), 75);
  EXPECT_EQ(at(236 + 23, 137), 74);
  EXPECT_EQ(DigitIn(at, 236 + 8, 102, 245), 4);
  EXPECT_EQ(DigitIn(at, 236 + 16, 102, 245), 0);
  // Slot 1: clamped to the view's right and bottom limits, and no number.
  EXPECT_EQ(at(575, 351), 240);
  EXPECT_EQ(at(575 + 23, 355), 240);
  // The enemy has no gauge; its heal number stands 8 pixels higher for its height.
  EXPECT_EQ(DigitIn(at, 136 + 16, 60 - 8 - 22 + 24, 245), 3);
  // Without the HP bar option the numbers stay and the gauges go; hidden, nothing is drawn.
  CurrentState.SetU32(GS::kSystemFlags, 0);
  FillSurface(1, [](int, int) { return uint8_t{0}; });
  DrawBattleHud();
  const Page no_bars = SurfacePage(1);
  EXPECT_EQ(PageAt(no_bars, 236, 134), 0);
  EXPECT_EQ(DigitIn([&](int x, int y) { return PageAt(no_bars, x, y); }, 236 + 8, 102, 245), 4);
  HideBattleHud();
  FillSurface(1, [](int, int) { return uint8_t{0}; });
  DrawBattleHud();
  const Page hidden = SurfacePage(1);
  EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](uint8_t p) { return p == 0; }));
}

// The number's colour by (timer / 4) mod 4: phase 2 when it starts (timer 90), then 1, 0, 3.
TEST_F(HudFontTest, NumbersBlinkInTheirOwnColoursAndStayInsideThePlayView) {
  EmptySlots();
  BattleOriginX = 10;
  BattleOriginY = 20;
  const auto body_at = [](uint32_t k, int32_t x, int32_t y) {
    SetActorField(k, GS::kActorFineX, x);
    SetActorField(k, GS::kActorFineY, y);
    SetActorField(k, GS::kActorFineZ, 0);
  };
  const BC& hit = Member(0, 50, 100);
  body_at(0, 160 + 200, 320 + 100);
  const BC& healed = Member(2, 50, 100);
  body_at(2, 160 + 300, 320 + 100);
  const BC& left = Member(3, 50, 100);
  body_at(3, 160 - 100, 320 - 100);  // above and left of the view
  const BC& right = Member(4, 50, 100);
  body_at(4, 160 + 700, 320 + 500);  // below and right of it
  CurrentState.SetU32(GS::kSystemFlags, 0);
  struct Case {
    int updates;  // after the hit: the timer is 90 less this
    uint8_t damage, heal;
  };
  const Case cases[] = {{0, 247, 243}, {3, 245, 245}, {7, 247, 243}, {11, 245, 245}};
  for (const Case& c : cases) {
    InitBattleHud();
    ShowBattleHud();
    ShowDamageNumber(hit, 5);
    ShowHealNumber(healed, 6);
    ShowDamageNumber(left, 7);
    ShowDamageNumber(right, 8);
    for (int i = 0; i < c.updates; ++i) UpdateBattleHud();
    const int32_t rise = BattleHudObject.At(0).rise;
    FillSurface(1, [](int, int) { return uint8_t{0}; });
    DrawBattleHud();
    const Page page = SurfacePage(1);
    const auto at = [&](int x, int y) { return PageAt(page, x, y); };
    EXPECT_EQ(DigitIn(at, 236 + 16, 124 - rise, c.damage), 5) << c.updates;
    EXPECT_EQ(DigitIn(at, 336 + 16, 124 - rise, c.heal), 6) << c.updates;
    EXPECT_EQ(DigitIn(at, 32 + 16, 16, c.damage), 7) << c.updates;
    EXPECT_EQ(DigitIn(at, 583 + 16, 351, c.damage), 8) << c.updates;
  }
}

}  // namespace
}  // namespace zr3
