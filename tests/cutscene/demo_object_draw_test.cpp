// Drawing cut-scene objects onto a surface, pixel by pixel: the dithers by power, the colour
// key, the rectangle fill, the repetition, the wave, the translucent blend and the clipping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "cutscene/pictures/demo_object.h"
#include "tests/support/ui_fixture.h"
#include "tools/bitmap_writer.h"

namespace zr3 {
namespace {

constexpr int kSurface = 4;
constexpr uint8_t kBack = 9;
constexpr uint8_t kWhite = 250;

// The 4 x 4 threshold matrix as the drawing rules give it.
constexpr int kT[4][4] = {{12, 4, 9, 1}, {6, 16, 8, 14}, {10, 2, 11, 3}, {7, 13, 5, 15}};

std::vector<platform::PaletteEntry> PaletteWithWhiteAt(int white) {
  std::vector<platform::PaletteEntry> c(256, {40, 40, 40, 0});
  c[white] = {255, 255, 255, 0};
  return c;
}

// A surface picture of width x height pixels made by f(x, y).
template <typename F>
void Take(DemoObject& object, int width, int height, F f) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(f(x, y)));
  const std::optional<Bitmap8> picture =
      ReadBitmap8(tools::BuildBitmap8(width, height, pixels, PaletteWithWhiteAt(kWhite)));
  ASSERT_TRUE(picture);
  ASSERT_TRUE(object.TakeSurfacePicture(*picture));
}

class DemoObjectDrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FillSurface(kSurface, [](int, int) { return kBack; });
  }
  Page Drawn() { return SurfacePage(kSurface); }
};

TEST_F(DemoObjectDrawTest, DitherOverShowsPowerOverFourOfEachBlockOfSixteen) {
  for (int power : {0, 3, 4, 7, 8, 32, 60, 63, 64}) {
    SCOPED_TRACE(power);
    FillSurface(kSurface, [](int, int) { return kBack; });
    DemoObject object(0, 0, 0);
    Take(object, 8, 8, [](int, int) { return 200; });
    object.Draw(kSurface, 100, 50, kDemoModePlain, power);
    const Page page = Drawn();
    const int level = power == 64 ? 16 : power / 4;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool on = power != 0 && level >= kT[y % 4][x % 4];
        ASSERT_EQ(PageAt(page, 100 + x, 50 + y), on ? 200 : kBack) << x << "," << y;
      }
    }
    EXPECT_EQ(PageAt(page, 108, 50), kBack);
  }
}

TEST_F(DemoObjectDrawTest, DitherTowardWhiteWritesEveryPixelAndTheColourKeyPlaysNoPart) {
  for (int power : {65, 67, 96, 124, 127}) {
    SCOPED_TRACE(power);
    DemoObject object(1, 200, 0);  // the picture is all key colour
    Take(object, 4, 4, [](int, int) { return 200; });
    EXPECT_EQ(object.white_index, kWhite);
    object.Draw(kSurface, 0, 0, kDemoModePlain, power);
    const Page page = Drawn();
    const int level = (127 - power) / 4;
    int shown = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool on = level >= kT[y][x];
        shown += on;
        ASSERT_EQ(PageAt(page, x, y), on ? 200 : kWhite) << x << "," << y;
      }
    }
    EXPECT_EQ(shown, power == 96 ? 7 : level);
  }
}

