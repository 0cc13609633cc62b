// How far an inline text reaches: the reading of the message window, of a one-line text and of
// a caption. The interpreter, its operand table and the disassembler all measure with these, so
// that a script continues where the window stopped reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// Each returns the size with the terminating zero, or text.size() + 1 when the text has none.

// Characters as the message window reads them: a lead byte takes its trail byte, except in the
// half-width kana mode that 0x7C starts; 0x40, 0xA2 and 0xA3 choose the other modes, and the
// inserted names and amounts (codes 6-9) are drawn as texts of their own, which leave the
// renderer in the first mode.
size_t MessageTextSize(std::span<const uint8_t> text);

// Characters as a text line is walked: a zero in trail position does not end it.
size_t LineTextSize(std::span<const uint8_t> text);

// A caption ends at its first zero byte, whatever stands before it.
size_t CaptionTextSize(std::span<const uint8_t> text);

}  // namespace zr3
