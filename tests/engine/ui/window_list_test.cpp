/*
 * Checks how open windows are kept in a packed, ordered list, how a modal menu session runs on top
 * of that list, and how the camp menus are laid out. Small probe windows record the calls made on
 * them, and pixels are read back from surface pages or recorded presents. The menu sessions run on
 * a virtual clock: key and mouse events are scripted first, then RunWindow blocks until one of
 * them gives an answer. Sounds, scene renders and change callbacks land in globals, since the
 * hooks are plain functions, so those records have to be emptied before each use.
 */
#include "engine/ui/window_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/screen_picture.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/sjis.h"
#include "tests/support/engine_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using platform::headless::Presents;
using platform::headless::VirtualNow;

// A window that counts its close hooks and paints its own 8 x 8 block at (x, y) with colour.
class Probe : public WindowObject {
 public:
  Probe(int x_ = 0, int y_ = 0, uint8_t colour_ = 0) : x(x_), y(y_), colour(colour_) {}
  void CloseHook() override { ++closes; }
  // Takes down frame_cached at the moment of drawing, so a test can tell a flag cleared before the
  // draw from one cleared after it. The block is written without clipping: all 8 rows and 8
  // columns from (x, y) have to lie inside the view.
  void Draw(const PixelView& view) override {
    ++draws;
    cached_at_draw = frame_cached;
    for (int r = 0; r < 8; ++r) std::memset(view.Row(y + r) + x, colour, 8);
  }
  int x, y;
  uint8_t colour;
  int closes = 0;
  int draws = 0;
  uint8_t cached_at_draw = 0;
};

// Returns a snapshot with the empty slots included, so its length is the capacity of the list and
// gaps show up as null. It does not follow later changes; call it again after each open or close.
std::vector<WindowObject*> Listed() {
  return std::vector<WindowObject*>(OpenWindowList.begin(), OpenWindowList.end());
}

// The saved globals are a member, so they are constructed before SetUp runs and destroyed only
// after TearDown has finished.
class WindowListTest : public UiTest {
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void TearDown() override {
    // Probes local to a test body are already destroyed here, but a menu held by a fixture is
    // still alive, so its close hook can run. Closing has to come before the fixture's members are
    // destroyed.
    CloseAllWindows();
    UiTest::TearDown();
  }
};

// Five opens fill slots 0 to 4. Closing w[3] only nulls slot 3 and w[4] stays in slot 4; the next
// open first moves w[4] down to slot 3 and then puts w[5] in slot 4. Code that walks the list must
// therefore expect null between two open windows.
TEST_F(WindowListTest, ClosingLeavesAGapThatTheNextOpenPacks) {
  std::array<Probe, 6> w;
  for (int i = 0; i < 5; ++i) OpenWindow(&w[i], 0);
  CloseWindow(&w[3]);
  EXPECT_EQ(w[3].closes, 1);
  std::vector<WindowObject*> expected(12, nullptr);
  expected[0] = &w[0];
  expected[1] = &w[1];
  expected[2] = &w[2];
  expected[4] = &w[4];
  EXPECT_EQ(Listed(), expected);
  EXPECT_FALSE(IsWindowOpen(&w[3]));

  OpenWindow(&w[5], 1);
  expected[3] = &w[4];
  expected[4] = &w[5];
  EXPECT_EQ(Listed(), expected);
  EXPECT_TRUE(w[5].IsAutoClose());
}

// With a in slot 0 and b in slot 1, opening a again closes it first, which runs its close hook
// once. Packing then moves b to slot 0 and a lands in slot 1, with the auto-close flag of the
// second call.
TEST_F(WindowListTest, ReopeningMovesToTheTopAndDiscardsTheCachedFrame) {
  Probe a, b;
  OpenWindow(&a, 0);
  OpenWindow(&b, 0);
  OpenWindow(&a, 1);
  EXPECT_EQ(OpenWindowList[0], &b);
  EXPECT_EQ(OpenWindowList[1], &a);
  EXPECT_EQ(OpenWindowList[2], nullptr);
  EXPECT_EQ(a.closes, 1);
  EXPECT_TRUE(a.IsAutoClose());
}

