// The field's screen cells and display list: for each of the two map layers the ring of 37 x 23
// screen cells that the view shows, the DispWork tables, the sprite tiles of the field
// characters placed as depth-sorted nodes into buckets of the cells they touch, and the sprite
// pattern sheet.
//
// A renderer's frame: StartDisplayList, UpdateMainLayerCells (and UpdateSecondLayerCells when
// the second layer is drawn), BuildFieldDisplayList or BuildBattleDisplayList, then
// ComposeBuckets (cell_composition.h). A screen cell then holds a chip number below 3072, or
// 3072 + b for display bucket b, whose chip is CellChip[b] (0: the scratch chip 3072 + b).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// The sprite pattern sheet (CharPat): 480 slots of four patterns; a pattern is 64 u16 cells.
constexpr int kCharPatSlots = 480;
constexpr int kPatternsPerSlot = 4;
constexpr int kPatternCells = 64;
constexpr size_t kCharPatSlotBytes = kPatternsPerSlot * kPatternCells * 2;
constexpr int kSheetPatterns = kCharPatSlots * kPatternsPerSlot;

// Stores count slots of patterns (4 x 64 u16 cells a slot) from source into the CharPat sheet
// from slot on. The source lists each pattern's 8 x 8 tiles column by column from the left,
// each column bottom up; the sheet keeps them row by row from the bottom, each row right to
// left. Slots past the sheet are left out.
void StoreCharPat(int slot, int count, const uint8_t* source);

// Screen cells: ring position i = row x 37 + column. A layer's ring origin names the position
// of the view's top-left cell.
constexpr int kRingColumns = 37;
constexpr int kRingRows = 23;
constexpr int kRingCells = kRingColumns * kRingRows;
constexpr int kMainLayer = 0;
constexpr int kSecondLayer = 1;

// The eight DispWork tables of 851 u16, by ring position.
enum class DispTable : int {
  MainCells,         // main layer: chip 0..3071 or 3072 + bucket
  SecondCells,       // second layer, the same
  ShadeCells,        // non-zero: the cell is drawn shaded (both layers)
  BattleCells,       // cleared with the shade table
  MainDrawn,         // last-drawn cell of each layer (kRedraw: draw again)
  SecondDrawn,       //
  MainDrawnShade,    // last-drawn shade of each layer
  SecondDrawnShade,  //
};
constexpr uint16_t kRedraw = 0xFFFF;
constexpr DispTable CellsOf(int layer) {
  return layer == kMainLayer ? DispTable::MainCells : DispTable::SecondCells;
}
constexpr DispTable DrawnOf(int layer) {
  return layer == kMainLayer ? DispTable::MainDrawn : DispTable::SecondDrawn;
}
constexpr DispTable DrawnShadeOf(int layer) {
  return layer == kMainLayer ? DispTable::MainDrawnShade : DispTable::SecondDrawnShade;
}

// Entry p (0..850) of a table; 0 outside it or while DispWork is not allocated.
uint16_t DispCell(DispTable table, int p);
void SetDispCell(DispTable table, int p, uint16_t value);

// A layer's ring origin and the camera cell it was last refreshed for (-2: none).
struct ScreenRing {
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t last_x = -2;
  int32_t last_y = -2;
};
extern std::array<ScreenRing, 2> ScreenRings;

// The ring position of view cell (dx, dy) (0..36, 0..22) of a layer.
int RingPosition(int layer, int dx, int dy);

// Asks for a full redraw of the next frame: screen cells := 0, last-drawn cells and shades :=
// kRedraw, the wipe mask := 0, ring origins := 0, last camera cells := none, the composite-chip
// cache emptied; restarts the frame timer.
void ResetDispWork();
// The same, and the shade table and the battle table := 0.
void ResetDispWorkAll();

// Every drawn frame: moves the layer's ring origin with the camera cell and rewrites every
// screen cell from the map (an animated pattern as its current frame). The main layer shows
// plane 0 from the camera cell; the second layer plane 2 from cell (+0x54 / 16, +0x58 / 16).
// Cells outside the field map read as chip 0.
void UpdateMainLayerCells();
void UpdateSecondLayerCells();

// A node of the display list (28 bytes; the Overlay work area holds 9,216 of them).
struct DisplayNode {
  int32_t next;        // next node of the bucket, -1 at the end
  uint32_t chip;       // chip number drawn
  int32_t depth;       // first sort key
  int32_t height;      // second sort key; 0 for ground nodes
  uint32_t effect;     // effect word of ApplySpriteEffect; 0 none
  uint32_t placement;  // Placement bits
  uint8_t clip[4];     // source x, source y, destination x, destination y; all 0 whole chip
};
static_assert(sizeof(DisplayNode) == 28);
namespace Placement {
constexpr uint32_t kAcrossRows = 0x1;     // a sprite tile split at fine y
constexpr uint32_t kAcrossColumns = 0x2;  // ... at fine x
constexpr uint32_t kOnTop = 0x400;
}  // namespace Placement
constexpr uint32_t kShadedPiece = 0x80;  // effect of the map pieces of a shaded cell

constexpr int kMaxBuckets = 512;
constexpr int kMaxNodes = 9216;
constexpr int kNoNode = -1;
// The nodes in the Overlay area (empty while it is not allocated).
std::span<DisplayNode> DisplayNodes();
extern std::array<int32_t, kMaxBuckets> BucketHeads;  // head node of each bucket of the frame
extern int BucketCount;
extern int NodeCount;

// Starts the display list of a frame: no buckets, no nodes; the composite-chip cache emptied
// when it is full or the previous frame searched it more than 65,536 times.
void StartDisplayList();

// The display list of every visible field character: sprites, then shadows, then the sprites
// drawn on the second layer.
void BuildFieldDisplayList();
// The battle's: footprint markers, the first pass, the other sprites, shadows, second layer.
void BuildBattleDisplayList();

// The list builders, for field character k (0..127) of the game state, on the layer that the
// building pass has chosen (the main layer outside a pass).
void AddActorSprite(int actor);
void AddActorShadow(int actor);
void AddBattleMarker(int actor);

// The 64 tiles of a sheet pattern as nodes of the cells they touch.
struct SpriteTiles {
  int64_t column;   // screen cell of the pattern's bottom-right tile
  int64_t row;      //
  int64_t height;   // of the bottom row above the foot; each row up adds 16
  int64_t pattern;  // in the sheet, 0..1919
  int64_t bank;     // chip-bank unit: tile t is chip (bank + 224) x 16 + t
  uint32_t effect;
  int fx;           // sub-cell offsets 0..15
  int fy;           //
  int64_t depth;    // first sort key of every tile (+1024 on top)
  int64_t row_top;  // fine y of the bottom row's cell; each row up 16 less
  bool on_top;
};
void AddSpriteTiles(const SpriteTiles& sprite);

// The BattleMarkerPatterns entry for a size class 0..9 and marker variant 0..7.
int BattleMarkerPattern(int size_class, int variant);

}  // namespace zr3
