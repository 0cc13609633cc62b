#include "engine/ui/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/memblock.h"
#include "engine/ui/sjis.h"
#include "platform/glyphs.h"
#include "tests/support/log_traces.h"
#include "tests/support/memory_trace.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

// Distinct two-byte codes that are not in the kana preload text (kanji rows 0x89..).
std::vector<uint16_t> Kanji(int count) {
  std::vector<uint16_t> codes;
  for (int lead = 0x89; static_cast<int>(codes.size()) < count; ++lead) {
    for (int trail = 0x40; trail <= 0xFC && static_cast<int>(codes.size()) < count; ++trail) {
      if (trail != 0x7F) codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
    }
  }
  return codes;
}

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    ASSERT_TRUE(font_.Init(GothicFaceName.c_str()));
  }
  // True when the request made the rasteriser draw.
  bool Draws(uint16_t code) {
    const uint64_t before = platform::GlyphRenderCount();
    font_.GetGlyph(code);
    return platform::GlyphRenderCount() != before;
  }
  Font font_;
};

TEST_F(FontTest, KanaPreloadLeaves346CacheSlotsAndServesKanaWithoutDrawing) {
  font_.SetStaticGlyphs(KanaPreloadText.bytes());
  EXPECT_EQ(font_.StaticCount(), 165u);
  EXPECT_EQ(font_.CacheCapacity() - 1, 346u);
  EXPECT_FALSE(Draws(0x8393));  // ン, never requested before
  EXPECT_FALSE(Draws(0x815B));  // ー, the last but one preloaded mark
  EXPECT_TRUE(Draws(0x82C1));   // small っ is not preloaded
  EXPECT_FALSE(Draws(0x82C1));
}

TEST_F(FontTest, AGlyphIsEvictedByThe346thOtherGlyphRequestedAfterIt) {
  font_.SetStaticGlyphs(KanaPreloadText.bytes());
  const std::vector<uint16_t> codes = Kanji(347);
  EXPECT_TRUE(Draws(codes[0]));
  EXPECT_FALSE(Draws(codes[0]));
  for (int i = 1; i <= 345; ++i) EXPECT_TRUE(Draws(codes[i]));
  // codes[0] is now the least recently used; a hit would move it to the front, so look at the
  // cache through the next miss instead.
  EXPECT_TRUE(Draws(codes[346]));
  EXPECT_TRUE(Draws(codes[0]));  // evicted by the 346th other glyph
}

TEST_F(FontTest, AHitMovesAGlyphToTheFrontSoTheNextMissEvictsTheSecondLeastRecent) {
  font_.SetStaticGlyphs(KanaPreloadText.bytes());
  const std::vector<uint16_t> codes = Kanji(347);
  for (int i = 0; i < 346; ++i) EXPECT_TRUE(Draws(codes[i]));
  EXPECT_FALSE(Draws(codes[0]));  // the least recent glyph, hit: now the most recent
  EXPECT_TRUE(Draws(codes[346]));
  EXPECT_FALSE(Draws(codes[0]));
  EXPECT_FALSE(Draws(codes[2]));
  EXPECT_TRUE(Draws(codes[1]));  // it was evicted
}

TEST_F(FontTest, MoreThan480StaticCodesKeepTheFirst480) {
  std::vector<uint8_t> text;
  const std::vector<uint16_t> codes = Kanji(520);
  for (uint16_t code : codes) {
    text.push_back('a');  // single bytes are skipped
    text.push_back(static_cast<uint8_t>(code >> 8));
    text.push_back(static_cast<uint8_t>(code));
  }
  text.push_back(0);
  font_.SetStaticGlyphs(text.data());
  EXPECT_EQ(font_.StaticCount(), 480u);
  EXPECT_EQ(font_.CacheCapacity(), 32u);
  EXPECT_FALSE(Draws(codes[479]));
  EXPECT_TRUE(Draws(codes[480]));
  for (int i = 481; i < 511; ++i) EXPECT_TRUE(Draws(codes[i]));  // 31 cache glyphs in all
  EXPECT_FALSE(Draws(codes[480]));
  EXPECT_TRUE(Draws(codes[511]));
  EXPECT_TRUE(Draws(codes[481]));  // the least recent after codes[480]'s hit
}

TEST_F(FontTest, StaticTextEndsAtALeadByteWithoutItsTrail) {
  const std::vector<uint8_t> text = {0x82, 0xA0, 'x', 0x82, 0xA2, 0x82, 0};
  font_.SetStaticGlyphs(text.data());
  EXPECT_EQ(font_.StaticCount(), 2u);
}

