// The parts of the picture scenes on buffers of their own: the bounded picture view, the masked
// window, the story text's commands and the scenes' animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/scenes/scene_animation.h"
#include "effects/scenes/scene_picture.h"
#include "effects/scenes/scene_text.h"
#include "effects/scenes/scene_window.h"
#include "engine/color_tables.h"
#include "engine/input.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"
#include "state/little_endian.h"
#include "tests/support/input_globals.h"
#include "tests/support/saved_globals.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture laid out as the loads leave it, pixel (x, y) := f(x, y).
template <typename F>
Bytes Picture(uint32_t width, uint32_t height, F f) {
  // Eight header bytes come first, the width at 0 and the height at 4, then the rows without
  // padding. Widening width to size_t before the product keeps the buffer size from wrapping at 32
  // bits.
  Bytes b(8 + size_t{width} * height);
  tools::PutU32(b, 0, width);
  tools::PutU32(b, 4, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The result of f is cut to one byte, so a callback that returns more than 255 wraps instead
      // of saturating.
      b[8 + y * width + x] = static_cast<uint8_t>(f(static_cast<int>(x), static_cast<int>(y)));
    }
  }
  return b;
}

// A 640 x 480 screen with a wider pitch and a margin before it, so that a write outside the
// view shows.
struct Screen {
  // Each row has 60 bytes beyond its 640 columns. The 482 rows are one margin row, the 480 of the
  // view and one more margin row after them. The fill 0xEE (238) doubles as the background that
  // the window tests expect where nothing is drawn.
  static constexpr int kPitch = 700;
  Bytes bytes = Bytes(kPitch * 482, 0xEE);
  // The view points into bytes, so it holds only while this Screen lives and its vector is not
  // resized.
  PixelView View() { return PixelView{bytes.data() + kPitch, 640, 480, kPitch}; }
  // Coordinates are those of the view: y + 1 skips the margin row. No range is checked here, so
  // the caller keeps x and y inside the buffer.
  uint8_t& At(int x, int y) { return bytes[static_cast<size_t>(kPitch * (y + 1) + x)]; }
};

