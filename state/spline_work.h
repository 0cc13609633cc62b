// The layout of one curve-path slot; sixteen of them lie in the game state, so it is part of the
// save format. Numbers are little-endian, doubles IEEE 754 binary64.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr3 {

struct SplineWork {
  static constexpr size_t kInUse = 0x000;     // u8: 1 taken, 0 free
  static constexpr size_t kAllEqual = 0x004;  // u32: every point equals the first
  static constexpr size_t kCount = 0x008;     // i32: points 1-16
  static constexpr size_t kXs = 0x010;        // f64[16]
  static constexpr size_t kYs = 0x090;
  static constexpr size_t kParams = 0x110;  // cumulative chord length, 0 to 1
  static constexpr size_t kSx = 0x190;      // a sixth of the second derivatives
  static constexpr size_t kSy = 0x210;
  static constexpr size_t kSize = 656;
  static constexpr int32_t kMaxPoints = 16;
};

}  // namespace zr3
