// What a player sees of a recorded frame: its pixel indices through the palette in force when it
// was presented. End-to-end checks look at these colours, so that a frame drawn with the right
// indices under a black or wrong palette fails as the player would see it fail.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "platform/headless/headless.h"
#include "tests/support/palette_values.h"

namespace zr3::testing {

// The play view on the screen, and the cell size.
constexpr int kViewX = 32, kViewY = 16, kViewW = 576, kViewH = 352;
constexpr int kCell = 16;

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
constexpr Rect kPlayView{kViewX, kViewY, kViewW, kViewH};
constexpr Rect kScreen{0, 0, 640, 480};

inline Rgb3 SeenAt(const platform::headless::PresentRecord& frame, int x, int y) {
  return Of(frame.palette[frame.pixels[y * 640 + x]]);
}

// Near black to the eye: every channel at most 24.
inline bool Dark(Rgb3 c) {
  return c.r <= 24 && c.g <= 24 && c.b <= 24;
}

// How far apart two colours stand to the eye: the ratio of their relative luminances (each + 0.05,
// lighter over darker), from 1 (the same) to 21 (black and white). Text reads well from 4.5.
inline double ContrastRatio(Rgb3 a, Rgb3 b) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](Rgb3 c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Seen {
  int distinct = 0;       // different colours shown
  double dark_share = 0;  // share of the area's pixels that look black
};

inline Seen LookAt(const platform::headless::PresentRecord& frame, Rect area) {
  std::set<std::tuple<int, int, int>> colours;
  int dark = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      const Rgb3 c = SeenAt(frame, x, y);
      colours.insert({c.r, c.g, c.b});
      dark += Dark(c);
    }
  }
  return {static_cast<int>(colours.size()), static_cast<double>(dark) / (area.w * area.h)};
}

// How many pixels of the area show the colour (the palette entries that show it are looked up
// once, which keeps the count cheap enough for every frame of a long run).
inline int CountSeen(const platform::headless::PresentRecord& frame, Rect area, Rgb3 colour) {
  std::array<bool, 256> shows{};
  for (size_t i = 0; i < shows.size() && i < frame.palette.size(); ++i) {
    shows[i] = Of(frame.palette[i]) == colour;
  }
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) n += shows[frame.pixels[y * 640 + x]];
  }
  return n;
}

// The area shows a picture to the eye: at least min_colours colours, and no more than
// max_dark_share of it black.
inline ::testing::AssertionResult ShowsPicture(const platform::headless::PresentRecord& frame,
                                               Rect area, int min_colours, double max_dark_share) {
  const Seen seen = LookAt(frame, area);
  if (seen.distinct >= min_colours && seen.dark_share <= max_dark_share) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "at " << frame.time_ms << " ms the area (" << area.x << ", " << area.y << ", " << area.w
         << " x " << area.h << ") shows " << seen.distinct << " colours and is "
         << static_cast<int>(seen.dark_share * 100) << " % black";
}

}  // namespace zr3::testing
