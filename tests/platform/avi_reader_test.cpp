// The AVI reader: the chunk layouts encoders write, uncompressed and RLE8 frames, key frames and
// random access, palettes, and the files it refuses.
#include "platform/avi_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/avi_writer.h"
#include "tools/video_encoders.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;
using zr3::tools::AviFrame;
using zr3::tools::AviIndex;
using zr3::tools::AviLayout;
using zr3::tools::AviVideo;
using zr3::tools::RgbColor;

constexpr int kWidth = 6;  // rows of 6 pixels are padded to 8 in uncompressed frames
constexpr int kHeight = 3;

// Frame k: pixel (x, row from the top) = 40 k + 10 row + x + 1.
Bytes Picture(int k) {
  Bytes pixels;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x)
      pixels.push_back(static_cast<uint8_t>(40 * k + 10 * row + x + 1));
  }
  return pixels;
}

AviVideo ThreeFrames(bool rle8) {
  AviVideo video;
  video.width = kWidth;
  video.height = kHeight;
  video.rle8 = rle8;
  for (int i = 0; i < 256; ++i) {
    video.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>(i / 2)};
  }
  for (int k = 0; k < 3; ++k) {
    AviFrame frame;
    frame.data = rle8 ? zr3::tools::AviRle8Frame(kWidth, kHeight, Picture(k))
                      : zr3::tools::AviRgbFrame(kWidth, kHeight, Picture(k));
    video.frames.push_back(frame);
  }
  return video;
}

std::unique_ptr<AviReader> Open(const Bytes& file) {
  std::string error;
  std::unique_ptr<AviReader> reader = AviReader::OpenBytes(file, &error);
  EXPECT_NE(reader, nullptr) << error;
  return reader;
}

Bytes Shown(const AviReader& reader) {
  return Bytes(reader.pixels().begin(), reader.pixels().end());
}

TEST(AviReader, ReadsEveryFrameOfTheChunkLayoutsEncodersWrite) {
  struct Case {
    const char* what;
    AviLayout layout;
  };
  const Case cases[] = {
      {"plain", {}},
      {"junk and odd sizes", {.junk = true}},
      {"info list", {.info = true}},
      {"odml header", {.odml = true}},
      {"audio before the video", {.audio_before = true}},
      {"audio after the video", {.audio_after = true}},
      {"rec lists", {.audio_after = true, .rec_lists = true}},
      {"no index", {.index = AviIndex::kNone, .audio_before = true, .rec_lists = true}},
      {"index from the file's start", {.index = AviIndex::kFromFileStart, .junk = true}},
      {"empty frame rectangle", {.frame_rect = false}},
      {"all at once",
       {.junk = true, .info = true, .odml = true, .audio_before = true, .rec_lists = true}},
  };
  for (const bool rle8 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (rle8 ? ", RLE8" : ", uncompressed"));
      const std::unique_ptr<AviReader> reader =
          Open(zr3::tools::BuildAvi(ThreeFrames(rle8), c.layout));
      ASSERT_NE(reader, nullptr);
      EXPECT_EQ(reader->width(), kWidth);
      EXPECT_EQ(reader->height(), kHeight);
      EXPECT_EQ(reader->frame_count(), 3u);
      EXPECT_EQ(reader->stream_length(), 3u);
      for (const uint32_t k : {0u, 2u, 1u}) {
        ASSERT_TRUE(reader->ReadFrame(k));
        EXPECT_EQ(reader->current_frame(), static_cast<int32_t>(k));
        EXPECT_EQ(Shown(*reader), Picture(static_cast<int>(k))) << "frame " << k;
      }
      EXPECT_TRUE(reader->damage().empty()) << reader->damage();
    }
  }
}

TEST(AviReader, TopDownUncompressedRowsAreReadInTheirOrder) {
  AviVideo video = ThreeFrames(false);
  video.height = -kHeight;
  video.frames = {{zr3::tools::AviRgbFrame(kWidth, kHeight, Picture(1), true), true, {}}};
  const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(video));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->ReadFrame(0));
  EXPECT_EQ(Shown(*reader), Picture(1));
}

