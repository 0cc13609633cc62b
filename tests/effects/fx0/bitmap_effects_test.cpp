// Routine 0's bitmap effects: the number keys, the effect bitmaps and their surface, the tile
// rotation, the clipped copies, the storm's actor motion, the meteors and the bomber.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/effect_state.h"
#include "effects/fx0/bitmap_effects.h"
#include "effects/fx0/effect_bitmaps.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx7/fx7_work.h"
#include "effects/runtime_random.h"
#include "effects/script_effects.h"
#include "engine/display.h"
#include "engine/shell.h"
#include "engine/ui/debug_mess.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/pages.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/bitmap_writer.h"

namespace zr3 {
namespace {

using platform::Key;
using platform::Rect;

void Sentinel() {}

// A picture whose pixel tells its column (low 8 bits) or its row.
uint8_t Column(int x, int) {
  return static_cast<uint8_t>(x);
}
uint8_t Row(int, int y) {
  return static_cast<uint8_t>(y);
}

std::vector<uint8_t> Bitmap(int w, int h, uint8_t (*fill)(int, int)) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = fill(x, y);
  }
  const std::vector<platform::PaletteEntry> grey(256);
  return tools::BuildBitmap8(w, h, pixels, grey);
}

class BitmapFxTest : public TempDirTest {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(InitDraw());
    ASSERT_TRUE(AllocWorkAreas());
    platform::SetProgramDirectory(dir_);
    CurrentState = GameState();
  }
  void TearDown() override {
    FreeWorkAreas();
    platform::StopBackend();
    TempDirTest::TearDown();
  }
  void WriteBitmap(const std::string& name, int w, int h, uint8_t (*fill)(int, int)) {
    const std::vector<uint8_t> file = Bitmap(w, h, fill);
    WriteText(name, std::string(file.begin(), file.end()));
  }
  // Runs the routine once with the keys held.
  void CallWith(std::initializer_list<Key> keys) {
    for (Key k : keys)
      platform::headless::InjectEvent({.type = platform::EventType::KeyDown, .key = k});
    PumpMessages();
    ScriptContext ctx;
    RunScriptFx(0, ctx);
    for (Key k : keys)
      platform::headless::InjectEvent({.type = platform::EventType::KeyUp, .key = k});
    PumpMessages();
  }
  bool OverlayOnly() {
    return (CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kOverlayOnly) != 0;
  }
  uint8_t Surface(int id, int x, int y) {
    const auto lock = platform::Lock(id);
    const uint8_t p = lock->bits[y * lock->pitch + x];
    platform::Unlock(id);
    return p;
  }
  uint8_t Back(int x, int y) { return Surface(platform::kBackSurface, x, y); }
  void FillBack(uint8_t colour) {
    platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, colour);
  }
};

TEST_F(BitmapFxTest, KeysOneAndTwoHeldTogetherLeaveNoZoomAndTheFlagClear) {
  CallWith({Key::Digit1});
  EXPECT_EQ(OverlayCallback, FxZoomBlit);
  EXPECT_TRUE(OverlayOnly());
  CallWith({Key::Digit1, Key::Digit2});
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_FALSE(OverlayOnly());
}

TEST_F(BitmapFxTest, KeyThreeLoadsTheThunderAndTheNextCallInstallsItsDraw) {
  WriteBitmap("Thunder.bmp", 1024, 256, Column);
  CallWith({Key::Digit3});
  EXPECT_EQ(EffectByte(25), 10);
  EXPECT_EQ(FxSurface.bitmap, FxBitmap::kThunder);
  EXPECT_EQ(FxSurface.width, 1024);
  EXPECT_EQ(Surface(FxSurface.id, 700, 100), static_cast<uint8_t>(700));
  EXPECT_EQ(OverlayCallback, nullptr);
  CallWith({});
  EXPECT_EQ(OverlayCallback, FxThunderDraw);
  // Key 4 releases the surface and ends everything.
  const int held = FxSurface.id;
  CurrentState.SetU32(GameState::kSystemFlags, SystemFlag::kOverlayOnly);
  CallWith({Key::Digit4});
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(FxSurface.id, 0);
  EXPECT_FALSE(platform::Lock(held).has_value());
  EXPECT_FALSE(OverlayOnly());
  EXPECT_EQ(EffectByte(25), 0);
}

