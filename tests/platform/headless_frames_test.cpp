// Frame records: the cap on presents kept in memory and the PNG files of --record-frames.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr platform::Rect kScreen{0, 0, platform::kScreenWidth, platform::kScreenHeight};

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
  uint32_t crc;
};

std::vector<Chunk> ReadPngChunks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file(std::istreambuf_iterator<char>(in), {});
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return chunks;
  size_t pos = 8;
  while (pos + 12 <= file.size()) {
    const uint32_t size = BigEndian(&file[pos]);
    if (size > file.size() - pos - 12) break;
    Chunk c;
    c.type.assign(file.begin() + pos + 4, file.begin() + pos + 8);
    c.data.assign(file.begin() + pos + 8, file.begin() + pos + 8 + size);
    c.crc = BigEndian(&file[pos + 8 + size]);
    chunks.push_back(std::move(c));
    pos += 12 + size;
  }
  return chunks;
}

std::vector<std::pair<uint32_t, uint8_t>> Observed;
void Observe(const platform::headless::PresentRecord& frame) {
  Observed.emplace_back(frame.time_ms, frame.pixels.at(640 * 479 + 639));
}

// Each test starts with nothing observed and leaves no backend behind: the next test without a
// backend of its own gets a fresh one.
class PresentRecords : public testing::Test {
 protected:
  void SetUp() override { Observed.clear(); }
  void TearDown() override { platform::StopBackend(); }
};

class RecordedFrames : public TempDirTest {
  zr3::SavedEngineGlobals saved_engine_;  // the fades run the frame timers
 protected:
  void TearDown() override {
    platform::StopBackend();  // it records into the directory about to be removed
    TempDirTest::TearDown();
  }
  void Start(const std::string& record_dir) {
    platform::BackendOptions options;
    options.record_frames_dir = record_dir;
    ASSERT_TRUE(StartHeadless(options));
    ASSERT_TRUE(platform::OpenDisplay());
  }
};

TEST_F(RecordedFrames, EachPresentIsWrittenAsAnIndexedPng) {
  Start(At("frames/run"));  // created when missing
  std::array<platform::PaletteEntry, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  }
  platform::SetPalette(0, palette);
  platform::Flip();
  const auto lock = platform::Lock(1);
  ASSERT_TRUE(lock);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lock->bits[y * lock->pitch + x] = static_cast<uint8_t>(x ^ y);
  }
  platform::Unlock(1);
  platform::Copy(0, kScreen, 1, kScreen, false);

  EXPECT_TRUE(std::filesystem::exists(At("frames/run/000000.png")));
  const std::vector<Chunk> chunks = ReadPngChunks(At("frames/run/000001.png"));
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 2, 128, 0, 0, 1, 224, 8, 3, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "PLTE");
  ASSERT_EQ(chunks[1].data.size(), 768u);
  EXPECT_EQ(chunks[1].data[3 * 200 + 0], 200);
  EXPECT_EQ(chunks[1].data[3 * 200 + 1], 55);
  EXPECT_EQ(chunks[1].data[3 * 200 + 2], 7);
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");
  EXPECT_EQ(chunks[3].crc, 0xAE426082u);  // the fixed checksum of every IEND chunk

  std::vector<uint8_t> rows(641 * 480);
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, chunks[2].data.data(), chunks[2].data.size()), Z_OK);
  ASSERT_EQ(size, 641u * 480u);
  for (int y : {0, 1, 239, 479}) {
    EXPECT_EQ(rows[y * 641], 0) << "filter byte of row " << y;
    for (int x : {0, 1, 300, 639})
      EXPECT_EQ(rows[y * 641 + 1 + x], (x ^ y) & 0xFF) << x << "," << y;
  }
}

// A fade changes no pixel, only the palette: each of its uploads that changes a colour on the
// shown page is a frame file of its own, numbered among the presents. Level l shows each
// component as base * l / 16; level 16 shows what the present showed and adds no file.
TEST_F(RecordedFrames, EachStepOfAFadeIsAFrameFileBetweenThePresents) {
  Start(At("frames"));
  zr3::InitPalette();
  const platform::PaletteEntry base{200, 100, 37, 0};
  zr3::BasePalette[5] = base;
  zr3::WorkPalette = zr3::BasePalette;
  zr3::UpdatePalette();
  platform::Fill(platform::kBackSurface, kScreen, 5);
  platform::Flip();
  zr3::FadeOut(0);
  platform::Fill(platform::kBackSurface, kScreen, 0);
  platform::Flip();

  // 000000: the first present; 000001..000016: levels 15 down to 0; 000017: the next present.
  for (int level = 15; level >= 0; --level) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", 16 - level);
    SCOPED_TRACE(name);
    const std::vector<Chunk> chunks = ReadPngChunks(At(std::string("frames/") + name));
    ASSERT_EQ(chunks.size(), 4u);
    ASSERT_EQ(chunks[1].data.size(), 768u);
    EXPECT_EQ(chunks[1].data[15], base.red * level / 16);
    EXPECT_EQ(chunks[1].data[16], base.green * level / 16);
    EXPECT_EQ(chunks[1].data[17], base.blue * level / 16);
  }
  EXPECT_TRUE(std::filesystem::exists(At("frames/000017.png")));
  EXPECT_FALSE(std::filesystem::exists(At("frames/000018.png")));
}