// RLE8 frames: 0 a whole key frame; 1 and 2 changes to it; 3 a key frame that covers only
// three pixels; 4 and 5 changes to it. Rows count from the bottom in the code.
AviVideo RleSequence() {
  AviVideo video = ThreeFrames(true);
  video.frames.resize(1);
  const Bytes codes[] = {
      {0, 2, 2, 1, 2, 99, 0, 1},        // move to x 2 of the middle row; two pixels of 99
      {0, 0, 0, 3, 7, 8, 9, 0, 0, 1},   // next row up: three literals, padded
      {3, 50, 0, 1},                    // bottom row: three pixels of 50
      {0, 0, 0, 0, 2, 60, 0, 1},        // two rows up (the top row): two pixels of 60
      {0, 2, 4, 0, 5, 77, 0, 0, 0, 1},  // bottom row x 4: a run of five stops at the row's end
  };
  for (size_t i = 0; i < std::size(codes); ++i) video.frames.push_back({codes[i], i == 2, {}});
  return video;
}

TEST(AviReader, RleFramesDecodeOnFromTheLastKeyFrame) {
  Bytes p1 = Picture(0);
  p1[1 * kWidth + 2] = p1[1 * kWidth + 3] = 99;
  Bytes p2 = p1;
  p2[1 * kWidth + 0] = 7;
  p2[1 * kWidth + 1] = 8;
  p2[1 * kWidth + 2] = 9;
  // With the index, frame 3 is a key frame: a cleared picture under its three pixels.
  Bytes p3(kWidth * kHeight, 0);
  p3[2 * kWidth + 0] = p3[2 * kWidth + 1] = p3[2 * kWidth + 2] = 50;
  Bytes p4 = p3;
  p4[0] = p4[1] = 60;
  Bytes p5 = p4;
  p5[2 * kWidth + 4] = p5[2 * kWidth + 5] = 77;
  AviLayout busy;
  busy.junk = busy.audio_before = busy.rec_lists = true;
  AviLayout from_file_start;
  from_file_start.index = AviIndex::kFromFileStart;
  for (const AviLayout& layout : {AviLayout{}, from_file_start, busy}) {
    const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(RleSequence(), layout));
    ASSERT_NE(reader, nullptr);
    const struct {
      uint32_t frame;
      Bytes expected;
    } reads[] = {{2, p2}, {5, p5}, {1, p1}, {4, p4}, {3, p3}, {0, Picture(0)}, {5, p5}};
    for (const auto& read : reads) {
      ASSERT_TRUE(reader->ReadFrame(read.frame));
      EXPECT_EQ(Shown(*reader), read.expected) << "frame " << read.frame;
    }
  }

  // Without the index no frame after the first is known as a key frame: frame 4 decodes from
  // frame 0, so frame 2's pixels stay where frame 3 left the picture alone.
  AviLayout no_index;
  no_index.index = AviIndex::kNone;
  const std::unique_ptr<AviReader> scanned = Open(zr3::tools::BuildAvi(RleSequence(), no_index));
  ASSERT_NE(scanned, nullptr);
  Bytes scanned_p4 = p2;
  scanned_p4[2 * kWidth + 0] = scanned_p4[2 * kWidth + 1] = scanned_p4[2 * kWidth + 2] = 50;
  scanned_p4[0] = scanned_p4[1] = 60;
  ASSERT_TRUE(scanned->ReadFrame(4));
  EXPECT_EQ(Shown(*scanned), scanned_p4);
}

// An 8 x 8 picture of four 4 x 4 blocks: one colour (top left), two colours (top right), and
// two with two colours in each 2 x 2 quarter (bottom left: a checker of its own in each quarter,
// whose top row's right pair differs; bottom right: stripes, a third pair in one quarter).
Bytes Blocks(uint8_t shift) {
  Bytes pixels(64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int checker = (x + y) % 2;
      const int quarter = y % 4 / 2 * 2 + x % 4 / 2;
      int value = 10;
      if (y < 4 && x >= 4) value = 20 + checker;
      if (y >= 4 && x < 4) value = 30 + 2 * quarter + checker;
      if (y >= 4 && x >= 4) value = (quarter == 3 ? 42 : 40) + x % 2;
      pixels[y * 8 + x] = static_cast<uint8_t>(value + shift);
    }
  }
  return pixels;
}

