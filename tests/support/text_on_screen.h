// Texts as a player reads them off a recorded frame: the glyphs the game's renderer draws for a
// text in the 16-pixel size, found on the screen in the colours its ink shows through the palette
// in force. A text covered by something else, drawn in a colour that does not show, or run into
// by another text does not read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "platform/headless/headless.h"
#include "platform/text_encoding.h"
#include "tests/support/palette_values.h"
#include "tests/support/player_view.h"

namespace zr3::testing {

constexpr uint32_t kPlainText = 245;  // the colour of plain text (colour code 0x15)
constexpr int kTextRows = 16;
constexpr int kHalfWidth = 8;  // a single-byte character's cell

// The ink of a text drawn with its pen at (0, 0): 16 rows of `width` pixels.
struct TextInk {
  int width = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[static_cast<size_t>(y * width + x)]; }
};

inline TextInk InkOf(std::string_view utf8) {
  const std::optional<std::string> cp932 = platform::Utf8ToCp932(std::string(utf8));
  EXPECT_TRUE(cp932) << utf8;
  Font font;
  EXPECT_TRUE(font.Init(GothicFaceName.c_str()));
  TextRenderer renderer;
  renderer.SetFont(&font);
  constexpr int kWidth = 640;
  std::vector<uint8_t> pixels(kWidth * kTextRows, 0);
  const Pen end =
      renderer.DrawPlainText(Pen{pixels.data(), kWidth, kWidth, kTextRows, 0, 0},
                             reinterpret_cast<const uint8_t*>(cp932.value_or("").c_str()));
  TextInk text{std::min(end.x, kWidth), {}};
  for (int y = 0; y < kTextRows; ++y) {
    for (int x = 0; x < text.width; ++x) text.ink.push_back(pixels[y * kWidth + x] != 0);
  }
  return text;
}

// The frame shows the text with its pen at (x, y) in the colour, and nothing more in that colour
// from the text's end up to column `right` (exclusive): on each of the 16 rows exactly the
// glyphs' pixels are seen in the colour's ink of that row.
inline ::testing::AssertionResult ShowsLine(const platform::headless::PresentRecord& frame, int x,
                                            int y, std::string_view utf8, int right,
                                            uint32_t colour = kPlainText) {
  const TextInk text = InkOf(utf8);
  int missing = 0, stray = 0, beyond = 0;
  for (int r = 0; r < kTextRows; ++r) {
    const Rgb3 ink = Of(frame.palette[GradientColour(colour, r)]);
    for (int c = 0; c < std::max(text.width, right - x); ++c) {
      const bool seen = SeenAt(frame, x + c, y + r) == ink;
      const bool drawn = c < text.width && text.At(c, r);
      missing += drawn && !seen;
      if (!drawn && seen) ++(c < text.width ? stray : beyond);
    }
  }
  if (missing + stray + beyond == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << frame.time_ms << " ms \"" << utf8 << "\" at (" << x << ", " << y
         << "): " << missing << " pixels of its ink not seen, " << stray << " more in its cells, "
         << beyond << " pixels of ink after it up to column " << right;
}

// The single-byte characters (of the candidates) that the frame shows in count cells from
// (x, y), '?' for a cell that shows none of them.
inline std::string CharactersShown(const platform::headless::PresentRecord& frame, int x, int y,
                                   int count, std::string_view candidates,
                                   uint32_t colour = kPlainText) {
  std::string shown;
  for (int k = 0; k < count; ++k) {
    const int left = x + k * kHalfWidth;
    const auto reads = [&](char c) {
      return ShowsLine(frame, left, y, std::string(1, c), left + kHalfWidth, colour);
    };
    const auto found = std::find_if(candidates.begin(), candidates.end(), reads);
    shown += found == candidates.end() ? '?' : *found;
  }
  return shown;
}

// The number that the frame shows right-aligned in `digits` cells from (x, y), as "%3d" prints
// it; nullopt when the cells do not read as one.
inline std::optional<int> NumberShown(const platform::headless::PresentRecord& frame, int x, int y,
                                      int digits, uint32_t colour = kPlainText) {
  const std::string shown = CharactersShown(frame, x, y, digits, " 0123456789", colour);
  const size_t first = shown.find_first_not_of(' ');
  if (first == std::string::npos || shown.find(' ', first) != std::string::npos ||
      shown.find('?') != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(shown.substr(first));
}

}  // namespace zr3::testing
