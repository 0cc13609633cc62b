/*
 * Draws the shared shapes of the magic effects into palette-index pictures: turned images, filled
 * columns, remapped lines, a rotated and scaled view, and a lens. The buffer functions hand out
 * views into one work area, or an empty view when the picture would not fit. Routines that plot
 * freely test each pixel with Inside, while the two full-view routines check sizes once with
 * Covers and then index rows directly.
 */
#include "battle/magic/draw/draw_primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "battle/actors/participants.h"
#include "battle/magic/effect_sprites.h"
#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr size_t kPictureBytes = size_t{kViewWidth} * kViewHeight;
constexpr size_t kCompositionOffset = 307200;  // A from GameViewSave; B right behind A
constexpr double kPi = 3.1415926535;
constexpr uint8_t kColumnColour = 17;
constexpr int kColumnTop = 17;

bool Inside(const PixelView& view, int64_t x, int64_t y) {
  return view.pixels != nullptr && x >= 0 && y >= 0 && x < view.width && y < view.height;
}

bool Covers(const PixelView& view, int width, int height) {
  return view.pixels != nullptr && view.width >= width && view.height >= height;
}

// A 576 x 352 picture at offset bytes into a work area, or an empty view when it does not fit.
PixelView Picture(WorkArea area, size_t offset) {
  const std::span<uint8_t> bytes = WorkAreaBytes(area);
  // The offset is compared first because the sizes are unsigned; subtracting a larger offset would
  // wrap to a huge remainder and pass.
  if (offset > bytes.size() || kPictureBytes > bytes.size() - offset) return PixelView{};
  return PixelView{bytes.data() + offset, kViewWidth, kViewHeight, kViewWidth};
}

size_t GameViewSaveOffset() {
  // GameViewSave must point into the BuffWork block, since the pointer difference serves as a byte
  // offset there.
  return BuffWork == nullptr ? 0 : static_cast<size_t>(GameViewSave - BuffWork);
}

// trunc(sqrt(n)) for n >= 0, exact.
int64_t IntSqrt(int64_t n) {
  if (n <= 0) return 0;
  // The floating-point root is only a first guess; the two loops below move it to the exact whole
  // number.
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The lens rim's masks by (r mod 4, x mod 16), 1 = black: even rows hold 1 at even x; odd rows
// hold 1 everywhere in the first, at odd x in the second and nowhere in the third.
using LensMask = std::array<std::array<uint8_t, 16>, 4>;
constexpr LensMask MakeLensMask(int odd_rows) {
  LensMask m{};
  for (int r = 0; r < 4; ++r) {
    for (int x = 0; x < 16; ++x) {
      const bool black = r % 2 == 0 ? x % 2 == 0 : (odd_rows == 1 || (odd_rows == 2 && x % 2 == 1));
      m[r][x] = black ? 1 : 0;
    }
  }
  return m;
}
// From first to last the masks blacken 12, 8 and 4 of every 16 pixels, so the rim thins out in
// three steps.
constexpr std::array<LensMask, 3> kLensMasks = {MakeLensMask(1), MakeLensMask(2), MakeLensMask(3)};

constexpr int kLensCentreX = 320;
constexpr int kLensCentreY = 192;
constexpr int kLensMaxX = 287;
constexpr int kLensMaxY = 175;
constexpr int kLensRim = 40;

}  // namespace

PixelView MagicWorkBuffer() {
  return Picture(WorkArea::BuffWork, 0);
}
PixelView GameViewSaveView() {
  return Picture(WorkArea::BuffWork, GameViewSaveOffset());
}
PixelView CompositionA() {
  return Picture(WorkArea::BuffWork, GameViewSaveOffset() + kCompositionOffset);
}
PixelView CompositionB() {
  return Picture(WorkArea::BuffWork, GameViewSaveOffset() + kCompositionOffset + kPictureBytes);
}

void DrawRotatedImage(int x, int y, int w, int h, int angle, const PixelView& src,
                      const PixelView& dst) {
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return;
  // The same corner serves for reading and writing, so with a single buffer as both views a turn
  // would read pixels it had already overwritten.
  const int64_t left = int64_t{x} - 48;
  const int64_t top = int64_t{y} - 112;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (!Inside(src, left + i, top + j)) continue;
      const uint8_t p = src.Row(static_cast<int>(top + j))[left + i];
      if (p == kTransparent) continue;
      int64_t dx = i, dy = j;
      // At 90 the top left pixel goes to the bottom left, a quarter turn anticlockwise, and 270
      // turns clockwise. Both leave a picture h wide and w high: with w = 4 and h = 2, pixel (0,
      // 0) lands on (0, 3) at 90 and on (1, 0) at 270.
      if (angle == 180) {
        dx = w - 1 - i;
        dy = h - 1 - j;
      } else if (angle == 90) {
        dx = j;
        dy = w - 1 - i;
      } else if (angle == 270) {
        dx = h - 1 - j;
        dy = i;
      }
      if (Inside(dst, left + dx, top + dy)) dst.Row(static_cast<int>(top + dy))[left + dx] = p;
    }
  }
}

