// The bitmap effects that the number keys start while effect routine 0 runs: a zoom of the play
// view, and sprite animations from six bitmap files (thunder, storm, big wave, meteors, bomber,
// phoenix), each drawn by its overlay routine.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

// The action of number key n (1 to 9). False when a surface cannot be made or a bitmap cannot
// be loaded (the Bomber's first shows the diagnostic box, empty): the routine's call then ends,
// with no overlay change.
bool RunFxKey(int n);

// Overlay routines.
void FxZoomBlit();
void FxThunderDraw();
void FxStormDraw();
void FxBigWaveDraw();
void FxMeteoDraw();
void FxBomberDraw();
void FxPhoenixDraw();

// The effects' own values; they keep them for the whole run of the program.
struct Meteor {
  int32_t x, y, landing_y, speed, toggle, counter, state;
};
struct BitmapEffectState {
  float bomber_scale = 1.0f;
  int32_t bomber_frame = 0;  // 0..15
  int32_t big_wave_frame = 0;
  int32_t storm_frame = 0;
  uint8_t storm_angle = 0;
  bool storm_centre_taken = false;
  int32_t storm_x0 = 0, storm_y0 = 0;
  int32_t thunder_frame = 0;  // 0..2; the thunder's angle is FxRingOuter
  int32_t phoenix_frame = 1;
  float phoenix_scale = 1.0f;
  int32_t phoenix_steps = 0;
  std::array<Meteor, 4> meteors = {
      Meteor{600, 30, 200, 1, 1, 0, 0}, Meteor{400, -60, 100, -2, 1, 0, 0},
      Meteor{300, -80, 300, 2, 1, 0, 0}, Meteor{200, -100, 150, 1, 1, 0, 0}};
};
extern BitmapEffectState FxBitmapState;

}  // namespace zr3
