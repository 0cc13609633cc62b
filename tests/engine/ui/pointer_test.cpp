/*
 * Draws the mouse pointer over a patterned back buffer and compares every pixel with a computed
 * one, then checks that restoring gives the background back. Other tests cover which shape the
 * game mode and input layer select, how the pointer glides to a target and how it keeps to the
 * party's leader. The pointer lives in globals, such as MousePointer, PointerInUse and the cursor
 * sheet, so the fixture sets them before each test. Positions on the field come from CurrentState
 * as the leader's coordinates minus the camera's.
 */
#include "engine/ui/pointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

uint8_t Background(int x, int y) {
  // Values run from 30 to 179 and so never equal 16, the sheet's clear value. A step to the right
  // adds 3 and a step down 7, so a background put back one pixel off is noticed.
  return static_cast<uint8_t>(30 + (x * 3 + y * 7) % 150);
}

// Slot shape + 40 phase: rows 0-5 clear, the other rows 20 + 50 phase + column, so that a drawn
// pixel names its phase and slot column.
uint8_t SheetValue(int phase, int row, int column) {
  // A slot is 36 columns wide and the phases are 50 apart, so their ranges do not overlap: phase 0
  // gives 20 to 55, phase 1 gives 70 to 105. The highest value, 205, still fits a byte.
  return row < 6 ? 16 : static_cast<uint8_t>(20 + 50 * phase + column);
}

void FillSheet(const std::function<uint8_t(int phase, int row, int column)>& value) {
  for (int shape = 0; shape < kCursorShapes; ++shape) {
    for (int phase = 0; phase < kCursorPhases; ++phase) {
      // The sheet holds a block of 40 slots for each phase, so shape 8 in phase 2 is slot 88.
      uint8_t* slot = MouseCursor + (shape + 40 * phase) * kCursorSlotBytes;
      for (int r = 0; r < kCursorSlotHeight; ++r) {
        for (int c = 0; c < kCursorSlotWidth; ++c)
          slot[r * kCursorSlotWidth + c] = value(phase, r, c);
      }
    }
  }
}

class PointerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FillSheet(SheetValue);
    FillSurface(1, Background);
    MousePointer.shown = 1;
    PointerInUse = 1;
  }
};

TEST_F(PointerTest, SpriteRectanglesAreClippedAtTheScreenEdges) {
  struct Case {
    int32_t shape;
    platform::Point p;
    int x, y, width, height, left_clip, top_clip, phase;
  };
  // The hot spot is (6, 6) for shape 8 and (15, 15) for shape 0. The sprite's left edge is rounded
  // down to a multiple of 4 and the remainder is the phase: 300 - 6 = 294 gives x = 292, phase 2.
  // At (0, 0) the edge is -6, so x would be -8 and 8 columns are clipped, leaving 28 of the 36.
  const Case cases[] = {
      {8, {0, 0}, 0, 0, 28, 26, 8, 6, 2},         {8, {639, 479}, 632, 473, 8, 7, 0, 0, 1},
      {0, {2, 3}, 0, 0, 20, 20, 16, 12, 3},       {0, {639, 479}, 624, 464, 16, 16, 0, 0, 0},
      {8, {300, 200}, 292, 194, 36, 32, 0, 0, 2}, {8, {700, 520}, 692, 514, 0, 0, 0, 0, 2},
      {0, {-40, -40}, 0, 0, 0, 0, 56, 55, 1}};
  for (const Case& c : cases) {
    const CursorBackground b = CursorRect(c.shape, c.p);
    EXPECT_EQ(b.x, c.x) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(b.y, c.y) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(b.width, c.width) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(b.height, c.height) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(b.phase, c.phase) << c.p.x << ", " << c.p.y;
    if (c.width > 0) {
      EXPECT_EQ(b.left_clip, c.left_clip) << c.p.x << ", " << c.p.y;
      EXPECT_EQ(b.top_clip, c.top_clip) << c.p.x << ", " << c.p.y;
      // The rest of a 36-byte slot row that has to be skipped after the visible part to reach the
      // next row.
      EXPECT_EQ(b.source_skip, 36 - c.width);
    }
  }
}