// Slots 0 to 11 are taken, so the open is dropped. The flag is set to 1 beforehand and the call
// passes 0: finding it still 1 shows that a refused open returns before it touches the window.
TEST_F(WindowListTest, AThirteenthWindowIsLeftOutWithItsFlagUnchanged) {
  std::array<Probe, 13> w;
  for (int i = 0; i < 12; ++i) OpenWindow(&w[i], 0);
  w[12].SetAutoClose(1);
  OpenWindow(&w[12], 0);
  EXPECT_FALSE(IsWindowOpen(&w[12]));
  EXPECT_TRUE(w[12].IsAutoClose());
  EXPECT_EQ(OpenWindowList[11], &w[11]);
}

// Auto-closing nulls slots 0 and 2 and does not pack, so b stays in slot 1. CloseAllWindows
// ignores the flag and runs the close hook of b as well.
TEST_F(WindowListTest, AutoCloseTakesOnlyFlaggedWindowsAndCloseAllTakesEvery) {
  Probe a, b, c;
  OpenWindow(&a, 1);
  OpenWindow(&b, 0);
  OpenWindow(&c, 1);
  CloseAutoWindows();
  EXPECT_EQ(Listed()[0], nullptr);
  EXPECT_EQ(Listed()[1], &b);
  EXPECT_EQ(Listed()[2], nullptr);
  EXPECT_EQ(a.closes + b.closes + c.closes, 2);
  CloseAllWindows();
  EXPECT_EQ(b.closes, 1);
  EXPECT_EQ(Listed(), std::vector<WindowObject*>(12, nullptr));
}

TEST_F(WindowListTest, AWindowThatGoesAwayLeavesTheList) {
  Probe kept;
  OpenWindow(&kept, 0);
  {
    // Destroyed at the closing brace while still open. Its slot must be null by then, or
    // DrawWindows below would call Draw through a dangling pointer.
    Probe gone;
    OpenWindow(&gone, 0);
  }
  EXPECT_EQ(Listed()[0], &kept);
  EXPECT_EQ(Listed()[1], nullptr);
  DrawWindows();
  EXPECT_EQ(kept.draws, 1);
}

TEST_F(WindowListTest, WindowsAreDrawnBottomFirstAndFullDrawsBlendAnew) {
  // The blocks cover 100 to 107 and 104 to 111 on both axes. Pixel (100, 100) belongs to low
  // alone, while (105, 105) lies in both and shows which was drawn last.
  Probe low(100, 100, 50), high(104, 104, 60);
  OpenWindow(&low, 0);
  OpenWindow(&high, 0);
  low.frame_cached = 1;
  DrawWindows();
  const Page page = SurfacePage(1);
  EXPECT_EQ(PageAt(page, 100, 100), 50);
  EXPECT_EQ(PageAt(page, 105, 105), 60) << "the upper window wins where they overlap";
  EXPECT_EQ(low.cached_at_draw, 1);
  // The flag was still 1 in the ordinary draw; the full draw resets it before calling Draw, so the
  // window sees 0.
  DrawWindowsFull();
  EXPECT_EQ(low.cached_at_draw, 0);
}