// With the key on, key pixels are skipped by every copy, and the dither's column counts only
// the pixels that are not key: every other pixel is key here, so the matrix columns 0 to 3 fall
// on picture columns 1, 3, 5, 7.
TEST_F(DemoObjectDrawTest, TheColourKeySkipsKeyPixelsAndTheDitherCountsOnlyTheOthers) {
  DemoObject object(1, 16, 0);
  Take(object, 8, 4, [](int x, int) { return x % 2 == 0 ? 16 : 30 + x; });
  object.Draw(kSurface, 0, 0, kDemoModePlain, 64);
  Page page = Drawn();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(PageAt(page, x, 2), x % 2 == 0 ? kBack : 30 + x) << x;

  FillSurface(kSurface, [](int, int) { return kBack; });
  object.Draw(kSurface, 0, 0, kDemoModePlain, 4);  // level 1: row 0, matrix column 3
  page = Drawn();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PageAt(page, x, y), y == 0 && x == 7 ? 37 : kBack) << x << "," << y;

  DemoObject unkeyed(0, 16, 0);
  Take(unkeyed, 8, 4, [](int x, int) { return x % 2 == 0 ? 16 : 30 + x; });
  unkeyed.Draw(kSurface, 0, 0, kDemoModePlain, 64);
  EXPECT_EQ(PageAt(Drawn(), 0, 0), 16);
}

// Repetition at a power other than 64 dithers without the key test: the key colour is drawn on
// the on positions like any other; at 64 the key holds.
TEST_F(DemoObjectDrawTest, RepetitionDithersWithoutTheColourKey) {
  DemoObject object(1, 16, 0);
  Take(object, 640, 4, [](int, int) { return 16; });
  object.Draw(kSurface, 0, 0, kDemoModeRepeat, 64);
  EXPECT_EQ(PageAt(Drawn(), 5, 1), kBack) << "the key holds at 64";
  object.Draw(kSurface, 0, 0, kDemoModeRepeat, 32);  // level 8
  const Page page = Drawn();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PageAt(page, x, y), 8 >= kT[y][x % 4] ? 16 : kBack) << x << "," << y;
}

// A solid rectangle fills its clip rectangle with the white entry (255 unless a loader found
// another): wholly at power 64 and above, in a checker at power 32.
TEST_F(DemoObjectDrawTest, ARectangleFillsItsClipRectangleDitheredByPower) {
  for (int power : {127, 64, 32, 4}) {
    SCOPED_TRACE(power);
    FillSurface(kSurface, [](int, int) { return kBack; });
    DemoObject rect(0, 0, 0);
    rect.MakeRectangle();
    rect.clip = {100, 20, 300, 60};
    rect.Draw(kSurface, 55, 66, kDemoModePlain, power);
    const Page page = Drawn();
    for (int y = 18; y < 62; ++y) {
      for (int x = 98; x < 302; ++x) {
        const bool inside = x >= 100 && x < 300 && y >= 20 && y < 60;
        const int r = (y - 20) & 3, c = (x - 100) & 3;
        bool on = inside;
        if (power == 32) on = inside && (r % 2 == 0 ? c % 2 == 1 : c % 2 == 0);
        if (power == 4) on = inside && r == 0 && c == 3;
        ASSERT_EQ(PageAt(page, x, y), on ? 255 : kBack) << x << "," << y;
      }
    }
  }
}

// An 800-pixel picture repeats every 800 pixels from its column x to both sides: at x = -100
// copies lie at -100 and 700, at -700 at -700 and 100, at 500 at -300 and 500.
TEST_F(DemoObjectDrawTest, RepetitionCoversTheScreenWhateverTheStartingColumn) {
  DemoObject object(0, 0, 0);
  Take(object, 800, 2, [](int x, int) { return 1 + x / 100; });
  struct Case {
    int x;
    std::vector<std::pair<int, int>> columns;  // screen column, picture column
  };
  const Case cases[] = {
      {-100, {{0, 100}, {639, 739}}},
      {-700, {{0, 700}, {99, 799}, {100, 0}, {639, 539}}},
      {500, {{0, 300}, {499, 799}, {500, 0}, {639, 139}}},
  };
  for (const Case& c : cases) {
    FillSurface(kSurface, [](int, int) { return kBack; });
    object.Draw(kSurface, c.x, 10, kDemoModeRepeat, 64);
    const Page page = Drawn();
    for (auto [screen, picture] : c.columns) {
      EXPECT_EQ(PageAt(page, screen, 11), 1 + picture / 100) << c.x << ": " << screen;
    }
    EXPECT_EQ(PageAt(page, 0, 12), kBack);
  }

  DemoObject narrow(0, 0, 0);
  Take(narrow, 7, 1, [](int x, int) { return 40 + x; });  // row length 8
  FillSurface(kSurface, [](int, int) { return kBack; });
  narrow.Draw(kSurface, 3, 0, kDemoModeRepeat, 64);
  const Page repeated = Drawn();
  for (int x = 0; x < 640; ++x) {
    const int column = ((x - 3) % 8 + 8) % 8;  // the padding column 7 holds 0
    ASSERT_EQ(PageAt(repeated, x, 0), column == 7 ? 0 : 40 + column) << x;
  }
}

