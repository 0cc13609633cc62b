/*
 * Draws the field and battle views on a headless backend and compares the result, pixel by pixel,
 * with frames worked out here from plain formulas. The fixture fills two map planes and the chips
 * with patterns in which a pixel's value depends on its chip and its place, so a wrong cell,
 * offset or layer order shows up as a difference. A test sets the camera, mode and clocks in
 * CurrentState, calls RenderField or RenderBattle, and reads back the back surface or a ring
 * surface. State carries over between frames, so the order of renders within a test matters: many
 * checks depend on what an earlier frame left in the rings, tables or counters.
 */
#include "field/view/frame_renderers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/view/cell_composition.h"
#include "field/view/display_list.h"
#include "field/view/overlay.h"
#include "platform/display.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tools/sprite_builder.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr int kCameraX = 20;
constexpr int kCameraY = 10;
// The view is 36 x 22 cells of 16 pixels and starts at (32, 16) on the 640 x 480 surface, so it
// ends before x 608 and y 368.
constexpr int kViewWidth = 576;
constexpr int kViewHeight = 352;
// Lies below the range of ChipPixel, so background showing inside the view cannot pass for map.
constexpr uint8_t kBackground = 7;
constexpr uint16_t kEmptyChip = 100;  // every pixel transparent
constexpr int kOverlayMark = 3;

// Chip n's pixel (x, y): never the transparent colour unless holes are asked for.
uint8_t ChipPixel(int n, int x, int y) {
  // The results run from 20 to 219, clear of the background 7, the overlay mark 3, the poked value
  // 1 and the transparent 16. Chip 21 at (5, 9) gives 20 + (777 + 5 + 144) % 200 = 146.
  return static_cast<uint8_t>(20 + (n * 37 + x + 16 * y) % 200);
}
bool IsHole(int n, int x, int y) {
  return (x + y + n) % 3 == 0;
}
// Main chips are 1..30 and second-layer chips 40..69, so the two planes share no chip; all of them
// lie within the chips 1..69 that SetChips paints.
int MainChipAt(int x, int y) {
  return 1 + (7 * x + 3 * y) % 30;
}
int SecondChipAt(int x, int y) {
  return 40 + (5 * x + 11 * y) % 30;
}

using Frame = std::vector<uint8_t>;  // 640 x 480

// Copies the surface into a tightly packed frame. A failed lock gives a frame of zeros, which
// differs from any frame expected to keep the background around the view.
Frame Snapshot(int surface) {
  Frame frame(size_t{ScreenWidth} * ScreenHeight);
  const auto locked = platform::Lock(surface);
  if (!locked) return frame;
  for (uint32_t y = 0; y < ScreenHeight; ++y) {
    // Rows are copied one at a time because the surface's pitch may be larger than its width.
    std::memcpy(frame.data() + y * ScreenWidth, locked->bits + size_t(y) * locked->pitch,
                ScreenWidth);
  }
  platform::Unlock(surface);
  return frame;
}

// Returns nothing because a fatal gtest assertion can stand only in a void function. On a failed
// lock it leaves the helper, not the calling test.
void PokeSurface(int surface, int x, int y, uint8_t value) {
  const auto locked = platform::Lock(surface);
  ASSERT_TRUE(locked);
  locked->bits[size_t(y) * locked->pitch + x] = value;
  platform::Unlock(surface);
}