TEST_F(RecordedFrames, AnUncreatableDirectoryStopsStartUp) {
  WriteText("plain-file", "x");
  platform::BackendOptions options;
  options.headless = true;
  options.record_frames_dir = At("plain-file/frames");
  std::string error;
  EXPECT_FALSE(platform::StartBackend(options, &error));
  EXPECT_NE(error.find("plain-file/frames"), std::string::npos) << error;
}

TEST_F(PresentRecords, OnlyTheLatestPresentsAreKept) {
  platform::headless::SetPresentCost(1);
  ASSERT_TRUE(platform::OpenDisplay());
  const uint32_t start = platform::headless::VirtualNow();
  for (int i = 0; i < 2050; ++i) platform::Flip();
  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(presents.size(), 2048u);
  EXPECT_EQ(presents.front().time_ms, start + 2);
  EXPECT_EQ(presents.back().time_ms, start + 2049);
}

// The records live in reused slots; whenever they are read, and however often, they come oldest
// first, each with the page and palette of its own present.
TEST_F(PresentRecords, ReusedSlotsReadOldestFirstWithTheirOwnPages) {
  platform::BackendOptions options;
  options.kept_presents = 3;
  options.present_cost_ms = 1;
  ASSERT_TRUE(StartHeadless(options));
  ASSERT_TRUE(platform::OpenDisplay());
  auto present = [](uint8_t colour) {
    platform::Fill(platform::kBackSurface, kScreen, colour);
    const platform::PaletteEntry entry{colour, 0, 0, 0};
    platform::SetPalette(0, std::span(&entry, 1));
    platform::Flip();
  };
  const auto colours = [] {
    std::vector<int> seen;
    for (const auto& p : platform::headless::Presents()) {
      EXPECT_EQ(p.pixels.size(), 640u * 480u);
      EXPECT_EQ(p.pixels.back(), p.palette[0].red) << "page and palette of one present";
      seen.push_back(p.pixels.front());
    }
    return seen;
  };
  for (uint8_t c = 1; c <= 4; ++c) present(c);
  EXPECT_EQ(colours(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(colours(), (std::vector<int>{2, 3, 4}));
  present(5);
  EXPECT_EQ(colours(), (std::vector<int>{3, 4, 5}));
  present(6);
  present(7);
  EXPECT_EQ(colours(), (std::vector<int>{5, 6, 7}));
  const auto& uploads = platform::headless::PaletteUploads();
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads.front().entries[0].red, 5);
  EXPECT_EQ(uploads.back().entries[0].red, 7);
}

// The program keeps no records, yet still writes every frame file.
TEST_F(RecordedFrames, FramesAreWrittenWithNoRecordsKept) {
  platform::BackendOptions options;
  options.kept_presents = 0;
  options.record_frames_dir = At("frames");
  ASSERT_TRUE(StartHeadless(options));
  ASSERT_TRUE(platform::OpenDisplay());
  platform::Flip();
  platform::Flip();
  EXPECT_EQ(ReadPngChunks(At("frames/000001.png")).size(), 4u);
  EXPECT_TRUE(platform::headless::Presents().empty());
  EXPECT_TRUE(platform::headless::PaletteUploads().empty());
}

// The observer sees every present as it happens, with its own page and time, even when no
// records are kept; none after it is removed.
TEST_F(PresentRecords, TheObserverSeesEachPresentAsItHappens) {
  platform::BackendOptions options;
  options.kept_presents = 0;
  options.present_cost_ms = 5;
  ASSERT_TRUE(StartHeadless(options));
  ASSERT_TRUE(platform::OpenDisplay());
  platform::headless::SetPresentObserver(Observe);
  const uint32_t start = platform::headless::VirtualNow();
  for (uint8_t colour : {7, 9}) {
    platform::Fill(platform::kBackSurface, kScreen, colour);
    platform::Flip();
  }
  platform::headless::SetPresentObserver(nullptr);
  platform::Flip();
  const std::vector<std::pair<uint32_t, uint8_t>> expected = {{start, 7}, {start + 5, 9}};
  EXPECT_EQ(Observed, expected);
  EXPECT_TRUE(platform::headless::Presents().empty());
}

}  // namespace