TEST_F(BitmapFxTest, AMissingBitmapEndsTheCallBeforeTheLaterKeys) {
  WriteBitmap("Meteo.bmp", 768, 96, Row);
  OverlayCallback = Sentinel;
  SetEffectByte(25, 3);
  CallWith({Key::Digit3, Key::Digit7});
  EXPECT_EQ(OverlayCallback, Sentinel);
  EXPECT_EQ(EffectByte(25), 3);
  // A file that is no bitmap fails the same way.
  WriteText("Storm.bmp", "not a bitmap");
  CallWith({Key::Digit5, Key::Digit7});
  EXPECT_EQ(OverlayCallback, Sentinel);
  EXPECT_EQ(EffectByte(25), 3);
  EXPECT_EQ(EffectByte(31), 0);
  // Key 7 alone goes ahead.
  CallWith({Key::Digit7});
  EXPECT_EQ(OverlayCallback, FxMeteoDraw);
  EXPECT_EQ(EffectByte(25), 255);
}

TEST_F(BitmapFxTest, EachEffectReleasesTheSurfaceItReplaces) {
  WriteBitmap("Storm.bmp", 1024, 256, Row);
  WriteBitmap("BigWave.bmp", 1024, 352, Row);
  CallWith({Key::Digit5});
  EXPECT_EQ(OverlayCallback, FxStormDraw);
  EXPECT_EQ(EffectByte(25), 255);
  EXPECT_EQ(EffectByte(31), 255);
  const int storm = FxSurface.id;
  CallWith({Key::Digit6});
  EXPECT_EQ(OverlayCallback, FxBigWaveDraw);
  EXPECT_TRUE(OverlayOnly());
  EXPECT_NE(FxSurface.id, 0);
  EXPECT_FALSE(platform::Lock(storm).has_value());
  EXPECT_EQ(FxSurface.height, 352);
}

TEST_F(BitmapFxTest, BitmapCopiesAsMuchAsBothHold) {
  std::vector<uint8_t> bytes(6 * 6, 0xEE);
  const PixelView six{bytes.data(), 5, 5, 6};
  ASSERT_TRUE(CopyFxBitmap(Bitmap(3, 2, Column), six));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[3], 0xEE);
  EXPECT_EQ(bytes[6 + 2], 2);
  EXPECT_EQ(bytes[12], 0xEE);
  ASSERT_TRUE(CopyFxBitmap(Bitmap(9, 9, Row), six));
  EXPECT_EQ(bytes[4 * 6 + 4], 4);
  EXPECT_EQ(bytes[4 * 6 + 5], 0xEE);  // past the view's width
  std::string why;
  const std::vector<uint8_t> junk = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(CopyFxBitmap(junk, six, &why));
  EXPECT_FALSE(why.empty());
}

// The tile of the surface at (256, 0) turned into the work area, read back as the source
// column or row of each pixel.
struct Turned {
  std::vector<uint8_t> columns, rows;
};
Turned Turn(int32_t angle) {
  constexpr int kPitch = 1100;
  Turned t;
  using Fill = uint8_t (*)(int, int);
  for (auto [fill, out] : {std::pair<Fill, std::vector<uint8_t>*>{Column, &t.columns},
                           std::pair<Fill, std::vector<uint8_t>*>{Row, &t.rows}}) {
    std::vector<uint8_t> bytes(kPitch * 256);
    const PixelView view{bytes.data(), 1024, 256, kPitch};
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 768; ++x) view.Row(y)[x] = x >= 256 && x < 512 ? fill(x - 256, y) : 0x99;
    }
    RotateTile(view, 256, 0, angle);
    out->resize(256 * 256);
    for (int j = 0; j < 256; ++j) {
      for (int i = 0; i < 256; ++i) (*out)[static_cast<size_t>(j * 256 + i)] = view.Row(j)[768 + i];
    }
  }
  return t;
}