// The frame compared with the expected one inside the play view, naming the first difference;
// the pixels around the view must still show the background.
::testing::AssertionResult ViewEquals(const Frame& frame, const Frame& expected) {
  // The loops cover the whole surface, not just the view, so drawing that spills past the view's
  // edges fails as well.
  for (int y = 0; y < int(ScreenHeight); ++y) {
    for (int x = 0; x < int(ScreenWidth); ++x) {
      const size_t i = size_t(y) * ScreenWidth + x;
      if (frame[i] != expected[i]) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                             << int(frame[i]) << ", expected " << int(expected[i]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

Frame BackgroundFrame() {
  return Frame(size_t{ScreenWidth} * ScreenHeight, kBackground);
}

// Gives a reference into the frame for reading or writing. There is no bounds check: x must be in
// 0..639 and y in 0..479.
uint8_t& At(Frame& f, int x, int y) {
  return f[size_t(y) * ScreenWidth + x];
}

std::vector<int32_t> OverlayCameraFineY;
int OverlayCalls = 0;
// The camera is read while the hook runs, so what gets recorded is the position used for drawing,
// quake or sway included, which can then be compared with the state after the frame.
void RecordingOverlay() {
  ++OverlayCalls;
  OverlayCameraFineY.push_back(CurrentState.I32(GS::kCameraFineY));
}
// Marks the view's top-left pixel, so that the order against the layers shows.
void MarkingOverlay() {
  ++OverlayCalls;
  PokeSurface(platform::kBackSurface, 32, 16, kOverlayMark);
}

class FrameRenderersTest : public testing::Test {
  SavedEngineGlobals saved_engine_;
  // The saved globals are members, so they are put back when the fixture is destroyed, after
  // TearDown has run.
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // Leaves the camera at (20, 10), the map and chips filled, and the back surface in the
  // background colour. If one of the first three steps fails, the test body is skipped, yet
  // TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(InitDraw());
    ASSERT_TRUE(AllocWorkAreas());
    CurrentState = GameState();
    GameView = kNormalGameView;
    OverlayCallback = nullptr;
    OverlayCameraFineY.clear();
    OverlayCalls = 0;
    PlaceNameCountdown = 0;
    ResetBlendTable();
    SetChips(false);
    for (int y = 0; y < kFieldMapHeight; ++y) {
      for (int x = 0; x < kFieldMapWidth; ++x) {
        // Both planes get their pattern over the whole map, so a camera or layer position anywhere
        // inside it has a known expected pixel.
        SetMapCell(0, x, y, static_cast<uint16_t>(MainChipAt(x, y) | 0x3000));
        SetMapCell(2, x, y, static_cast<uint16_t>(SecondChipAt(x, y) | 0x3000));
      }
    }
    ResetDispWorkAll();
    // The camera arrives one cell at a time, so the ring origin is not at the surface's corner.
    for (int step = 0; step <= 3; ++step) {
      // The steps visit (17, 8), (18, 9), (19, 10) and (20, 10), moving at most one cell along
      // each axis at a time.
      SetCamera(kCameraX - 3 + step, kCameraY - 2 + std::min(step, 2), 0, 0);
      UpdateMainLayerCells();
    }
    platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, kBackground);
  }
  void TearDown() override {
    OverlayCallback = nullptr;
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
  }

  // Repaints chips 1..69, with or without holes, and makes kEmptyChip fully transparent.
  // Classification comes last because it has to see the new pixels; calling this again changes
  // pixels without changing any map cell.
  static void SetChips(bool holes) {
    for (int n = 1; n < 70; ++n) {
      uint8_t* chip = Chip + size_t(n) * kTileBytes;
      for (int i = 0; i < 256; ++i) {
        const int x = i % 16, y = i / 16;
        chip[i] = holes && IsHole(n, x, y) ? kTransparent : ChipPixel(n, x, y);
      }
    }
    std::memset(Chip + size_t(kEmptyChip) * kTileBytes, kTransparent, kTileBytes);
    ClassifyChips(0, 128);
  }
  // Sets the cell and the fine position together so that they agree: cell 20 with sub_x 5 gives
  // fine x 325. The sub-cell parts must stay in 0..15, or the fine position would fall in another
  // cell than the one stored.
  static void SetCamera(int x, int y, int sub_x, int sub_y) {
    CurrentState.SetI32(GS::kCameraX, x);
    CurrentState.SetI32(GS::kCameraY, y);
    CurrentState.SetI32(GS::kCameraFineX, 16 * x + sub_x);
    CurrentState.SetI32(GS::kCameraFineY, 16 * y + sub_y);
  }
  static void FillPlane(int plane, uint16_t chip) {
    for (int y = 0; y < kFieldMapHeight; ++y) {
      for (int x = 0; x < kFieldMapWidth; ++x) SetMapCell(plane, x, y, chip | 0x3000);
    }
  }
  // Pixel (fx, fy) of a plane, counted from map pixel (x0, y0); 16 for a hole.
  static uint8_t PlanePixel(int plane, int64_t fx, int64_t fy, bool holes) {
    const int cx = static_cast<int>(fx / 16), cy = static_cast<int>(fy / 16);
    const int n = plane == 0 ? MainChipAt(cx, cy) : SecondChipAt(cx, cy);
    const int x = static_cast<int>(fx % 16), y = static_cast<int>(fy % 16);
    return holes && IsHole(n, x, y) ? kTransparent : ChipPixel(n, x, y);
  }
  // The main layer's view pixel (vx, vy) under the camera.
  static uint8_t MainView(int vx, int vy, bool holes = false) {
    return PlanePixel(0, CurrentState.I32(GS::kCameraFineX) + vx,
                      CurrentState.I32(GS::kCameraFineY) + vy, holes);
  }
  static Frame MainLayerFrame() {
    Frame expected = BackgroundFrame();
    for (int vy = 0; vy < kViewHeight; ++vy) {
      for (int vx = 0; vx < kViewWidth; ++vx) At(expected, 32 + vx, 16 + vy) = MainView(vx, vy);
    }
    return expected;
  }
};

TEST_F(FrameRenderersTest, ModeZeroShowsPlaneZeroUnderTheCameraAtEachSubCellOffset) {
  for (const auto& [sub_x, sub_y] : {std::pair{0, 0}, {5, 9}, {15, 15}}) {
    SCOPED_TRACE(::testing::Message() << "offset " << sub_x << ", " << sub_y);
    SetCamera(kCameraX, kCameraY, sub_x, sub_y);
    RenderField();
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), MainLayerFrame()));
  }
  // Two cells further on the ring has wrapped past its right and bottom edges.
  SetCamera(kCameraX + 20, kCameraY + 15, 3, 4);
  // The camera moves at most one cell per axis each frame and reaches (40, 25) at step 20. The
  // remaining frames stand still, which also checks that repeated drawing leaves the picture as it
  // is.
  for (int step = 0; step < 40; ++step) {
    SetCamera(kCameraX + std::min(step, 20), kCameraY + std::min(step, 15), 3, 4);
    RenderField();
  }
  // Guards the test itself: with an origin of 0 the columns would not wrap and the comparison
  // below would prove less.
  EXPECT_NE(ScreenRings[kMainLayer].origin_x, 0);
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), MainLayerFrame()));
}

TEST_F(FrameRenderersTest, OnlyCellsThatChangedAreDrawnAgain) {
  SetCamera(kCameraX, kCameraY, 0, 0);
  RenderField();
  // A copy is enough because the camera does not move between the two renders, so the ring's
  // origin stays the same.
  const ScreenRing ring = ScreenRings[kMainLayer];
  auto ring_pixel = [&ring](int dx, int dy) {
    // The remainder folds cells past the ring's right or bottom edge back to its start, where the
    // renderer keeps them.
    return std::pair{16 * ((ring.origin_x + dx) % kRingColumns),
                     16 * ((ring.origin_y + dy) % kRingRows)};
  };
  const auto [kept_x, kept_y] = ring_pixel(2, 2);
  const auto [changed_x, changed_y] = ring_pixel(4, 4);
  // The value 1 never comes from a chip, so finding it later proves that the cell was not drawn
  // again, and losing it proves that it was.
  PokeSurface(kMainRingSurface, kept_x, kept_y, 1);
  PokeSurface(kMainRingSurface, changed_x, changed_y, 1);
  // Chip 33 is outside the 1..30 that MainChipAt hands out, so this cell is certain to change. Its
  // first pixel is 20 + 1221 % 200 = 41.
  SetMapCell(0, kCameraX + 4, kCameraY + 4, 33 | 0x3000);
  RenderField();
  const Frame ring_surface = Snapshot(kMainRingSurface);
  EXPECT_EQ(ring_surface[size_t(kept_y) * ScreenWidth + kept_x], 1);
  EXPECT_EQ(ring_surface[size_t(changed_y) * ScreenWidth + changed_x], ChipPixel(33, 0, 0));
}

