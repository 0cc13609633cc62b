// The field and battle frame renderers: one frame of the play view into the back buffer. Each
// refreshes the screen cells and the display list, redraws the changed cells of each map layer
// into its ring surface (2 for the main layer, 3 for the second), copies the visible windows of
// the layers to the back buffer in the order of the render mode, and calls the overlay hook.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

void RenderField();
void RenderBattle();

// The ring surfaces: 37 x 23 cells at the top left of surfaces 2 and 3.
constexpr int kMainRingSurface = 2;
constexpr int kSecondRingSurface = 3;
constexpr int kRingWidth = 592;
constexpr int kRingHeight = 368;
// The layer windows are as wide as the normal play view.
constexpr int kLayerViewWidth = 576;

// Camera fine-y offsets of the screen quake, read backwards as its counter falls.
extern const std::array<int32_t, 8> QuakeOffsets;
// The second layer's bob in battle mode 10, by half the sway phase.
extern const std::array<int32_t, 48> BattleSwayTable;

// The building blocks, as the render modes combine them.
void BlitLayerCells(int layer);
void BlitMainLayerView(bool keyed);
void BlitSecondLayerView(bool keyed);
void ScrollSecondLayerBands(bool keyed);
void HorizontalWaveView(bool keyed);
void VerticalWaveView(bool keyed);
void DrawCornerPicture();

}  // namespace zr3
