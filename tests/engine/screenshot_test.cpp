/*
 * Checks that a screenshot is a faithful bitmap of the shown surface and the current palette,
 * written under a numbered name in the BMP folder of the program directory. The fixture points
 * that directory at a temporary one, opens a headless display and fills it with computed pixels
 * and colours, so the file's bytes can be predicted from the same formulas. SaveScreenshotAt takes
 * the time as an argument, which makes names repeatable; the other part of the name is
 * ScreenshotCounter, a global that each test starts from 0.
 */
#include "engine/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Neighbours differ by 3 across and 7 down, modulo 256, so a shifted or flipped image does not
// match: the bottom-left pixel is 25, the top-left 0.
uint8_t ShownPixel(int x, int y) {
  return static_cast<uint8_t>(x * 3 + y * 7);
}

// The fourth value, 7, must not reach the file, where the fourth byte of a colour is 0. Colour 100
// is red 100, green 155, blue 33 and is stored as 33, 155, 100, 0.
platform::PaletteEntry Colour(int i) {
  return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 3), 7};
}

// Year and second are fixed because names contain neither; the 59 would stand out if the last
// field were the second instead of the counter.
platform::LocalTime Time(int month, int day, int hour, int minute) {
  platform::LocalTime t;
  t.year = 2024;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = 59;
  return t;
}

uint32_t U32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned first, since a byte of 128 or more shifted by 24 does not
  // fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A shown page of distinct rows and a palette of distinct colours, in a program directory of the
// test's own.
class ScreenshotTest : public TempDirTest {
  SavedGlobal<uint32_t> saved_counter_{ScreenshotCounter};

 protected:
  void SetUp() override {
    // Runs before anything uses dir_, which belongs to the base class.
    TempDirTest::SetUp();
    ScreenshotCounter = 0;  // as the program starts
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(platform::OpenDisplay());
    auto lock = platform::Lock(platform::kShownSurface);
    ASSERT_TRUE(lock.has_value());
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) lock->bits[y * lock->pitch + x] = ShownPixel(x, y);
    }
    platform::Unlock(platform::kShownSurface);
    std::array<platform::PaletteEntry, 256> palette;
    for (int i = 0; i < 256; ++i) palette[i] = Colour(i);
    platform::SetPalette(0, palette);
  }
  void TearDown() override {
    platform::CloseDisplay();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  Bytes ReadFile(const std::string& name) {
    std::ifstream in(At(name), std::ios::binary);
    // A file that cannot be opened reads as empty, so tests assert the size before they index into
    // the result.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Names of everything in the directory tree, relative to it.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      names.push_back(fs::relative(e.path(), dir_).string());
    }
    // Directory iteration has no guaranteed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ScreenshotTest, WritesTheShownPageAsAnEightBitBottomUpBitmap) {
  ASSERT_TRUE(SaveScreenshotAt(Time(3, 3, 9, 5)));
  const Bytes file = ReadFile("BMP/ZR3_03-03-09-05-00.BMP");
  // 54 bytes of headers, 256 colours of 4 bytes and 640 * 480 pixels: 54 + 1024 + 307200. The
  // pixels therefore start at 1078.
  ASSERT_EQ(file.size(), 308278u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  const struct {
    size_t at;
    uint32_t value;
  } fields32[] = {{2, 308278},  {10, 1078}, {14, 40}, {18, 640}, {22, 480}, {30, 0},
                  {34, 307200}, {38, 0},    {42, 0},  {46, 0},   {50, 0}};
  for (const auto& f : fields32) EXPECT_EQ(U32(file, f.at), f.value) << "offset " << f.at;
  EXPECT_EQ(U16(file, 6), 0);
  EXPECT_EQ(U16(file, 8), 0);
  EXPECT_EQ(U16(file, 26), 1);
  EXPECT_EQ(U16(file, 28), 8);
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry c = Colour(i);
    EXPECT_EQ(Bytes(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i),
              (Bytes{c.blue, c.green, c.red, 0}))
        << "colour " << i;
  }
  EXPECT_EQ(file[1078], ShownPixel(0, 479));  // the first pixel is the bottom-left one
  EXPECT_EQ(file.back(), ShownPixel(639, 0));
  for (int row = 0; row < 480; ++row) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(file[1078 + row * 640 + x], ShownPixel(x, 479 - row)) << x << ", " << row;
    }
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BMP", "BMP/ZR3_03-03-09-05-00.BMP"}));
}

TEST_F(ScreenshotTest, TheColourTableIsThePaletteShownNow) {
  std::array<platform::PaletteEntry, 1> faded = {platform::PaletteEntry{10, 20, 30, 0}};
  platform::SetPalette(200, faded);
  ASSERT_TRUE(SaveScreenshotAt(Time(12, 31, 23, 59)));
  const Bytes file = ReadFile("BMP/ZR3_12-31-23-59-00.BMP");
  ASSERT_EQ(file.size(), 308278u);
  // Colour 200 sits 4 * 200 = 800 bytes into the table. The fixture gave it other values, so a
  // match proves that the later palette change was used.
  EXPECT_EQ(Bytes(file.begin() + 54 + 800, file.begin() + 58 + 800), (Bytes{30, 20, 10, 0}));
}

TEST_F(ScreenshotTest, TheCounterTellsShotsOfOneMinuteApart) {
  ScreenshotCounter = 0;
  ASSERT_TRUE(SaveScreenshotAt(Time(3, 3, 9, 5)));
  ASSERT_TRUE(SaveScreenshotAt(Time(3, 3, 9, 5)));
  // The counter does not restart with a new minute: the third shot is 02.
  ASSERT_TRUE(SaveScreenshotAt(Time(3, 3, 9, 6)));
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"BMP", "BMP/ZR3_03-03-09-05-00.BMP",
                                      "BMP/ZR3_03-03-09-05-01.BMP", "BMP/ZR3_03-03-09-06-02.BMP"}));
  EXPECT_EQ(ScreenshotCounter, 3u);
}

TEST(ScreenshotName, FieldsHaveTwoDigitsAtLeast) {
  const struct {
    platform::LocalTime time;
    uint32_t counter;
    const char* name;
  } cases[] = {
      {Time(3, 3, 9, 5), 0, "BMP\\ZR3_03-03-09-05-00.BMP"},
      {Time(12, 31, 23, 59), 99, "BMP\\ZR3_12-31-23-59-99.BMP"},
      {Time(1, 1, 0, 0), 100, "BMP\\ZR3_01-01-00-00-100.BMP"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenshotName(c.time, c.counter), c.name);
}

TEST_F(ScreenshotTest, AShotThatCannotBeWrittenLeavesNoFile) {
  WriteText("BMP", "a file where the folder should be");
  EXPECT_FALSE(SaveScreenshotAt(Time(3, 3, 9, 5)));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BMP"}));
  EXPECT_EQ(ScreenshotCounter, 1u);  // the counter advances all the same
}

TEST_F(ScreenshotTest, NothingIsWrittenWhileTheDisplayIsAway) {
  platform::headless::LoseDisplay();
  EXPECT_FALSE(SaveScreenshotAt(Time(3, 3, 9, 5)));
  // The folder is created even though the shot fails; only the bitmap is absent.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BMP"}));
  platform::headless::RegainDisplay();
}

}  // namespace
}  // namespace zr3