TEST_F(FrameRenderersTest, AQuakeOfThirtyTwoFramesMovesOnlyTheDrawingCamera) {
  const int32_t fine_y = 16 * kCameraY + 6;
  SetCamera(kCameraX, kCameraY, 0, 6);
  CurrentState.SetI32(GS::kQuake, 32);
  OverlayCallback = RecordingOverlay;
  // One frame more than the quake lasts: the 33rd must draw with the camera at rest.
  for (int frame = 0; frame < 33; ++frame) {
    RenderField();
    // After the frame the state holds the resting camera again, while the hook saw the shifted
    // one.
    EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), fine_y);
    EXPECT_EQ(CurrentState.I32(GS::kCameraY), kCameraY);
  }
  std::vector<int32_t> expected;
  // Each of the eight offsets holds for four frames, 8 x 4 = 32. With fine y 166 the first four
  // frames draw from 150.
  for (int32_t d : {-16, -5, 10, 5, -18, -4, 16, 8}) expected.insert(expected.end(), 4, fine_y + d);
  expected.push_back(fine_y);
  EXPECT_EQ(OverlayCameraFineY, expected);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 0);
}

TEST_F(FrameRenderersTest, SwayMovesTheDrawingCameraByTheTruncatedSine) {
  struct Case {
    int32_t phase;
    int32_t offset;
    int32_t stored;
  };
  // 359 degrees: just below zero, truncated to nothing. A negative phase sways the other way.
  for (const Case c : {Case{90, 9, 90}, Case{270, -9, 270}, Case{30, 4, 30}, Case{359, 0, 359},
                       Case{360, 0, 0}, Case{400, 0, 0}, Case{-30, -4, -30}}) {
    SCOPED_TRACE(::testing::Message() << "phase " << c.phase);
    // Starting 8 pixels into the cell, a shift of 9 either way crosses a cell border: 168 + 9 lies
    // in row 11 and 168 - 9 in row 9.
    SetCamera(kCameraX, kCameraY, 0, 8);
    CurrentState.SetI32(GS::kSwayPhase, c.phase);
    OverlayCameraFineY.clear();
    OverlayCallback = RecordingOverlay;
    RenderField();
    ASSERT_EQ(OverlayCameraFineY.size(), 1u);
    EXPECT_EQ(OverlayCameraFineY[0], 16 * kCameraY + 8 + c.offset);
    EXPECT_EQ(CurrentState.I32(GS::kSwayPhase), c.stored);
    EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 16 * kCameraY + 8);
  }
}

