/*
 * Composes the window from a mask and up to three layers taken from one picture, and prepares the
 * palette that the window and text use. Mask values decide whether a pixel is kept, darkened or
 * drawn as it is.
 */
#include "effects/scenes/scene_window.h"

#include "engine/color_tables.h"
#include "engine/palette.h"

namespace zr3 {

namespace {

// Mask values 1 to 7 darken through light rows 6 to 0.
constexpr uint8_t kLightestDarkMask = 7;

void SetGrey(int entry, int level) {
  const auto v = static_cast<uint8_t>(level);
  BasePalette[entry].red = v;
  BasePalette[entry].green = v;
  BasePalette[entry].blue = v;
}

}  // namespace

uint8_t SceneLayers::Pixel(int x, int y) const {
  if (picture == nullptr) return 0;
  uint8_t s = picture->At(back_x + x, back_y + y);
  // The glow layer gives only a shape: its own colours are replaced by glow_index. The front layer
  // is tested later and so covers it.
  if (glow && picture->At(back_x + x, glow_y + y) != kSceneTransparent) s = glow_index;
  if (front && y >= front_from) {
    const uint8_t f = picture->At(front_x + x, front_y + y);
    if (f != kSceneTransparent) s = f;
  }
  return s;
}

void DrawSceneWindow(PixelView screen, const ScenePicture& mask, const SceneLayers& layers) {
  const PixelView window =
      screen.Sub({kSceneWindowX, kSceneWindowY, kSceneWindowX + kSceneWindowWidth,
                  kSceneWindowY + kSceneWindowHeight});
  for (int y = 0; y < window.height; ++y) {
    uint8_t* row = window.Row(y);
    for (int x = 0; x < window.width; ++x) {
      const uint8_t m = mask.At(x, y);
      // Leaves the screen as it is, also where the mask picture is smaller than the window, since
      // At gives 0 there.
      if (m == 0) continue;
      const uint8_t s = layers.Pixel(x, y);
      // Mask 7 uses table 0 and mask 1 table 6; from 8 up the colour is unchanged.
      row[x] = m <= kLightestDarkMask ? RemapTables[kLightestDarkMask - m][s] : s;
    }
  }
}

void BuildScenePalettes() {
  for (int i = 16; i <= 127; ++i) {
    BasePalette[i].red = ScratchPalette[i].red;
    BasePalette[i].green = ScratchPalette[i].green;
    BasePalette[i].blue = ScratchPalette[i].blue;
  }
  // Greys 76 to 244 for the text's ink levels, so lowering a pixel's index by one darkens it.
  for (int k = 1; k <= 15; ++k) SetGrey(k, 12 * k + 64);
  for (int j = 0; j < 80; ++j) SetGrey(128 + j, 3 * j);
  // Called after the palette entries are written, so that it works from the new colours.
  BuildLightTables();
  ResetWorkPalette();
}

}  // namespace zr3