TEST_F(WindowListTest, TransitionsCloseAutoWindowsAndBringAWindowToTheTop) {
  Probe kept(100, 100, 50), automatic(200, 200, 60);
  OpenWindow(&kept, 0);
  OpenWindow(&automatic, 1);
  ClearSurface(1);
  // The page was cleared beforehand, so the colour 50 on page 0 must come from redrawing kept, and
  // the 0 at (200, 200) shows that automatic was closed before the windows were drawn.
  TransitionWithWindows();
  EXPECT_FALSE(IsWindowOpen(&automatic));
  EXPECT_EQ(PageAt(SurfacePage(0), 100, 100), 50);
  EXPECT_EQ(PageAt(SurfacePage(0), 200, 200), 0);

  // Opening packs the gap left by the transition: kept is in slot 0, framed in 1 and automatic in
  // 2. TransitionPresent then reopens framed on top, in slot 2, and turns on the auto-close flag
  // it was opened without. The border starts 8 pixels left of the window's x, hence column 292 for
  // 300.
  Window framed;
  OpenWindow(&framed, 0);
  OpenWindow(&automatic, 0);
  TransitionPresent(&framed, 300, 300, 4, 1, PackedText(), 1);
  EXPECT_EQ(Listed()[2], &framed);
  EXPECT_TRUE(framed.IsAutoClose());
  EXPECT_EQ(PageAt(SurfacePage(0), 292, 300), PatternRowValue(0));
}

// A modal session: the menu sounds, renders and results, with scripted input.
std::vector<int32_t> Sounds;
// Stands in for the sound hook. The expectations here apply to every sound a session asks for, so
// a wrong argument fails whichever test is running.
bool RecordSound(int32_t n, uint8_t allow_dup, uint8_t /*load_only*/, int32_t attenuation) {
  EXPECT_EQ(allow_dup, 1);
  EXPECT_EQ(attenuation, 0);
  Sounds.push_back(n);
  return true;
}

// Equal neighbouring entries would mean two renders with no present between them; a difference of
// 1 means exactly one frame was shown in between.
std::vector<size_t> RenderPresents;  // the present count at each render
void CountingRenderer() {
  RenderPresents.push_back(Presents().size());
}

// Sets up a three-row menu at (100, 100) on control layer 0x10. RunWindow leaves the menu open, so
// the base TearDown is what takes it off the list when a test does not.
class RunWindowTest : public WindowListTest {
 protected:
  void SetUp() override {
    WindowListTest::SetUp();
    Hooks.play_se = RecordSound;
    RenderCallback = CountingRenderer;
    Sounds.clear();
    RenderPresents.clear();
    SetGameMode(1);
    ResetControlLayer(0x10);
    menu.Setup({.x = 100,
                .y = 100,
                .rows = 3,
                .columns = 6,
                .texts = texts.data(),
                .enabled = enabled.data()});
  }
  void TearDown() override {
    RenderCallback = NullHandler;
    WindowListTest::TearDown();
  }
  // The menu keeps pointers into these two vectors, so they are declared before it and outlive it.
  // The empty last text ends the list.
  const std::vector<PackedText> texts = {"A", "B", "C", PackedText()};
  // Row 1 is disabled: the highlight can rest on it, but confirming it is refused.
  const std::vector<int32_t> enabled = {1, 0, 1};
  SelectMenu menu;
};

// Escape is ignored without a sound. Down moves to disabled row 1 (sound 0), return is refused
// there (3), up goes back to row 0 (0) and return chooses it (1), which gives the sound list 0, 3,
// 0, 1 and the result 0.
TEST_F(RunWindowTest, WithoutCancelTheLoopRunsOnThroughCancelAndRefusalUntilAChoice) {
  ASSERT_TRUE(Script(Presses(Press(200, "escape"), Press(400, "down"), Press(600, "return"),
                             Press(800, "up"), Press(1000, "return"))));
  EXPECT_EQ(RunWindow(&menu, 0, 0, 0), 0);
  EXPECT_EQ(Sounds, (std::vector<int32_t>{0, 3, 0, 1}));
  EXPECT_EQ(GetControlLayer(), 0x10u);
  EXPECT_TRUE(IsWindowOpen(&menu)) << "the caller closes it";
  EXPECT_EQ(ActiveWindow, &menu);
  // The choice stays highlighted on the back buffer.
  EXPECT_EQ(PageAt(SurfacePage(1), 108, 116), 241);
}

