// Cut-scene pictures: 'Z' images and bitmaps, the tiles a picture is cut into, the object's
// palette, white entry and colour lookup table.
#include "cutscene/pictures/demo_picture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cutscene/pack_file.h"
#include "cutscene/pictures/demo_object.h"
#include "platform/system.h"
#include "state/little_endian.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/bitmap_writer.h"
#include "tools/cutscene_archive.h"

namespace zr3 {
namespace {

std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / width);
  return p;
}

std::vector<platform::PaletteEntry> Grey(int n) {
  std::vector<platform::PaletteEntry> c;
  for (int i = 0; i < n; ++i)
    c.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
  return c;
}

TEST(DemoPicture, AZImageAndTheBitmapItHoldsGiveTheSamePicture) {
  const std::vector<uint8_t> bmp = tools::BuildBitmap8(37, 21, Gradient(37, 21), Grey(256));
  const std::optional<Bitmap8> plain = ReadDemoPicture(bmp);
  const std::optional<Bitmap8> packed = ReadDemoPicture(tools::BuildZImage(bmp));
  ASSERT_TRUE(plain);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->row_length, 40);
  EXPECT_EQ(packed->pixels, plain->pixels);
  EXPECT_EQ(packed->colours[200].red, plain->colours[200].red);
}

TEST(DemoPicture, RefusesDamagedZImagesWithoutReadingOrWritingOutsideThem) {
  const std::vector<uint8_t> bmp =
      tools::BuildBitmap8(8, 8, Gradient(8, 8), Grey(4), {.colours_used = 4});
  const std::vector<uint8_t> z = tools::BuildZImage(bmp);
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> f = z;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  std::string why;
  EXPECT_FALSE(ReadDemoPicture(with32(1, kDemoMaxPictureFile + 1), &why));
  EXPECT_EQ(why, "a 'Z' image of " + std::to_string(kDemoMaxPictureFile + 1) + " unpacked bytes (" +
                     std::to_string(kDemoMaxPictureFile) + " at most)");
  EXPECT_FALSE(ReadDemoPicture(with32(5, static_cast<uint32_t>(z.size())), &why));
  EXPECT_EQ(why, "a 'Z' image cut short");
  // An unpacked size smaller than the stream: the decoder stops at the capacity.
  EXPECT_FALSE(ReadDemoPicture(with32(1, 60), &why));
  EXPECT_FALSE(ReadDemoPicture(std::vector<uint8_t>{'Z', 1, 0}, &why));
  EXPECT_EQ(why, "a 'Z' image cut short");
  // A whole stream that unpacks to nothing: no bitmap in it.
  EXPECT_FALSE(ReadDemoPicture(
      std::vector<uint8_t>{'Z', 0, 0, 0, 0, 5, 0, 0, 0, 0x04, 0x00, 0x20, 0x00, 0x00}, &why));
  EXPECT_EQ(why, "shorter than a bitmap's headers");
}

class DemoObjectTest : public UiTest {};