// The size in the header is a claim, and the bytes present decide how much of it is kept. With
// width 4 and 10 pixel bytes, 10 / 4 gives 2 whole rows and the last 2 bytes are dropped. A
// picture without one whole row reports 0 x 0, not 4 x 0.
TEST(ScenePicture, KeepsTheWholeRowsItsBytesHoldAndReadsZeroOutside) {
  struct Case {
    uint32_t width, height;
    size_t bytes;
    int w, h;
  };
  // Width 0 must not become a divisor. The two sizes of 0xFFFFFFFF multiply to 1 in 32 bits, so a
  // wrapped product would seem to fit into 10 bytes. The last two cases hold a header without
  // pixels and less than a header.
  for (const Case& c :
       {Case{4, 3, 8 + 12, 4, 3}, Case{4, 100, 8 + 10, 4, 2}, Case{0, 5, 8 + 10, 0, 0},
        Case{0xFFFFFFFF, 0xFFFFFFFF, 8 + 10, 0, 0}, Case{4, 3, 8, 0, 0}, Case{4, 3, 3, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.bytes);
    Bytes b(c.bytes, 7);
    // A buffer of 3 bytes has no room for the two sizes, so it keeps its fill.
    if (c.bytes >= 8) {
      tools::PutU32(b, 0, c.width);
      tools::PutU32(b, 4, c.height);
    }
    ScenePicture p(b);
    EXPECT_EQ(p.Width(), c.w);
    EXPECT_EQ(p.Height(), c.h);
    // The whole buffer was filled with 7, so a 0 shows that the coordinate was refused. Without a
    // test of x, (4, 0) in the 4 x 3 picture would read the first pixel of row 1, which is 7.
    EXPECT_EQ(p.At(c.w, 0), 0);
    EXPECT_EQ(p.At(0, c.h), 0);
    EXPECT_EQ(p.At(-1, 0), 0);
    if (c.h > 0) {
      EXPECT_EQ(p.At(c.w - 1, c.h - 1), 7);
    }
  }
}

// The arguments are source column and row, width and height, then destination column and row.
// Every pixel holds 10 * row + column, so a copied value names the place it came from.
TEST(ScenePicture, BlockCopiesStayInsideThePicture) {
  Bytes b = Picture(10, 10, [](int x, int y) { return 10 * y + x; });
  ScenePicture p(b);
  // Source column 8 would land on column -1 and columns 10 and 11 do not exist, which leaves
  // column 9 to land on column 0. Likewise rows 8 and 9 are the ones that exist, so two pixels
  // change in all.
  p.CopyBlock(8, 8, 4, 4, -1, 0);  // the source and the destination partly outside
  EXPECT_EQ(p.At(0, 0), 89);       // (9, 8) to (0, 0)
  EXPECT_EQ(p.At(1, 0), 1) << "(10, 8) lies outside: nothing copied";
  EXPECT_EQ(p.At(0, 1), 99);
  // Of the 3 x 3 block, 2 x 2 fits below and right of (8, 8). Pixel (1, 1), untouched by the first
  // copy, lands on the last one.
  p.CopyBlock(0, 0, 3, 3, 8, 8);
  EXPECT_EQ(p.At(9, 9), 11);
  EXPECT_EQ(b.size(), 108u);
}

// SetUp overwrites the global RemapTables. The saved_remap_ member is constructed before SetUp
// runs, so it is in place before the tables change.
class SceneWindowTest : public testing::Test {
  SavedGlobal<decltype(RemapTables)> saved_remap_{RemapTables};

 protected:
  void SetUp() override {
    // Light row r maps s to 200 + 8 r + s % 8, so that each row shows.
    for (int r = 0; r < 32; ++r) {
      for (int s = 0; s < 256; ++s) {
        // Rows 0 to 6 span 200 to 255. Row 7 would pass 255 and wrap to 0 .. 7, but mask values 1
        // to 7 pick rows 6 down to 0, so the checks do not meet it.
        RemapTables[r][s] = static_cast<uint8_t>(r < 8 ? 200 + 8 * r + s % 8 : 0);
      }
    }
  }
};

// The window covers screen columns 120 to 519 and rows 80 to 279, one mask pixel for each screen
// pixel. Mask 0 leaves the screen, 1 to 7 send the scene pixel through a light row, and 8 upwards
// shows it unchanged. For example, m = 1 takes row 6: 200 + 6 * 8 + 17 % 8 = 249.
TEST_F(SceneWindowTest, MaskValuesLeaveDarkenOrShowTheScenePixel) {
  // Mask column x holds value x / 10 (0 .. 39), the scene pixel is 17 everywhere.
  Bytes mask_bytes = Picture(400, 200, [](int x, int) { return x / 10; });
  Bytes scene_bytes = Picture(400, 200, [](int, int) { return 17; });
  ScenePicture mask(mask_bytes), scene(scene_bytes);
  Screen screen;
  SceneLayers layers;
  layers.picture = &scene;
  DrawSceneWindow(screen.View(), mask, layers);
  struct Case {
    int m;
    uint8_t pixel;
  };
  // m = 1 .. 7: light row 7 - m at 17 (17 % 8 = 1).
  for (const Case& c : {Case{0, 0xEE}, Case{1, 200 + 48 + 1}, Case{6, 200 + 8 + 1}, Case{7, 201},
                        Case{8, 17}, Case{14, 17}, Case{15, 17}, Case{39, 17}}) {
    SCOPED_TRACE(testing::Message() << "mask " << c.m);
    // Each mask value fills a band ten columns wide. The two checks take its first column on the
    // window's top row and its last column on the bottom row.
    EXPECT_EQ(screen.At(120 + 10 * c.m, 80), c.pixel);
    EXPECT_EQ(screen.At(120 + 10 * c.m + 9, 279), c.pixel);
  }
  // One pixel beyond each of the four sides still holds the screen's fill.
  EXPECT_EQ(screen.At(119, 80), 0xEE);
  EXPECT_EQ(screen.At(520, 80), 0xEE);
  EXPECT_EQ(screen.At(300, 79), 0xEE);
  EXPECT_EQ(screen.At(300, 280), 0xEE);
}

// Pixel takes window coordinates. The back layer adds back_y to the row, so window row 149 reads
// picture row 154, which holds 20 + 4 = 24. The front layer counts from window row front_from on,
// and its value 16 lets the back layer through.
TEST_F(SceneWindowTest, TheFrontLayerWinsUnlessTransparentAndTheGlowMarksItsPixels) {
  // Back rows hold 20 + row % 50; the front layer is transparent on even columns.
  Bytes scene_bytes = Picture(400, 600, [](int x, int y) {
    if (y >= 300) return (x % 2 == 0) ? 16 : 90;
    return 20 + y % 50;
  });
  ScenePicture scene(scene_bytes);
  SceneLayers l;
  l.picture = &scene;
  l.back_y = 5;
  l.front = true;
  l.front_y = 300;
  l.front_from = 150;
  EXPECT_EQ(l.Pixel(0, 149), 20 + 154 % 50);
  EXPECT_EQ(l.Pixel(1, 149), 20 + 154 % 50) << "above front_from";
  EXPECT_EQ(l.Pixel(0, 150), 20 + 155 % 50) << "transparent front";
  EXPECT_EQ(l.Pixel(1, 150), 90);
  // The front layer is switched off so that the glow alone decides. At row 300 the even column
  // holds 16 and keeps the back pixel, 20 + 5 = 25. The odd column holds 90, but the result is
  // glow_index: the glow picture acts as a shape and its own colour is not shown.
  l.front = false;
  l.glow = true;
  l.glow_y = 300;
  l.glow_index = 120;
  EXPECT_EQ(l.Pixel(0, 0), 25);
  EXPECT_EQ(l.Pixel(1, 0), 120);
}

// Scene 1's list as written out in full.
TEST(SceneCommands, SceneOneIsThreeGroupsOfThreeLinesThenTheClosingBlock) {
  // A 1 is followed by the screen row, the text row and the number of rows; a 2 by the screen row
  // and the number of rows; a 4 by the same three words as a 1. A 3 is a pause without operands
  // and 0 ends the list. Each group shows lines at rows 320, 342 and 364, waits five pauses, then
  // wipes 66 rows, which is three steps of 22.
  const std::vector<uint16_t> expected = {
      3, 1,   320, 100, 20, 3, 1,   342, 120, 20, 3,   1,   364, 140, 20,  3,   3,   3,   3,
      3, 2,   320, 66,  3,  1, 320, 160, 20,  3,  1,   342, 180, 20,  3,   1,   364, 200, 20,
      3, 3,   3,   3,   3,  2, 320, 66,  3,   1,  320, 220, 20,  3,   1,   342, 240, 20,  3,
      1, 364, 260, 20,  3,  3, 3,   3,   3,   2,  320, 66,  3,   4,   320, 300, 100, 0};
  const auto list = SceneCommands(1);
  EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.end()), expected);
}