TEST(FxRotateTile, TurnsTheTilePixelExactly) {
  // Angle 0 (cos 256, sin 0) copies the tile.
  const Turned zero = Turn(0);
  for (int j = 0; j < 256; ++j) {
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(zero.columns[static_cast<size_t>(j * 256 + i)], i);
      ASSERT_EQ(zero.rows[static_cast<size_t>(j * 256 + i)], j);
    }
  }
  // Angle 64 (cos 0, sin 255): U = 65408 - 255 j, V = 128 + 255 i.
  const Turned quarter = Turn(64);
  struct Corner {
    int i, j, column, row;
  };
  for (const Corner c : {Corner{0, 0, 255, 0}, Corner{255, 0, 255, 254}, Corner{0, 255, 1, 0},
                         Corner{255, 255, 1, 254}, Corner{1, 1, 254, 1}}) {
    const size_t at = static_cast<size_t>(c.j * 256 + c.i);
    EXPECT_EQ(quarter.columns[at], c.column) << c.i << ", " << c.j;
    EXPECT_EQ(quarter.rows[at], c.row) << c.i << ", " << c.j;
  }
  // Angle 30, the phoenix's (cos 189, sin 171), every pixel from the products directly.
  const Turned phoenix = Turn(30);
  for (int j = 0; j < 256; ++j) {
    for (int i = 0; i < 256; ++i) {
      const int u = 128 * (256 + 171 - 189) + i * 189 - j * 171;
      const int v = 128 * (256 - 171 - 189) + i * 171 + j * 189;
      ASSERT_EQ(phoenix.columns[static_cast<size_t>(j * 256 + i)], (u >> 8) & 255)
          << i << ", " << j;
      ASSERT_EQ(phoenix.rows[static_cast<size_t>(j * 256 + i)], (v >> 8) & 255) << i << ", " << j;
    }
  }
}

TEST(FxRotateTile, ASurfaceTooSmallForTheWorkAreaIsLeftAlone) {
  std::vector<uint8_t> bytes(768 * 96, 7);
  RotateTile(PixelView{bytes.data(), 768, 96, 768}, 0, 0, 30);
  EXPECT_EQ(bytes, std::vector<uint8_t>(768 * 96, 7));
  std::vector<uint8_t> wide(1024 * 256, 7);
  RotateTile(PixelView{wide.data(), 1024, 256, 1024}, 769, 0, 30);  // the tile would pass 1024
  EXPECT_EQ(wide, std::vector<uint8_t>(1024 * 256, 7));
}

TEST_F(BitmapFxTest, CopiesPastAViewEdgeShrinkTheirSourceByTheOverflowOverTheScale) {
  ASSERT_TRUE(CreateFxSurface(512, 64));
  const auto lock = platform::Lock(FxSurface.id);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 512; ++x) lock->bits[y * lock->pitch + x] = static_cast<uint8_t>(x / 2 + 1);
  }
  platform::Unlock(FxSurface.id);
  struct Case {
    Rect src, dst;
    double scale;
    int x, y;       // a screen pixel
    uint8_t shows;  // what it shows
  };
  const Case cases[] = {
      // 32 past the left edge at scale 2: the source starts 16 columns in.
      {{0, 0, 200, 4}, {0, 100, 400, 108}, 2.0, 32, 100, 16 / 2 + 1},
      {{0, 0, 200, 4}, {0, 100, 400, 108}, 2.0, 399, 100, 199 / 2 + 1},
      {{0, 0, 200, 4}, {0, 100, 400, 108}, 2.0, 400, 100, 0x55},
      // 93 past the right edge (607) at scale 3: the source ends trunc(31) columns early.
      {{100, 0, 200, 4}, {400, 200, 700, 212}, 3.0, 606, 200, (100 + 206 / 3) / 2 + 1},
      {{100, 0, 200, 4}, {400, 200, 700, 212}, 3.0, 607, 200, 0x55},
      // 16 past the top and 33 past the bottom.
      {{0, 0, 10, 64}, {100, 0, 110, 400}, 6.25, 100, 15, 0x55},
      {{0, 0, 10, 64}, {100, 0, 110, 400}, 6.25, 100, 16, 1},
      {{0, 0, 10, 64}, {100, 0, 110, 400}, 6.25, 100, 366, 1},
      {{0, 0, 10, 64}, {100, 0, 110, 400}, 6.25, 100, 367, 0x55},
  };
  for (const Case& c : cases) {
    FillBack(0x55);
    FxCopyToView(c.src, c.dst, c.scale);
    EXPECT_EQ(Back(c.x, c.y), c.shows) << c.x << ", " << c.y;
  }
}

