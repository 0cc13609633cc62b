/*
 * Exercises the engine's surfaces and page presentation on a headless backend, judging them by
 * pixels read back and by the list of recorded presents. The fixture starts the backend and picks
 * default settings; a test then calls Init, or InitDraw directly when it wants to see what
 * start-up itself presents or logs. Surface 0 is read as the shown page and surface 1 as the back
 * page, and they keep those roles even after an odd number of flips. Tests that loop over settings
 * create the surfaces after choosing the settings and release them at the end of the round.
 */
#include "engine/display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/work_areas.h"

#include "engine/game_mode.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

class DisplayTest : public ::testing::Test {
  // As a member this is constructed before SetUp changes Settings and HardwareFlag, and destroyed
  // only after TearDown has released the surfaces.
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    Settings.Flip = 1;
    HardwareFlag = 1;
  }
  void TearDown() override {
    // Surfaces go before the backend they live in. Tests that release at the end of their loops
    // arrive here a second time, so ReleaseDraw must accept having nothing left to release.
    ReleaseDraw();
    platform::StopBackend();
  }

  void Init() {
    ASSERT_TRUE(InitDraw());
    // InitDraw presents frames of its own, two with page flipping, so the record is emptied and
    // tests count only the presents they cause.
    platform::headless::ClearRecords();
  }
};

// Writes through the global LockedBits and LockedPitch that LockSurface sets. Right and bottom are
// exclusive: {0, 0, 8, 8} fills 64 pixels. Rows are reached by the pitch, which need not equal the
// width.
void FillSurface(int n, uint8_t colour, platform::Rect rect = {0, 0, 640, 480}) {
  LockSurface(n);
  ASSERT_NE(LockedBits, nullptr);
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) LockedBits[y * LockedPitch + x] = colour;
  }
  UnlockSurface();
}

uint8_t PixelOf(int n, int x, int y) {
  auto lock = platform::Lock(n);
  EXPECT_TRUE(lock.has_value());
  // The failure is already recorded above; 0xFF is a colour that none of the callers here expects,
  // so their own comparison fails too.
  if (!lock) return 0xFF;
  const uint8_t v = lock->bits[y * lock->pitch + x];
  platform::Unlock(n);
  return v;
}

// True when every pixel of surface n holds colour.
bool SurfaceIs(int n, uint8_t colour) {
  auto lock = platform::Lock(n);
  if (!lock) return false;
  bool same = true;
  // A mismatch ends both loops but still falls through to the Unlock, so the surface is not left
  // locked.
  for (int y = 0; y < 480 && same; ++y) {
    for (int x = 0; x < 640 && same; ++x) same = lock->bits[y * lock->pitch + x] == colour;
  }
  platform::Unlock(n);
  return same;
}

// Blank k falls at k * 1000 / 60 ms, rounded down: 0, 16, 33, 50. Rounding can make the first k
// one too low, so the next is tried as well: t = 16 gives k = 0, and blank 1 is at 16. For t = 17
// the candidates are 16 and 33, so it is false. The 64-bit product keeps large times from
// wrapping.
bool OnVerticalBlank(uint32_t t) {
  const uint64_t k = uint64_t{t} * 60 / 1000;
  return k * 1000 / 60 == t || (k + 1) * 1000 / 60 == t;
}

TEST_F(DisplayTest, InitDrawBlanksBothPagesAndKeysEverySurfaceOn16) {
  Settings.Flip = 0;  // page flipping: both pages must have been cleared
  ASSERT_TRUE(InitDraw());
  EXPECT_EQ(PageParity, 0u);
  EXPECT_EQ(platform::headless::Presents().size(), 2u);
  EXPECT_TRUE(SurfaceIs(0, 0));
  EXPECT_TRUE(SurfaceIs(1, 0));

  platform::PaletteEntry ends[256];
  platform::GetPalette(0, ends);
  // Channels run from 0 to 255, so a sum of 0 or 765 fixes all three at once: entry 0 is black and
  // entry 255 white.
  EXPECT_EQ(ends[0].red + ends[0].green + ends[0].blue, 0);
  EXPECT_EQ(ends[255].red + ends[255].green + ends[255].blue, 3 * 255);

  for (int src = 0; src < platform::kFixedSurfaces; ++src) {
    // Pixel 0 of the source becomes 7 and pixel 1 stays 16. The keyed copy onto a target of 9 must
    // then give 7 and 9, because the 16 is skipped.
    FillSurface(src, 16);
    FillSurface(src, 7, {0, 0, 1, 1});
    // Source and target must differ, so surface 4 is copied to 3 and the others to 4.
    const int dst = src == 4 ? 3 : 4;
    FillSurface(dst, 9);
    ASSERT_TRUE(platform::Copy(dst, {0, 0, 2, 1}, src, {0, 0, 2, 1}, true));
    EXPECT_EQ(PixelOf(dst, 0, 0), 7) << "surface " << src;
    EXPECT_EQ(PixelOf(dst, 1, 0), 9) << "surface " << src;
  }
}

