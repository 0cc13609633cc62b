// The 8-bit bitmap reader: the layouts common tools write, and what it refuses.
#include "engine/bitmap_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/little_endian.h"
#include "tools/bitmap_writer.h"

namespace zr3 {
namespace {

// A 5 x 3 picture (rows of 8 bytes once padded) whose pixel (x, y) is 10 y + x + 1.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
// Rows run top first with no padding, 15 bytes in all. Every value is non-zero (1..5, 11..15,
// 21..25), so a padding byte of 0 can't pass for a pixel.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> p;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p.push_back(static_cast<uint8_t>(10 * y + x + 1));
  return p;
}
// Red rises while blue falls, so swapped channels show up in the checks. Green wraps past entry
// 127: entry 255 is red 255, green 254 (510 - 256), blue 0.
std::vector<platform::PaletteEntry> Colours(int n) {
  std::vector<platform::PaletteEntry> c;
  for (int i = 0; i < n; ++i)
    c.push_back(
        {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(255 - i), 0});
  return c;
}

TEST(BitmapFile, ReadsTheLayoutsToolsWriteTopRowFirstWithThePaddingInTheRow) {
  struct Case {
    const char* name;
    tools::BitmapOptions options;
    // Both the length of the table handed to the writer and the count the reader must report.
    int colours;
  };
  const Case cases[] = {
      {"bottom-up, full table", {}, 256},
      {"top-down", {.top_down = true}, 256},
      {"short table of 40 colours", {.colours_used = 40}, 40},
      {"a table of one colour", {.colours_used = 1}, 1},
      {"a 124-byte header", {.info_bytes = 124}, 256},
      {"a 108-byte header, top-down, 16 colours",
       {.top_down = true, .colours_used = 16, .info_bytes = 108},
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<platform::PaletteEntry> colours = Colours(c.colours);
    const std::vector<uint8_t> file =
        tools::BuildBitmap8(kWidth, kHeight, Pixels(), colours, c.options);
    std::string why;
    const std::optional<Bitmap8> bitmap = ReadBitmap8(file, &why);
    ASSERT_TRUE(bitmap) << why;
    EXPECT_EQ(bitmap->width, 5);
    EXPECT_EQ(bitmap->row_length, 8);
    EXPECT_EQ(bitmap->height, 3);
    EXPECT_EQ(bitmap->colour_count, c.colours);
    // The same bytes are expected in every case, so the stored row order must not reach the
    // caller. The three zeros that end each row are the padding from 5 up to 8 bytes.
    EXPECT_EQ(bitmap->pixels, (std::vector<uint8_t>{1,  2,  3,  4,  5,  0, 0, 0,  //
                                                    11, 12, 13, 14, 15, 0, 0, 0,  //
                                                    21, 22, 23, 24, 25, 0, 0, 0}));
    const platform::PaletteEntry last = bitmap->colours[c.colours - 1];
    EXPECT_EQ(last.red, c.colours - 1);
    EXPECT_EQ(last.green, static_cast<uint8_t>(2 * (c.colours - 1)));
    EXPECT_EQ(last.blue, 255 - (c.colours - 1));
    // A full table has no entry after its last one. For 40 colours, entry 40 would have blue 215
    // if the pattern went on, so 0 shows that nothing was read into it.
    if (c.colours < 256) {
      EXPECT_EQ(bitmap->colours[c.colours].blue, 0) << "beyond the table";
    }
  }
}

// A width that is a multiple of 4 has no padding; a pixel offset that points into the colour
// table is not believed, and the pixels are taken from after the table.
TEST(BitmapFile, ReadsUnpaddedRowsAndPixelsAfterTheTableWhenTheOffsetIsWrong) {
  const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> file = tools::BuildBitmap8(4, 2, pixels, Colours(2), {.colours_used = 2});
  // The offset is a four-byte little-endian field. Changing its low byte is enough, since the true
  // value (14 + 40 + 2 * 4 = 62) leaves the upper bytes zero.
  file[10] = 20;  // the pixel offset, now inside the headers
  const std::optional<Bitmap8> bitmap = ReadBitmap8(file);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->row_length, 4);
  EXPECT_EQ(bitmap->pixels, pixels);
}

TEST(BitmapFile, RefusesWhatItCannotReadSayingWhy) {
  const std::vector<uint8_t> good =
      tools::BuildBitmap8(kWidth, kHeight, Pixels(), Colours(4), {.colours_used = 4});
  // Returns a copy of the good file with one little-endian field overwritten, so each case has a
  // single fault. The bit count is a two-byte field and needs bytes = 2, or the write would spill
  // into the compression method at 30.
  auto with = [&](size_t at, uint32_t value, size_t bytes = 4) {
    std::vector<uint8_t> f = good;
    for (size_t i = 0; i < bytes; ++i) f[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return f;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;
  };
  // The headers take 54 bytes and the four colours 16, so cuts at 53 and 60 fall inside the
  // headers and the table. Dropping the final byte removes only padding, yet the file is refused.
  // 257 colours would also overrun this file, so the count must be checked before the table's
  // length. The huge height times 8 bytes a row doesn't fit in 32 bits: a wrapped product would be
  // -8 and could pass a size check.
  const Case cases[] = {
      {"4 bits a pixel", with(28, 4, 2), "4 bits a pixel (only 8-bit pictures are read)"},
      {"24 bits a pixel", with(28, 24, 2), "24 bits a pixel (only 8-bit pictures are read)"},
      {"RLE8", with(30, 1), "compressed pixels (method 1; only uncompressed pictures are read)"},
      {"257 colours", with(46, 257), "257 colours (256 at most)"},
      {"width 0", with(18, 0), "a size of 0 x 3 pixels"},
      {"width -1", with(18, 0xFFFFFFFF), "a size of -1 x 3 pixels"},
      {"height 0", with(22, 0), "a size of 5 x 0 pixels"},
      {"a core header", with(14, 12), "an information header of 12 bytes (40 or more are read)"},
      {"no BM", with(0, 'X', 1), "not a Windows bitmap (no \"BM\")"},
      {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
       "its pixel rows are cut short"},
      {"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 60),
       "its colour table is cut short"},
      {"headers cut short", std::vector<uint8_t>(good.begin(), good.begin() + 53),
       "shorter than a bitmap's headers"},
      {"a huge height", with(22, 0x7FFFFFFF), "its pixel rows are cut short"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadBitmap8(c.file, &why)) << c.name;
    // The whole message is compared, so rewording one in the reader means changing it here too.
    EXPECT_EQ(why, c.why) << c.name;
  }
}

}  // namespace
}  // namespace zr3