void FillSpriteColumns(int w, const PixelView& view) {
  const int64_t camera_x = CurrentState.I32(GS::kCameraFineX);
  const int64_t camera_y = CurrentState.I32(GS::kCameraFineY);
  for (size_t slot = 6; slot <= 10; ++slot) {
    if (!IsOccupied(BattleChars[slot])) continue;
    const int32_t body = BodyOf(BattleChars[slot]);
    if (body == BattleChar::kNoBody) continue;
    const int64_t fx = SpriteField(body, EffectField::kFineX);
    const int64_t fy = SpriteField(body, EffectField::kFineY);
    // The centre is rounded down to a multiple of 4 before half the width is taken off: 203
    // becomes 200, and a width of 12 covers columns 194 to 205. The mask rounds down for negative
    // positions too.
    const int64_t left = ((fx - camera_x + 48) & ~int64_t{3}) - w / 2;
    const int64_t bottom = fy - camera_y + 32;
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(left + w, view.width);
    const int64_t y1 = std::min<int64_t>(bottom, int64_t{view.height} - 1);
    // A width of 0 or less, or a column wholly off one side, leaves x0 >= x1 and is skipped, so
    // the fill count is always positive.
    if (view.pixels == nullptr || x0 >= x1) continue;
    for (int64_t y = kColumnTop; y <= y1; ++y) {
      std::fill_n(view.Row(static_cast<int>(y)) + x0, x1 - x0, kColumnColour);
    }
  }
}

// Replaces each pixel on the line by its entry in the remap row, so the picture below shows
// through changed, and crossing lines remap their common pixel twice. A row outside the table
// draws nothing.
void DrawEffectLine(int x0, int y0, int x1, int y1, int row, const PixelView& view) {
  if (row < 0 || row >= static_cast<int>(RemapTables.size())) return;
  const std::array<uint8_t, 256>& remap = RemapTables[static_cast<size_t>(row)];
  const int64_t dx = std::abs(int64_t{x1} - x0);
  const int64_t dy = std::abs(int64_t{y1} - y0);
  const int sx = x1 < x0 ? -1 : 1;
  const int sy = y1 < y0 ? -1 : 1;
  const bool steep = dy > dx;
  const int64_t major = steep ? dy : dx;
  const int64_t minor = steep ? dx : dy;
  int64_t x = x0, y = y0;
  // Steps one pixel along the longer axis and moves sideways when the error drops below zero. From
  // (0, 0) to (4, 1) the error starts at 2 and turns negative after the third pixel, so the last
  // two lie on row 1. Both ends are drawn, and equal ends give one pixel.
  int64_t error = major / 2;
  for (int64_t k = 0; k <= major; ++k) {
    if (Inside(view, x, y)) {
      uint8_t& p = view.Row(static_cast<int>(y))[x];
      p = remap[p];
    }
    error -= minor;
    if (steep) {
      y += sy;
      if (error < 0) x += sx;
    } else {
      x += sx;
      if (error < 0) y += sy;
    }
    if (error < 0) error += major;
  }
}