// The display's refresh rate goes to the log as a line and then the number alone, each piece
// with its zero byte.
TEST_F(DisplayTest, InitDrawLogsTheRefreshRateAfterItsLine) {
  const TempDir temp_dir;
  const std::filesystem::path dir = temp_dir.path();
  // The log is looked for in this directory below, so the change has to come before OpenDebugLog.
  std::filesystem::current_path(dir);
  LogEnabled = 1;
  OpenDebugLog();
  ASSERT_TRUE(InitDraw());
  CloseDebugLog();
  std::ifstream in(dir / "ZR3TXT.LOG", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  const SjisLiteral line("リフレッシュレート=\n");
  // The zero bytes are appended one by one because they are part of the file; a plain literal
  // would end at the first of them.
  const std::string pieces = std::string(line.c_str()) + '\0' + "60" + '\0';
  const size_t at = log.find(pieces);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.substr(at + pieces.size(), 2), std::string("\n") + '\0') << "no line end";
  EXPECT_EQ(log.find(SjisLiteral("失敗").c_str()), std::string::npos) << "the 60 Hz mode was set";
}

// Two frames A and B presented in turn: what the player saw, what the back buffer holds, how
// the presents were paced.
TEST_F(DisplayTest, PresentFollowsFlipSettingAndHardwareFlag) {
  struct Case {
    uint32_t flip;
    uint8_t hardware;
    uint8_t back_after;  // 1 = frame A (two presents ago), 2 = frame B
    uint32_t parity_after;
    bool on_vertical_blank;
  };
  const Case cases[] = {
      {0, 1, 1, 0, false},  // page flip
      {0, 0, 2, 0, true},   // copy after the vertical blank
      {1, 1, 2, 0, false},  // copy at once
      {1, 0, 2, 0, false}, {2, 1, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Flip " << c.flip << " hardware " << int{c.hardware});
    Settings.Flip = c.flip;
    HardwareFlag = c.hardware;
    Init();
    // Frame A is colour 1 and frame B colour 2. A flip swaps the pages, so after two presents the
    // back page holds 1 again; a copy leaves it with the 2 just drawn.
    FillSurface(1, 1);
    Present();
    // Only a real flip changes the parity: 1 after the first present, back to 0 after the second.
    EXPECT_EQ(PageParity, c.flip == 0 && c.hardware ? 1u : 0u);
    FillSurface(1, 2);
    Present();
    EXPECT_EQ(PageParity, c.parity_after);
    EXPECT_TRUE(SurfaceIs(0, 2));
    EXPECT_TRUE(SurfaceIs(1, c.back_after));

    const auto& log = platform::headless::Presents();
    ASSERT_EQ(log.size(), 2u);
    // The last pixel of the first frame and the first of the second: each record must hold the
    // picture as it was at its own present.
    EXPECT_EQ(log[0].pixels[640 * 479 + 639], 1);
    EXPECT_EQ(log[1].pixels[0], 2);
    // Time 0 also counts as a blank, so two presents made at once could pass the first two checks;
    // the later time of the second rules that out.
    EXPECT_EQ(OnVerticalBlank(log[0].time_ms) && OnVerticalBlank(log[1].time_ms) &&
                  log[1].time_ms > log[0].time_ms,
              c.on_vertical_blank);
    ReleaseDraw();
  }
}

TEST_F(DisplayTest, StillScreenReachesBothPagesInEveryMode) {
  for (uint32_t flip : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "Flip " << flip);
    Settings.Flip = flip;
    Init();
    FillSurface(1, 3);
    Present();
    FillSurface(1, 4);
    Present();
    // Drawing only a part after a flip shows it over the frame of two presents ago.
    FillSurface(1, 5, {0, 0, 8, 8});
    Present();
    EXPECT_EQ(PixelOf(0, 100, 100), flip == 0 ? 3 : 4);
    EXPECT_EQ(PixelOf(0, 0, 0), 5);

    FillSurface(1, 6);
    Present();
    // The target comes first: the shown page is copied to the back. With flipping, the back page
    // still holds 4 here, and the next present would bring that old frame up again.
    BltSurface(1, 0);
    Present();
    EXPECT_TRUE(SurfaceIs(0, 6));
    EXPECT_TRUE(SurfaceIs(1, 6));
    ReleaseDraw();
  }
}