TEST(SceneCommands, SceneFourStartsWithoutAPauseAndEveryListEndsWithItsClosingBlock) {
  const auto four = SceneCommands(4);
  ASSERT_GE(four.size(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(four.begin(), four.begin() + 6),
            (std::vector<uint16_t>{1, 320, 0, 20, 3, 1}));
  // Indexed by scene: the text row at which the closing block starts, then the number of wave-in
  // lines expected before it.
  const uint16_t closing[8] = {240, 300, 260, 480, 300, 260, 220, 300};
  const size_t lines[8] = {8, 9, 9, 20, 14, 9, 8, 11};
  for (int s = 0; s < 8; ++s) {
    SCOPED_TRACE(testing::Message() << "scene " << s);
    const auto list = SceneCommands(s);
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(list.end() - 6, list.end()),
              (std::vector<uint16_t>{3, 4, 320, closing[s], 100, 0}));
    size_t waves = 0;
    for (size_t i = 0; i + 4 < list.size(); ++i) {
      // The scan goes word by word without decoding lengths, so a 1 counts as a command only if a
      // screen row of 320 or more and a height of 20 stand in their places after it. The loop's
      // bound keeps i + 3 inside the list.
      if (list[i] == 1 && list[i + 1] >= 320 && list[i + 3] == 20) ++waves;
    }
    EXPECT_EQ(waves, lines[s]);
  }
  // Scene numbers run from 0 to 7; one beyond either end yields an empty list, not another scene's
  // commands.
  EXPECT_TRUE(SceneCommands(8).empty());
  EXPECT_TRUE(SceneCommands(-1).empty());
}