// The row drawn at screen row y is shifted by sin((its row in the tile + phase + y) x 3.14 / 180).
TEST_F(DemoObjectDrawTest, TheWaveShiftsEachRowBySineOfItsRowAndThePhase) {
  struct Case {
    int power, y, phase;  // phase = power x 360 / 128
  };
  for (const Case& c : {Case{32, 0, 90}, Case{1, 0, 2}, Case{1, 30, 2}, Case{100, 10, 281}}) {
    const int power = c.power, y = c.y, phase = c.phase;
    SCOPED_TRACE(testing::Message() << power << " at " << y);
    FillSurface(kSurface, [](int, int) { return kBack; });
    DemoObject object(0, 0, 0);
    Take(object, 64, 40, [](int x, int) { return 100 + x; });
    object.Draw(kSurface, 200, y, kDemoModeWave, power);
    const Page page = Drawn();
    for (int row = 0; row < 40; ++row) {
      const int shift = static_cast<int>(std::sin((row + phase + y) * 3.14 / 180) * 10);
      for (int c = 0; c < 64; ++c) {
        const int source = c + shift;
        const int expected = source >= 0 && source < 64 ? 100 + source : kBack;
        ASSERT_EQ(PageAt(page, 200 + c, y + row), expected) << row << "," << c;
      }
    }
    if (power == 32) {
      EXPECT_EQ(PageAt(page, 200, 0), 109) << "sin(90 x 3.14 / 180) x 10 truncates to 9";
    }
  }
}

// Clip rectangles beyond the screen are taken as the screen; a picture partly left of or above
// its clip rectangle shows from the clipped corner; a tile beyond 640 or 480 is not drawn.
TEST_F(DemoObjectDrawTest, ClippingKeepsEveryWriteInsideTheClipAndTheScreen) {
  DemoObject object(0, 0, 0);
  Take(object, 700, 500, [](int x, int y) { return (x + 3 * y) % 200 + 1; });
  object.clip = {-50, -40, 9000, 9000};
  object.Draw(kSurface, -10, -20, kDemoModePlain, 32);
  object.Draw(kSurface, -10, -20, kDemoModePlain, 64);
  Page page = Drawn();
  EXPECT_EQ(PageAt(page, 0, 0), (10 + 3 * 20) % 200 + 1);
  EXPECT_EQ(PageAt(page, 639, 479), (649 + 3 * 499) % 200 + 1);

  FillSurface(kSurface, [](int, int) { return kBack; });
  object.clip = {100, 100, 104, 102};
  object.Draw(kSurface, 90, 95, kDemoModePlain, 64);
  page = Drawn();
  int drawn = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (PageAt(page, x, y) != kBack) {
        ++drawn;
        EXPECT_EQ(PageAt(page, x, y), (x - 90 + 3 * (y - 95)) % 200 + 1);
      }
  EXPECT_EQ(drawn, 8);

  FillSurface(kSurface, [](int, int) { return kBack; });
  object.clip = {0, 0, 640, 480};
  object.Draw(kSurface, 641, 0, kDemoModePlain, 32);
  object.Draw(kSurface, 0, 481, kDemoModePlain, 127);
  object.Draw(kSurface, 0, 0, 3, 64);  // no such mode
  EXPECT_EQ(Drawn(), MakePage([](int, int) { return kBack; }));

  object.width = 0;  // a picture of no width never divides
  object.Draw(kSurface, 0, 0, kDemoModeRepeat, 64);
}