TEST_F(FrameRenderersTest, BattleModeTenBobsTheSecondLayerAndCallsNoOverlay) {
  // With every main chip transparent, the second layer alone decides the picture.
  FillPlane(0, kEmptyChip);
  CurrentState.SetI32(GS::kRenderMode, 10);
  // The phase wraps at 96, so 146 is stored back as 50.
  CurrentState.SetI32(GS::kSwayPhase, 96 + 50);
  OverlayCallback = RecordingOverlay;
  RenderBattle();
  EXPECT_EQ(OverlayCalls, 0);
  EXPECT_EQ(CurrentState.I32(GS::kSwayPhase), 50);
  // The bob applies to the drawing alone; the layer's stored position is back at 0 after the
  // frame.
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineY), 0);
  // Phase 50 bobs by entry 25 of the table, 8: the second layer shows plane 2 from fine y 8.
  Frame expected = BackgroundFrame();
  for (int vy = 0; vy < kViewHeight; ++vy) {
    for (int vx = 0; vx < kViewWidth; ++vx) {
      // The second layer follows its own position, here x 0, and not the camera at cell (20, 10).
      At(expected, 32 + vx, 16 + vy) = PlanePixel(2, vx, vy + 8, false);
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));

  // The same mode drawn as a field does call the hook, so its absence above belongs to the battle.
  RenderField();
  EXPECT_EQ(OverlayCalls, 1);

  // A negative phase names no entry of the table: it becomes 0 and bobs nothing.
  CurrentState.SetI32(GS::kSwayPhase, -30);
  RenderBattle();
  EXPECT_EQ(CurrentState.I32(GS::kSwayPhase), 0);
  for (int vy = 0; vy < kViewHeight; ++vy) {
    for (int vx = 0; vx < kViewWidth; ++vx) {
      At(expected, 32 + vx, 16 + vy) = PlanePixel(2, vx, vy, false);
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
}

TEST_F(FrameRenderersTest, TheKeyedLayerLetsTheOtherShowThroughItsHoles) {
  SetChips(true);
  struct Case {
    int32_t mode;
    bool main_on_top;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{10, true}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    CurrentState.SetI32(GS::kRenderMode, c.mode);
    SetCamera(kCameraX, kCameraY, 3, 5);
    // The second layer is set to fine position (71, 33), away from the camera's (323, 165), so
    // taking one position for the other would show.
    CurrentState.SetI32(GS::kLayerFineX, 16 * 4 + 7);
    CurrentState.SetI32(GS::kLayerFineY, 16 * 2 + 1);
    // The chips have new pixels although no map cell changed, and the ring keeps unchanged cells,
    // so every cell has to be marked for drawing again.
    ResetDispWork();
    RenderField();
    Frame expected = BackgroundFrame();
    for (int vy = 0; vy < kViewHeight; ++vy) {
      for (int vx = 0; vx < kViewWidth; ++vx) {
        const uint8_t main = MainView(vx, vy, true);
        const uint8_t second = PlanePixel(2, 16 * 4 + 7 + vx, 16 * 2 + 1 + vy, true);
        const uint8_t top = c.main_on_top ? main : second;
        const uint8_t under = c.main_on_top ? second : main;
        // Where both layers have a hole the lower one's transparent value 16 is expected on
        // screen, because the lower layer is copied opaque, holes and all.
        At(expected, 32 + vx, 16 + vy) = top != kTransparent ? top : under;
      }
    }
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
  }
}

TEST_F(FrameRenderersTest, ModeThreeScrollsTheSecondLayersBandsAtThreeSpeeds) {
  FillPlane(0, kEmptyChip);
  CurrentState.SetI32(GS::kRenderMode, 3);
  // 1000 >> 3 = 125, 1000 >> 2 = 250, 1000 >> 1 = 500, which is 212 after 288.
  CurrentState.SetU32(GS::kFrameScriptRuns, 1000);
  RenderField();
  // The ring surface itself serves as the source, so this test checks how the bands are moved, not
  // what the ring contains.
  const Frame surface = Snapshot(kSecondRingSurface);
  Frame expected = BackgroundFrame();
  for (int r = 0; r < kViewHeight; ++r) {
    const int shift = r < 80 ? 0 : r < 112 ? 125 : r < 176 ? 250 : 212;
    for (int x = 0; x < kViewWidth; ++x) {
      // The shift wraps at the view's width: in row 100, column 500 shows source column (500 +
      // 125) % 576 = 49. Source rows count from the surface's top, target rows from y 16.
      At(expected, 32 + x, 16 + r) = surface[size_t(r) * ScreenWidth + (x + shift) % kViewWidth];
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
}

// The horizontal wave as the renderer must draw it: the strips, then each row shifted.
Frame HorizontalWave(Frame expected, const Frame& layer, int amplitude, int phase) {
  // Each strip is at most half the view, so the two can meet but not overlap. Amplitude 20
  // blackens x 32..51 and 588..607.
  const int strip = std::clamp(amplitude, 0, 288);
  for (int y = 16; y < 368; ++y) {
    for (int x = 0; x < strip; ++x) At(expected, 32 + x, y) = At(expected, 607 - x, y) = 0;
  }
  for (int r = 0; r < 352; ++r) {
    // Each row is 40 degrees on from the one before, and the phase adds tenths of a radian. For
    // amplitude 20 and phase 8, row 0 gets sin(0.8) * 20 = 14.3, cut to 14, and row 1 gets 19.
    double s = std::trunc(std::sin(40 * r * 0.0174532925194444 + phase * 0.1) * amplitude);
    // A shift of 576 moves the whole row out of the view, so larger ones change nothing.
    s = std::clamp(s, -576.0, 576.0);
    const int shift = static_cast<int>(s);
    for (int c = 0; c < 576; ++c) {
      // A positive shift moves the row left and drops its first columns; a negative one moves it
      // right and drops its last. The columns left bare lie inside the strips, because the shift
      // never exceeds the amplitude and, at 1000, the strips fill the view.
      if (shift > 0 && c < shift) continue;
      if (shift <= 0 && c > 575 + shift) continue;
      At(expected, 32 + c - shift, 16 + r) = layer[size_t(16 + r) * ScreenWidth + 32 + c];
    }
  }
  return expected;
}

TEST_F(FrameRenderersTest, TheHorizontalWaveShiftsEachRowAndKeepsItsStripsInTheView) {
  SetCamera(kCameraX, kCameraY, 2, 3);
  const Frame layer = MainLayerFrame();
  CurrentState.SetI32(GS::kRenderMode, 9);
  // The first case wraps the phase, 70 to 8; the second keeps phase 5 and takes an amplitude
  // beyond both the strip limit and the view's width.
  for (const auto& [amplitude, phase] : {std::pair{20, 70}, {1000, 5}}) {
    SCOPED_TRACE(::testing::Message() << "amplitude " << amplitude);
    platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, kBackground);
    CurrentState.SetI32(GS::kWaveAmplitude, amplitude);
    CurrentState.SetI32(GS::kWavePhase, phase);
    RenderField();
    // 62 steps of 0.1 make 6.2, just short of a full turn, which is why the phase wraps there.
    EXPECT_EQ(CurrentState.I32(GS::kWavePhase), phase % 62);
    const Frame expected = HorizontalWave(BackgroundFrame(), layer, amplitude, phase % 62);
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
  }
}

TEST_F(FrameRenderersTest, TheVerticalWaveMovesRowsOfSurfaceThreeAsItStands) {
  platform::Fill(kSecondRingSurface, {0, 0, 640, 480}, 0);
  for (int y = 0; y < 480; ++y) {
    // Each row gets one colour that differs from its neighbours', so the colour on screen tells
    // which source row was used.
    platform::Fill(kSecondRingSurface, {0, y, 640, y + 1}, static_cast<uint8_t>(20 + y % 200));
  }
  const Frame surface = Snapshot(kSecondRingSurface);
  CurrentState.SetI32(GS::kRenderMode, 13);
  CurrentState.SetI32(GS::kWaveAmplitude, 30);
  CurrentState.SetI32(GS::kWavePhase, 62 + 10);
  RenderField();
  EXPECT_EQ(CurrentState.I32(GS::kWavePhase), 10);
  Frame expected = BackgroundFrame();
  for (int y = 16; y < 368; ++y) {
    const int s = static_cast<int>(std::trunc(std::sin((y - 16) * 0.0174532925194444 + 1.0) * 30));
    // Row y takes its pixels from s rows further down. At y 16, s is 25, so source row 41 shows
    // with colour 61; at y 367 the source would be view row 351 + 22 = 373, outside the view, so
    // the row is black.
    const int r = y - 16 + s;
    for (int x = 32; x < 608; ++x) {
      At(expected, x, y) = r < 0 || r > 351 ? 0 : surface[size_t(r + 16) * ScreenWidth + x];
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
  // This mode reads the surface without first drawing the second layer into it; the fill has to
  // survive the frame.
  EXPECT_TRUE(ViewEquals(Snapshot(kSecondRingSurface), surface));
}

TEST_F(FrameRenderersTest, TheOverlayIsDrawnBehindTheMapInModeFiveAndOverItElsewhere) {
  SetCamera(kCameraX, kCameraY, 0, 0);
  OverlayCallback = MarkingOverlay;
  RenderField();
  EXPECT_EQ(Snapshot(platform::kBackSurface)[16 * ScreenWidth + 32], kOverlayMark);
  CurrentState.SetI32(GS::kRenderMode, 5);
  RenderField();
  // The map's pixel, 197 here, has covered the mark. The call count below shows that the hook did
  // run and was painted over, not skipped.
  EXPECT_EQ(Snapshot(platform::kBackSurface)[16 * ScreenWidth + 32], MainView(0, 0));
  EXPECT_EQ(OverlayCalls, 2);
}

TEST_F(FrameRenderersTest, OverlayOnlyDrawsTheHookAndNothingElse) {
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kOverlayOnly);
  OverlayCallback = RecordingOverlay;
  RenderField();
  // Both renderers obey the flag, so two calls in all are expected.
  RenderBattle();
  EXPECT_EQ(OverlayCalls, 2);
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), BackgroundFrame()));
}

