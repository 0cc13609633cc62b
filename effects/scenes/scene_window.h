// The soft-edged window of the picture scenes: a 400 x 200 view at (120, 80) onto the scene
// picture, shaped by a mask, and the palette the scenes are shown in.
#pragma once

#include <cstdint>

#include "effects/scenes/scene_picture.h"
#include "engine/pixel_view.h"

namespace zr3 {

constexpr int kSceneWindowX = 120;
constexpr int kSceneWindowY = 80;
constexpr int kSceneWindowWidth = 400;
constexpr int kSceneWindowHeight = 200;
constexpr uint8_t kSceneTransparent = 16;

// What the window shows at each of its pixels: the back layer from (back_x, back_y) of the
// picture; where glow is set, a pixel of the layer glow_y rows down that is not transparent turns
// the pixel into glow_index; from window row front_from on, the front layer from (front_x,
// front_y) wins wherever it is not transparent.
struct SceneLayers {
  const ScenePicture* picture = nullptr;
  int back_x = 0, back_y = 0;
  bool front = false;
  int front_x = 0, front_y = 0, front_from = 0;
  bool glow = false;
  int glow_y = 0;
  uint8_t glow_index = 0;

  uint8_t Pixel(int x, int y) const;
};

// Draws the window into screen (the 640 x 480 back buffer). Mask value 0 leaves the screen, 1 to
// 7 darken the scene pixel through light row 7 - m, 15 shows it; the values 8 to 14, which would
// name rows before the first light row, show it as 15 does.
void DrawSceneWindow(PixelView screen, const ScenePicture& mask, const SceneLayers& layers);

// Base entries 16..127 from ScratchPalette, the text ink ramp 1..15 and the greys 128..207; then
// the light tables and the work palette follow.
void BuildScenePalettes();

}  // namespace zr3