// Pixel-buffer pictures: power 64 copies every pixel (no key); mode 4 mixes the colours of the
// destination and the picture at weights 16 - power / 4 and power / 4 and looks the mix up.
TEST_F(DemoObjectDrawTest, BufferPicturesCopyPlainlyAndBlendTranslucently) {
  std::vector<platform::PaletteEntry> colours(256, {0, 0, 0, 0});
  colours[1] = {248, 0, 0, 0};
  colours[2] = {0, 0, 248, 0};
  colours[3] = {128, 0, 120, 0};  // 16, 0, 15 in 5 bits
  colours[kBack] = {0, 0, 248, 0};
  std::vector<uint8_t> pixels(8 * 2, 1);
  DemoObject object(1, 1, 1004);  // the lookup searches entries 1 to 3
  object.TakeBufferPicture(*ReadBitmap8(tools::BuildBitmap8(8, 2, pixels, colours)));
  object.Draw(kSurface, 10, 10, kDemoModePlain, 64);
  EXPECT_EQ(PageAt(Drawn(), 10, 10), 1) << "key ignored";

  FillSurface(kSurface, [](int, int) { return kBack; });
  object.Draw(kSurface, 10, 10, kDemoModeTranslucent, 32);
  // level 8: red (248 x 8) / 128 = 15, blue (248 x 8) / 128 = 15: nearest entry 3 (16, 0, 15).
  EXPECT_EQ(PageAt(Drawn(), 10, 10), 3);
  EXPECT_EQ(PageAt(Drawn(), 17, 11), 3);
  EXPECT_EQ(PageAt(Drawn(), 18, 11), kBack);

  FillSurface(kSurface, [](int, int) { return kBack; });
  object.Draw(kSurface, 10, 10, kDemoModeTranslucent, 100);  // drawn as at 64
  EXPECT_EQ(PageAt(Drawn(), 12, 10), 1);
}

// The blend weighs each component of the destination's and the source's colour by 16 - level
// and level over 128 and looks the 5-bit mix up at red + 32 green + 1024 blue: a lookup that
// holds one component of its index shows each mix apart.
TEST(DemoBlitters, TheTranslucentBlendMixesEachComponentAndLooksItUp) {
  std::array<DemoRgb, 256> palette{};
  palette[1] = {200, 100, 40};  // the destination's colour
  palette[2] = {16, 250, 130};  // the source's
  // Level 5: red (200 x 11 + 16 x 5) / 128 = 17, green (100 x 11 + 250 x 5) / 128 = 18, blue
  // (40 x 11 + 130 x 5) / 128 = 8.
  const uint8_t expected[3] = {17, 18, 8};
  for (int component = 0; component < 3; ++component) {
    std::vector<uint8_t> lookup(32 * 32 * 32);
    for (size_t i = 0; i < lookup.size(); ++i) {
      lookup[i] = static_cast<uint8_t>(component == 0   ? i % 32
                                       : component == 1 ? i / 32 % 32
                                                        : i / 1024);
    }
    uint8_t to[4] = {1, 1, 1, 1};
    uint8_t from[4] = {2, 2, 2, 2};
    TranslucentBlend(PixelView{to, 4, 1, 4}, 0, 0, PixelView{from, 4, 1, 4}, {0, 0, 4, 1}, 5,
                     palette, lookup);
    EXPECT_EQ(to[0], expected[component]) << component;
    EXPECT_EQ(to[3], expected[component]) << component;
  }
}

}  // namespace
}  // namespace zr3