// SceneText is global and keeps its place in the list between steps, so each test calls Start
// before its first Step. The list, the pictures and the screen are members and stay alive through
// all the steps.
class SceneTextTest : public testing::Test {
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    // The frame picture holds 210 to 212, apart from the inks of 1 to 15, and its value depends on
    // the column. A restored pixel therefore shows both where it came from and that it kept its
    // column.
    frame_bytes_ = Picture(640, 480, [](int x, int) { return 210 + x % 3; });
    frame_ = ScenePicture(frame_bytes_);
    text_ = ScenePicture(text_bytes_);
    // Starts with no input, so that a key set earlier cannot answer the end command.
    SetFrameInput(0, 0);
  }
  SceneTextTarget Target() { return {screen_.View(), &text_, &frame_}; }
  void Start(std::vector<uint16_t> list) {
    list_ = std::move(list);
    SceneText.Reset(list_);
  }
  bool Step() { return SceneText.SceneCommandStep(Target()); }

  // Ink 9 in text column 0 and 10 of source row 30, ink 4 in column 5 of row 31.
  Bytes text_bytes_ = Picture(400, 40, [](int x, int y) {
    if (y == 30 && (x == 0 || x == 10)) return 9;
    if (y == 31 && x == 5) return 4;
    return 0;
  });
  Bytes frame_bytes_;
  ScenePicture text_, frame_;
  Screen screen_;
  std::vector<uint16_t> list_;
};

// Text column 0 belongs at screen column 120. While the wave runs, each row is shifted by its own
// offset, which shrinks with the amplitude from 15 at frame 0 to 0 at frame 15. The remaining 16
// frames change the ink alone.
TEST_F(SceneTextTest, AWaveInStartsAtFifteenPixelsWithInkOneAndSettlesOnTheText) {
  Start({1, 320, 30, 2, 3});
  // The rows are cleared because the screen's fill of 0xEE is no ink: the fade would leave it as
  // it is, as it does the 100 below.
  for (int y = 320; y < 322; ++y) {
    for (int x = 0; x < 640; ++x) screen_.At(x, y) = 0;
  }
  screen_.At(300, 320) = 10;   // old ink fades a level
  screen_.At(301, 320) = 2;    // faint ink gives way to the frame picture
  screen_.At(302, 320) = 100;  // a scene pixel stays
  screen_.At(87, 320) = 5;     // left of the trail area
  ASSERT_TRUE(Step());
  // Row 0: offset trunc(sin(0.1) x 15) = 1; row 1: trunc(sin(4 degrees + 0.1) x 15) = 2.
  EXPECT_EQ(screen_.At(121, 320), 1);
  EXPECT_EQ(screen_.At(131, 320), 1);
  EXPECT_EQ(screen_.At(127, 321), 1);
  EXPECT_EQ(screen_.At(120, 320), 210) << "a 0 under the text became the frame picture's";
  EXPECT_EQ(screen_.At(300, 320), 9);
  EXPECT_EQ(screen_.At(301, 320), 210 + 301 % 3);
  EXPECT_EQ(screen_.At(302, 320), 100);
  EXPECT_EQ(screen_.At(87, 320), 5);
  EXPECT_EQ(SceneText.amplitude, 15);

  // Frame 0 is done, so this runs frames 1 to 15.
  for (int f = 1; f < 16; ++f) ASSERT_TRUE(Step());
  EXPECT_EQ(SceneText.amplitude, 0);
  const int offset15 = static_cast<int>(std::sin(16 * 0.1) * 0);
  EXPECT_EQ(screen_.At(120 + offset15, 320), 15) << "frame 15 writes ink 15";
  for (int f = 16; f < 32; ++f) ASSERT_TRUE(Step());
  EXPECT_EQ(screen_.At(120, 320), 9) << "settled: the ink decays to the text's own value";
  EXPECT_EQ(screen_.At(125, 321), 4);
  EXPECT_EQ(SceneText.frame, 0) << "32 frames";
  // The command took four words, so the next one to read is the pause at index 4.
  EXPECT_EQ(SceneText.next, 4u);
}