TEST_F(FrameRenderersTest, AHiddenFieldIsDrawnAnewOnceItShowsAgain) {
  SetCamera(kCameraX, kCameraY, 0, 0);
  RenderField();
  // As long as the cell stays unchanged and the field visible, this pixel would survive; its loss
  // at the end proves that hiding forced a full redraw.
  PokeSurface(kMainRingSurface, 0, 0, 1);
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kFieldHidden);
  OverlayCallback = RecordingOverlay;
  // The hidden frame draws nothing and skips the hook, but still marks both layers' cells, which
  // is what the next visible frame depends on.
  RenderField();
  EXPECT_EQ(OverlayCalls, 0);
  for (int p = 0; p < kRingCells; ++p) {
    ASSERT_EQ(DispCell(DispTable::MainDrawn, p), kRedraw);
    ASSERT_EQ(DispCell(DispTable::SecondDrawn, p), kRedraw);
  }
  EXPECT_EQ(ScreenRings[kMainLayer].last_x, -2);
  CurrentState.SetU32(GS::kSystemFlags, 0);
  RenderField();
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), MainLayerFrame()));
  EXPECT_NE(Snapshot(kMainRingSurface)[0], 1);
}

TEST_F(FrameRenderersTest, ThePlaceNameBoxClosesOnTheHundredAndEightiethDrawnFrame) {
  PlaceNameBox.Setup({.x = 240, .y = 80, .columns = 16, .rows = 1});
  OpenWindow(&PlaceNameBox, 0);
  PlaceNameCountdown = 180;
  // Counts from 1, so 179 frames are drawn and the countdown stands at 1 with the box still open.
  for (int frame = 1; frame < 180; ++frame) RenderField();
  EXPECT_EQ(PlaceNameCountdown, 1u);
  EXPECT_TRUE(IsWindowOpen(&PlaceNameBox));
  RenderField();
  EXPECT_EQ(PlaceNameCountdown, 0u);
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  // The battle counts nothing down.
  PlaceNameCountdown = 5;
  RenderBattle();
  EXPECT_EQ(PlaceNameCountdown, 5u);
}

TEST_F(FrameRenderersTest, ShadedCellsGoThroughTheShadingRowUnlessTheyAreEmpty) {
  // Inverting through row 12 turns 20..219 into 36..235, so a shaded pixel never equals the
  // transparent 16, and a shaded hole would show as 239.
  for (int p = 0; p < 256; ++p) BlendTable[12 * 256 + p] = static_cast<uint8_t>(255 - p);
  SetChips(true);
  SetMapCell(0, kCameraX + 1, kCameraY, kEmptyChip | 0x3000);
  SetCamera(kCameraX, kCameraY, 0, 0);
  // The table is indexed by place in the ring, so camera cells must be translated first. SetUp
  // left the ring at this same camera, so the positions still hold when the frame is drawn.
  for (int dx : {0, 1}) SetDispCell(DispTable::ShadeCells, RingPosition(kMainLayer, dx, 0), 1);
  RenderField();
  const Frame ring = Snapshot(kMainRingSurface);
  const ScreenRing& r = ScreenRings[kMainLayer];
  auto pixel = [&](int dx, int x, int y) {
    const int px = 16 * ((r.origin_x + dx) % kRingColumns) + x;
    // Row 0 is the ring's origin row and needs no wrapping; the column can pass the right edge and
    // does.
    return ring[size_t(16 * r.origin_y + y) * ScreenWidth + px];
  };
  // A see-through chip keeps its holes; every other pixel goes through the row.
  const int n = MainChipAt(kCameraX, kCameraY);
  // Makes sure that the chip with holes takes the see-through path, or the loop below would test
  // another one.
  ASSERT_EQ(ChipAttributes()[n], ChipClass::kSeeThrough);
  for (int i = 0; i < 256; ++i) {
    const int x = i % 16, y = i / 16;
    const uint8_t want = IsHole(n, x, y) ? kTransparent : 255 - ChipPixel(n, x, y);
    ASSERT_EQ(pixel(0, x, y), want) << x << ", " << y;
    ASSERT_EQ(pixel(1, x, y), kTransparent);
  }
}