TEST_F(PointerTest, DrawThenRestoreLeavesTheBackgroundUntouched) {
  struct Case {
    int32_t shape;
    platform::Point p;
    int x, y, width, height, left_clip, top_clip, phase;
  };
  const Case cases[] = {{8, {0, 0}, 0, 0, 28, 26, 8, 6, 2},
                        {8, {639, 479}, 632, 473, 8, 7, 0, 0, 1},
                        {0, {2, 3}, 0, 0, 20, 20, 16, 12, 3},
                        {9, {301, 200}, 292, 194, 36, 32, 0, 0, 3}};
  const Page background = SurfacePage(1);
  for (const Case& c : cases) {
    SetCursorShape(c.shape);
    SetMousePos(c.p.x, c.p.y);
    DrawMouseCursor(1);
    const Page drawn = SurfacePage(1);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint8_t expected = Background(x, y);
        if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height) {
          // The clip amounts shift the place in the slot: at (0, 0) the screen's first pixel comes
          // from row 6, column 8. Value 16 leaves the background as it was.
          const uint8_t v = SheetValue(c.phase, y - c.y + c.top_clip, x - c.x + c.left_clip);
          if (v != 16) expected = v;
        }
        // Reports the first wrong pixel of a case and just counts the rest; a shifted sprite would
        // otherwise give hundreds of failures.
        if (PageAt(drawn, x, y) != expected && wrong++ == 0) {
          ADD_FAILURE() << "pointer at " << c.p.x << ", " << c.p.y << ": pixel " << x << ", " << y
                        << " is " << int{PageAt(drawn, x, y)} << ", expected " << int{expected};
        }
      }
    }
    RestoreMouseCursor(1);
    EXPECT_TRUE(SamePage(background, SurfacePage(1))) << c.p.x << ", " << c.p.y;
  }
}

TEST_F(PointerTest, ASecondRestoreDoesNothingAndAHiddenPointerDrawsNothing) {
  SetCursorShape(8);
  SetMousePos(100, 100);
  DrawMouseCursor(1);
  RestoreMouseCursor(1);
  // The page is repainted before the second restore, so a background saved earlier would show up
  // against the flat 3.
  FillSurface(1, [](int, int) { return 3; });
  RestoreMouseCursor(1);
  EXPECT_TRUE(SamePage(Page(640 * 480, 3), SurfacePage(1)));

  HideMouseCursor();
  DrawMouseCursor(1);
  EXPECT_TRUE(SamePage(Page(640 * 480, 3), SurfacePage(1)));
  ShowMouseCursor();
  SetCursorShape(kNoShape);
  DrawMouseCursor(1);
  // The sheet has 40 shapes a phase, so index 40 would run into the next phase's shape 0. It has
  // to be refused like kNoShape.
  SetCursorShape(40);
  DrawMouseCursor(1);
  EXPECT_TRUE(SamePage(Page(640 * 480, 3), SurfacePage(1)));
}

TEST_F(PointerTest, AfterAPageFlipTheBackgroundIsPutBackOnThePageThatWasDrawn) {
  ReleaseDraw();
  Settings.Flip = 0;
  HardwareFlag = 1;
  ASSERT_TRUE(InitDraw());
  // The surfaces were released and set up again, so the pattern from SetUp has to be painted anew.
  FillSurface(1, Background);
  const Page background = SurfacePage(1);
  SetCursorShape(8);
  SetMousePos(200, 200);
  DrawMouseCursor(1);
  Present();  // the drawn page is shown now
  RestoreMouseCursor(1);
  // Restoring page 1 must leave the pointer on page 0 alone. The hot spot shows slot row 6, column
  // 8 of phase 2, which is 20 + 100 + 8 = 128.
  EXPECT_EQ(PageAt(SurfacePage(0), 200, 200), SheetValue(2, 6, 8));
  RestoreMouseCursor(0);
  EXPECT_TRUE(SamePage(background, SurfacePage(0)));
}

// The confirm wait of the battle's messages animates the pointer in every frame it shows and
// puts the background back after each; the plain wait shows the frames as they are.
TEST_F(PointerTest, TheConfirmWaitDrawsThePointerIntoItsFramesOnlyWhenAnimated) {
  SetGameMode(2);  // the battle's arrow
  const Page background = SurfacePage(1);
  for (bool animate : {false, true}) {
    SCOPED_TRACE(animate ? "animated" : "plain");
    SetMousePos(300, 200);
    ASSERT_TRUE(Script({{100, "mouse-down left"}, {140, "mouse-up left"}}));
    platform::headless::ClearRecords();
    EXPECT_EQ(WaitConfirm(animate), kInputConfirm);
    // Without a few frames the comparison below would pass with nothing tested.
    ASSERT_GE(Presents().size(), 3u);
    for (const auto& frame : Presents()) {
      EXPECT_EQ(SamePage(background, frame.pixels), !animate);
    }
    EXPECT_TRUE(SamePage(background, SurfacePage(1))) << "the back buffer without the pointer";
    // Clears the click that ended this pass, so that the next wait does not start with it.
    for (uint32_t& b : MouseButtons) b = 0;
  }
}

// A menu whose hit test always names shape 12.
class LeftOfItems : public SelectMenu {
 public:
  // When shape 12 turns up in the next test, it can only have come from asking the active window.
  int HitTest(int, int) override { return 12; }
};

bool InControl = false;
bool PlayerInControl() {
  return InControl;
}