TEST(ThickenRow, RunsGrowTowardTheChosenSideAndOnePixelGapsStayOpen) {
  struct Case {
    uint32_t row;
    uint32_t left;
    uint32_t right;
  };
  for (const Case& c :
       {Case{0b00110000, 0b01110000, 0b00111000}, Case{0b01010000, 0b11010000, 0b01011000},
        Case{0b00100100, 0b01101100, 0b00110110}, Case{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        Case{0, 0, 0}}) {
    EXPECT_EQ(ThickenRow(c.row, kEmboldenLeft), c.left) << c.row;
    EXPECT_EQ(ThickenRow(c.row, kEmboldenRight), c.right) << c.row;
  }
}

TEST_F(FontTest, GlyphsAreEmboldenedOnTheProbedSideExceptPlainLargeGlyphs) {
  // The fake rasteriser never inks the leftmost column, so "の" chooses the left side.
  EXPECT_EQ(font_.EmboldeningSide(), kEmboldenLeft);
  platform::GlyphCell cell;
  const int face = platform::OpenGlyphFace(GothicFaceName.c_str());

  const uint8_t* small = font_.GetGlyph(0x8ABF);
  platform::RenderGlyph(face, 16, 0x8ABF, &cell);
  for (int r = 0; r < 16; ++r) {
    const uint32_t row = cell.bits[4 * r] << 8 | cell.bits[4 * r + 1];
    EXPECT_EQ(small[2 * r] << 8 | small[2 * r + 1], ThickenRow(row, kEmboldenLeft) & 0xFFFF);
  }

  font_.SelectSize(1);
  uint8_t bold[72];
  std::copy_n(font_.GetGlyph(0x8ABF), 72, bold);
  const uint8_t* plain = font_.GetGlyphPlain(0x8ABF);
  for (int r = 0; r < 24; ++r) {
    const uint32_t row = plain[3 * r] << 24 | plain[3 * r + 1] << 16 | plain[3 * r + 2] << 8;
    const uint32_t thick = bold[3 * r] << 24 | bold[3 * r + 1] << 16 | bold[3 * r + 2] << 8;
    EXPECT_EQ(thick, ThickenRow(row, kEmboldenLeft) & 0xFFFFFF00) << r;
  }
}

TEST_F(FontTest, LargeSizesShareOneScratchGlyph) {
  font_.SelectSize(1);
  const uint8_t* first = font_.GetGlyph(0x82A0);
  std::vector<uint8_t> copy(first, first + 72);
  const uint8_t* second = font_.GetGlyph(0x82A2);
  EXPECT_EQ(first, second);
  EXPECT_NE(std::vector<uint8_t>(second, second + 72), copy);
}

TEST(FontUninitialised, GivesBlankGlyphs) {
  Font font;
  const uint8_t* glyph = font.GetGlyph(0x82A0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(glyph[i], 0);
  font.SetStaticGlyphs(KanaPreloadText.bytes());
  EXPECT_EQ(font.StaticCount(), 0u);
}

class FontTraceTest : public TempDirTest {
  SavedGlobal<uint8_t> saved_log_enabled_{LogEnabled};
};

// Each block's label, then its "メモリ確保" (allocated) or "メモリ開放" (released) line with the
// running total and the block's size: the three cache blocks stay, the palette and bitmap
// descriptions are released at once, and the probe's verdict follows.
TEST_F(FontTraceTest, InitTracesItsBlocksAndTheTwoSetUpBlocksBeforeTheProbe) {
  std::filesystem::current_path(dir_);
  platform::UseFakeGlyphs(true);
  LogEnabled = 1;
  OpenDebugLog();
  const uint32_t base = MemTotal;
  Font font;
  ASSERT_TRUE(font.Init(GothicFaceName.c_str()));
  CloseDebugLog();

  const uint32_t kept = base + 16384 + 4096 + 2048;
  const std::vector<std::string> expected = {
      "FontBuff     : ",
      MemoryTrace(true, base + 16384, 16384),
      "FontCache    : ",
      MemoryTrace(true, base + 16384 + 4096, 4096),
      "FontStatic   : ",
      MemoryTrace(true, kept, 2048),
      "Pal          : ",
      MemoryTrace(true, kept + 12, 12),
      MemoryTrace(false, kept, 12),
      "Bmp          : ",
      MemoryTrace(true, kept + 44, 44),
      MemoryTrace(false, kept, 44),
  };
  std::vector<std::string> pieces = LogTraces(At("ZR3TXT.LOG"), {""});
  const auto first = std::find(pieces.begin(), pieces.end(), expected.front());
  ASSERT_NE(first, pieces.end());
  ASSERT_GE(pieces.end() - first, static_cast<std::ptrdiff_t>(expected.size() + 1));
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  const std::string verdict = *(first + static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_TRUE(verdict == "FontLeft\n" || verdict == "FontRight\n") << verdict;
}

// At shut-down each block's label comes before its release line; a font freed again, or never
// set up, writes nothing.
TEST_F(FontTraceTest, FreeTracesEachBlockBeforeReleasingItAndOnlyOnce) {
  std::filesystem::current_path(dir_);
  platform::UseFakeGlyphs(true);
  Font font;
  ASSERT_TRUE(font.Init(GothicFaceName.c_str()));
  const uint32_t kept = MemTotal;
  LogEnabled = 1;
  OpenDebugLog();
  font.Free();
  font.Free();
  Font().Free();
  CloseDebugLog();

  const std::vector<std::string> expected = {
      "FontBuff     : ", MemoryTrace(false, kept - 16384, 16384),
      "FontCache    : ", MemoryTrace(false, kept - 16384 - 4096, 4096),
      "FontStatic   : ", MemoryTrace(false, kept - 16384 - 4096 - 2048, 2048),
  };
  const std::vector<std::string> pieces = LogTraces(At("ZR3TXT.LOG"), {"Font", "\x83\x81"});
  EXPECT_EQ(pieces, expected);
  EXPECT_FALSE(font.Initialised());
}

}  // namespace
}  // namespace zr3
