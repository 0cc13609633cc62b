// The off-screen surface of routine 0's bitmap effects, the effect bitmaps loaded into it (8-bit
// Windows bitmaps from the data directory, indices as stored, colour 0 transparent), the tile
// rotation in its work area, and the clipped stretching copies onto the play view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/pixel_view.h"
#include "platform/types.h"

namespace zr3 {

// What the surface holds.
enum class FxBitmap : uint8_t { kNone, kThunder, kStorm, kBigWave, kMeteo, kBomber, kPhoenix };

// The surface's id (0: none), its size and the bitmap loaded into it.
struct FxSurfaceState {
  int id = 0;
  int width = 0;
  int height = 0;
  FxBitmap bitmap = FxBitmap::kNone;
};
extern FxSurfaceState FxSurface;

// The largest effect bitmap file read: a full colour table and the longest information header
// around pixels of up to 2048 x 2048.
constexpr size_t kMaxFxBitmapFile = 14 + 124 + 256 * 4 + size_t{2048} * 2048;

// Releases a held surface first (so that starting effects one after another holds one surface
// at a time), then makes a width x height one; false when it cannot be made.
bool CreateFxSurface(int width, int height);
// Releases the surface when one is held.
void ReleaseFxSurface();

// Copies the bitmap file's pixels, as stored, into dst from (0, 0): as much of them as both
// hold. False with *why set when the file is not an 8-bit bitmap this reader takes.
bool CopyFxBitmap(std::span<const uint8_t> file, PixelView dst, std::string* why = nullptr);

// Loads the named file of the data directory into the surface held (w x h from (0, 0)), sets its
// colour key to 0 and records which bitmap it holds. False, said once a file on stderr, when the
// file cannot be read or is no bitmap this reader takes.
bool FxLoadBitmap(const char* name, FxBitmap bitmap);

// Turns the 256 x 256 tile at (sx, sy) of the surface about its centre by angle (256 steps a
// turn, through FxCos and FxSin), wrapping inside the tile, into the work area at (768, 0).
// Nothing happens when no surface is held, or it cannot be locked or is too small for the tile
// and the area.
void FxRotateTile(int32_t sx, int32_t sy, int32_t angle);
// The same on a locked surface.
void RotateTile(PixelView surface, int32_t sx, int32_t sy, int32_t angle);

// A keyed copy of src (a rectangle of the surface) onto dst of the back buffer, stretched, with
// dst first cut to the view (32, 16) to (607, 367): an edge that passes the view by d pixels
// moves to the view's edge and the matching source edge inward by trunc(d / scale). Nothing
// when no surface is held.
void FxCopyToView(platform::Rect src, platform::Rect dst, double scale);

}  // namespace zr3
