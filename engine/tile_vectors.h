// Whole 16x16 tiles in the table modes drawn with the processor's vector instructions (x86-64
// with AVX-512 byte permutes). The blitters use these only where HasTileVectors() says the
// processor has them, and draw with portable loops elsewhere; both draw the same pixels.
#pragma once

#include <cstdint>

namespace zr3 {

bool HasTileVectors();

// Every pixel of the tile through the 256-entry row, indexed by the tile pixel or, when
// by_background, by the background pixel. Transparent pixels keep the background when skip16.
void LookupTileVectors(const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* row,
                       bool by_background, bool skip16);

// BlendTable[p * 256 + b] for each pixel p of the tile over background b; transparent pixels keep
// the background.
void BlendTileVectors(const uint8_t* tile, uint8_t* out, int pitch);

// The widest pitch TranslucentTileVectors takes: it keeps 16-bit offsets within a tile.
constexpr int kTranslucentVectorPitchMax = (UINT16_MAX - 15) / 15;

// The translucent modes: a shade (96..127) whose row p - base is one of RemapTables shades the
// background through it, any other shade keeps the background, other pixels are drawn
// (transparent ones keep the background when skip16). With an 8x8 dither pattern, positions
// whose pattern byte is zero keep the background.
void TranslucentTileVectors(const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* dither,
                            int base, bool skip16);

}  // namespace zr3