TEST_F(RunWindowTest, AllowedCancelEndsTheLoopWithTheCancelSound) {
  // The session moves the pointer itself, so a position and shape are set first to show that both
  // are restored at the end.
  SetMousePos(300, 310);
  SetCursorShape(5);
  ASSERT_TRUE(Script(Press(200, "escape")));
  EXPECT_EQ(RunWindow(&menu, 1, 1, 1), kMenuCancelled);
  EXPECT_EQ(Sounds, (std::vector<int32_t>{2}));
  EXPECT_TRUE(menu.IsAutoClose());
  // Every frame of the loop counted; nothing restarted the count.
  EXPECT_GT(GetMenuTick(), 3u);
  EXPECT_EQ(GetMenuTick(), menu.tick);
  EXPECT_EQ(GetMousePos().x, 300) << "the pointer is put back";
  EXPECT_EQ(GetMousePos().y, 310);
  EXPECT_EQ(GetCursorShape(), 5);
}

// The move comes 200 ms before the click, so row 2 is already highlighted when the button goes
// down. Only the confirm sound is heard: picking a row with the pointer is silent, unlike a move
// by key, which plays sound 0.
TEST_F(RunWindowTest, PointerMotionPicksARowAndAClickConfirmsIt) {
  ASSERT_TRUE(Script({{300, "move 130 166"}, {500, "mouse-down left"}, {540, "mouse-up left"}}));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 2);
  EXPECT_EQ(Sounds, (std::vector<int32_t>{1}));
}

int ChangeCalls = 0;
uint32_t LayerAtChange = 0;
// Reads the control layer from inside the session, because RunWindow has put the old one back by
// the time it returns.
int OnChange(int32_t, int32_t, int32_t) {
  ++ChangeCalls;
  LayerAtChange = GetControlLayer();
  return 0;
}

TEST_F(RunWindowTest, AChangeCallbackRepaintsTheSceneOnBothPagesInOneFrame) {
  ChangeCalls = 0;
  menu.change_callback = OnChange;
  // The two presses go from row 0 over disabled row 1 to row 2, so landing on a disabled row also
  // counts as a change.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "down"), Press(900, "return"))));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 2);
  EXPECT_EQ(ChangeCalls, 2);
  EXPECT_EQ(LayerAtChange, 0x11u) << "the menu layer while the menu runs";
  // Two renders before the loop, then two for each change with one present between them.
  ASSERT_EQ(RenderPresents.size(), 6u);
  EXPECT_EQ(RenderPresents[1], RenderPresents[0] + 1);
  EXPECT_EQ(RenderPresents[3], RenderPresents[2] + 1);
  EXPECT_EQ(RenderPresents[5], RenderPresents[4] + 1);
  EXPECT_GT(RenderPresents[4], RenderPresents[3]);
}

TEST_F(RunWindowTest, EachMenuFrameIsPresentedOneTimerBFrameAfterTheLast) {
  const uint32_t start = VirtualNow();
  ASSERT_TRUE(Script(Press(600, "return")));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 0);
  // Between the pointer's glide and the key: 2 x 17 ms under the fixed frame rule, and a few
  // milliseconds that reading the virtual clock costs.
  int frames = 0;
  // Only pairs of presents lying wholly between 200 and 600 ms after the start are measured, which
  // also skips frames shown before the session. At 34 ms each, about 11 fit into those 400 ms; the
  // lower bound of 8 below keeps the test from passing with nothing measured.
  for (size_t i = 1; i < Presents().size(); ++i) {
    if (Presents()[i - 1].time_ms < start + 200 || Presents()[i].time_ms >= start + 600) continue;
    ++frames;
    const uint32_t apart = Presents()[i].time_ms - Presents()[i - 1].time_ms;
    EXPECT_GE(apart, 2 * 17u) << i;
    EXPECT_LT(apart, 3 * 17u) << i;
  }
  EXPECT_GE(frames, 8);
}

