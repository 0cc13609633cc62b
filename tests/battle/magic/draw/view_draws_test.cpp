// The draw routines that take over the play view: their steps through the saved view and the
// overlay-only bit, the falling tiles of magic 6, the composition and turn of magic 18, the lens
// of magic 181 and the hand-over of magic 186.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "battle/magic/draw/draw_routines.h"
#include "engine/work_areas.h"
#include "tests/battle/magic/draw/draw_world.h"

namespace zr3 {
namespace {

using ViewDrawsTest = DrawWorld;

uint8_t Other(int x, int y) {
  return static_cast<uint8_t>(200 + (x * 3 + y) % 7);
}

TEST_F(ViewDrawsTest, Magic006SavesTheViewThenDrawsRowsOfTilesOverIt) {
  MagicEffectTask task = Task(6, 63);
  task.work[2] = 0;
  Draw(task);
  EXPECT_EQ(task.work[2], 0) << "nothing before frame 64";
  EXPECT_FALSE(OverlayOnly());

  task.frame = 64;
  Draw(task);
  EXPECT_EQ(task.work[2], 1);
  EXPECT_TRUE(OverlayOnly());
  EXPECT_EQ(Bytes(GameViewSaveView()), PlayView(BackgroundPage()));

  // Later calls up to frame 69 put the saved view back on the back buffer.
  FillSurface(1, Other);
  task.frame = 69;
  Draw(task);
  EXPECT_EQ(PlayView(SurfacePage(1)), PlayView(BackgroundPage()));

  // Frames 70-129: the saved view, then 14 rows of five tiles, pattern 0x704 + frame mod 3 (the
  // last row 0x700 + frame mod 3), at x = (X[k mod 6] + 1) 16 + 128 i, y = work1 32 - 90 k + 16.
  // work1 20 brings rows 4 to 7 into the view, 40 rows 11 to 13.
  const int kStep[] = {0, 1, 2, 3, 2, 1};
  for (const auto& [frame, fall] :
       {std::pair{70, 9}, std::pair{129, 9}, std::pair{100, 20}, std::pair{101, 40}}) {
    FillSurface(1, Other);
    task.frame = frame;
    task.work[1] = fall;
    Draw(task);
    Page expected = MakePage([](int x, int y) {
      return x >= 32 && x < 608 && y >= 16 && y < 368 ? Background(x, y) : Other(x, y);
    });
    for (int k = 0; k < 14; ++k) {
      for (int i = 0; i < 5; ++i) {
        PlainPicture(expected, (kStep[k % 6] + 1) * 16 + 128 * i, fall * 32 - 90 * k + 16,
                     (k == 13 ? 0x700 : 0x704) + frame % 3);
      }
    }
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "006_" + std::to_string(frame)));
  }
  FillSurface(1, Other);
  task.frame = 130;
  Draw(task);
  EXPECT_TRUE(SameFrame(MakePage(Other), SurfacePage(1), "006_130"));
}

// One piece of magic 18's composition as it should land: the pattern's two chips at block
// (0, 0) and (48, 112) of the 128 x 128 block at (x - 48, y - 112), turned about the block.
void PieceSquares(std::vector<uint8_t>& picture, int x, int y, int turn, uint8_t colour) {
  for (auto [a, b] : {std::pair{0, 0}, std::pair{48, 112}}) {
    int left = a, top = b;  // the square's corner in the turned block
    if (turn == 90) left = b, top = 127 - (a + 15);
    if (turn == 180) left = 127 - (a + 15), top = 127 - (b + 15);
    if (turn == 270) left = 127 - (b + 15), top = a;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) picture[(y - 112 + top + r) * 576 + x - 48 + left + c] = colour;
    }
  }
}

