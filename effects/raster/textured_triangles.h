// Triangles with a small square texture mapped onto them, affinely or with rows swaying along a
// sine wave, in 16.16 fixed point, clipped to the play view. Colour 16 of a texture is
// transparent; texture coordinates wrap at the texture's size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/pixel_view.h"

namespace zr3 {

struct TexVertex {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t unused = 0;  // carried by the scenes' vertex lists, not read here
  uint16_t u = 0;
  uint16_t v = 0;
};

// 2^log2w x 2^log2h texels, row after row.
struct Texture {
  std::span<const uint8_t> texels;
  int log2w = 0;
  int log2h = 0;
};

// One half of a triangle: its edges' starts and per-row steps, and its rows [start, end).
struct SpanEdges {
  int32_t du_left = 0, dv_left = 0;    // per row along the left edge
  int32_t du_right = 0, dv_right = 0;  // per row along the right edge
  int64_t u = 0, v = 0;                // of the left edge at the start row
  int64_t x_left = 0, x_right = 0;
  int32_t dx_left = 0, dx_right = 0;
  int32_t end_row = 0;
  int32_t start_row = 0;
};

using SpanFiller = void (*)(PixelView dst, const Texture& texture, SpanEdges edges,
                            const int32_t* extra);
void SpanFillTexture(PixelView dst, const Texture& texture, SpanEdges edges, const int32_t* extra);
// The plain filler with every row shifted sideways by a sine of the row (extra: the wave's
// offset, or null for no sway); each call advances SpanWavePhase.
void SpanFillTextureWave(PixelView dst, const Texture& texture, SpanEdges edges,
                         const int32_t* extra);
// 0: plain, 1: wave. Any other filler index draws nothing.
extern const std::array<SpanFiller, 2> SpanFillers;
extern double SpanWavePhase;

// Sorts the corners by y, splits the triangle at the middle corner and hands each half that has
// rows to SpanFillers[filler]. A texture smaller than its stated size draws nothing.
void DrawTexturedTriangle(PixelView dst, const Texture& texture, const TexVertex& a,
                          const TexVertex& b, const TexVertex& c, int filler, const int32_t* extra);

}  // namespace zr3