// Return is held from 0 to 300 ms and must do nothing. The two presses of down then move to row 2,
// and the fresh return at 900 ms confirms it, so the result tells the two return presses apart.
TEST_F(RunWindowTest, AKeyHeldWhenTheMenuOpensActsOnlyOnceReleasedAndPressedAgain) {
  ASSERT_TRUE(Script({{0, "key-down return"},
                      {300, "key-up return"},
                      {500, "key-down down"},
                      {540, "key-up down"},
                      {700, "key-down down"},
                      {740, "key-up down"},
                      {900, "key-down return"},
                      {940, "key-up return"}}));
  platform::headless::AdvanceClock(10);  // confirm is down before the menu opens
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 2) << "not row 0, where the held key would confirm";
}

// Going on, a refusal and a cancel that is not allowed keep the loop running; an allowed cancel
// ends it with sound 2. Every other value tried, negative or not, counts as a choice: sound 1 and
// the end of the loop.
TEST_F(RunWindowTest, EveryAnswerHasItsSoundAndEndsTheLoopOrNot) {
  struct Case {
    int result;
    uint8_t allow_cancel;
    std::vector<int32_t> sounds;
    bool keeps_running;
  };
  const Case cases[] = {
      {kMenuGoOn, 1, {}, true},      {kMenuRefused, 1, {3}, true}, {kMenuCancelled, 1, {2}, false},
      {kMenuCancelled, 0, {}, true}, {0, 0, {1}, false},           {255, 1, {1}, false},
      {-4, 0, {1}, false},  // a subclass's own answer below the refusal
  };
  for (const Case& c : cases) {
    Sounds.clear();
    PlayMenuResultSound(c.result, c.allow_cancel);
    // The braces turn the uint8_t into an int, which would otherwise be printed as a character.
    EXPECT_EQ(Sounds, c.sounds) << c.result << " " << int{c.allow_cancel};
    EXPECT_EQ(MenuKeepsRunning(c.result, c.allow_cancel), c.keeps_running) << c.result;
  }
}

TEST_F(RunWindowTest, TheSceneBehindIsRenderedInPlayModesAndThePictureInTheTitle) {
  // The picture starts with its width and height as 32-bit little-endian values, followed by one
  // byte per pixel from offset 8. 640 is stored as 128, 2, 0, 0.
  for (int i = 0; i < 4; ++i) ScreenPicture[i] = static_cast<uint8_t>(640 >> (8 * i));
  for (int i = 0; i < 4; ++i) ScreenPicture[4 + i] = static_cast<uint8_t>(480 >> (8 * i));
  std::memset(ScreenPicture + 8, 90, 640 * 480);
  struct Case {
    uint32_t mode;
    bool picture;
    size_t renders;
  };
  // Modes 1 to 4 and 8 render the scene twice, once for each page. Mode 5 shows the picture with
  // no render, and the remaining modes leave the background as it was.
  const Case cases[] = {{1, false, 2}, {2, false, 2}, {3, false, 2}, {4, false, 2}, {8, false, 2},
                        {5, true, 0},  {6, false, 0}, {7, false, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    SetGameMode(c.mode);
    // Both pages are blanked, since the picture of mode 5 would otherwise still be there when mode
    // 6 expects 0.
    ClearSurface(1);
    BltSurface(0, 1);
    RenderPresents.clear();
    // Without this, entries 0 and 1 of Presents would be frames from an earlier session.
    platform::headless::ClearRecords();
    ASSERT_TRUE(Script(Press(300, "return")));
    EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 0) << "mode " << c.mode;
    platform::headless::AdvanceClock(200);  // the key is released before the next session
    EXPECT_EQ(RenderPresents.size(), c.renders) << "mode " << c.mode;
    ASSERT_GE(Presents().size(), 2u);
    for (int page = 0; page < 2; ++page) {
      const std::vector<uint8_t>& frame = Presents()[page].pixels;
      // Pixel (10, 10) is well outside the menu at (100, 100), so it shows what lies behind it.
      // Column 92 below is the left border, 8 pixels outside the menu's x.
      EXPECT_EQ(frame[10 * 640 + 10], c.picture ? 90 : 0) << "mode " << c.mode;
      if (c.renders > 0 || c.picture) {
        EXPECT_EQ(frame[100 * 640 + 92], PatternRowValue(0)) << "mode " << c.mode;
      }
    }
    // RunWindow leaves the menu open, so it is closed here to let the next mode start with an
    // empty list.
    CloseWindow(&menu);
  }
}