// The tiles of a picture: 640 x 480 at most each, row by row, columns 640 apart.
TEST_F(DemoObjectTest, APictureIsCutIntoTilesOfAtMost640By480) {
  struct Case {
    int width, height;
    std::vector<std::array<int, 3>> tiles;  // index, width, height
  };
  const Case cases[] = {
      {641, 480, {{0, 640, 480}, {1, 4, 480}}},  // the row length 644 leaves 4 columns
      {640, 481, {{0, 640, 480}, {4, 640, 1}}},
      {1, 1, {{0, 4, 1}}},
      {2560, 1920, {{0, 640, 480}, {3, 640, 480}, {12, 640, 480}, {15, 640, 480}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height, 0);
    pixels.back() = 77;  // the bottom-right pixel
    const std::optional<Bitmap8> picture = ReadDemoPicture(
        tools::BuildBitmap8(c.width, c.height, pixels, Grey(2), {.colours_used = 2}));
    ASSERT_TRUE(picture);
    DemoObject object(0, 0, 0);
    ASSERT_TRUE(object.TakeSurfacePicture(*picture));
    EXPECT_EQ(object.visible, 1u);
    int count = 0;
    for (const auto& [n, w, h] : c.tiles) {
      EXPECT_NE(object.tiles[n], 0) << n;
      EXPECT_EQ(object.tile_width[n], w) << n;
      EXPECT_EQ(object.tile_height[n], h) << n;
    }
    for (int tile : object.tiles) count += tile != 0;
    EXPECT_EQ(count, c.width == 2560 ? 16 : static_cast<int>(c.tiles.size()));
    // The bottom-right pixel of the picture is in the last tile's last row.
    const int last = c.tiles.back()[0];
    auto lock = platform::Lock(object.tiles[last]);
    ASSERT_TRUE(lock);
    const int x = (c.width - 1) % 640;
    EXPECT_EQ(lock->bits[(c.tiles.back()[2] - 1) * lock->pitch + x], 77);
    platform::Unlock(object.tiles[last]);
  }
}

TEST_F(DemoObjectTest, PicturesBeyondFourByFourTilesAreRefused) {
  for (auto [w, h] : {std::pair{2561, 1}, std::pair{1, 1921}}) {
    const std::optional<Bitmap8> picture =
        ReadDemoPicture(tools::BuildBitmap8(w, h, {}, Grey(2), {.colours_used = 2}));
    ASSERT_TRUE(picture);
    DemoObject object(0, 0, 0);
    EXPECT_FALSE(object.TakeSurfacePicture(*picture));
    EXPECT_EQ(object.visible, 0u);
    EXPECT_FALSE(object.HasTiles());
  }
}

// Surface pictures keep 5-bit components and find white as 31 + 31 + 31; pixel-buffer pictures
// keep 8-bit components and look for a sum of 93 all the same. The last match wins.
TEST_F(DemoObjectTest, TheWhiteEntryIsTheLastThatMatches) {
  std::vector<platform::PaletteEntry> colours(256, {10, 10, 10, 0});
  colours[3] = {255, 255, 255, 0};
  colours[7] = {248, 250, 249, 0};
  colours[9] = {31, 31, 31, 0};
  colours[12] = {40, 50, 3, 0};
  const std::optional<Bitmap8> picture = ReadDemoPicture(tools::BuildBitmap8(4, 1, {}, colours));
  ASSERT_TRUE(picture);
  DemoObject surface(0, 0, 0);
  ASSERT_TRUE(surface.TakeSurfacePicture(*picture));
  EXPECT_EQ(surface.white_index, 7u);
  EXPECT_EQ(surface.palette[7], (DemoRgb{31, 31, 31}));
  DemoObject buffer(0, 0, 0);
  buffer.TakeBufferPicture(*picture);
  EXPECT_EQ(buffer.white_index, 12u);
  EXPECT_EQ(buffer.palette[7], (DemoRgb{248, 250, 249}));

  const std::optional<Bitmap8> dark =
      ReadDemoPicture(tools::BuildBitmap8(4, 1, {}, std::vector<platform::PaletteEntry>(256)));
  DemoObject none(0, 0, 0);
  ASSERT_TRUE(none.TakeSurfacePicture(*dark));
  EXPECT_EQ(none.white_index, 255u);
}

// param 2005 searches entries 2 to 4: each 5-bit colour maps to the nearest of them by the sum
// of the component distances, the first of equally near entries winning.
TEST_F(DemoObjectTest, TheColourLookupMapsEveryColourToTheNearestEntryOfTheRange) {
  std::vector<platform::PaletteEntry> colours(256, {0, 0, 0, 0});  // entries 0, 1, 5.. black
  colours[2] = {80, 0, 0, 0};                                      // 10, 0, 0 in 5 bits
  colours[3] = {0, 80, 0, 0};                                      // 0, 10, 0
  colours[4] = {248, 248, 248, 0};
  DemoObject object(0, 0, 2005);
  object.TakeBufferPicture(*ReadDemoPicture(tools::BuildBitmap8(4, 1, {}, colours)));
  ASSERT_EQ(object.lookup.size(), 32768u);
  auto at = [&](int r, int g, int b) { return object.lookup[r + 32 * g + 1024 * b]; };
  EXPECT_EQ(at(0, 0, 0), 2) << "entries 2 and 3 tie at 10: the first wins";
  EXPECT_EQ(at(10, 0, 0), 2);
  EXPECT_EQ(at(0, 11, 0), 3);
  EXPECT_EQ(at(31, 31, 31), 4);
  EXPECT_EQ(at(20, 20, 20), 4) << "33 away from white, 50 from the others";
  for (uint8_t index : object.lookup) ASSERT_TRUE(index >= 2 && index <= 4);

  DemoObject unbounded(0, 0, 200999);  // first 200, last 998: only entries up to 255 are read
  unbounded.TakeBufferPicture(*ReadDemoPicture(tools::BuildBitmap8(4, 1, {}, colours)));
  EXPECT_EQ(unbounded.lookup[0], 200);
}

// Loading through the player's files: an archive entry in the program directory holds a 'Z'
// image, and a missing entry leaves the object not visible and says so once.
TEST_F(DemoObjectTest, LoadsPicturesFromArchiveEntriesAndNamesAMissingOne) {
  const TempDir temp_dir;
  const std::string& dir = temp_dir.path();
  platform::SetProgramDirectory(dir);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const std::vector<uint8_t> bmp = tools::BuildBitmap8(6, 2, Gradient(6, 2), Grey(256));
  const std::vector<uint8_t> archive =
      tools::BuildCutsceneArchive({{"a.bmp", bmp}, {"b.z", tools::BuildZImage(bmp)}});
  std::ofstream(dir + "op_data1.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()),
             static_cast<std::streamsize>(archive.size()));
  DemoArchiveNames[0] = "op_data1.bin";

  DemoObject object(1, 0, 0);
  size_t area = 0;
  ASSERT_TRUE(object.LoadBufferPicture(dir + "00001.", &area));
  EXPECT_EQ(area, 16u);
  EXPECT_EQ(object.width, 8);
  EXPECT_EQ(object.pixels[8], Gradient(6, 2)[6]) << "row 1 starts at the row length";
  ASSERT_TRUE(object.LoadMask(dir + "00000.", &area));
  EXPECT_EQ(object.mask, object.pixels);

  DemoObject missing(0, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.LoadSurfacePicture(dir + "nothing.bmp"));
  EXPECT_FALSE(missing.LoadSurfacePicture(dir + "nothing.bmp"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: cut-scene picture " + dir + "nothing.bmp: cannot be opened\n");
  EXPECT_EQ(missing.visible, 0u);
}

// A picture of 1 MB of pixels is read in pieces of 512 KB with a 2-ms pause after each whole
// piece: two pauses, none after the rest.
TEST_F(DemoObjectTest, LargePicturesAreReadInPiecesWithAPauseAfterEachWholeOne) {
  const TempDir temp_dir;
  platform::SetProgramDirectory(temp_dir.path());
  const std::vector<uint8_t> bmp = tools::BuildBitmap8(1024, 1024, Gradient(1024, 1024), Grey(256));
  std::ofstream(temp_dir.path() + "big.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  const uint32_t before = platform::headless::VirtualNow();
  DemoObject object(0, 0, 0);
  ASSERT_TRUE(object.LoadBufferPicture(temp_dir.path() + "big.bmp"));
  EXPECT_EQ(platform::headless::VirtualNow() - before, 4u);
}

}  // namespace
}  // namespace zr3