// A wipe lasts 17 steps: frames 0 to 15 fade the ink one level at a time, and frame 16 copies the
// frame picture over the rows whatever they hold.
TEST_F(SceneTextTest, PausesLastTenFramesAndAWipeRestoresTheFramePictureAfterSixteen) {
  Start({3, 2, 330, 2, 0});
  for (int f = 0; f < 10; ++f) {
    ASSERT_TRUE(Step());
    EXPECT_EQ(SceneText.command, 3);
  }
  // The marks are set after the pause, just before the wipe's first frame, so that the levels can
  // be counted from a known start.
  screen_.At(200, 330) = 15;
  screen_.At(201, 331) = 1;
  screen_.At(119, 330) = 15;  // outside the wiped columns
  ASSERT_TRUE(Step());
  EXPECT_EQ(SceneText.command, 2);
  EXPECT_EQ(screen_.At(200, 330), 14);
  EXPECT_EQ(screen_.At(201, 331), 210 + 201 % 3);
  for (int f = 1; f < 16; ++f) ASSERT_TRUE(Step());
  EXPECT_EQ(screen_.At(200, 330), 210 + 200 % 3)
      << "fourteen frames fade 15 to 1, the fifteenth takes the frame picture";
  // 99 is no ink, so fading would not remove it. Its disappearance proves that the last frame
  // copies instead of fading once more.
  screen_.At(300, 330) = 99;
  ASSERT_TRUE(Step());  // frame 16: the exact copy
  for (int x = 120; x < 520; ++x) {
    ASSERT_EQ(screen_.At(x, 330), 210 + x % 3) << x;
    ASSERT_EQ(screen_.At(x, 331), 210 + x % 3) << x;
  }
  EXPECT_EQ(screen_.At(119, 330), 15);
  EXPECT_EQ(SceneText.frame, 0);
}

// Ink 9 and ink 4 stay at columns 120 and 125 from the first frame. The level rises with the frame
// but is capped by the text's value: at frame 5 it is 5 for the ink 9 and 4 for the ink 4.
TEST_F(SceneTextTest, TheClosingBlockFadesInWithoutAWaveAndTheEndWaitsForConfirmOrCancel) {
  Start({4, 400, 30, 2, 0});
  for (int y = 400; y < 402; ++y) {
    for (int x = 0; x < 640; ++x) screen_.At(x, y) = 0;
  }
  ASSERT_TRUE(Step());
  EXPECT_EQ(screen_.At(120, 400), 1);
  EXPECT_EQ(screen_.At(125, 401), 1);
  for (int f = 1; f < 6; ++f) ASSERT_TRUE(Step());
  EXPECT_EQ(screen_.At(120, 400), 5);
  EXPECT_EQ(screen_.At(125, 401), 4) << "never above the text's own value";
  for (int f = 6; f < 32; ++f) ASSERT_TRUE(Step());
  EXPECT_EQ(screen_.At(120, 400), 9);
  EXPECT_EQ(SceneText.frame, 0);

  // Other keys do not end the text. Step returns false only in a frame with confirm or cancel, and
  // the command stays 0, so once the key is released it returns true again.
  SetFrameInput(kInputUp | kInputDown, kInputUp | kInputDown);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Step());
  EXPECT_EQ(SceneText.command, 0);
  SetFrameInput(kInputCancel, kInputCancel);
  EXPECT_FALSE(Step());
  SetFrameInput(kInputConfirm, kInputConfirm);
  EXPECT_FALSE(Step());
  SetFrameInput(0, 0);
  EXPECT_TRUE(Step()) << "still the end command";
}

