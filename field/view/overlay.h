// The per-frame overlay hook of the field and battle renderers: a routine that draws into the
// back buffer once per drawn frame (locking surface 1 itself), installed by the effect
// routines of the scripts and by the scrolling picture.
#pragma once

namespace zr3 {

using OverlayFunction = void (*)();
// Null: no overlay.
inline OverlayFunction OverlayCallback = nullptr;

}  // namespace zr3
