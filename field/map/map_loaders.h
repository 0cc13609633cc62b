// The map loaders of a map visit: map blocks through the eight-slot cache (MapCacheSlots), the
// chip set with its colours, the pattern table with its composites and animation records, and
// the whole map load that puts them together. Each reads only what changed since the last load.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr3 {

// The chip set entry: 80 colour records {red, green, blue, not read} for palette entries
// 16..95, then one compressed stream of 2048 chips.
constexpr int kChipSetColours = 80;
constexpr int kFirstMapColour = 16;
constexpr size_t kChipSetColourBytes = size_t{kChipSetColours} * 4;

// Map block id into field-map quadrant q (0..11): 65535 clears the quadrant; a cached block is
// copied without a read; otherwise the least recently used slot takes the block. False when
// the entry cannot be read (the quadrant is then unchanged).
bool LoadMap(int32_t id, int q);
// Copies one block (44,160 bytes of cells) into quadrant q.
void CopyMapBlock(int q, const uint8_t* block);

// The chip set named by the game state (+0x64), unless it is the one loaded: its colours into
// BasePalette 16..95 with the colour tables rebuilt, its chips into chips 0..2047 classed.
bool LoadMapChip();
// The same after forgetting the loaded chip set (the world map drew over the chips).
bool ReloadMapChip();

// The whole map load of a map visit: chip set, pattern table and the blocks of the quadrants
// and the fifth block, either the fixed blocks the game state names or, when quadrant 0 is
// 65535, the world blocks around the state's block position that share its chips and patterns.
bool LoadMapPat();

}  // namespace zr3