TEST_F(BitmapFxTest, StormMovesActorThreeFromTheCentreItTookOnceIn64Bits) {
  WriteBitmap("Storm.bmp", 1024, 256, Row);
  const size_t actor = GameState::Actor(3);
  CurrentState.SetI32(actor + GameState::kActorFineX, 1000);
  CurrentState.SetI32(actor + GameState::kActorFineY, 2000);
  CallWith({Key::Digit5});
  ASSERT_EQ(OverlayCallback, FxStormDraw);
  EXPECT_EQ(FxCounterB, 256);
  FxCounterA = 99999;
  OverlayCallback();
  // A = 100000: A^2 = 10^10 (past 32 bits); angle byte 0 before: cos 1, sin 0.
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineX), 1000 + 50000);
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineY), 2000);
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineZ), 10000000);
  EXPECT_EQ(FxBitmapState.storm_angle, 128);  // 5 x 10^7 & 255
  // Scale 1: destination (256, 172) to (384, 300).
  EXPECT_EQ(FxOriginX, 384);
  EXPECT_EQ(FxOriginY, 300);
  EXPECT_EQ(FxCounterB, 259);
  // A = 100001 at angle 128 x 0.02443388888888889, still from (1000, 2000).
  OverlayCallback();
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineX), -48995);
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineY), 2351);
  EXPECT_EQ(CurrentState.I32(actor + GameState::kActorFineZ), 10000200);
  EXPECT_EQ(FxBitmapState.storm_angle, 104);
  FxCounterB = 767;
  OverlayCallback();
  EXPECT_EQ(FxCounterB, 768);
}

TEST_F(BitmapFxTest, MeteorsFallBurstAndRespawnAndKeepTheirPlaceOverANewStart) {
  WriteBitmap("Meteo.bmp", 768, 96, Row);
  CallWith({Key::Digit7});
  ASSERT_EQ(OverlayCallback, FxMeteoDraw);
  for (int i = 0; i < 3; ++i) OverlayCallback();
  const Meteor& m = FxBitmapState.meteors[0];
  EXPECT_EQ(m.x, 603);
  EXPECT_EQ(m.y, 60);
  EXPECT_EQ(m.counter, 3);
  CallWith({Key::Digit7});
  EXPECT_EQ(m.y, 60);
  // Falling 10 a frame, it passes its landing y 200 at y 210 (the 18th frame) and bursts.
  for (int i = 0; i < 15; ++i) OverlayCallback();
  EXPECT_EQ(m.y, 210);
  EXPECT_EQ(m.state, 1);
  EXPECT_EQ(m.counter, 6);
  // Bursting: the toggle turns 0 first (down 16), then 1 (up 16).
  OverlayCallback();
  EXPECT_EQ(m.y, 226);
  OverlayCallback();
  EXPECT_EQ(m.y, 210);
  // Counter 24 on the 18th bursting frame: a new meteor from the generator's next four draws.
  for (int i = 0; i < 15; ++i) OverlayCallback();
  EXPECT_EQ(m.counter, 23);
  RuntimeSrand(1);  // draws 41, 18467, 6334, 26500
  OverlayCallback();
  EXPECT_EQ(m.state, 0);
  EXPECT_EQ(m.counter, 0);
  EXPECT_EQ(m.x, 5 * 100 + 50);
  EXPECT_EQ(m.y, (-10 - 7) * 3);
  EXPECT_EQ(m.landing_y, 2 * 50);
  EXPECT_EQ(m.speed, 4 - 4);
}

TEST_F(BitmapFxTest, BomberCycleEndsItsSpriteAndANewRunStartsFromScaleZero) {
  WriteBitmap("Bomber.bmp", 512, 128, Row);
  CallWith({Key::Digit8});
  ASSERT_EQ(OverlayCallback, FxBomberDraw);
  EXPECT_EQ(FxSubStage, 1);
  EXPECT_EQ(FxRingOuter, 0);
  EXPECT_EQ(FxRingInner, -100);
  EXPECT_EQ(FxOriginX, 300);
  int frames = 0;
  while (FxSubStage != 0 && frames < 1000) {
    OverlayCallback();
    ++frames;
  }
  // Up from 1.0 past 4.0 and down past 0 in steps of 0.05: about 60 + 81 frames.
  EXPECT_GT(frames, 130);
  EXPECT_LT(frames, 150);
  EXPECT_EQ(FxBitmapState.bomber_scale, 0.0f);
  EXPECT_EQ(FxRingOuter, 0);
  EXPECT_EQ(FxRingInner, -100);
  // The ring keeps growing while the routine stays installed.
  OverlayCallback();
  EXPECT_EQ(FxRingOuter, 2);
  EXPECT_EQ(FxRingInner, -97);
  CallWith({Key::Digit8});
  OverlayCallback();
  EXPECT_FLOAT_EQ(FxBitmapState.bomber_scale, 0.05f);
}