TEST_F(PointerTest, ShapeFollowsTheGameModeAndTheLayerThatOwnsTheInput) {
  LeftOfItems menu;
  ActiveWindow = &menu;
  Hooks.player_in_control = PlayerInControl;
  struct Case {
    uint32_t mode, layer;
    int32_t shape;
    bool in_control;
    uint8_t shown;
  };
  // In the modes listed with layer 0x11 the menu decides, except in mode 7, which has no pointer
  // shape. In modes 1 and 8 the pointer is hidden while the player has no control, but mode 4
  // keeps it shown.
  const Case cases[] = {
      {2, 0x10, 8, true, 1},  {2, 0x11, 12, true, 1}, {6, 0x11, 12, true, 1},
      {6, 0x12, 8, true, 1},  {7, 0x11, -1, true, 1}, {0, 0x10, -1, true, 1},
      {9, 0x10, -1, true, 1}, {1, 0x11, 12, true, 1}, {5, 0x12, 8, true, 1},
      {3, 0, 8, true, 1},     {1, 0x10, 8, false, 0}, {8, 0x10, 8, false, 0},
      {4, 0xFF, 8, false, 1},
  };
  for (const Case& c : cases) {
    SetGameMode(c.mode);
    ResetControlLayer(c.layer);
    InControl = c.in_control;
    MousePointer.shown = 1;
    UpdateCursorShape();
    EXPECT_EQ(GetCursorShape(), c.shape) << "mode " << c.mode << " layer " << c.layer;
    EXPECT_EQ(MousePointer.shown, c.shown) << "mode " << c.mode << " layer " << c.layer;
  }
  // The menu is a local object, so the global pointer must let go of it before the test returns.
  ActiveWindow = nullptr;
}

TEST_F(PointerTest, FieldArrowsPointFromTheLeaderNearOrFar) {
  Hooks.player_in_control = PlayerInControl;
  InControl = true;
  SetGameMode(1);
  ResetControlLayer(0x10);
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineX, 1200);
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineY, 950);
  CurrentState.SetI32(GameState::kCameraFineX, 1000);
  CurrentState.SetI32(GameState::kCameraFineY, 800);
  // The leader stands at (200, 150) on the view; arrows are measured from (248, 166).
  struct Case {
    platform::Point p;
    int32_t shape;
  };
  // Directions count clockwise from 0 for left, with 4 for right and 6 for down. Short distances
  // add 16 and long ones 24: 100 pixels to the right is 4, 30 is 20 and 300 is 28. On the centre
  // itself the shape is 8.
  const Case cases[] = {{{348, 166}, 4}, {{278, 166}, 20}, {{548, 166}, 28}, {{248, 166}, 8},
                        {{148, 66}, 1},  {{248, 266}, 6},  {{248, 340}, 30}, {{200, 166}, 16}};
  for (const Case& c : cases) {
    SetMousePos(c.p.x, c.p.y);
    MousePointer.shown = 0;
    UpdateCursorShape();
    EXPECT_EQ(GetCursorShape(), c.shape) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(MousePointer.shown, 1) << "the mouse is in use";
  }
  PointerInUse = 0;
  MousePointer.shown = 0;
  UpdateCursorShape();
  EXPECT_EQ(MousePointer.shown, 0) << "the keyboard is in use";
}

// The top-left pixel of the solid sprite in a recorded frame.
platform::Point SpriteAt(const std::vector<uint8_t>& frame) {
  // Scans row by row, so the first hit is the top-left corner; (-1, -1) means that the frame has
  // no sprite.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (frame[y * 640 + x] == 200) return {x, y};
    }
  }
  return {-1, -1};
}