TEST_F(DisplayTest, PresentAndStartWaitArmsTheTimerBeforeOrAfterByFlip) {
  HardwareFlag = 0;  // fixed frame rule: 17 ms for 0 frames
  // Each present takes 10 ms of virtual time. A 17 ms timer started before it has 7 ms left
  // afterwards, one started after it nearly all 17.
  platform::headless::SetPresentCost(10);
  for (uint32_t flip : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "Flip " << flip);
    Settings.Flip = flip;
    Init();
    PresentAndStartFrameWait(0);
    const int32_t left = FrameTimeLeft();
    if (flip == 0) {
      EXPECT_GE(left, 15);  // armed after the present
    } else {
      EXPECT_LE(left, 7);  // the present's 10 ms were already counted
    }

    // This second timer is measured by waiting it out; the limits 15 and 11 leave some room around
    // the expected 17 and 7.
    PresentAndStartWaitB(0);
    const uint32_t after_present = platform::headless::VirtualNow();
    WaitBSkippable();
    const uint32_t waited = platform::headless::VirtualNow() - after_present;
    // 17 ms either from after the present or from before its 10 ms.
    if (flip == 0) {
      EXPECT_GE(waited, 15u);
    } else {
      EXPECT_LE(waited, 11u);
    }
    ReleaseDraw();
  }
}

TEST_F(DisplayTest, BltGameViewCopiesTheNormalPlayViewWhateverGameViewHolds) {
  Init();
  // Left, top, width and height: the first column outside is 32 + 576 = 608, the first row outside
  // 96 + 288 = 384.
  GameView = {32, 96, 576, 288};
  FillSurface(4, 0);
  FillSurface(1, 8);
  // The copied block is columns 32 to 607 and rows 16 to 367, 576 by 352, so neither the top nor
  // the height comes from GameView.
  BltGameView(4, 1);
  EXPECT_EQ(PixelOf(4, 32, 16), 8);
  EXPECT_EQ(PixelOf(4, 607, 367), 8);
  EXPECT_EQ(PixelOf(4, 31, 16), 0);
  EXPECT_EQ(PixelOf(4, 608, 367), 0);
  EXPECT_EQ(PixelOf(4, 32, 368), 0);

  // The fill, unlike the copy, does follow GameView. Surface 2 was not drawn on before, so the
  // zeros outside are its state after InitDraw.
  FillGameView(2);
  EXPECT_EQ(PixelOf(2, 32, 96), 47);
  EXPECT_EQ(PixelOf(2, 607, 383), 47);
  EXPECT_EQ(PixelOf(2, 32, 95), 0);
  EXPECT_EQ(PixelOf(2, 32, 384), 0);
}

TEST_F(DisplayTest, LostDisplayLocksNothingAndRepaintsOnlyOnceBack) {
  Init();
  // Repainting mode 3 blanks both pages and sets DemoRestartFlag, so the flag shows whether the
  // repaint really ran.
  SetGameMode(3);
  FillSurface(1, 9);
  Present();
  platform::headless::ClearRecords();

  platform::headless::LoseDisplay();
  LockSurface(1);
  EXPECT_EQ(LockedBits, nullptr);
  // Unlocking after a failed lock must be harmless, since callers do it without checking.
  UnlockSurface();
  ClearSurface(1);  // must write nothing
  EXPECT_FALSE(RedrawScreen());
  EXPECT_EQ(DemoRestartFlag, 0);
  EXPECT_TRUE(platform::headless::Presents().empty());

  platform::headless::RegainDisplay();
  EXPECT_TRUE(RedrawScreen());
  EXPECT_EQ(DemoRestartFlag, 1);
  EXPECT_EQ(platform::headless::Presents().size(), 2u);
  EXPECT_TRUE(SurfaceIs(0, 0));
  EXPECT_TRUE(SurfaceIs(1, 0));
}