// A figure of 2 x 3 sprite tiles standing on whole cells, its tiles chips of bank unit 10 from
// first_chip on.
void PlaceFigure(int pattern, int first_tile) {
  tools::SpritePatternData figure;
  figure.Fill(2, 3, static_cast<uint16_t>(first_tile));
  std::vector<tools::SpritePatternData> slot(4);
  // Four patterns share a slot: pattern 41 is entry 1 of slot 10. The other three entries stay
  // default.
  slot[pattern % 4] = figure;
  StoreCharPat(pattern / 4, 1, tools::SpritePatternsRaw(slot).data());
  const size_t base = GS::Actor(0);
  CurrentState.SetI32(base + GS::kActorFineX, 16 * (kCameraX + 10));
  CurrentState.SetI32(base + GS::kActorFineY, 16 * (kCameraY + 8));
  // The sprite base and the actor's pattern number add up to the wanted pattern, 40 + 1 = 41.
  CurrentState.SetI32(base + GS::kActorSpriteBase, pattern - 1);
  CurrentState.SetI32(base + GS::kActorPattern, 1);
  CurrentState.SetI32(base + GS::kActorTileBank, 10);
  CurrentState.SetU32(base + GS::kActorSizeClass, 2);
  CurrentState.SetI32(GS::kActorCount, 1);
}

TEST_F(FrameRenderersTest, CompositeNumbersReusedAfterTheCacheEmptiesAreDrawnAgain) {
  SetChips(true);
  constexpr int kFigureChips = (10 + 224) * 16;
  // Twelve tiles for two figures of six: tiles 0..5 for the first frame and 6..11 for the second.
  // Each has its own colour, so a leftover of the first figure cannot match the second.
  for (int t = 0; t < 12; ++t) {
    uint8_t* chip = Chip + size_t(kFigureChips + t) * kTileBytes;
    for (int i = 0; i < 256; ++i)
      chip[i] = i % 3 == 0 ? kTransparent : static_cast<uint8_t>(150 + t);
  }
  ClassifyChips(kFigureChips, 12);
  SetCamera(kCameraX, kCameraY, 0, 0);
  PlaceFigure(41, 0);
  RenderField();
  ASSERT_GT(CompositeChipCount(), 0);
  // Every i gives a new pair of numbers, so each call asks for a stack not seen before and the
  // count climbs until the cache is full.
  for (uint32_t i = 0; CompositeChipCount() < kCompositeChips; ++i) {
    GetCompositeChip(1, 2000 + i % 1000, 2 + i / 1000, 0, 3);
  }
  // The same cells now stack other tiles; their composites take the numbers anew, in order.
  PlaceFigure(41, 6);
  RenderField();
  const Frame after_flush = Snapshot(platform::kBackSurface);
  // Resetting makes the next frame draw every cell, which gives the reference. Had a cell kept its
  // old pixels because its composite number looked unchanged, the two frames would differ.
  ResetDispWork();
  RenderField();
  EXPECT_TRUE(ViewEquals(after_flush, Snapshot(platform::kBackSurface)));
}

// Every pattern of the slots first / 4 .. last / 4: a 2 x 3 figure of tiles 0..5.
void InstallFigures(int first, int last) {
  tools::SpritePatternData figure;
  figure.Fill(2, 3, 0);
  for (int slot = first / 4; slot <= last / 4; ++slot) {
    const std::vector<tools::SpritePatternData> patterns(4, figure);
    StoreCharPat(slot, 1, tools::SpritePatternsRaw(patterns).data());
  }
}

void SetBankTiles(int bank) {
  for (int t = 0; t < 6; ++t) {
    std::memset(Chip + size_t((bank + 224) * 16 + t) * kTileBytes, 200 + t, kTileBytes);
  }
}

TEST_F(FrameRenderersTest, DecorationsFollowTheirClocks) {
  SetCamera(kCameraX, kCameraY, 0, 0);
  const Frame map_only = MainLayerFrame();
  SetBankTiles(462);
  SetBankTiles(656);
  InstallFigures(784, 787);
  InstallFigures(1536, 1551);
  // Draws one frame at a given mode and clock; these modes take their clock from kLayerFineX. The
  // opaque map repaints the view each time, so nothing of an earlier decoration remains.
  auto frame_at = [](int32_t mode, int32_t clock) {
    CurrentState.SetI32(GS::kRenderMode, mode);
    CurrentState.SetI32(GS::kLayerFineX, clock);
    RenderField();
    return Snapshot(platform::kBackSurface);
  };
  // The ground strip's clock wraps at 512.
  const Frame wrapped = frame_at(8, 512);
  // Has to be checked before the next frame_at call overwrites the clock.
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineX), 0);
  // Without this a decoration that never appeared would pass the comparison below.
  EXPECT_FALSE(ViewEquals(wrapped, map_only));
  EXPECT_TRUE(ViewEquals(wrapped, frame_at(8, 0)));
  // The corner picture shows from 8 to 87, dithered at both ends; dither pattern 7 (clocks 22,
  // 23, 72 and 73) draws as none.
  const Frame whole = frame_at(11, 24);
  EXPECT_FALSE(ViewEquals(whole, map_only));
  enum Shown { kNothing, kDithered, kWhole };
  for (const auto& [clock, shown] : {std::pair{7, kNothing},
                                     {8, kDithered},
                                     {21, kDithered},
                                     {22, kWhole},
                                     {23, kWhole},
                                     {71, kWhole},
                                     {72, kWhole},
                                     {73, kWhole},
                                     {74, kDithered},
                                     {87, kDithered},
                                     {88, kNothing}}) {
    SCOPED_TRACE(::testing::Message() << "clock " << clock);
    const Frame frame = frame_at(11, clock);
    // Two comparisons sort each frame: equal to the bare map means nothing shown, equal to the
    // clock 24 frame means whole, and equal to neither means dithered.
    EXPECT_EQ(bool(ViewEquals(frame, map_only)), shown == kNothing);
    EXPECT_EQ(bool(ViewEquals(frame, whole)), shown == kWhole);
  }
}

