/*
 * Pins down the substitute glyph renderer, which draws a pattern computed from the character code
 * instead of using a font. The fixture switches it on before opening a face and off again
 * afterwards, because the switch is global.
 */
#include <gtest/gtest.h>

#include "platform/glyphs.h"
#include "platform/text_encoding.h"

namespace {

class FakeGlyphs : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    face_ = platform::OpenGlyphFace(*platform::Utf8ToCp932("ＭＳ ゴシック"));
    ASSERT_NE(face_, 0);
  }
  void TearDown() override { platform::UseFakeGlyphs(false); }
  platform::GlyphCell Render(int height, uint16_t code) {
    platform::GlyphCell cell;
    // Also expects success for codes that are no character: those render as a blank cell, not as a
    // failure.
    EXPECT_TRUE(platform::RenderGlyph(face_, height, code, &cell));
    return cell;
  }
  int face_ = 0;
};

TEST_F(FakeGlyphs, InkStaysInsideTheGlyphWithColumnOneAlwaysSet) {
  struct Case {
    int height;
    uint16_t code;
    int width;
  };
  for (const Case& c : {Case{16, 0x82A0, 16}, Case{24, 0x82A0, 24}, Case{12, 0x8ABF, 12},
                        Case{32, 0x8756, 32}, Case{16, 0x41, 8}, Case{16, 0xB1, 8}}) {
    const platform::GlyphCell cell = Render(c.height, c.code);
    for (int y = 0; y < platform::GlyphCell::kSize; ++y) {
      for (int x = 0; x < platform::GlyphCell::kSize; ++x) {
        // Column 0 and the glyph's last column stay blank, so a glyph 8 wide has ink only in
        // columns 1 to 6.
        const bool inside = y < c.height && x >= 1 && x < c.width - 1;
        if (!inside) {
          EXPECT_FALSE(cell.Pixel(x, y)) << c.code << " at " << x << "," << y;
        }
      }
      if (y < c.height) {
        EXPECT_TRUE(cell.Pixel(1, y)) << c.code << " row " << y;
      }
    }
  }
}

TEST_F(FakeGlyphs, PatternsAreRepeatableAndDifferByCode) {
  EXPECT_EQ(Render(16, 0x82A0).bits, Render(16, 0x82A0).bits);
  EXPECT_NE(Render(16, 0x82A0).bits, Render(16, 0x82A2).bits);
  EXPECT_NE(Render(16, 0x31).bits, Render(16, 0x32).bits);
  const platform::GlyphCell invalid = Render(16, 0x8220);
  EXPECT_EQ(invalid.bits, platform::GlyphCell{}.bits);
}

TEST_F(FakeGlyphs, EveryRenderIsCounted) {
  // The count runs on across tests, so only the difference is checked. The second render below
  // uses an invalid code and still counts.
  const uint64_t before = platform::GlyphRenderCount();
  Render(16, 0x82A0);
  Render(24, 0x8220);
  EXPECT_EQ(platform::GlyphRenderCount(), before + 2);
}

}  // namespace