// Works backwards from each screen pixel to the source pixel it shows, so turning leaves no holes.
// A full turn is 256 angle units, and a larger s shrinks the picture because each screen pixel
// steps further through the source.
void DrawTurnedView(const PixelView& src, int32_t angle, double s, const PixelView& screen) {
  if (!Covers(src, kViewWidth, kViewHeight) ||
      !Covers(screen, kViewLeft + kViewWidth, kViewTop + kViewHeight)) {
    return;
  }
  const double a = angle * kPi / 128;
  const double quarter = a + 64 * kPi / 128;
  // Positions carry 16 fraction bits: a step of 65536 is one source pixel, and s = 2 at angle 0
  // steps 131072, which halves the picture.
  auto fixed = [](double v) { return static_cast<int64_t>(std::trunc(v * 65536)); };
  const int64_t du_dx = fixed(s * std::cos(a));
  const int64_t dv_dx = fixed(s * std::sin(a));
  const int64_t du_dy = fixed(s * std::cos(quarter));
  const int64_t dv_dy = fixed(s * std::sin(quarter));
  // These starting values make screen pixel (288, 176) of the view read source (288, 176) at every
  // angle and scale, so the picture turns about its centre. At angle 0 and s = 1 both are 0.
  int64_t row_u = fixed(288 + s * (176 * std::sin(a) - 288 * std::cos(a)));
  int64_t row_v = fixed(176 + s * (-288 * std::sin(a) - 176 * std::cos(a)));
  for (int y = 0; y < kViewHeight; ++y) {
    uint8_t* out = screen.Row(kViewTop + y) + kViewLeft;
    int64_t u = row_u, v = row_v;
    for (int x = 0; x < kViewWidth; ++x, u += du_dx, v += dv_dx) {
      // Leaves the screen as it was where the source has no pixel. The loop header advances u and
      // v, so skipping here does not lose the position.
      if (u < 0 || v < 0 || (u >> 16) >= kViewWidth || (v >> 16) >= kViewHeight) continue;
      const uint8_t p = src.Row(static_cast<int>(v >> 16))[u >> 16];
      if (p != kTransparent) out[x] = p;
    }
    row_u += du_dy;
    row_v += dv_dy;
  }
}

// Draws only a ring, up to 40 pixels wide inside the radius, and leaves the screen within it
// alone. One quadrant is computed and mirrored into the other three. A negative radius gives a
// negative last row, so nothing is drawn.
void DrawLens(int32_t r_lens, const PixelView& saved, const PixelView& screen) {
  if (!Covers(saved, kViewWidth, kViewHeight) ||
      !Covers(screen, kViewLeft + kViewWidth, kViewTop + kViewHeight)) {
    return;
  }
  const int64_t R = r_lens;
  const int64_t last_row = R + kLensCentreY >= kViewTop + kViewHeight ? kLensMaxY : R;
  const int64_t inner = std::max<int64_t>(R - kLensRim, 0);
  for (int64_t r = 0; r <= last_row; ++r) {
    const int64_t inner_sq = inner * inner - r * r;
    // Starts each row at the ring's inner edge: with R = 100 the inner radius is 60, so row 0
    // covers x = 60 to 100. Rows past the inner circle, and lenses smaller than the rim, start at
    // the centre.
    const int64_t from =
        std::min<int64_t>(R < kLensRim || inner_sq < 0 ? 0 : IntSqrt(inner_sq), kLensMaxX);
    const int64_t to = std::min<int64_t>(IntSqrt(R * R - r * r), kLensMaxX);
    uint8_t* below = screen.Row(static_cast<int>(kLensCentreY + r));
    uint8_t* above = screen.Row(static_cast<int>(kLensCentreY - 1 - r));
    for (int64_t x = from; x <= to; ++x) {
      // Depth into the rim, about 0 at the inner edge and 40 at the outer. Below 8 is solid black,
      // 8 to 19 uses the three masks for 4 pixels each, and from 20 the picture shows.
      const int64_t d = IntSqrt(x * x + r * r) - R + kLensRim;
      bool black = d < 8;
      if (d >= 8 && d < 20) black = kLensMasks[static_cast<size_t>((d - 8) / 4)][r % 4][x % 16];
      const int64_t right = kLensCentreX + x, left = kLensCentreX - 1 - x;
      if (black) {
        below[right] = below[left] = above[right] = above[left] = 0;
        continue;
      }
      // Pulls the sampled point toward the centre by d / 40. With R = 100 on row 0, x = 80 has d =
      // 20 and shows the picture from 40, while x = 100 has d = 40 and shows its own place, so the
      // outer edge joins without a seam.
      const int64_t sx = std::min<int64_t>(d * x / kLensRim, kLensMaxX);
      const int64_t sy = std::min<int64_t>(d * r / kLensRim, kLensMaxY);
      const uint8_t* lower = saved.Row(static_cast<int>(kViewHeight / 2 + sy));
      const uint8_t* upper = saved.Row(static_cast<int>(kViewHeight / 2 - 1 - sy));
      below[right] = lower[kViewWidth / 2 + sx];
      above[right] = upper[kViewWidth / 2 + sx];
      below[left] = lower[kViewWidth / 2 - 1 - sx];
      above[left] = upper[kViewWidth / 2 - 1 - sx];
    }
  }
}

}  // namespace zr3