TEST_F(WindowListTest, CampWindowsAreLaidOutOnceWithTheirTexts) {
  InitCampWindows();
  EXPECT_EQ(CampMenuWnd.x, 56);
  EXPECT_EQ(CampMenuWnd.width_units, 10);
  EXPECT_EQ(CampMenuWnd.visible_rows, 6);
  EXPECT_EQ(SpecialMoveMenu.item_count, 16);
  EXPECT_EQ(SpecialMoveMenu.enabled, SpecialMoveEnabled.data());
  EXPECT_EQ(ItemListMenu.width_units, 25);
  EXPECT_EQ(ItemListMenu.texts, ItemGridMenu.texts) << "one shared item-name table";
  EXPECT_EQ(ItemGridMenu.item_count, 24);
  EXPECT_EQ(TacticsMenu.x, 360);
  EXPECT_EQ(OptionsMenu.visible_rows, 6);
  EXPECT_EQ(SystemMenu.visible_rows, 9);
  EXPECT_EQ(SystemMenu.enabled[3], 0) << "the leader entry starts disabled";
  EXPECT_EQ(SystemMenu.enabled[8], 1);
  EXPECT_EQ(MemberSelectDesc.x, 32);
  EXPECT_EQ(MemberSelectDesc.columns, 14);
  // The casts give the braced list one element type, which the loop needs in order to deduce it.
  for (const SelectMenu* menu :
       {static_cast<SelectMenu*>(&CampMenuWnd), static_cast<SelectMenu*>(&OptionsMenu)}) {
    EXPECT_EQ(menu->frame_style, 0u);
    EXPECT_EQ(menu->redraw_always, 0);
  }

  const SjisLiteral quit("終    了");
  const SjisLiteral use("使    う");
  const SjisLiteral vram("ＶＲＡＭ            ");
  // Compares bytes up to the terminating zero; text.bytes must not be null.
  const auto same = [](const PackedText& text, const SjisLiteral& literal) {
    return std::strcmp(reinterpret_cast<const char*>(text.bytes), literal.c_str()) == 0;
  };
  EXPECT_TRUE(same(SystemMenu.texts[8], quit));
  EXPECT_EQ(SystemMenu.texts[9].bytes, nullptr);
  // The menu shows four rows, entries 0 to 3, so entry 4 is the first one past them in the same
  // table.
  EXPECT_TRUE(same(TacticsMenu.texts[4], use)) << "the value words follow the lines";
  EXPECT_TRUE(same(OptionsMenu.texts[5], vram));
  EXPECT_EQ(OptionsMenu.texts[5].bytes, OptionLines[5].data()) << "the screen rewrites it";
  EXPECT_EQ(TacticsMenu.texts[0].bytes, BattleSettingLines[0].data());
}