TEST(AviReader, MsVideo1AndCinepakFramesDecodeToTheirPictures) {
  // Frames 0 and 3 are key frames; 1, 2 and 4 change one block each and skip the others.
  std::vector<Bytes> pictures = {Blocks(0)};
  pictures.push_back(pictures[0]);
  for (int y = 0; y < 4; ++y) std::fill_n(&pictures[1][y * 8], 4, uint8_t{11});
  pictures.push_back(pictures[1]);
  for (int y = 4; y < 8; ++y) std::reverse(&pictures[2][y * 8 + 4], &pictures[2][y * 8 + 8]);
  pictures.push_back(Blocks(50));
  pictures.push_back(pictures[3]);
  for (int y = 0; y < 4; ++y) std::fill_n(&pictures[4][y * 8 + 4], 4, uint8_t{99});

  const struct {
    const char* what;
    uint32_t code;
    Bytes (*encode)(int, int, const Bytes&, const Bytes*);
  } codecs[] = {{"MS Video 1", 0x4D415243, zr3::tools::MsVideo1Frame},
                {"Cinepak", 0x64697663, zr3::tools::CinepakFrame}};
  for (const auto& codec : codecs) {
    SCOPED_TRACE(codec.what);
    AviVideo video = ThreeFrames(false);
    video.width = video.height = 8;
    video.compression = codec.code;
    video.frames.clear();
    for (size_t k = 0; k < pictures.size(); ++k) {
      const bool key = k == 0 || k == 3;
      video.frames.push_back(
          {codec.encode(8, 8, pictures[k], key ? nullptr : &pictures[k - 1]), key, {}});
      ASSERT_FALSE(video.frames.back().data.empty());
    }
    const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(video));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frame_count(), 5u);
    for (const uint32_t k : {0u, 1u, 2u, 3u, 4u, 2u, 4u, 1u, 3u, 0u, 4u}) {
      ASSERT_TRUE(reader->ReadFrame(k));
      EXPECT_EQ(Shown(*reader), pictures[k]) << "frame " << k;
    }
    EXPECT_FALSE(reader->ReadFrame(5));
    EXPECT_EQ(Shown(*reader), pictures[4]);
    EXPECT_TRUE(reader->damage().empty()) << reader->damage();
  }
}

TEST(AviReader, AnEmptyFrameRepeatsThePictureBeforeIt) {
  AviVideo video = ThreeFrames(false);
  video.frames[1].data.clear();
  const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(video));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->ReadFrame(1));  // straight to it: decoded from frame 0
  EXPECT_EQ(Shown(*reader), Picture(0));
  ASSERT_TRUE(reader->ReadFrame(2));
  EXPECT_EQ(Shown(*reader), Picture(2));
}

TEST(AviReader, AFrameTheIndexMisplacesLeavesThePictureBeforeIt) {
  Bytes file = zr3::tools::BuildAvi(ThreeFrames(false));
  file[file.size() - 3 * 16 + 16 + 8] += 2;  // frame 1's offset
  const std::unique_ptr<AviReader> reader = Open(file);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->frame_count(), 3u);
  ASSERT_TRUE(reader->ReadFrame(0));
  EXPECT_FALSE(reader->ReadFrame(1));
  EXPECT_EQ(Shown(*reader), Picture(0));
  EXPECT_NE(reader->damage().find("index"), std::string::npos) << reader->damage();
  ASSERT_TRUE(reader->ReadFrame(2));
  EXPECT_EQ(Shown(*reader), Picture(2));
}

TEST(AviReader, AFramePastTheEndIsRefused) {
  const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(ThreeFrames(true)));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->ReadFrame(1));
  EXPECT_FALSE(reader->ReadFrame(3));
  EXPECT_FALSE(reader->ReadFrame(UINT32_MAX));
  EXPECT_EQ(reader->current_frame(), 1);
  EXPECT_EQ(Shown(*reader), Picture(1));
}