TEST_F(SceneTextTest, UnknownCommandsEndAtOnceAndAListReadPastItsEndIsTheEnd) {
  // 9 and 77 are no commands. Each uses up one word and one step without taking operands, so the 3
  // is reached on the third step. With no 0 in the list, the read after the pause must act as one.
  Start({9, 77, 3});
  ASSERT_TRUE(Step());
  EXPECT_EQ(SceneText.frame, 0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(SceneText.frame, 0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(SceneText.command, 3);
  for (int f = 1; f < 10; ++f) ASSERT_TRUE(Step());
  SetFrameInput(kInputConfirm, kInputConfirm);
  EXPECT_FALSE(Step());
  EXPECT_EQ(SceneText.command, 0);
}

// One cycle is 64 frames. The index climbs from 112 to 127 in frames 0 to 15, then drops a level
// every third frame from frame 16: at frame 60 it is 127 - 44 / 3 = 113. Frames 64 and 128 start
// new cycles.
TEST(SceneAnimation, SceneSixGlowsUpOverSixteenFramesAndFadesOverFortyEight) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  Bytes b = Picture(400, 600, [](int, int) { return 20; });
  ScenePicture p(b);
  SceneAnimation a(6, &p);
  std::vector<int> glow;
  for (int f = 0; f < 130; ++f) {
    a.Advance();
    // The first Advance plays frame 0, so the entry at index f is the glow of frame f.
    glow.push_back(a.Layers().glow_index);
  }
  struct Case {
    int frame, index;
  };
  for (const Case& c : {Case{0, 112}, Case{1, 113}, Case{15, 127}, Case{16, 127}, Case{17, 127},
                        Case{18, 127}, Case{19, 126}, Case{60, 113}, Case{61, 112}, Case{63, 112},
                        Case{64, 112}, Case{79, 127}, Case{128, 112}}) {
    EXPECT_EQ(glow[static_cast<size_t>(c.frame)], c.index) << "frame " << c.frame;
  }
  EXPECT_EQ(a.Layers().back_y, 58) << "the view stops at row 58";
  EXPECT_EQ(a.Layers().glow_y, 58 + 290);
}

TEST(SceneAnimation, ViewsMoveToTheirEndRows) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  // The cases share these bytes, although scenes 4 and 5 copy blocks inside their picture. With
  // one value everywhere, such a copy leaves nothing for the next case to notice.
  Bytes b = Picture(400, 1100, [](int, int) { return 20; });
  struct Case {
    int scene, start;
    int after1, after2, after_many;
  };
  // Scene 1 moves a row every other frame, so its second step still gives 89; its 90 rows are done
  // well within the 402 frames. Scene 7 adds 290 on frame 1 and on frame 401, which gives 2 + 290
  // and, at the end, 58 + 290.
  for (const Case& c :
       {Case{1, 90, 89, 89, 0}, Case{2, 0, 1, 2, 200}, Case{3, 0, 1, 2, 200},
        Case{4, 90, 89, 88, 32}, Case{5, 0, 1, 2, 90}, Case{7, 0, 1, 2 + 290, 58 + 290}}) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene);
    ScenePicture p(b);
    SceneAnimation a(c.scene, &p);
    EXPECT_EQ(a.Layers().back_y, c.start);
    a.Advance();
    EXPECT_EQ(a.Layers().back_y, c.after1);
    a.Advance();
    EXPECT_EQ(a.Layers().back_y, c.after2);
    for (int f = 0; f < 400; ++f) a.Advance();  // the last one frame 401: scene 7's lower rows
    EXPECT_EQ(a.Layers().back_y, c.after_many);
  }
}

TEST(SceneAnimation, SceneThreeRevealsTheLayerFromRow400OneRowPerTwoMoved) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  Bytes b = Picture(400, 700, [](int, int) { return 20; });
  ScenePicture p(b);
  SceneAnimation a(3, &p);
  // Seven frames move the view seven rows, and 7 / 2 = 3 rows of the front layer show. They are
  // the window's last ones, 197 to 199.
  for (int f = 0; f < 7; ++f) a.Advance();
  const SceneLayers l = a.Layers();
  EXPECT_TRUE(l.front);
  EXPECT_EQ(l.front_y, 400);
  EXPECT_EQ(l.front_from, 200 - 3);
}

TEST(SceneAnimation, SceneFourCopiesItsPhaseBlockIntoThePicture) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  // Block k of the eight lies at rows 290 + 180 (k / 2), columns 200 (k % 2); pixel = 30 + k.
  Bytes b = Picture(400, 1100, [](int x, int y) {
    if (y < 290) return 1;
    return 30 + (y - 290) / 180 * 2 + (x >= 200 ? 1 : 0);
  });
  ScenePicture p(b);
  SceneAnimation a(4, &p);
  a.Advance();
  // The block is 176 x 180 pixels at (112, 50). The checks take its first and last pixel, then the
  // columns just right and left of it, which keep their 1.
  EXPECT_EQ(p.At(112, 50), 30);
  EXPECT_EQ(p.At(112 + 175, 50 + 179), 30);
  EXPECT_EQ(p.At(112 + 176, 50), 1);
  EXPECT_EQ(p.At(111, 50), 1);
  // A phase lasts 8 frames and there are 8 of them. Frame 40 gives 40 / 8 = 5, and frame 64 wraps
  // to 0.
  for (int f = 1; f <= 8 * 5; ++f) a.Advance();  // frame 40: phase 5
  EXPECT_EQ(p.At(112, 50), 35);
  for (int f = 0; f < 8 * 3; ++f) a.Advance();  // frame 64: phase 0 again
  EXPECT_EQ(p.At(112, 50), 30);
}

