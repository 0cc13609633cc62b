// Map blocks and the field map: cells, the planes of the Map work area, the attribute plane,
// the world block table, the 2 x 2 window of blocks that follows the camera, and the walk off a
// map's edge into a neighbouring map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// A map block: 160 x 138 u16 cells, rows top to bottom.
constexpr int kBlockWidth = 160;
constexpr int kBlockHeight = 138;
constexpr size_t kBlockBytes = size_t{kBlockWidth} * kBlockHeight * 2;  // 44,160
// Block id 65535 names no entry: a block of zero cells.
constexpr int32_t kEmptyBlockId = 0xFFFF;

// A field-map plane: 320 x 276 cells (2 x 2 blocks), rows of 320 cells.
constexpr int kFieldMapWidth = 2 * kBlockWidth;
constexpr int kFieldMapHeight = 2 * kBlockHeight;
// Quadrants 0..3 are plane 0 (the main layer), 4..7 plane 1 (the fifth block in 4), 8..11
// plane 2 (the second drawing layer).
constexpr int kFieldQuadrants = 12;

// A cell: bits 0-11 the chip (0..2047) or 2048 + pattern; bits 12-15 the cell attribute.
constexpr uint16_t kCellChipMask = 0x0FFF;
constexpr int kCellAttributeShift = 12;

// Cell (x, y) of a field-map plane (0..6); 0 outside the plane or while Map is not allocated.
uint16_t MapCell(int plane, int x, int y);
void SetMapCell(int plane, int x, int y, uint16_t cell);

// Cells naming chips outside the map (3072 and above) keep their attribute and show chip 0;
// reported once. Run on every block as it is loaded.
void CheckMapBlock(std::span<uint8_t> block);

// AttributePlane := each cell of plane 0 shifted right by 12.
void BuildMapAttributes();

// The world block table (MapTable): 48 x 48 records of six u16.
constexpr int kWorldBlocks = 48;
struct WorldBlock {
  uint16_t block = kEmptyBlockId;  // map block id
  uint16_t chips = 0;              // chip set entry
  uint16_t patterns = 0xFFFF;      // pattern table entry; 65535: nothing to walk into
  uint16_t map = 0;                // map number (its script block)
  uint16_t entrance = 0;           // entrance taken when walking in from another map
  uint16_t world_position = 0;     // column << 8 | row on the world map picture
};
constexpr uint16_t kNoWalkIn = 0xFFFF;
// The record of block (bx, by); outside the grid (or before the table is loaded) an empty
// block with nothing to walk into.
WorldBlock GetWorldBlock(int32_t bx, int32_t by);

// Recomputes the block window (+0x24/+0x28, the origin) and the camera's scroll limits from the
// camera cell; unless forced, only when the camera has moved into another block. True when it
// recomputed.
bool UpdateMapBlocks(bool force);
// Once a field frame: when the window moved, loads its four blocks, runs the map's start script
// again and restarts the frame timer.
void TrackMapBlocks();

// The map and entrance the leader walks into off the map's edge (set by CheckBlockEntry).
struct MapChange {
  uint32_t map = 0;
  uint32_t entrance = 0;
};
extern MapChange PendingMapChange;
// While the leader stands exactly on a cell at an edge of the scroll range, holding the
// direction that leaves it, and the block beyond belongs to a map one can walk into: sets
// PendingMapChange and the leader's direction, and gives true.
bool CheckBlockEntry();

}  // namespace zr3