TEST_F(DisplayTest, RedrawInStartUpModeTouchesNothing) {
  Init();
  ResetGameMode();
  ASSERT_EQ(GameMode, 0u);
  DemoRestartFlag = 0;
  FillSurface(1, 9);
  // Mode 0 has nothing to repaint, and that counts as success: the result is true although no
  // present is made.
  EXPECT_TRUE(RedrawScreen());
  EXPECT_TRUE(platform::headless::Presents().empty());
  EXPECT_TRUE(SurfaceIs(1, 9));
  EXPECT_EQ(DemoRestartFlag, 0);
}

// A 640x480 picture of colour 21 and a renderer that marks pixel (100, 100) with 22.
void MarkRender() {
  LockSurface(1);
  LockedBits[100 * LockedPitch + 100] = 22;
  UnlockSurface();
}

// An open window that marks pixel (200, 200) with 23.
struct MarkWindow : WindowObject {
  void Draw(const PixelView& view) override { view.Row(200)[200] = 23; }
};

TEST_F(DisplayTest, RedrawRepaintsTheScreenOfTheGameModeOnBothPages) {
  std::vector<uint8_t> picture(8 + 640 * 480, 21);
  // Two 32-bit sizes, low byte first, precede the pixels: 0x0280 is 640 and 0x01E0 is 480.
  const uint8_t size[8] = {0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0};  // 640, 480
  std::copy(size, size + 8, picture.begin());
  // ScreenPicture only points into the local vector, and the window is a local too; both are
  // detached at the end of the test, before they go out of scope.
  ScreenPicture = picture.data();
  RenderCallback = MarkRender;
  MarkWindow window;
  OpenWindow(&window, 0);

  // Each layer has its own colour: 21 picture, 22 renderer, 23 window. Mode 5 leaves out the
  // renderer, mode 7 the window as well, mode 3 is black, and mode 9 paints nothing, so the 9 from
  // before stays.
  const struct {
    uint32_t mode;
    size_t presents;
    uint8_t background;  // at (0, 0)
    uint8_t at_mark;     // at (100, 100)
    uint8_t at_window;   // at (200, 200)
    int demo_restart;
  } cases[] = {
      {1, 2, 21, 22, 23, 0}, {2, 2, 21, 22, 23, 0}, {4, 2, 21, 22, 23, 0},
      {6, 2, 21, 22, 23, 0}, {8, 2, 21, 22, 23, 0}, {5, 2, 21, 21, 23, 0},
      {7, 2, 21, 21, 21, 0}, {3, 2, 0, 0, 0, 1},    {9, 0, 9, 9, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "GameMode " << c.mode);
    Settings.Flip = 0;  // page flipping, so both pages must be painted
    Init();
    SetGameMode(c.mode);
    DemoRestartFlag = 0;
    // Both pages start at 9, so a page the repaint missed would show it.
    FillSurface(1, 9);
    BltSurface(0, 1);
    platform::headless::ClearRecords();

    platform::headless::LoseDisplay();
    platform::headless::RegainDisplay();
    EXPECT_TRUE(RedrawScreen());
    EXPECT_EQ(platform::headless::Presents().size(), c.presents);
    for (int page : {0, 1}) {
      EXPECT_EQ(PixelOf(page, 0, 0), c.background) << "page " << page;
      EXPECT_EQ(PixelOf(page, 100, 100), c.at_mark) << "page " << page;
      EXPECT_EQ(PixelOf(page, 200, 200), c.at_window) << "page " << page;
    }
    EXPECT_EQ(DemoRestartFlag, c.demo_restart);
    ReleaseDraw();
  }
  CloseAllWindows();
  ScreenPicture = nullptr;
}

}  // namespace
}  // namespace zr3