TEST_F(WindowListTest, EveryCampMenuHasItsLayoutAndItsTextsByteForByte) {
  InitCampWindows();
  struct Layout {
    const SelectMenu* menu;
    int32_t x, y, rows, columns, item_count;
    const PackedText* texts;
    const int32_t* enabled;
  };
  const Layout layouts[] = {
      {&CampMenuWnd, 56, 32, 6, 8, 0, CampMenuTexts.data(), nullptr},
      {&SpecialMoveMenu, 184, 32, 8, 26, 16, SpecialMoveTexts.data(), SpecialMoveEnabled.data()},
      {&ItemListMenu, 184, 32, 8, 23, 64, ItemNameTexts.data(), nullptr},
      {&ItemGridMenu, 184, 32, 8, 37, 24, ItemNameTexts.data(), nullptr},
      {&TacticsMenu, 360, 32, 4, 22, 0, BattleSettingTexts.data(), nullptr},
      {&SystemMenu, 184, 32, 9, 8, 0, SystemMenu.texts, SystemMenuEnabled.data()},
      // Six rows over seven options: the list scrolls to the last one.
      {&OptionsMenu, 312, 32, 6, 20, 7, OptionsMenu.texts, nullptr},
  };
  // Sizes follow from the descriptor: two units are added to the columns for the width, and the
  // height is five units a row plus two. The camp menu, with 8 columns and 6 rows, is 10 by 32
  // units.
  for (const Layout& l : layouts) {
    const int32_t x = l.x;
    EXPECT_EQ(l.menu->x, l.x) << x;
    EXPECT_EQ(l.menu->y, l.y) << x;
    EXPECT_EQ(l.menu->visible_rows, l.rows) << x;
    EXPECT_EQ(l.menu->width_units, l.columns + 2) << x;
    EXPECT_EQ(l.menu->height_units, 5 * l.rows + 2) << x;
    EXPECT_EQ(l.menu->item_count, l.item_count) << x;
    EXPECT_EQ(l.menu->texts, l.texts) << x;
    EXPECT_EQ(l.menu->enabled, l.enabled) << x;
    EXPECT_EQ(l.menu->frame_style, 0u) << x;
    EXPECT_EQ(l.menu->redraw_always, 0) << x;
    EXPECT_EQ(l.menu->text_renderer.Colour(), 245u) << x;
  }
  EXPECT_EQ(SystemMenuEnabled, (std::array<int32_t, 9>{1, 1, 1, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(MemberSelectDesc.x, 32);
  EXPECT_EQ(MemberSelectDesc.y, 16);
  EXPECT_EQ(MemberSelectDesc.rows, 0);
  EXPECT_EQ(MemberSelectDesc.columns, 14);
  EXPECT_EQ(MemberSelectDesc.item_count, 0);
  EXPECT_EQ(MemberSelectDesc.texts, MemberNameTexts.data());
  EXPECT_EQ(MemberSelectDesc.enabled, MemberSelectEnabled.data());

  // Entry 3 of the camp menu is the game's own label; the lists end with a null text.
  struct Texts {
    const PackedText* table;
    std::vector<const char*> expected;
  };
  const Texts lists[] = {
      {CampMenuWnd.texts, {"魔法・技", "装    備", "道    具", nullptr, "戦闘設定", "そ の 他"}},
      {SystemMenu.texts,
       {"セ ー ブ", "ロ ー ド", "システム", "リーダー", "Ｂ Ｇ Ｍ", "音　　量", "描画精度",
        "起動画面", "終    了"}},
      {OptionsMenu.texts,
       {"オート移動    Ｏ  Ｎ", "効果音        Ｏ  Ｎ", "ＨＰバー      Ｏ  Ｎ",
        "メッセージ    高  速", "メニュー      透  明", "ＶＲＡＭ            ",
        "速度固定      Ｏ  Ｎ"}},
      {TacticsMenu.texts,
       {"戦闘領域      全    域", "攻撃方法      両方使う", "回復魔法      使    う",
        "全員の設定を同じに変更", "使    う", "使わない", "全    域", "中    域", "後    方",
        "攻撃のみ", "魔法優先", "両方使う"}},
  };
  for (const Texts& list : lists) {
    for (size_t i = 0; i < list.expected.size(); ++i) {
      if (list.expected[i] == nullptr) continue;
      const SjisLiteral literal(list.expected[i]);
      ASSERT_NE(list.table[i].bytes, nullptr) << list.expected[i];
      EXPECT_STREQ(reinterpret_cast<const char*>(list.table[i].bytes), literal.c_str())
          << list.expected[i];
    }
    // The entry right after the last expected text must be null, so an extra text fails too: for
    // the six camp entries that is index 6.
    EXPECT_EQ(list.table[list.expected.size()].bytes, nullptr) << list.expected.back();
  }
}

}  // namespace
}  // namespace zr3