// The diagnostic box over the bitmap effects: fonts on fake glyphs, frame patterns that show,
// and the run's one box still to come at the start and the end of each test.
class BomberBoxTest : public BitmapFxTest {
  SavedEngineGlobals saved_engine_;
  SavedFonts saved_fonts_;

 protected:
  void SetUp() override {
    detail::ForgetDebugMess();
    BitmapFxTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    FillFramePatterns();
    ResetControlLayer(0x10);
  }
  void TearDown() override {
    BitmapFxTest::TearDown();
    detail::ForgetDebugMess();
  }
};

// A Bomber bitmap that is missing or damaged puts up the diagnostic box with an empty message
// (a blank top band over the screen as it was) before the call ends with nothing changed; the
// other bitmaps fail without a box.
TEST_F(BomberBoxTest, ABomberBitmapThatCannotBeLoadedShowsAnEmptyDiagnosticBox) {
  // "Go on" chosen in each box; the second opens about 0.6 s in.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"), Press(1300, "down"),
                             Press(1500, "return"))));
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    detail::ForgetDebugMess();
    if (damaged) WriteText("Bomber.bmp", "not a bitmap");
    OverlayCallback = Sentinel;
    SetEffectByte(25, 3);
    FillBack(0x55);
    platform::headless::ClearRecords();
    CallWith({Key::Digit8});
    ASSERT_FALSE(platform::headless::Presents().empty()) << "no box";
    const Page& shown = platform::headless::Presents().back().pixels;
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 640; ++x) lit += PageAt(shown, x, y) != 0;
    }
    EXPECT_EQ(lit, 0) << "the message band holds no text";
    EXPECT_EQ(PageAt(shown, 320, 16), 0x55);
    EXPECT_EQ(PageAt(shown, 40, 240), PatternRowValue(0)) << "the box's frame";
    EXPECT_EQ(DebugMessWindow.cursor_row, 1) << "closed by going on";
    EXPECT_EQ(GetControlLayer(), 0x10u);
    EXPECT_EQ(OverlayCallback, Sentinel);
    EXPECT_EQ(EffectByte(25), 3);
  }
  detail::ForgetDebugMess();
  platform::headless::ClearRecords();
  CallWith({Key::Digit7});  // no Meteo.bmp
  EXPECT_TRUE(platform::headless::Presents().empty());
  EXPECT_EQ(OverlayCallback, Sentinel);
}