// Scene 0's back layer starts at column 0 and its front layer at width - 400; every fourth frame,
// from the first, the back one moves right and the front one left, until width - 410 and 10.
TEST(SceneAnimation, SceneZeroPansItsTwoLayersEveryFourthFrameToTheirEnds) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  // Scene 0 flies its sprites along splines, so the shared spline works are reset before the
  // animation is built. Each test of scene 0 keeps this order.
  ResetSplineWorks();
  Bytes b = Picture(430, 600, [](int, int) { return 20; });
  ScenePicture p(b);
  SceneAnimation a(0, &p);
  struct Case {
    int frames, back_x, front_x;
  };
  // Moves fall on frames 0, 4, 8 and so on. After 77 calls the last frame is 76, the 20th move,
  // which brings the back layer from 0 to 430 - 410 = 20 and the front one from 30 to 10. The case
  // of 200 calls shows that both stop there.
  const Case cases[] = {{0, 0, 30}, {1, 1, 29},   {4, 1, 29},
                        {5, 2, 28}, {77, 20, 10}, {200, 20, 10}};
  int done = 0;
  for (const Case& c : cases) {
    // The same animation runs on through the cases, so their frame counts must rise.
    for (; done < c.frames; ++done) a.Advance();
    const SceneLayers l = a.Layers();
    EXPECT_EQ(l.back_x, c.back_x) << "after " << c.frames;
    EXPECT_EQ(l.front_x, c.front_x) << "after " << c.frames;
    EXPECT_EQ(l.back_y, 60);
    EXPECT_EQ(l.front_y, 308);
    EXPECT_TRUE(l.front);
    EXPECT_EQ(l.front_from, 0) << "the front layer over the whole window";
  }
}

// A phase lasts four frames, so twelve take 48 and frame 48 is back at block 0. The last row of
// blocks ends at 290 + 3 * 70 = 500, exactly the picture's height.
TEST(SceneAnimation, SceneFiveCopiesItsTwelvePhaseBlocksIntoThePicture) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  // Block k (0 .. 11) is the 88 x 70 block at column 100 (k % 4), row 290 + 70 (k / 4); pixel
  // 30 + k; 1 elsewhere.
  Bytes b = Picture(400, 500, [](int x, int y) {
    if (y < 290 || x % 100 >= 88) return 1;
    return 30 + (y - 290) / 70 * 4 + x / 100;
  });
  ScenePicture p(b);
  SceneAnimation a(5, &p);
  struct Case {
    int frame, block;
  };
  int done = 0;
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{15, 3}, Case{16, 4}, Case{44, 11},
                        Case{47, 11}, Case{48, 0}}) {
    // The comparison includes c.frame because the first call plays frame 0; frame n is on show
    // after n + 1 calls.
    for (; done <= c.frame; ++done) a.Advance();
    SCOPED_TRACE(testing::Message() << "frame " << c.frame);
    EXPECT_EQ(p.At(152, 180), 30 + c.block);
    EXPECT_EQ(p.At(152 + 87, 180 + 69), 30 + c.block);
  }
  EXPECT_EQ(p.At(152 + 88, 180), 1);
  EXPECT_EQ(p.At(152, 180 + 70), 1);
  EXPECT_EQ(p.At(151, 180), 1);
}

