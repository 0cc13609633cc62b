/*
 * Simulates a spreading wave on a square grid and uses its heights to displace a snapshot of the
 * screen. RippleStart must come first: it clears the fields, places the drop and copies the square
 * into BuffWork. Each RippleStep then draws the current field, computes the next one over the
 * older field and swaps the two. RenderRipple can redraw the current state between steps without
 * advancing it. BuffWork must keep the snapshot until the ripple ends, since each draw reads it
 * again.
 */
#include "effects/fx0/water_ripple.h"

#include <algorithm>
#include <span>

#include "effects/effect_state.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx7/fx7_work.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"

namespace zr3 {

std::array<RippleHeights, 2> RippleField{};
int32_t RippleCurrent = 0;
int32_t RippleStepCount = 0;

namespace {

constexpr size_t kSnapshotBytes = size_t{kRippleSide} * kRippleSide;
constexpr int kHalf = kRippleSide / 2;
constexpr size_t kRippleStatus = 31;  // 0 when the ripple has ended

// The first 64 KB of BuffWork; empty while the area is missing.
std::span<uint8_t> Snapshot() {
  const std::span<uint8_t> area = WorkAreaBytes(WorkArea::BuffWork);
  return area.size() < kSnapshotBytes ? std::span<uint8_t>() : area.first(kSnapshotBytes);
}

size_t Cell(int x, int y) {
  return static_cast<size_t>(y * kRippleSide + x);
}

// The heights wrap at 32 bits as the machine's words do, without overflowing a signed type.
int32_t Wrapped(uint32_t v) {
  return static_cast<int32_t>(v);
}

void TakeSnapshot(PixelView src) {
  const std::span<uint8_t> shot = Snapshot();
  if (shot.empty() || src.pixels == nullptr) return;
  // Routine 0's square lies on the screen; rows or columns of another that leave the buffer
  // are not read.
  const int left = FxOriginX - kHalf, top = FxOriginY - kHalf;
  // Cells whose pixel lies outside the buffer are skipped and keep whatever bytes BuffWork held
  // before.
  for (int y = std::max(0, -top); y < kRippleSide && top + y < src.height; ++y) {
    const uint8_t* row = src.Row(top + y);
    for (int x = std::max(0, -left); x < kRippleSide && left + x < src.width; ++x) {
      shot[Cell(x, y)] = row[left + x];
    }
  }
}

}  // namespace

void RippleDrop(int32_t x, int32_t y, int32_t radius, int32_t amount, RippleHeights& field) {
  const int64_t rr = int64_t{radius} * radius;
  const int32_t dx_end = std::min(radius, kRippleSide - 1 - x);
  const int32_t dy_end = std::min(radius, kRippleSide - 1 - y);
  // The bounds keep y + dy within 1 to 254. With y = 128 and radius 10, dy runs from -10 to 9; the
  // strict circle test rejects -10, so the drop is still symmetric.
  for (int32_t dy = std::max(-radius, 1 - y); dy < dy_end; ++dy) {
    for (int32_t dx = std::max(-radius, 1 - x); dx < dx_end; ++dx) {
      if (int64_t{dx} * dx + int64_t{dy} * dy >= rr) continue;
      int32_t& h = field[Cell(x + dx, y + dy)];
      h = Wrapped(static_cast<uint32_t>(h) + static_cast<uint32_t>(amount));
    }
  }
}

void RippleStart(int32_t cx, int32_t cy, int32_t /*unused*/, int32_t amount, int32_t radius) {
  for (RippleHeights& field : RippleField) field.fill(0);
  RippleStepCount = 0;
  FxOriginX = cx;
  FxOriginY = cy;
  RippleDrop(kHalf, kHalf, radius, amount, RippleField[0]);
  RippleCurrent = 0;
  DrawLocked(TakeSnapshot);
}

// The field being overwritten still holds the heights from one step before the current field, and
// subtracting them is what makes the wave travel. With a neighbour sum of 1600, an old height of
// 100 and damping 4: 1600 >> 2 = 400, v = 300, and the new height is 300 - 18 = 282.
void RippleUpdate(int dst, int damping) {
  RippleHeights& next = RippleField[static_cast<size_t>(dst & 1)];
  const RippleHeights& other = RippleField[static_cast<size_t>((dst & 1) ^ 1)];
  const int shift = damping & 31;
  for (int y = 1; y < kRippleSide - 1; ++y) {
    for (int x = 1; x < kRippleSide - 1; ++x) {
      uint32_t sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) sum += static_cast<uint32_t>(other[Cell(x + dx, y + dy)]);
        }
      }
      int32_t& h = next[Cell(x, y)];
      const int32_t v =
          Wrapped(static_cast<uint32_t>(Wrapped(sum) >> 2) - static_cast<uint32_t>(h));
      h = Wrapped(static_cast<uint32_t>(v) - static_cast<uint32_t>(v >> shift));
    }
  }
}

void DrawRipple(PixelView dst) {
  const std::span<uint8_t> shot = Snapshot();
  if (shot.empty()) return;
  const RippleHeights& field = RippleField[static_cast<size_t>(RippleCurrent & 1)];
  const int left = FxOriginX - kHalf, top = FxOriginY - kHalf;
  // Only pixels strictly inside the view's edges are written.
  const int x_first = std::max(1, 33 - left), x_end = std::min(kRippleSide - 1, 607 - left);
  const int y_first = std::max(1, 17 - top), y_end = std::min(kRippleSide - 1, 367 - top);
  // A square that would pass the buffer's bottom or right edge is dropped whole, not clipped. An
  // empty range skips the test because it writes nothing.
  if (y_end > y_first && top + y_end > dst.height) return;
  if (x_end > x_first && left + x_end > dst.width) return;
  for (int y = y_first; y < y_end; ++y) {
    uint8_t* row = dst.Row(top + y);
    for (int x = x_first; x < x_end; ++x) {
      // 257 is one row plus one column, so a height of 80 gives 10 and reads the pixel 10 rows
      // down and 10 columns right. Negative heights read up and left, and the mask wraps the index
      // within the snapshot's 65536 bytes.
      const uint32_t shift = static_cast<uint32_t>(field[Cell(x, y)] >> 3) * 257u;
      row[left + x] = shot[(Cell(x, y) + shift) & 0xFFFF];
    }
  }
}

void RenderRipple() {
  DrawLocked(DrawRipple);
}

void RippleStep(int damping) {
  // The old count is compared, so calls 1 to 150 draw. The stage byte is left alone, so later
  // calls come back to this branch.
  if (RippleStepCount++ >= kRippleSteps) {
    SetEffectByte(kRippleStatus, 0);
    OverlayCallback = nullptr;
    return;
  }
  // Drawing comes before the update, so the first step shows the untouched drop.
  RenderRipple();
  RippleUpdate(1 - RippleCurrent, damping);
  RippleCurrent = 1 - RippleCurrent;
}

}  // namespace zr3
