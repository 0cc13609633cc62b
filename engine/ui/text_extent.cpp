/*
 * Measures inline texts by walking their bytes under three readings of a zero: for 82 00 00 the
 * message and line readings take the first zero as a trail byte and return 3, while the caption
 * reading returns 2.
 */
#include "engine/ui/text_extent.h"

#include <algorithm>

#include "engine/ui/text_renderer.h"

namespace zr3 {

namespace {

constexpr uint8_t kHalfWidthSwitch = 0x7C;

bool EndsHalfWidth(uint8_t c) {
  return c == 0x40 || c == 0xA2 || c == 0xA3 || (c >= 6 && c <= 9);
}

}  // namespace

size_t MessageTextSize(std::span<const uint8_t> text) {
  bool half_width = false;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t c = text[i];
    if (c == 0) return i + 1;
    if (c == kHalfWidthSwitch) {
      half_width = true;
    } else if (EndsHalfWidth(c)) {
      half_width = false;
    } else if (c >= 0x20 && !half_width && IsSjisLeadByte(c)) {
      // A lead byte in the last position moves i past the size, which still gives the result for a
      // missing terminator.
      ++i;
    }
    ++i;
  }
  return text.size() + 1;
}

size_t LineTextSize(std::span<const uint8_t> text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == 0) return i + 1;
    i += IsSjisLeadByte(text[i]) ? 2 : 1;
  }
  return text.size() + 1;
}

size_t CaptionTextSize(std::span<const uint8_t> text) {
  return static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin()) + 1;
}

}  // namespace zr3
