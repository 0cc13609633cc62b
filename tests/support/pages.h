// Display pages read back and compared as plain 640 x 480 images of 8-bit pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"

namespace zr3 {

// A 640x480 page as the player sees it or a surface holds it, without padding.
using Page = std::vector<uint8_t>;

// Copies row by row because the surface's pitch may be wider than 640 bytes. A failed lock fails
// the test but still returns a page, all zeros.
inline Page SurfacePage(int n) {
  Page page(640 * 480);
  auto lock = platform::Lock(n);
  EXPECT_TRUE(lock.has_value());
  if (!lock) return page;
  for (int y = 0; y < 480; ++y) std::memcpy(&page[y * 640], lock->bits + y * lock->pitch, 640);
  platform::Unlock(n);
  return page;
}

template <typename F>
void FillSurface(int n, F f) {
  auto lock = platform::Lock(n);
  // ASSERT_TRUE leaves only this function, which must return void for it; the calling test runs
  // on.
  ASSERT_TRUE(lock.has_value());
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lock->bits[y * lock->pitch + x] = f(x, y);
  }
  platform::Unlock(n);
}

template <typename F>
Page MakePage(F f) {
  Page page(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) page[y * 640 + x] = f(x, y);
  }
  return page;
}

// Unchecked: x must be 0 to 639 and y 0 to 479, as x = 640 would read the next row's first pixel.
inline uint8_t PageAt(const Page& page, int x, int y) {
  return page[y * 640 + x];
}

// The length of expected sets the loop, so actual must be at least as long. Index 1290 is reported
// as (10,2): 1290 % 640 and 1290 / 640.
inline ::testing::AssertionResult SamePage(const Page& expected, const Page& actual) {
  int count = 0;
  std::string first;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (count++ == 0) {
      first = " first at (" + std::to_string(i % 640) + "," + std::to_string(i / 640) +
              "): " + std::to_string(expected[i]) + " expected, " + std::to_string(actual[i]) +
              " found";
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ;" << first;
}

}  // namespace zr3