// Every slot from first / 4 to last / 4 holds, for each of its patterns P, all 64 grid cells
// showing tile P - first.
void InstallWholeGrids(int first, int last) {
  for (int slot = first / 4; slot <= last / 4; ++slot) {
    std::vector<tools::SpritePatternData> patterns(4);
    for (int k = 0; k < 4; ++k) {
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          // Slot 200, entry 1 is pattern 801; with first 796 it shows tile 5. The first pattern
          // must be a multiple of four, or the entries before it would give negative tile numbers.
          patterns[k].Set(column, row, static_cast<uint16_t>(4 * slot + k - first));
        }
      }
    }
    StoreCharPat(slot, 1, tools::SpritePatternsRaw(patterns).data());
  }
}

// A whole 8 x 8 grid drawn with its anchor at (x, y): the bottom row's top edge at y, the
// rightmost column's left edge at x + 64; rows whose top edge lies outside 0..367 and tiles
// whose left edge lies outside 16..607 are left out, the rest clipped to the play view.
template <typename Paint>
void PaintGrid(Frame& frame, int x, int y, Paint paint) {
  // Rows are counted upwards from the bottom and columns leftwards from the right. With the anchor
  // at (80, 128) the lefts run from 144 down to 32 and the tops from 128 down to 16, filling x
  // 32..159 and y 16..143.
  for (int r = 0; r < 8; ++r) {
    const int top = y - 16 * r;
    if (top < 0 || top > 367) continue;
    for (int j = 0; j < 8; ++j) {
      const int left = x + 64 - 16 * j;
      if (left < 16 || left > 607) continue;
      for (int ty = 0; ty < 16; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
          const int px = left + tx, py = top + ty;
          // Paint gets the frame pixel by reference and the place inside the tile, so it can
          // replace the colour or remap what is already there.
          if (px >= 32 && px < 608 && py >= 16 && py < 368) paint(At(frame, px, py), tx, ty);
        }
      }
    }
  }
}

int SignedMod(int a, int b) {
  return a % b;  // C++ keeps the dividend's sign, as the decorations want
}

// The clouds of mode 6 shade what lies below (drawing mode 0x22: remap row 2, here 255 - b) in
// the shape of their tile; cloud tile t (pattern 796 + t) covers the pixels with (x + y) mod 16
// = t. Positions and patterns worked out from the clock q = clock >> 2, h = clock / 2 and the
// camera's fine position.
TEST_F(FrameRenderersTest, CloudsFollowTheirClockAndTheCamera) {
  SavedGlobal<std::array<std::array<uint8_t, 256>, 32>> saved_remap{RemapTables};
  for (int b = 0; b < 256; ++b) RemapTables[2][b] = static_cast<uint8_t>(255 - b);
  constexpr int kCloudBank = 385;
  for (int t = 0; t < 16; ++t) {
    uint8_t* chip = Chip + size_t((kCloudBank + 224) * 16 + t) * kTileBytes;
    for (int i = 0; i < 256; ++i) chip[i] = (i % 16 + i / 16) % 16 == t ? 90 : kTransparent;
  }
  // The cloud tiles have holes, so they are classified once their pixels are in place.
  ClassifyChips((kCloudBank + 224) * 16, 16);
  InstallWholeGrids(796, 811);
  CurrentState.SetI32(GS::kRenderMode, 6);
  struct Case {
    int32_t clock;
    int sub_x, sub_y;
    bool shows;  // false: negative remainders put every cloud below the view
  };
  for (const Case c : {Case{0, 0, 0, true}, Case{101, 5, 9, true}, Case{-77, 0, 3, true},
                       Case{2999, 15, 15, false}}) {
    SCOPED_TRACE(::testing::Message() << "clock " << c.clock);
    SetCamera(kCameraX, kCameraY, c.sub_x, c.sub_y);
    CurrentState.SetI32(GS::kLayerFineX, c.clock);
    Frame expected = MainLayerFrame();
    const int fx = CurrentState.I32(GS::kCameraFineX), fy = CurrentState.I32(GS::kCameraFineY);
    // The two roundings differ below zero: for -77 the shift gives -20 and the division -38.
    const int q = c.clock >> 2, h = c.clock / 2;
    const int shift[4] = {q, h, q, q}, x_off[4] = {48, 192, 448, 320},
              y_off[4] = {384, 288, 320, 320};
    for (int k = 0; k < 4; ++k) {
      const int u = 655 - SignedMod(shift[k] + x_off[k] + fx, 704);
      // At clock 2999 the sum for the first cloud is 175 - 749 + 384 = -190, so y is 669 and even
      // its top row, at 557, lies below the view.
      const int y = 479 - SignedMod(fy - shift[k] + y_off[k], 480);
      // The low two bits of u pick the slot and k the pattern within it. At clock 0 the first
      // cloud has u = 655 - 368 = 287, so it is drawn at x 284 with tile 12.
      const int tile = 4 * (199 + (u & 3)) + k - 796;
      PaintGrid(expected, u & ~3, y, [tile](uint8_t& px, int tx, int ty) {
        // Where two clouds mark the same pixel the second inversion undoes the first, so the order
        // of the clouds does not affect the result.
        if ((tx + ty) % 16 == tile) px = static_cast<uint8_t>(255 - px);
      });
    }
    // Checks the expected frame itself, so that a case meant to show clouds cannot pass on an
    // empty sky, nor the last one on a visible cloud.
    ASSERT_EQ(!ViewEquals(expected, MainLayerFrame()), c.shows);
    RenderField();
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
    EXPECT_EQ(CurrentState.I32(GS::kLayerFineX), c.clock) << "the clouds' clock is only read";
  }
}