TEST_F(ViewDrawsTest, Magic018ComposesTwoTurnedPicturesAndTurnsThemOverTheView) {
  MagicEffectTask task = Task(18, 64);
  task.work[2] = 0;
  const int px[] = {288, 288, 224, 352, 224, 352, 224, 352, 224, 352};
  const int py[] = {176, 304, 240, 240, 176, 304, 176, 176, 304, 304};
  const int pc[] = {2, 3, 4, 5, 6, 7, 0, 1, 0, 1};
  const int pa[] = {0, 180, 0, 180, 0, 180, 0, 270, 90, 180};
  std::vector<uint8_t> a(576 * 352, 16), b(576 * 352, 16);
  for (int i = 0; i < 10; ++i) {
    PieceSquares(a, px[i] - 16, py[i] - 16, pa[i], static_cast<uint8_t>(40 + pc[i]));
    PieceSquares(b, px[i] - 16, py[i] - 16, pa[i], static_cast<uint8_t>(40 + (pc[i] ^ 1)));
  }
  // One step a call: 0 saves the view, 1 and 2 put it back, 3 to 7 compose two pieces each.
  for (int call = 0; call < 10; ++call, ++task.frame) {
    FillSurface(1, call == 0 ? Background : Other);
    Draw(task);
    EXPECT_EQ(task.work[2], call + 1);
    if (call == 1) {
      EXPECT_EQ(PlayView(SurfacePage(1)), PlayView(BackgroundPage()));
    }
  }
  EXPECT_TRUE(OverlayOnly());
  EXPECT_EQ(Bytes(CompositionA()), a);
  EXPECT_EQ(Bytes(CompositionB()), b);

  // Frames 100-199: every second call switches the source; an odd step takes A and latches the
  // angle from work1, an even one takes B at the latched angle.
  task.work[2] = 10;
  task.work[7] = 0;
  task.work[3] = 0;
  struct Call {
    int32_t frame, angle_in, step, angle, tally;
    bool from_a;
  };
  // The zoom: 5 shrinking by 0.2 a frame to 1 at frame 120, 1 up to 175, then growing again.
  const auto zoom = [](int32_t n) {
    return n < 120 ? 5 - (n - 100) * 0.2 : n <= 175 ? 1 : 1 + (n - 175) * 0.2;
  };
  const Call calls[] = {{100, 8, 11, 8, 1, true},    {101, 12, 11, 12, 2, true},
                        {119, 16, 12, 12, 3, false}, {120, 20, 12, 12, 4, false},
                        {175, 24, 13, 24, 5, true},  {176, 28, 13, 28, 6, true},
                        {199, 32, 14, 28, 7, false}};
  for (const Call& c : calls) {
    task.frame = c.frame;
    task.work[1] = c.angle_in;
    FillSurface(1, Other);
    Draw(task);
    EXPECT_EQ(task.work[2], c.step) << c.frame;
    EXPECT_EQ(task.work[3], c.angle) << c.frame;
    EXPECT_EQ(task.work[7], c.tally) << c.frame;
    Page expected = MakePage([](int x, int y) {
      return x >= 32 && x < 608 && y >= 16 && y < 368 ? Background(x, y) : Other(x, y);
    });
    DrawTurnedView(c.from_a ? CompositionA() : CompositionB(), c.angle, zoom(c.frame),
                   PixelView{expected.data(), 640, 480, 640});
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "018_" + std::to_string(c.frame)));
  }
  FillSurface(1, Other);
  task.frame = 200;
  Draw(task);
  EXPECT_TRUE(SameFrame(MakePage(Other), SurfacePage(1), "018_200"));
}

TEST_F(ViewDrawsTest, Magic181SavesTheViewAndOpensTheLensOverIt) {
  MagicEffectTask task = Task(181, 3);
  task.work[1] = 120;
  task.work[2] = 0;
  Draw(task);
  EXPECT_EQ(task.work[2], 1);
  EXPECT_TRUE(OverlayOnly());
  EXPECT_EQ(Bytes(GameViewSaveView()), PlayView(BackgroundPage()));
  EXPECT_TRUE(SameFrame(BackgroundPage(), SurfacePage(1), "181_frame3")) << "no lens yet";

  FillSurface(1, Other);
  Draw(task);
  EXPECT_EQ(task.work[2], 2);
  EXPECT_EQ(PlayView(SurfacePage(1)), PlayView(BackgroundPage()));

  for (int frame : {4, 299}) {
    FillSurface(1, Other);
    task.frame = frame;
    Draw(task);
    Page expected = MakePage(Other);
    DrawLens(120, GameViewSaveView(), PixelView{expected.data(), 640, 480, 640});
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "181_" + std::to_string(frame)));
    EXPECT_NE(expected, MakePage(Other));
  }
  FillSurface(1, Other);
  task.frame = 300;
  Draw(task);
  EXPECT_TRUE(SameFrame(MakePage(Other), SurfacePage(1), "181_300"));
}

TEST_F(ViewDrawsTest, Magic186HandsTheSavedViewToSurface3) {
  MagicEffectTask task = Task(186, 256);
  for (int32_t idle : {0, 3, 9}) {
    task.work[2] = idle;
    Draw(task);
    EXPECT_EQ(task.work[2], idle);
    EXPECT_FALSE(OverlayOnly());
  }
  // Step 1: the view saved, and the 307,200 bytes from GameViewSave copied into A.
  std::memset(GameViewSave + 576 * 352, 77, 307200 - 576 * 352);
  task.work[2] = 1;
  Draw(task);
  EXPECT_EQ(task.work[2], 2);
  EXPECT_TRUE(OverlayOnly());
  EXPECT_EQ(Bytes(GameViewSaveView()), PlayView(BackgroundPage()));
  EXPECT_EQ(std::memcmp(GameViewSave, GameViewSave + 307200, 307200), 0);

  // Step 2: the saved view on surface 3, the bit cleared; step 10 puts it there on every call.
  FillSurface(3, Other);
  Draw(task);
  EXPECT_EQ(task.work[2], 3);
  EXPECT_FALSE(OverlayOnly());
  EXPECT_EQ(PlayView(SurfacePage(3)), PlayView(BackgroundPage()));
  FillSurface(3, Other);
  Draw(task);
  EXPECT_EQ(PlayView(SurfacePage(3)), PlayView(MakePage(Other)));
  task.work[2] = 10;
  for (int call = 0; call < 2; ++call) {
    FillSurface(3, Other);
    Draw(task);
    EXPECT_EQ(task.work[2], 10);
    EXPECT_EQ(PlayView(SurfacePage(3)), PlayView(BackgroundPage()));
  }
}

}  // namespace
}  // namespace zr3
