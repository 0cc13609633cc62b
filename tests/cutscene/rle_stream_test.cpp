// RLE animation streams: the record code, streamed and in-memory streams, their seeks and steps,
// and damaged streams.
#include "cutscene/rle_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/cutscene_archive.h"
#include "tools/rle_stream_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;

// 10, 11, ..., 21: twelve pixels that tell every source position apart.
Bytes Ramp() {
  Bytes picture(12);
  std::iota(picture.begin(), picture.end(), 10);
  return picture;
}

TEST(RleRecord, EachCodeChangesThePictureItsWay) {
  struct Case {
    const char* what;
    Bytes code;
    Bytes expected;
  };
  const Case cases[] = {
      {"literals 0 and 251", {0, 251, 7}, {0, 251, 7, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"skip keeps the picture", {252, 2, 1}, {10, 11, 1, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"run of ten", {253, 10, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 20, 21}},
      {"run of zero", {253, 0, 7, 1}, {1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"copy back d 4 c 4 repeats four",
       {252, 4, 254, 4, 0, 4},
       {10, 11, 12, 13, 10, 11, 12, 13, 18, 19, 20, 21}},
      // One group of four read from p - 1 before it is written, then the next group.
      {"copy back d 1 c 8",
       {252, 1, 254, 1, 0, 8},
       {10, 10, 11, 12, 13, 13, 15, 16, 17, 19, 20, 21}},
      // One group, then the last two bytes one by one.
      {"copy back d 2 c 6",
       {252, 2, 254, 2, 0, 6},
       {10, 11, 10, 11, 12, 13, 12, 13, 18, 19, 20, 21}},
      {"copy back d 3 c 5",
       {252, 3, 254, 3, 0, 5},
       {10, 11, 12, 10, 11, 12, 13, 11, 18, 19, 20, 21}},
      {"copy forward d 4 c 3", {255, 4, 0, 3}, {14, 15, 16, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"copy forward d 1 c 5", {255, 1, 0, 5}, {11, 12, 13, 14, 15, 15, 16, 17, 18, 19, 20, 21}},
      {"skips of 255 leave it", {252, 255, 252, 255, 252, 255}, Ramp()},
      {"decoding stops at the end",
       {252, 11, 1, 2, 3},
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1}},
  };
  for (const Case& c : cases) {
    Bytes picture = Ramp();
    EXPECT_TRUE(DecodeRleRecord(c.code, picture)) << c.what;
    EXPECT_EQ(picture, c.expected) << c.what;
  }
}

TEST(RleRecord, DistanceAndCountTakeTheirHighBitsFromTheMiddleByte) {
  // 512 pixels; at p = 256 a copy of d = 0x100 and c = 0x100 takes the first half.
  Bytes picture(512);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
  Bytes expected = picture;
  std::copy(picture.begin(), picture.begin() + 256, expected.begin() + 256);
  EXPECT_TRUE(DecodeRleRecord(Bytes{252, 255, 252, 1, 254, 0x00, 0x11, 0x00}, picture));
  EXPECT_EQ(picture, expected);
  // Forward: d = 0x100 + 0xFF, c = 0x200 + 1 = 513, cut at the picture's end after 489.
  Bytes forward(1000, 0);
  forward[999] = 9;
  forward[0x1FF] = 5;
  EXPECT_FALSE(DecodeRleRecord(Bytes{255, 0xFF, 0x12, 0x01}, forward));
  EXPECT_EQ(forward[0], 5);
  EXPECT_EQ(forward[999 - 0x1FF], 9);
  EXPECT_EQ(forward[999 - 0x1FF + 1], 0);
}

// Bit 3 of each nibble of the middle byte: 0x8F gives a distance of 0x800 and a count of 0xF00,
// 0xF8 a distance of 0xF00 and a count of 0x800.
TEST(RleRecord, CountsAndDistancesReachTheirTwelfthBit) {
  Bytes start(8192);
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 13 + i / 256);
  Bytes to_4096;  // sixteen skips of 255 and one of 16
  for (int k = 0; k < 16; ++k) to_4096.insert(to_4096.end(), {252, 255});
  to_4096.insert(to_4096.end(), {252, 16});

  // Backward from p = 4096: 3840 pixels, each from 2048 before it (so the copied part repeats).
  Bytes backward_code = to_4096;
  backward_code.insert(backward_code.end(), {254, 0x00, 0x8F, 0x00});
  Bytes backward = start;
  EXPECT_TRUE(DecodeRleRecord(backward_code, backward));
  Bytes want = start;
  for (size_t i = 4096; i < 4096 + 3840; ++i) want[i] = want[i - 2048];
  EXPECT_EQ(backward, want);

  // Forward from p = 0: 2048 pixels from 3840 ahead.
  Bytes forward = start;
  EXPECT_TRUE(DecodeRleRecord(Bytes{255, 0x00, 0xF8, 0x00}, forward));
  want = start;
  std::copy(start.begin() + 3840, start.begin() + 3840 + 2048, want.begin());
  EXPECT_EQ(forward, want);
}

TEST(RleRecord, CodeThatLeavesThePictureStopsAtItsEdge) {
  struct Case {
    const char* what;
    Bytes code;
    Bytes expected;
  };
  const Case cases[] = {
      {"run past the end", {252, 10, 253, 5, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 9, 9}},
      {"copy from before the start", {252, 1, 254, 2, 0, 1, 1}, Ramp()},
      {"copy from past the end", {252, 8, 255, 5, 0, 1}, Ramp()},
      {"copy source runs past the end",
       {252, 8, 255, 2, 0, 4},
       {10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 20, 21}},
      {"copy destination runs past the end",
       {252, 10, 254, 10, 0, 5},
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10, 11}},
      {"code cut short", {1, 253, 5}, {1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
  };
  for (const Case& c : cases) {
    Bytes picture = Ramp();
    EXPECT_FALSE(DecodeRleRecord(c.code, picture)) << c.what;
    EXPECT_EQ(picture, c.expected) << c.what;
  }
}

// Streams of 8 x 4 pixels. Record k turns the whole picture to the value k + 1; padding after
// the code keeps an in-memory stream's last records away from the end margin it never plays.
class RleStreamTest : public TempDirTest {
 protected:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 4;

  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
  }

  static Bytes FillRecord(uint8_t value, size_t padding = 60) {
    Bytes record = {253, kWidth * kHeight, value};
    record.resize(record.size() + padding, 0);
    return record;
  }

  static Bytes Stream(const std::vector<Bytes>& records) {
    std::array<tools::RgbColor, 256> colors{};
    return tools::BuildRleStream(kWidth, kHeight, colors, records);
  }

  static Bytes Filled(int records) {
    std::vector<Bytes> list;
    for (int k = 0; k < records; ++k) list.push_back(FillRecord(static_cast<uint8_t>(k + 1)));
    return Stream(list);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(tools::WriteFileBytes(At(name), bytes));
  }

  // The record the picture shows (all pixels alike), or -1.
  static int Shown(const RleStream& stream) {
    const std::span<const uint8_t> pixels = stream.pixels();
    if (pixels.empty() ||
        !std::all_of(pixels.begin(), pixels.end(), [&](uint8_t v) { return v == pixels[0]; })) {
      return -1;
    }
    return pixels[0] - 1;
  }
};

TEST_F(RleStreamTest, StreamedStreamShowsRecordZeroUntilItsFirstFrameThenOneRecordAFrame) {
  Write("s.rle", Filled(10));
  RleStream stream;
  ASSERT_TRUE(stream.Open(dir_ + "s.rle", 30));
  EXPECT_FALSE(stream.in_memory());
  EXPECT_EQ(stream.width(), kWidth);
  EXPECT_EQ(stream.height(), kHeight);
  ASSERT_TRUE(stream.Seek(0));
  // Record 0 during relative frames 0 to 3, record k at 3 + k, the last one from frame 12 on.
  const int expected[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9};
  for (int frame = 0; frame < 15; ++frame) {
    stream.Step(frame);
    EXPECT_EQ(Shown(stream), expected[frame]) << "frame " << frame;
  }
}

TEST_F(RleStreamTest, SeeksOfStreamedAndInMemoryStreamsDifferByOneRecord) {
  Write("s.rle", Filled(12));
  struct Case {
    uint32_t param;
    int after_seek_10;
    int after_step_11;
    int after_seek_2;
  };
  // Only a last digit 1 holds the stream in memory.
  const Case cases[] = {{30, 7, 8, 0}, {31, 6, 7, 0}, {32, 7, 8, 0}};
  for (const Case& c : cases) {
    RleStream stream;
    ASSERT_TRUE(stream.Open(dir_ + "s.rle", c.param));
    EXPECT_EQ(stream.in_memory(), c.param == 31);
    ASSERT_TRUE(stream.Seek(10));
    EXPECT_EQ(Shown(stream), c.after_seek_10) << c.param;
    EXPECT_EQ(stream.current_frame(), 10);
    stream.Step(11);
    EXPECT_EQ(Shown(stream), c.after_step_11) << c.param;
    stream.Step(11);  // the same frame again reads nothing
    EXPECT_EQ(Shown(stream), c.after_step_11) << c.param;
    ASSERT_TRUE(stream.Seek(2));
    EXPECT_EQ(Shown(stream), c.after_seek_2) << c.param;
    EXPECT_EQ(stream.current_frame(), 3);
  }
}

// A streamed stream sleeps 1 ms before it decodes each record it steps to and the decoder 1 ms
// after (2 in all); one held in memory sleeps only the decoder's 1 ms.
TEST_F(RleStreamTest, EachRecordSteppedToSleepsAsItsStreamIsHeld) {
  Write("s.rle", Filled(6));
  for (auto [param, per_record] : {std::pair{0u, 2u}, std::pair{1u, 1u}}) {
    RleStream stream;
    ASSERT_TRUE(stream.Open(dir_ + "s.rle", param));
    ASSERT_TRUE(stream.Seek(0));
    const uint32_t before = platform::headless::VirtualNow();
    stream.Step(3);
    EXPECT_EQ(Shown(stream), 3);
    EXPECT_EQ(platform::headless::VirtualNow() - before, 3 * per_record) << param;
  }
}

TEST_F(RleStreamTest, SeekDecodesOnlyTheRecordOfItsFrameOntoThePictureShown) {
  // Record 0 fills with 1; record k (1 to 6) sets pixel k to 10 + k.
  std::vector<Bytes> records = {FillRecord(1, 0)};
  for (uint8_t k = 1; k <= 6; ++k) records.push_back({252, k, static_cast<uint8_t>(10 + k)});
  Write("d.rle", Stream(records));
  RleStream stream;
  ASSERT_TRUE(stream.Open(dir_ + "d.rle", 0));
  Bytes expected(kWidth * kHeight, 1);
  ASSERT_TRUE(stream.Seek(5));
  expected[5] = 15;
  EXPECT_EQ(Bytes(stream.pixels().begin(), stream.pixels().end()), expected);
  stream.Step(6);
  expected[6] = 16;
  EXPECT_EQ(Bytes(stream.pixels().begin(), stream.pixels().end()), expected);
  stream.Seek(-1);  // shows what it showed
  EXPECT_EQ(stream.pixels()[6], 16);
}

TEST_F(RleStreamTest, InMemoryStreamSeeksBackWithoutItsFile) {
  Write("s.rle", Filled(8));
  RleStream stream;
  ASSERT_TRUE(stream.Open(dir_ + "s.rle", 1));
  std::filesystem::remove(At("s.rle"));
  stream.Step(6);
  EXPECT_EQ(Shown(stream), 6);
  ASSERT_TRUE(stream.Seek(3));
  EXPECT_EQ(Shown(stream), 2);
  stream.Step(20);
  EXPECT_EQ(Shown(stream), 7);
}

TEST_F(RleStreamTest, InMemoryStreamNeverPlaysRecordsInTheLastFiftyBytes) {
  // A last record of 50 bytes (length included) is played only when streamed; one of 51 bytes
  // by both.
  for (const size_t padding : {43u, 44u}) {
    Write("s.rle", Stream({FillRecord(1), FillRecord(2), FillRecord(3, padding)}));
    for (const uint32_t param : {0u, 1u}) {
      RleStream stream;
      ASSERT_TRUE(stream.Open(dir_ + "s.rle", param));
      stream.Step(5);
      EXPECT_EQ(Shown(stream), param == 1 && padding == 43 ? 1 : 2) << param << " " << padding;
    }
  }
}

TEST_F(RleStreamTest, StreamInAnArchiveEndsAtItsEntry) {
  const Bytes stream_data = Filled(3);
  Write("ZR3_DT07.DAT",
        tools::BuildCutsceneArchive({{"s", stream_data}, {"next", Stream({FillRecord(50)})}}));
  DemoArchiveNames[0] = "ZR3_DT07.DAT";
  for (const uint32_t param : {0u, 1u}) {
    RleStream stream;
    ASSERT_TRUE(stream.Open(dir_ + tools::CutsceneEntryName(0, 0), param));
    stream.Step(10);
    EXPECT_EQ(Shown(stream), 2) << param;  // never the next entry's record
  }
}

TEST_F(RleStreamTest, ColoursAreShiftedDownToFiveBitsInRedGreenBlueOrder) {
  std::array<tools::RgbColor, 256> colors{};
  colors[0] = {255, 128, 7};
  colors[255] = {8, 16, 248};
  Write("c.rle", tools::BuildRleStream(1, 1, colors, {{0}}, 0xBEEF));
  RleStream stream;
  ASSERT_TRUE(stream.Open(dir_ + "c.rle", 0));
  const auto& palette = stream.palette();
  EXPECT_EQ((std::array{palette[0].red, palette[0].green, palette[0].blue}),
            (std::array<uint8_t, 3>{31, 16, 0}));
  EXPECT_EQ((std::array{palette[255].red, palette[255].green, palette[255].blue}),
            (std::array<uint8_t, 3>{1, 2, 31}));
}

TEST_F(RleStreamTest, DamagedStreamsStopWhereTheyBreak) {
  // A record longer than the frame buffer (8 x 4 x 2 = 64 bytes) ends the stream; the picture
  // before it stays.
  const Bytes too_long = Stream({FillRecord(0), FillRecord(1), Bytes(65, 0), FillRecord(3)});
  // A record that claims 300 bytes where 100 are left.
  Bytes cut = Stream({FillRecord(0), FillRecord(1), Bytes(300, 0)});
  cut.resize(cut.size() - 200);
  for (const Bytes& data : {too_long, cut}) {
    Write("bad.rle", data);
    for (const uint32_t param : {0u, 1u}) {
      RleStream stream;
      ASSERT_TRUE(stream.Open(dir_ + "bad.rle", param));
      stream.Step(10);
      EXPECT_EQ(Shown(stream), 0) << param;
      EXPECT_EQ(stream.current_frame(), 1) << param;
      EXPECT_TRUE(stream.visible());
    }
  }
}

TEST_F(RleStreamTest, StreamsThePlayerCannotHoldDoNotOpen) {
  struct Case {
    const char* what;
    int width;
    int height;
  };
  const Case cases[] = {{"no width", 0, 2},
                        {"negative height", 4, -1},
                        {"too wide", 2561, 1},
                        {"too high", 1, 1921},
                        {"largest", 2560, 1920}};
  for (const Case& c : cases) {
    Write("size.rle", tools::BuildRleStream(c.width, c.height, {}, {}));
    RleStream stream;
    const bool fits = c.width == 2560;
    EXPECT_EQ(stream.Open(dir_ + "size.rle", 0), fits) << c.what;
    EXPECT_EQ(stream.visible(), fits) << c.what;
  }
  RleStream missing;
  EXPECT_FALSE(missing.Open(dir_ + "none.rle", 0));
  EXPECT_FALSE(missing.Seek(0));
  Write("short.rle", Bytes(kRleStreamHeaderBytes - 1, 1));
  RleStream short_one;
  EXPECT_FALSE(short_one.Open(dir_ + "short.rle", 1));
}

}  // namespace
}  // namespace zr3
