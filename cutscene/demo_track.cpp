/*
 * Gives a new track neutral per-frame values, so a frame that is never filled in sits at (0, 0),
 * clips to the whole 640 x 480 screen and keeps plain power 64.
 */
#include "cutscene/demo_track.h"

namespace zr3 {

namespace {

constexpr int16_t kScreenBottom = 480;
constexpr int16_t kScreenRight = 640;
constexpr uint8_t kPlainPower = 64;

}  // namespace

DemoTrack::DemoTrack(int frames, uint16_t start, uint16_t end)
    : capacity(static_cast<uint16_t>(frames + kDemoTrackPadding)), start(start), end(end) {
  x.assign(capacity, 0);
  y.assign(capacity, 0);
  clip_top.assign(capacity, 0);
  clip_bottom.assign(capacity, kScreenBottom);
  clip_left.assign(capacity, 0);
  clip_right.assign(capacity, kScreenRight);
  power.assign(capacity, kPlainPower);
  number.assign(capacity, 0);
}

}  // namespace zr3