TEST(SceneAnimation, SceneZeroDrawsItsSecondSpriteOnlyAfterFrame100) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  ResetSplineWorks();
  // Sprite 1 (columns 0 .. 15 of row 552) in 60, sprite 2 (16 .. 31) in 61, with a transparent
  // corner; the window region holds nothing above 207.
  Bytes b = Picture(420, 600, [](int x, int y) {
    if (y >= 552 && y < 568 && x < 32) return (x % 16 == 0 && y == 552) ? 16 : (x < 16 ? 60 : 61);
    return 20;
  });
  ScenePicture p(b);
  SceneAnimation a(0, &p);
  // Counts over the whole buffer, margins included, so a sprite pixel written outside the view
  // would raise the number too.
  auto count = [](Screen& s, uint8_t v) {
    int n = 0;
    for (uint8_t px : s.bytes) n += px == v;
    return n;
  };
  for (int f = 0; f <= 100; ++f) a.Advance();
  {
    Screen s;
    // Sprites are drawn only over values below 208. The screen's fill of 238 would hide them, so
    // it is cleared first.
    std::memset(s.bytes.data(), 0, s.bytes.size());
    a.DrawSprites(s.View());
    EXPECT_EQ(count(s, 60), 255) << "the first, all but its corner";
    EXPECT_EQ(count(s, 61), 0);
  }
  a.Advance();  // frame 101: it flies, but its path starts at (464, 32), right of 384
  auto drawn = [&](uint8_t v) {
    Screen s;
    std::memset(s.bytes.data(), 0, s.bytes.size());
    a.DrawSprites(s.View());
    return count(s, v);
  };
  EXPECT_EQ(drawn(61), 0);
  // 30 flights: 4, then 3 four times, 2 four times, 1 three times, then 1 a frame at speed 4:
  // distance 4 + 12 + 8 + 3 + 18 = 45.
  for (int f = 0; f < 29; ++f) a.Advance();
  // The expected position comes from a second spline through the same six points. The distance is
  // scaled by 0.005, so 45 gives 0.225 and 200 gives 1, the end of the path. The assertion on x
  // makes sure that the sprite fits inside the 400 columns of the window.
  double x = 0, y = 0;
  const int32_t probe = AllocSplineWork();
  const double xs[6] = {464, 392, 317, 207, 114, 0}, ys[6] = {32, 71, 111, 157, 174, 179};
  SetSplinePoints(probe, xs, ys, 6);
  EvalSpline(probe, 45 * 0.005, &x, &y);
  ASSERT_LT(x, 384);
  Screen s;
  std::memset(s.bytes.data(), 0, s.bytes.size());
  a.DrawSprites(s.View());
  EXPECT_EQ(count(s, 61), 255);
  // The sprite's top left pixel is transparent, so its neighbour one column to the right shows the
  // colour and the corner keeps the cleared 0.
  EXPECT_EQ(s.At(120 + static_cast<int>(x) + 1, 80 + static_cast<int>(y)), 61);
  EXPECT_EQ(s.At(120 + static_cast<int>(x), 80 + static_cast<int>(y)), 0) << "transparent corner";
}

// The second sprite flies from frame 101: after 185 flights its distance is 200 (4, 3 x 4, 2 x 4,
// 1 x 3, then 1 a flight: 27 after 12, then 173 more), the end of its path at (0, 179); one
// flight more and it is no longer drawn.
TEST(SceneAnimation, SceneZerosSpriteIsDrawnUpToDistance200) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  ResetSplineWorks();
  // Here the second sprite is solid, so all 256 pixels count. The first sprite takes its pixels
  // from the 20 around it and does not enter the count.
  Bytes b = Picture(420, 600, [](int x, int y) { return y >= 552 && x >= 16 && x < 32 ? 61 : 20; });
  ScenePicture p(b);
  SceneAnimation a(0, &p);
  const auto drawn = [&a] {
    Screen s;
    std::memset(s.bytes.data(), 0, s.bytes.size());
    a.DrawSprites(s.View());
    int n = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) n += s.At(x, y) == 61;
    }
    return std::pair<int, uint8_t>(n, s.At(120, 80 + 179));
  };
  // The 102nd call plays frame 101, the first flight, and 184 more make 185 flights.
  for (int f = 0; f < 102 + 184; ++f) a.Advance();
  EXPECT_EQ(drawn(), (std::pair<int, uint8_t>(256, 61)));
  a.Advance();
  EXPECT_EQ(drawn().first, 0);
}

TEST(SceneAnimation, SpritesDrawOnlyOverPixelsBelow208) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  ResetSplineWorks();
  Bytes b = Picture(420, 600, [](int, int y) { return y >= 552 ? 60 : 20; });
  ScenePicture p(b);
  SceneAnimation a(0, &p);
  a.Advance();
  Screen s;
  // 208 is the lowest value that blocks a sprite. One screen row is set to 207, the highest that
  // lets it through, so at most one row of the 16 pixel wide sprite can appear.
  std::memset(s.bytes.data(), 208, s.bytes.size());
  for (int x = 0; x < 640; ++x) s.At(x, 80 + 158) = 207;
  a.DrawSprites(s.View());
  int drawn = 0;
  for (uint8_t px : s.bytes) drawn += px == 60;
  // The lower bound shows that the sprite does cross the open row at the first frame; without it,
  // a sprite that missed the row would pass as well.
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, 16);
}

}  // namespace
}  // namespace zr3
