// The lookup tables the blitters draw through, built from BasePalette: the blend table, the
// remap rows, the luminance table, the dither masks; the derived colours; the pixel-value
// conversion of loaded graphics.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/palette.h"

namespace zr3 {

// Indexed by source pixel * 256 + destination pixel; the value is the pixel to write.
extern std::array<uint8_t, 256 * 256> BlendTable;
// Row k maps a pixel value to another; only columns 17..207 are ever written.
extern std::array<std::array<uint8_t, 256>, 32> RemapTables;
// (59 R + 11 G + 30 B) / 100 of each BasePalette entry.
extern std::array<uint32_t, 256> LumaTable;
// Nine 8x8 masks, row-major (index y * 8 + x); 1 = draw. Pattern n draws 8 (n + 1) positions.
extern const std::array<std::array<uint8_t, 64>, 9> DitherPatterns;

// Every row r holds r in all columns, then row 16 is the identity (16 is transparent).
void ResetBlendTable();

int AddBlendColours(Colour colour, int count, int level);
void BuildBlendRemapRow(std::span<uint8_t, 256> row, Colour colour, int level,
                        bool includeReserved);
void AddShadeColours();
void BuildColorTables();
void BuildLightTables();
void BuildTintTables(Colour colour);
void BuildLumaTable();

// Converts pixel values of loaded graphics to the game's palette layout.
void RemapPixelIndices(uint8_t* buffer, int n, bool opaque16);

}  // namespace zr3