// The backdrop of mode 7 covers the view with fifteen grids of opaque tiles, pattern 840 + t
// drawn in colour 150 + t: rows at y 128 and 384 alternate patterns 840 + p and 841 + p, the
// row at 256 patterns 844 + p and 845 + p, with p = (clock >> 1) & 2.
TEST_F(FrameRenderersTest, TheBackdropTilesTheViewWithThePatternsOfItsClock) {
  constexpr int kBackdropBank = 464;
  for (int t = 0; t < 8; ++t) {
    std::memset(Chip + size_t((kBackdropBank + 224) * 16 + t) * kTileBytes, 150 + t, kTileBytes);
  }
  ClassifyChips((kBackdropBank + 224) * 16, 8);
  InstallWholeGrids(840, 847);
  CurrentState.SetI32(GS::kRenderMode, 7);
  SetCamera(kCameraX, kCameraY, 0, 0);
  for (const auto& [clock, p] : {std::pair{0, 0}, {3, 0}, {4, 2}, {7, 2}, {8, 0}}) {
    SCOPED_TRACE(::testing::Message() << "clock " << clock);
    CurrentState.SetI32(GS::kLayerFineX, clock);
    Frame expected = MainLayerFrame();
    for (const int y : {128, 256, 384}) {
      const int first = (y == 256 ? 844 : 840) + p;
      int i = 0;
      // The anchors are 128 pixels apart, one grid's width, so the grids join without gaps and
      // what falls outside the view is clipped.
      for (const int x : {80, 208, 336, 464, 592}) {
        // At clock 4 the middle row starts at pattern 846, so its second grid, at x 208, is
        // pattern 847 in colour 157.
        const auto colour = static_cast<uint8_t>(150 + first + (i++ & 1) - 840);
        PaintGrid(expected, x, y, [colour](uint8_t& px, int, int) { px = colour; });
      }
    }
    RenderField();
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
  }
}

// In battle, modes 6 to 9 and 11 draw the main layer opaque and the hook, without decorations
// or the wave; 12 and any other value as mode 0.
TEST_F(FrameRenderersTest, TheBattleDrawsThePlainMapWhereTheFieldDecoratesOrWaves) {
  SavedGlobal<std::array<std::array<uint8_t, 256>, 32>> saved_remap{RemapTables};
  for (int b = 0; b < 256; ++b) RemapTables[2][b] = static_cast<uint8_t>(255 - b);
  for (const int bank : {385, 462, 464, 656}) {
    for (int t = 0; t < 16; ++t) {
      std::memset(Chip + size_t((bank + 224) * 16 + t) * kTileBytes, 150 + t, kTileBytes);
    }
    ClassifyChips((bank + 224) * 16, 16);
  }
  InstallWholeGrids(784, 847);
  InstallWholeGrids(1536, 1551);
  SetCamera(kCameraX, kCameraY, 0, 0);
  CurrentState.SetI32(GS::kWaveAmplitude, 20);
  OverlayCallback = RecordingOverlay;
  for (const int32_t mode : {6, 7, 8, 9, 11, 12, 14}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    CurrentState.SetI32(GS::kRenderMode, mode);
    // Clock 40 falls in the span 8..87 in which mode 11 shows its picture whole or dithered, so
    // the field has something to draw there too. It is set again for every mode.
    CurrentState.SetI32(GS::kLayerFineX, 40);
    OverlayCalls = 0;
    // Cleared before each render, so the frame cannot owe anything to the previous one.
    platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, kBackground);
    RenderBattle();
    EXPECT_EQ(OverlayCalls, 1);
    EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), MainLayerFrame()));
    // These two modes add nothing of their own in the field, so there is no difference to look
    // for.
    if (mode == 12 || mode == 14) continue;
    platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, kBackground);
    RenderField();
    EXPECT_FALSE(ViewEquals(Snapshot(platform::kBackSurface), MainLayerFrame()))
        << "the field draws something of its own";
  }
}

// Mode 10's quake moves the second layer with the camera; the layer's position is put back.
TEST_F(FrameRenderersTest, AQuakeInModeTenMovesTheSecondLayerToo) {
  FillPlane(0, kEmptyChip);
  CurrentState.SetI32(GS::kRenderMode, 10);
  CurrentState.SetI32(GS::kLayerFineY, 40);
  CurrentState.SetI32(GS::kQuake, 32);  // the first frame's offset is entry 7, -16
  RenderField();
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineY), 40);
  Frame expected = BackgroundFrame();
  for (int vy = 0; vy < kViewHeight; ++vy) {
    for (int vx = 0; vx < kViewWidth; ++vx) {
      // The layer's 40 and the quake's -16 put the top of the view at fine y 24 of plane 2.
      At(expected, 32 + vx, 16 + vy) = PlanePixel(2, vx, vy + 40 - 16, false);
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
}

// Mode 4 shows the second layer's corner cell, moving with the camera's sub-cell scroll only:
// +0x54 keeps the sub-cell x, +0x58 is put back.
TEST_F(FrameRenderersTest, ModeFourShowsTheSecondLayersCornerAtTheCamerasSubCellOffset) {
  FillPlane(0, kEmptyChip);
  CurrentState.SetI32(GS::kRenderMode, 4);
  // The stored position starts at cells 9 and 7, so a renderer that used it, and not the corner
  // cell, would show a different part of the plane.
  CurrentState.SetI32(GS::kLayerFineX, 16 * 9 + 2);
  CurrentState.SetI32(GS::kLayerFineY, 16 * 7 + 1);
  SetCamera(kCameraX, kCameraY, 11, 6);
  RenderField();
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineX), 11);
  EXPECT_EQ(CurrentState.I32(GS::kLayerFineY), 16 * 7 + 1);
  Frame expected = BackgroundFrame();
  for (int vy = 0; vy < kViewHeight; ++vy) {
    for (int vx = 0; vx < kViewWidth; ++vx) {
      At(expected, 32 + vx, 16 + vy) = PlanePixel(2, vx + 11, vy + 6, false);
    }
  }
  EXPECT_TRUE(ViewEquals(Snapshot(platform::kBackSurface), expected));
}

}  // namespace
}  // namespace zr3