// The thunder's draw turns frame f's tile of whatever surface is held and spreads the work
// area's (781, 58) to (1011, 198) over the view; its angle and frame advance on every call.
// With no surface, or one too small for the tiles and the work area, it draws nothing and
// touches neither page.
TEST_F(BitmapFxTest, ThunderTurnsTheHeldSurfacesTilesAndDrawsNothingWithoutThem) {
  const auto view_untouched = [] {
    const auto lock = platform::Lock(platform::kBackSurface);
    bool untouched = true;
    for (int y = 16; y < 368; ++y) {
      for (int x = 32; x < 608; ++x)
        untouched = untouched && lock->bits[y * lock->pitch + x] == 0x55;
    }
    platform::Unlock(platform::kBackSurface);
    return untouched;
  };
  const auto step = [](int32_t angle, int32_t frame) {
    EXPECT_EQ(FxRingOuter, angle);
    EXPECT_EQ(FxBitmapState.thunder_frame, frame);
  };
  InitFxTables();
  FxRingOuter = 0;
  FxBitmapState.thunder_frame = 0;
  platform::Fill(platform::kShownSurface, {0, 0, 640, 480}, 0x33);
  platform::headless::ClearRecords();

  ReleaseFxSurface();
  FillBack(0x55);
  FxThunderDraw();
  step(1, 1);
  EXPECT_TRUE(view_untouched());
  EXPECT_EQ(Surface(platform::kShownSurface, 320, 200), 0x33);
  // Surface id 0 would be the shown page: with no surface held a copy takes nothing from it.
  FxCopyToView(Rect{0, 0, 100, 100}, Rect{100, 100, 200, 200}, 1.0);
  EXPECT_TRUE(view_untouched());

  ASSERT_TRUE(CreateFxSurface(768, 96));  // the meteors' surface
  FxSurface.bitmap = FxBitmap::kMeteo;
  platform::Fill(FxSurface.id, {0, 0, 768, 96}, 7);
  FillBack(0x55);
  FxThunderDraw();
  step(2, 2);
  EXPECT_TRUE(view_untouched());
  EXPECT_EQ(Surface(FxSurface.id, 767, 95), 7);
  EXPECT_TRUE(platform::headless::Presents().empty());

  // The storm's 1024 x 256 surface: tile f's pixel (x, y) is 1 + 80 f + ((x + y) & 63).
  ASSERT_TRUE(CreateFxSurface(1024, 256));
  FxSurface.bitmap = FxBitmap::kStorm;
  platform::SetColorKey(FxSurface.id, 0);
  {
    const auto lock = platform::Lock(FxSurface.id);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 768; ++x) {
        lock->bits[y * lock->pitch + x] = static_cast<uint8_t>(1 + 80 * (x / 256) + ((x + y) & 63));
      }
    }
    platform::Unlock(FxSurface.id);
  }
  FxBitmapState.thunder_frame = 0;
  for (int32_t frame = 0; frame < 3; ++frame) {
    FillBack(0x55);
    FxThunderDraw();
    const int32_t angle = 3 + frame;
    step(angle, (frame + 1) % 3);
    // The view's first pixel shows the work area's (781 - 768, 58), read through the turn.
    const double a = angle * 0.02454296875;
    const int32_t c = static_cast<int32_t>(256 * std::cos(a));
    const int32_t s = static_cast<int32_t>(256 * std::sin(a));
    const int32_t u = 128 * (256 + s - c) + 13 * c - 58 * s;
    const int32_t v = 128 * (256 - s - c) + 13 * s + 58 * c;
    const int shows = 1 + 80 * frame + ((((u >> 8) & 255) + ((v >> 8) & 255)) & 63);
    EXPECT_EQ(Back(32, 16), shows) << frame;
    EXPECT_NE(Back(606, 366), 0x55) << frame;
    EXPECT_EQ(Back(607, 367), 0x55) << frame;
    EXPECT_EQ(Back(31, 16), 0x55) << frame;
  }
  ReleaseFxSurface();
}

TEST_F(BitmapFxTest, PhoenixAndZoomDrawOntoTheView) {
  WriteBitmap("Phoenix.bmp", 1024, 256,
              [](int x, int) { return static_cast<uint8_t>(x < 256 ? 0 : 9); });
  CallWith({Key::Digit9});
  ASSERT_EQ(OverlayCallback, FxPhoenixDraw);
  EXPECT_TRUE(OverlayOnly());
  EXPECT_EQ(FxOriginX, 600);
  EXPECT_EQ(FxSubStage, 1);
  FillBack(0x55);
  OverlayCallback();  // frame 1: a tile of 9s, turned, over (100, 100) to (355, 355)
  EXPECT_EQ(FxSubStage, 2);
  EXPECT_EQ(Back(100, 100), 9);
  EXPECT_EQ(Back(354, 354), 9);
  EXPECT_EQ(Back(355, 200), 0x55);
  EXPECT_EQ(FxOriginX, 592);
  EXPECT_EQ(FxOriginY, -6);
  FillBack(0x55);
  OverlayCallback();  // frame 2: the same
  OverlayCallback();  // frame 0: colour 0 throughout, transparent
  FillBack(0x55);
  OverlayCallback();
  EXPECT_EQ(Back(200, 200), 9);
  EXPECT_EQ(FxBitmapState.phoenix_frame, 2);

  // The zoom stretches (168, 96) to (471, 287) of surface 2 over the view.
  platform::Fill(2, {0, 0, 640, 480}, 3);
  platform::Fill(2, {168, 96, 169, 97}, 4);
  FillBack(0x55);
  FxZoomBlit();
  EXPECT_EQ(Back(32, 16), 4);
  EXPECT_EQ(Back(606, 366), 3);
  EXPECT_EQ(Back(607, 367), 0x55);
  EXPECT_EQ(Back(31, 16), 0x55);
}

}  // namespace
}  // namespace zr3