TEST_F(PointerTest, GlidesTakeMoreFramesForLongerDistancesAndEndOnTheTarget) {
  // Each phase's slot holds the solid 32 x 32 sprite shifted right by the phase.
  FillSheet([](int phase, int, int column) {
    // The slot starts at a multiple of 4 and the phase makes up the remainder, so the solid
    // square's left edge lies exactly 6 pixels left of the pointer.
    return column >= phase && column < phase + 32 ? uint8_t{200} : uint8_t{16};
  });
  ClearSurface(1);
  struct Case {
    platform::Point to;
    std::vector<int> xs;  // the pointer's x in each intermediate frame
  };
  // The number of steps depends on the distance: 50 and 79 pixels take three, 100 and 255 take
  // four, 256 and 300 take six. The frames show the positions between, so there is one fewer than
  // steps. From 100 to 355 the fourths are 163, 227 and 291, rounded down.
  const Case cases[] = {{{200, 100}, {125, 150, 175}},
                        {{400, 100}, {150, 200, 250, 300, 350}},
                        {{150, 100}, {116, 133}},
                        {{355, 100}, {163, 227, 291}},
                        {{356, 100}, {142, 185, 228, 270, 313}},
                        {{100, 179}, {100, 100}}};
  for (const Case& c : cases) {
    SetMousePos(100, 100);
    platform::headless::ClearRecords();
    GlideMouseTo(c.to.x, c.to.y);
    ASSERT_EQ(Presents().size(), c.xs.size()) << "to " << c.to.x << ", " << c.to.y;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      const int y =
          100 + static_cast<int>(i + 1) * (c.to.y - 100) / static_cast<int>(c.xs.size() + 1);
      EXPECT_EQ(SpriteAt(Presents()[i].pixels).x, c.xs[i] - 6) << "to " << c.to.x << " frame " << i;
      EXPECT_EQ(SpriteAt(Presents()[i].pixels).y, y - 6) << "to " << c.to.x << " frame " << i;
    }
    // No frame shows the target itself; the position is simply set to it at the end.
    EXPECT_EQ(GetMousePos().x, c.to.x);
    EXPECT_EQ(GetMousePos().y, c.to.y);
    EXPECT_EQ(GetCursorShape(), 8);
  }

  PointerInUse = 0;
  HideMouseCursor();
  SetMousePos(100, 100);
  platform::headless::ClearRecords();
  GlideMouseTo(400, 300);
  EXPECT_TRUE(Presents().empty()) << "with the keyboard in use the pointer jumps";
  EXPECT_EQ(GetMousePos().x, 400);
  EXPECT_EQ(GetVirtualMousePos().x, 400) << "a hidden pointer moves the logic's position";
  EXPECT_EQ(GetVirtualMousePos().y, 300);
}

TEST_F(PointerTest, ThePointerFollowsTheLeaderOnlyWhenItWasNear) {
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineX, 1200);
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineY, 950);
  CurrentState.SetI32(GameState::kCameraFineX, 1000);
  CurrentState.SetI32(GameState::kCameraFineY, 800);
  SetMousePos(600, 450);
  KeepCursorOnLeader();  // remembers the leader at (200, 150) of the view; far, so it stays
  EXPECT_EQ(GetMousePos().x, 600);

  // The camera scrolls right by 16: the leader moves from (200, 150) to (184, 150) on the view,
  // and the pointer moves with it while it is within 64 pixels of (216, 166).
  struct Case {
    platform::Point before, after;
  };
  // The limit is tested on each axis by itself: 63 pixels away still follows and 64 does not. The
  // pointer at (153, 229) is 63 off on both axes and moves, though the straight distance is about
  // 89.
  const Case cases[] = {{{232, 166}, {216, 166}}, {{279, 166}, {263, 166}},
                        {{280, 166}, {280, 166}}, {{153, 229}, {137, 229}},
                        {{153, 230}, {153, 230}}, {{332, 166}, {332, 166}}};
  for (const Case& c : cases) {
    CurrentState.SetI32(GameState::kCameraFineX, 1000);
    // Parks the pointer far away and lets one call remember the leader at the old camera position.
    // The second call then sees a move of exactly 16 pixels, whatever the case before left behind.
    SetMousePos(600, 450);
    KeepCursorOnLeader();
    SetMousePos(c.before.x, c.before.y);
    CurrentState.SetI32(GameState::kCameraFineX, 1016);
    KeepCursorOnLeader();
    EXPECT_EQ(GetMousePos().x, c.after.x) << c.before.x << ", " << c.before.y;
    EXPECT_EQ(GetMousePos().y, c.after.y) << c.before.x << ", " << c.before.y;
  }
}

TEST_F(PointerTest, MapEntryPutsThePointerOneStepAheadOfTheLeader) {
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineX, 1200);
  CurrentState.SetI32(GameState::kActors + GameState::kActorFineY, 950);
  CurrentState.SetI32(GameState::kCameraFineX, 1000);
  CurrentState.SetI32(GameState::kCameraFineY, 800);
  struct Case {
    int32_t direction;
    platform::Point p;
  };
  // The centre is (248, 166), and a step is 32 pixels across and 48 down: direction 1, up and
  // left, gives (216, 118). Values outside 0 to 7 leave the pointer on the centre.
  const Case cases[] = {{0, {216, 166}}, {1, {216, 118}}, {2, {248, 118}}, {3, {280, 118}},
                        {4, {280, 166}}, {5, {280, 214}}, {6, {248, 214}}, {7, {216, 214}},
                        {8, {248, 166}}, {-1, {248, 166}}};
  for (const Case& c : cases) {
    CurrentState.SetI32(GameState::kActors + GameState::kActorDirection, c.direction);
    PlaceCursorAheadOfLeader();
    EXPECT_EQ(GetMousePos().x, c.p.x) << c.direction;
    EXPECT_EQ(GetMousePos().y, c.p.y) << c.direction;
  }
}

}  // namespace
}  // namespace zr3