TEST(AviReader, AFrameCutByTheFileEndShowsWhatItHoldsAndSaysSo) {
  // The index and part of the last frame are gone; the frames are found by a pass over them.
  // The frame decodes as far as its bytes go. Uncompressed: its bottom row and half of the
  // padded middle row, zeros above. RLE8: its bottom row (six literals and the end of the row)
  // over frame 1, as no frame after the first is known as a key frame.
  const Bytes last = Picture(2);
  Bytes rgb_expected(kWidth * kHeight, 0);
  std::copy(last.end() - kWidth, last.end(), rgb_expected.end() - kWidth);
  std::copy_n(last.begin() + kWidth, 4, rgb_expected.begin() + kWidth);
  Bytes rle_expected = Picture(1);
  std::copy(last.end() - kWidth, last.end(), rle_expected.end() - kWidth);
  const struct {
    bool rle8;
    size_t kept;  // of the last frame's bytes
    Bytes expected;
  } cases[] = {{false, 8 * kHeight / 2, rgb_expected}, {true, 2 + kWidth + 2, rle_expected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rle8 ? "RLE8" : "uncompressed");
    const AviVideo video = ThreeFrames(c.rle8);
    const size_t index_bytes = 8 + 16 * 3;
    Bytes file = zr3::tools::BuildAvi(video);
    file.resize(file.size() - index_bytes - (video.frames[2].data.size() - c.kept));
    const std::unique_ptr<AviReader> reader = Open(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frame_count(), 3u);
    EXPECT_TRUE(reader->ReadFrame(2));
    EXPECT_EQ(Shown(*reader), c.expected);
    EXPECT_NE(reader->damage().find("frame 2 is cut short"), std::string::npos) << reader->damage();
  }
}

// Uncompressed frames of another depth: a 16-colour table for 4 bits, rows padded to four bytes.
void Bits(AviVideo& video, uint16_t bits) {
  video.bits = bits;
  if (bits == 4) video.colors_used = 16;
  const size_t row = (static_cast<size_t>(video.width) * bits + 31) / 32 * 4;
  for (AviFrame& frame : video.frames) frame.data.assign(row * kHeight, 0x12);
}

TEST(AviReader, RefusesWhatItDoesNotReadWithTheReason) {
  auto with = [](auto change) {
    AviVideo video = ThreeFrames(false);
    change(video);
    return zr3::tools::BuildAvi(video);
  };
  Bytes not_avi = zr3::tools::BuildAvi(ThreeFrames(false));
  not_avi[8] = 'W';
  const struct {
    const char* what;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"another form", not_avi, "not an AVI file"},
      {"too short", Bytes{'R', 'I', 'F', 'F'}, "not an AVI file"},
      {"a codec", with([](AviVideo& v) { v.compression = 0x44495658; }), "'XVID'"},
      {"4 bits", with([](AviVideo& v) { Bits(v, 4); }), "uncompressed with 4 bits"},
      {"RLE4", with([](AviVideo& v) {
         Bits(v, 4);
         v.compression = 2;
       }),
       "coded as 2 with 4 bits"},
      {"16 bits", with([](AviVideo& v) { Bits(v, 16); }), "uncompressed with 16 bits"},
      {"24 bits", with([](AviVideo& v) { v.bits = 24; }), "24 bits"},
      {"MS Video 1 in 16 bits", with([](AviVideo& v) {
         v.compression = 0x4D415243;
         v.bits = 16;
       }),
       "'CRAM' with 16 bits"},
      {"Cinepak in 24 bits", with([](AviVideo& v) {
         v.compression = 0x64697663;
         v.bits = 24;
       }),
       "'cvid' with 24 bits"},
      {"no width", with([](AviVideo& v) { v.width = 0; }), "0 x 3"},
      {"too wide", with([](AviVideo& v) { v.width = 2561; }), "2561 x 3"},
      {"too high", with([](AviVideo& v) { v.height = -1921; }), "6 x 1921"},
      {"no frames", with([](AviVideo& v) { v.frames.clear(); }), "no frames"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(AviReader::OpenBytes(c.file, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // The largest picture is read.
  AviVideo largest = ThreeFrames(false);
  largest.width = 2560;
  largest.height = 1920;
  largest.frames = {{Bytes(2560 * 1920, 3), true, {}}};
  const std::unique_ptr<AviReader> reader = Open(zr3::tools::BuildAvi(largest));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->ReadFrame(0));
  EXPECT_EQ(reader->pixels().back(), 3);
}

class AviFileTest : public TempDirTest {};

TEST_F(AviFileTest, OpensAFileByItsPath) {
  ASSERT_TRUE(zr3::tools::WriteFileBytes(At("v.avi"), zr3::tools::BuildAvi(ThreeFrames(true))));
  std::string error;
  const std::unique_ptr<AviReader> reader = AviReader::Open(At("v.avi"), &error);
  ASSERT_NE(reader, nullptr) << error;
  ASSERT_TRUE(reader->ReadFrame(2));
  EXPECT_EQ(Shown(*reader), Picture(2));
  EXPECT_EQ(AviReader::Open(At("none.avi"), &error), nullptr);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

}  // namespace
}  // namespace platform
