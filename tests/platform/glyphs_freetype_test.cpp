/*
 * Checks glyph rendering from real font files by measuring where the ink falls in each cell. The
 * fixture opens a Gothic and a Mincho face and skips its tests when either font file is absent.
 * The failure cases at the end use no fixture, so they run without the fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/glyphs.h"
#include "platform/text_encoding.h"

namespace {

const char kGothicPath[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char kMinchoPath[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

int OpenFace(const char* utf8_name) {
  // The optional is dereferenced unchecked, so names passed here must be representable in CP932.
  return platform::OpenGlyphFace(*platform::Utf8ToCp932(utf8_name));
}

// Smallest box holding the ink; empty when there is none.
struct InkBox {
  // Starts inverted, so the first inked pixel replaces all four edges. The 99 must stay above
  // every cell coordinate.
  int left = 99, top = 99, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};
InkBox FindInk(const platform::GlyphCell& cell) {
  InkBox box;
  for (int y = 0; y < platform::GlyphCell::kSize; ++y) {
    for (int x = 0; x < platform::GlyphCell::kSize; ++x) {
      if (!cell.Pixel(x, y)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class RealGlyphs : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests can rely on both faces
    // being open.
    if (!std::filesystem::exists(kGothicPath) || !std::filesystem::exists(kMinchoPath)) {
      GTEST_SKIP() << "IPA fonts are not installed (scripts/deps.sh installs them)";
    }
    gothic_ = OpenFace("ＭＳ ゴシック");
    mincho_ = OpenFace("ＭＳ 明朝");
    ASSERT_NE(gothic_, 0);
    ASSERT_NE(mincho_, 0);
  }
  int gothic_ = 0;
  int mincho_ = 0;
};

TEST_F(RealGlyphs, FullWidthCharactersAreInkedInsideTheirSquareAtEveryHeight) {
  for (int height : {16, 24, 32, 12}) {
    for (uint16_t code : {0x82A0 /* あ */, 0x8756 /* Ⅲ, NEC row */, 0xED40 /* 纊, IBM row */}) {
      for (int face : {gothic_, mincho_}) {
        platform::GlyphCell cell;
        ASSERT_TRUE(platform::RenderGlyph(face, height, code, &cell));
        const InkBox box = FindInk(cell);
        SCOPED_TRACE(testing::Message() << "height " << height << " code " << std::hex << code);
        // Must come before the bounds: an empty box has right and bottom at -1 and would pass both
        // upper limits.
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.left, 0);
        EXPECT_LT(box.right, height);
        EXPECT_LT(box.bottom, height);
      }
    }
  }
}

TEST_F(RealGlyphs, TheBaselineMakesAFullHeightStrokeFillTheSquare) {
  for (int height : {16, 24, 32, 12}) {
    platform::GlyphCell cell;
    // This box-drawing line spans the full height of its square, so a baseline one pixel too high
    // or too low would leave a gap at one end and fail one of the two checks.
    ASSERT_TRUE(platform::RenderGlyph(gothic_, height, 0x84A0 /* │ */, &cell));
    const InkBox box = FindInk(cell);
    EXPECT_EQ(box.top, 0) << height;
    EXPECT_EQ(box.bottom, height - 1) << height;
  }
}

TEST_F(RealGlyphs, HalfWidthCharactersStayInHalfTheWidth) {
  // At height 16 a half-width character has 8 columns, so its ink must end by column 7. W is the
  // tight case for width.
  for (uint16_t code : {0x41 /* A */, 0x5C /* yen */, 0xB1 /* half-width ア */, 0x57 /* W */}) {
    platform::GlyphCell cell;
    ASSERT_TRUE(platform::RenderGlyph(gothic_, 16, code, &cell));
    const InkBox box = FindInk(cell);
    ASSERT_FALSE(box.Empty()) << code;
    EXPECT_LT(box.right, 8) << code;
    EXPECT_LT(box.bottom, 16) << code;
  }
  platform::GlyphCell yen;
  platform::RenderGlyph(gothic_, 16, 0x5C, &yen);
  // The yen sign has its horizontal bars; a backslash would have none.
  int widest = 0;
  for (int y = 0; y < 16; ++y) {
    int run = 0;
    // Counts the inked pixels of the row, whether or not they touch. A backslash's thin diagonal
    // puts only a few in each row, while a bar of the yen sign gives at least 4.
    for (int x = 0; x < 8; ++x) run += yen.Pixel(x, y);
    widest = std::max(widest, run);
  }
  EXPECT_GE(widest, 4);
}

TEST_F(RealGlyphs, CodesThatAreNotCp932CharactersGiveAnEmptyCell) {
  for (uint16_t code : {0x8220, 0x80, 0xA0, 0xFF, 0x81, 0x85A0, 0xEB40, 0x0000}) {
    platform::GlyphCell cell;
    // Filled with ink first, so a renderer that returned without clearing the cell would fail the
    // check.
    cell.bits.fill(0xFF);
    platform::RenderGlyph(gothic_, 16, code, &cell);
    EXPECT_TRUE(FindInk(cell).Empty()) << std::hex << code;
  }
}

TEST_F(RealGlyphs, TwoRendersAreIdentical) {
  platform::GlyphCell first, second, other;
  platform::RenderGlyph(mincho_, 24, 0x8ABF /* 漢 */, &first);
  // Rendering the other face between the two Mincho renders would expose state carried over from
  // one call to the next.
  platform::RenderGlyph(gothic_, 24, 0x8ABF, &other);
  platform::RenderGlyph(mincho_, 24, 0x8ABF, &second);
  EXPECT_EQ(first.bits, second.bits);
  EXPECT_NE(first.bits, other.bits);  // the two faces differ
}

TEST(GlyphFaces, UnknownFacesAndMissingFontFilesFailWithAMessage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenFace("Arial"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Arial"), std::string::npos);

  // The override outlasts this test, so the real path is put back on the last line for tests that
  // run later.
  platform::OverrideFaceFile("ＭＳ 明朝", "/nonexistent/ipam.ttf");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenFace("ＭＳ 明朝"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("/nonexistent/ipam.ttf"),
            std::string::npos);

  platform::GlyphCell cell;
  // Face 0 is what a failed open returns, and rendering with it has to fail. The height of 33
  // below is one above the tallest size rendered in these tests.
  EXPECT_FALSE(platform::RenderGlyph(0, 16, 0x82A0, &cell));
  EXPECT_FALSE(platform::RenderGlyph(1, 33, 0x82A0, &cell));
  platform::OverrideFaceFile("ＭＳ 明朝", kMinchoPath);
}

}  // namespace
