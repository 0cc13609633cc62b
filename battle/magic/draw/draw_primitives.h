// The pixel loops of the magic effects' draw routines: the rotated copy of a block, the columns
// over the enemies' bodies, the remapping line, the turned and zoomed view and the lens. Each
// draws into the PixelView it is given and never writes or reads outside a view.
#pragma once

#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

// The magic draw routines' 576 x 352 pictures, rows 576 bytes apart (empty views while the work
// areas are not allocated): the general work buffer at the start of BuffWork, GameViewSave, and
// the two composition buffers that follow it.
constexpr int kViewWidth = 576;
constexpr int kViewHeight = 352;
constexpr int kViewLeft = 32;
constexpr int kViewTop = 16;
PixelView MagicWorkBuffer();
PixelView GameViewSaveView();
PixelView CompositionA();
PixelView CompositionB();

// Copies the w x h block whose top-left corner is (x - 48, y - 112) of src into dst at the same
// place, turned by 0, 90, 180 or 270 (any other angle copies nothing); colour 16 is not copied.
// Pixels whose source or destination lies outside its view are skipped.
void DrawRotatedImage(int x, int y, int w, int h, int angle, const PixelView& src,
                      const PixelView& dst);

// A column of colour 17, w pixels wide, over the body of each of battle slots 6 to 10, from row
// 17 down to the body's feet; slots without a body are skipped.
void FillSpriteColumns(int w, const PixelView& view);

// The Bresenham line from (x0, y0) to (x1, y1), both ends included, each pixel p on it replaced
// by RemapTables[row][p]; pixels outside the view are skipped.
void DrawEffectLine(int x0, int y0, int x1, int y1, int row, const PixelView& view);

// The view turned by angle (in 1/256 turns) about its centre and zoomed by s: every pixel of the
// 576 x 352 play view at (32, 16) of screen takes the pixel of src under it, unless that lies
// outside src or is colour 16.
void DrawTurnedView(const PixelView& src, int32_t angle, double s, const PixelView& screen);

// The lens of radius r over the middle of the play view of screen, its picture taken from the
// saved view (576 x 352), with a black rim dithered toward the inside.
void DrawLens(int32_t r, const PixelView& saved, const PixelView& screen);

}  // namespace zr3
