#include "field/view/display_list.h"

#include <algorithm>
#include <cstring>

#include "engine/blitters.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/actors/sprite_loaders.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/view/cell_composition.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

std::array<ScreenRing, 2> ScreenRings{};
std::array<int32_t, kMaxBuckets> BucketHeads{};
int BucketCount = 0;
int NodeCount = 0;

namespace {

using GS = GameState;

constexpr int kMapAnimeRecordBytes = 4;
constexpr int64_t kFineCell = 16;
constexpr int64_t kOnTopDepth = 1024;
constexpr int kShadowPatterns = kShadowPatternSlot * kPatternsPerSlot;  // + size class
constexpr int kMarkerPatterns = 1424;  // + BattleMarkerPatterns entry; shadow chips too

constexpr uint32_t kMarkerRequest = 0x8000;  // draw variant bit: the battle footprint marker

constexpr uint8_t kBattleMarkerPatterns[10][8] = {
    {0, 0, 1, 2, 3, 0, 0, 0},       {4, 4, 5, 6, 7, 0, 0, 0},
    {8, 8, 9, 10, 11, 0, 0, 0},     {12, 12, 13, 14, 15, 0, 0, 0},
    {16, 16, 17, 18, 16, 19, 0, 0}, {20, 20, 21, 22, 20, 23, 0, 0},
    {24, 24, 25, 26, 27, 0, 0, 0},  {28, 28, 29, 30, 31, 0, 0, 0},
    {32, 32, 33, 34, 32, 35, 0, 0}, {36, 37, 37, 37, 37, 37, 38, 39},
};

// The layer the list builders add to; each building pass chooses it.
int TargetLayer = kMainLayer;
// The ring position each bucket of the frame belongs to (layer x 851 + position), so that a
// screen cell left over from an earlier frame is never taken for one of this frame's buckets.
std::array<int32_t, kMaxBuckets> BucketCells{};

int32_t Wrap32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// --- Screen cells ---

void FillTable(DispTable table, uint16_t value) {
  for (int p = 0; p < kRingCells; ++p) SetDispCell(table, p, value);
}

// Moves a ring origin by one position when the camera cell moved by one, to 0 on a jump.
void FollowCamera(int32_t& origin, int32_t& last, int32_t camera, int size) {
  const int64_t step = int64_t{camera} - last;
  if (step == -1) {
    origin = origin == 0 ? size - 1 : origin - 1;
  } else if (step == 1) {
    origin = origin == size - 1 ? 0 : origin + 1;
  } else if (step != 0) {
    origin = 0;
  }
  last = camera;
}

uint16_t PlaneCell(int plane, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= kFieldMapWidth || y >= kFieldMapHeight) return 0;
  return MapCell(plane, static_cast<int>(x), static_cast<int>(y));
}

// A cell as the layer shows it: its chip, an animated pattern as its current frame.
uint16_t ShownCell(uint16_t cell) {
  const uint16_t v = cell & kCellChipMask;
  // Map data never names display buckets (the loaders see to it).
  if (v >= kFirstScratchChip) return 0;
  if (v < kFirstPatternCell) return v;
  const int p = v - kFirstPatternCell;
  if (!(PatternFlags(p) & PatternFlag::kAnimated)) return v;
  const int frame = MapAnime != nullptr ? MapAnime[p * kMapAnimeRecordBytes] : 0;
  return PatternFrame(p, frame);
}

// Writes every ring position of the layer from the plane's cells, (x, y) at the view's top left.
void FillScreenCells(int layer, int plane, int64_t x, int64_t y) {
  const DispTable table = CellsOf(layer);
  for (int row = 0; row < kRingRows; ++row) {
    for (int column = 0; column < kRingColumns; ++column) {
      SetDispCell(table, RingPosition(layer, column, row),
                  ShownCell(PlaneCell(plane, x + column, y + row)));
    }
  }
}

void UpdateLayerCells(int layer, int plane, int32_t x, int32_t y, int64_t origin_x,
                      int64_t origin_y) {
  ScreenRing& ring = ScreenRings[layer];
  FollowCamera(ring.origin_x, ring.last_x, x, kRingColumns);
  FollowCamera(ring.origin_y, ring.last_y, y, kRingRows);
  FillScreenCells(layer, plane, int64_t{x} - origin_x, int64_t{y} - origin_y);
}

// The second layer's top-left cell in plane 2.
int32_t SecondLayerCellX() {
  return CurrentState.I32(GS::kLayerFineX) / 16;
}
int32_t SecondLayerCellY() {
  return CurrentState.I32(GS::kLayerFineY) / 16;
}

// The camera cell of a layer, in world cells.
struct CameraCell {
  int64_t x;
  int64_t y;
};
CameraCell LayerCamera(int layer) {
  if (layer == kMainLayer) {
    return {CurrentState.I32(GS::kCameraX), CurrentState.I32(GS::kCameraY)};
  }
  return {int64_t{SecondLayerCellX()} + CurrentState.I32(GS::kOriginX),
          int64_t{SecondLayerCellY()} + CurrentState.I32(GS::kOriginY)};
}

// --- Nodes and buckets ---

bool Reserve(int nodes, int buckets) {
  if (NodeCount + nodes <= kMaxNodes && BucketCount + buckets <= kMaxBuckets &&
      !DisplayNodes().empty()) {
    return true;
  }
  ReportMapFault(MapFault::DisplayListFull);
  return false;
}

// Takes the next node (Reserve has made room).
int32_t TakeNode(const DisplayNode& node) {
  DisplayNodes()[NodeCount] = node;
  return NodeCount++;
}

DisplayNode& Node(int32_t n) {
  return DisplayNodes()[n];
}

int TakeBucket(int p, int32_t head) {
  const int b = BucketCount++;
  BucketHeads[b] = head;
  BucketCells[b] = TargetLayer * kRingCells + p;
  SetDispCell(CellsOf(TargetLayer), p, static_cast<uint16_t>(kFirstScratchChip + b));
  return b;
}

// The bucket of ring position p of the target layer, or -1.
int BucketOf(int p) {
  const int v = DispCell(CellsOf(TargetLayer), p) & kCellChipMask;
  const int b = v - kFirstScratchChip;
  if (b < 0 || b >= BucketCount || BucketCells[b] != TargetLayer * kRingCells + p) return -1;
  return b;
}

DisplayNode MapPiece(uint32_t chip, int64_t depth, int64_t height, bool shaded) {
  return {kNoNode, chip, Wrap32(depth), Wrap32(height), shaded ? kShadedPiece : 0, 0, {}};
}

// Puts node s into the bucket's list before the first node it lies below: a deeper node that is
// not ground, or one of equal depth and no lower height.
void InsertDisplayNode(int b, int32_t s) {
  DisplayNode& node = Node(s);
  int32_t previous = BucketHeads[b];
  for (int32_t n = Node(previous).next; n != kNoNode; previous = n, n = Node(n).next) {
    const DisplayNode& other = Node(n);
    if ((node.depth < other.depth && other.height != 0) ||
        (node.depth == other.depth && node.height <= other.height)) {
      break;
    }
  }
  node.next = Node(previous).next;
  Node(previous).next = s;
}

// The pieces of a pattern that a sprite tile falls on: each non-empty layer, or the four lower
// layers of a split pattern standing as a layer.
int CountPieces(int pattern) {
  int pieces = 0;
  for (int i = 0; i < kPatternLayers; ++i) {
    const uint16_t e = PatternLayer(pattern, i);
    if (e == 0) continue;
    const bool split =
        e >= kFirstPatternCell && (PatternFlags(e - kFirstPatternCell) & PatternFlag::kSplit);
    pieces += split ? 4 : 1;
  }
  return pieces;
}

void AppendPieces(int32_t& last, int pattern, int64_t row_top, bool shaded) {
  for (int i = 0; i < kPatternLayers; ++i) {
    const uint16_t e = PatternLayer(pattern, i);
    if (e == 0) continue;
    const int64_t depth = row_top + 16 * i;
    const int inner = e - kFirstPatternCell;
    if (e >= kFirstPatternCell && (PatternFlags(inner) & PatternFlag::kSplit)) {
      for (int k = 0; k < 4; ++k) {
        const int32_t n =
            TakeNode(MapPiece(PatternLayer(inner, k), depth - 12 + 4 * k, 16 * i, shaded));
        last = Node(last).next = n;
      }
    } else {
      last = Node(last).next = TakeNode(MapPiece(e, depth, 16 * i, shaded));
    }
  }
}

// A bucket of the pattern's pieces for ring position p, then the sprite node sorted in.
void ExpandPatternCell(int p, const DisplayNode& sprite, int64_t row_top) {
  const int pattern = (DispCell(CellsOf(TargetLayer), p) & kCellChipMask) - kFirstPatternCell;
  const int pieces = CountPieces(pattern);
  // A pattern without layers gets no bucket: the tile is not drawn in that cell.
  if (pieces == 0 || !Reserve(pieces + 2, 1)) return;
  const bool shaded = DispCell(DispTable::ShadeCells, p) != 0;
  int32_t last = TakeNode(MapPiece(0, 0, 0, false));
  const int b = TakeBucket(p, last);
  AppendPieces(last, pattern, row_top, shaded);
  InsertDisplayNode(b, TakeNode(sprite));
}

// A sprite tile's node in screen cell (cx, cy) of the target layer.
void AddTileNode(int64_t cx, int64_t cy, int64_t row_top, const DisplayNode& sprite) {
  const CameraCell camera = LayerCamera(TargetLayer);
  const int64_t dx = cx - camera.x;
  const int64_t dy = cy - camera.y;
  if (dx < 0 || dx >= kRingColumns || dy < 0 || dy >= kRingRows) return;
  const int p = RingPosition(TargetLayer, static_cast<int>(dx), static_cast<int>(dy));
  const uint16_t v = DispCell(CellsOf(TargetLayer), p) & kCellChipMask;
  if (v >= kFirstScratchChip) {
    const int b = BucketOf(p);
    if (b >= 0 && Reserve(1, 0)) InsertDisplayNode(b, TakeNode(sprite));
    return;
  }
  if (v < kFirstPatternCell || (PatternFlags(v - kFirstPatternCell) & PatternFlag::kFlat)) {
    if (!Reserve(3, 1)) return;
    const int32_t s = TakeNode(sprite);
    const bool shaded = DispCell(DispTable::ShadeCells, p) != 0;
    DisplayNode ground = MapPiece(v, row_top, 0, shaded);
    ground.next = s;
    const int32_t head = TakeNode(MapPiece(0, 0, 0, false));
    Node(head).next = TakeNode(ground);
    TakeBucket(p, head);
    return;
  }
  ExpandPatternCell(p, sprite, row_top);
}

// --- Sprites ---

// One part of a tile in the cell (dx, dy) from the tile's own: its clip and sort keys.
struct TilePart {
  int dx, dy;
  int extra_height;
  uint8_t clip[4];
};

// The parts a tile splits into at sub-cell offsets (fx, fy), in the order they are placed.
int SplitTile(int fx, int fy, std::array<TilePart, 4>& parts) {
  const auto ux = static_cast<uint8_t>(fx), uy = static_cast<uint8_t>(fy);
  const auto sx = static_cast<uint8_t>(16 - fx), sy = static_cast<uint8_t>(16 - fy);
  if (fx == 0 && fy == 0) {
    parts[0] = {0, 0, 0, {0, 0, 0, 0}};
    return 1;
  }
  if (fx == 0) {
    parts[0] = {0, 0, 16, {0, 0, 0, uy}};
    parts[1] = {0, 1, 0, {0, sy, 0, 0}};
    return 2;
  }
  if (fy == 0) {
    parts[0] = {0, 0, 0, {0, 0, ux, 0}};
    parts[1] = {1, 0, 0, {sx, 0, 0, 0}};
    return 2;
  }
  parts[0] = {0, 0, 16, {0, 0, ux, uy}};
  parts[1] = {0, 1, 0, {0, sy, ux, 0}};
  parts[2] = {1, 1, 0, {sx, sy, 0, 0}};
  parts[3] = {1, 0, 16, {sx, 0, 0, uy}};
  return 4;
}

// The pattern's 64 cells as the sheet holds them; null outside the sheet.
const uint8_t* SheetPattern(int64_t pattern) {
  if (CharPat == nullptr || pattern < 0 || pattern >= kSheetPatterns) return nullptr;
  return CharPat + pattern * kPatternCells * 2;
}

uint32_t ActorBits(int actor, size_t field) {
  return static_cast<uint32_t>(ActorField(actor, field));
}
int64_t ActorValue(int actor, size_t field) {
  return ActorField(actor, field);
}

// The sprite of a character drawn from its fine position less its height.
SpriteTiles ActorTiles(int actor, int64_t pattern, int64_t bank, uint32_t effect, bool on_top) {
  const int64_t x = ActorValue(actor, GS::kActorFineX);
  const int64_t y = ActorValue(actor, GS::kActorFineY);
  const int64_t g = y - ActorValue(actor, GS::kActorFineZ);
  return {.column = x / 16 + 4,
          .row = g / 16,
          .height = 1,
          .pattern = pattern,
          .bank = bank,
          .effect = effect,
          .fx = static_cast<int>(x & 15),
          .fy = static_cast<int>(g & 15),
          .depth = y + kFineCell,
          .row_top = g & ~int64_t{15},
          .on_top = on_top};
}

bool OutsideView(const SpriteTiles& s, int64_t left_margin) {
  const CameraCell camera = LayerCamera(TargetLayer);
  return s.column + left_margin < camera.x || s.column - 8 >= camera.x + kRingColumns ||
         s.row + 1 < camera.y || s.row - 8 >= camera.y + kRingRows;
}

bool Flagged(int actor, uint32_t any) {
  return (ActorBits(actor, GS::kActorFlags) & any) != 0;
}

// AddActorSprite for the actors with any of the flags in `with` and none of those in `without`.
void AddSprites(uint32_t with, uint32_t without) {
  for (int k = 0; k < static_cast<int>(ActorsInUse()); ++k) {
    if (!Flagged(k, without) && (with == 0 || Flagged(k, with))) AddActorSprite(k);
  }
}

void AddShadows() {
  for (int k = 0; k < static_cast<int>(ActorsInUse()); ++k) {
    if (!Flagged(k, ActorFlag::kHidden | ActorFlag::kDisabled) && Flagged(k, ActorFlag::kShadow)) {
      AddActorShadow(k);
    }
  }
}

void AddSecondLayerSprites() {
  TargetLayer = kSecondLayer;
  AddSprites(ActorFlag::kSecondLayer, ActorFlag::kHidden | ActorFlag::kDisabled);
  TargetLayer = kMainLayer;
}

}  // namespace

void StoreCharPat(int slot, int count, const uint8_t* source) {
  if (CharPat == nullptr || slot < 0) return;
  const int patterns = kPatternsPerSlot * std::clamp(count, 0, std::max(kCharPatSlots - slot, 0));
  uint8_t* sheet = CharPat + size_t(slot) * kCharPatSlotBytes;
  for (int k = 0; k < patterns; ++k) {
    const uint8_t* from = source + size_t(k) * kPatternCells * 2;
    uint8_t* to = sheet + size_t(k) * kPatternCells * 2;
    for (int j = 0; j < kPatternCells; ++j) {
      const int cell = (j % 8) * 8 + (7 - j / 8);
      StoreLe16(to + 2 * cell, LoadLe16(from + 2 * j));
    }
  }
}

uint16_t DispCell(DispTable table, int p) {
  const uint8_t* base = DispWorkTables[static_cast<int>(table)];
  if (base == nullptr || p < 0 || p >= kRingCells) return 0;
  return LoadLe16(base + 2 * p);
}

void SetDispCell(DispTable table, int p, uint16_t value) {
  uint8_t* base = DispWorkTables[static_cast<int>(table)];
  if (base == nullptr || p < 0 || p >= kRingCells) return;
  StoreLe16(base + 2 * p, value);
}

int RingPosition(int layer, int dx, int dy) {
  const ScreenRing& ring = ScreenRings[layer];
  return (ring.origin_y + dy) % kRingRows * kRingColumns + (ring.origin_x + dx) % kRingColumns;
}

void ResetDispWork() {
  for (int layer : {kMainLayer, kSecondLayer}) {
    FillTable(CellsOf(layer), 0);
    FillTable(DrawnOf(layer), kRedraw);
    FillTable(DrawnShadeOf(layer), kRedraw);
    ScreenRings[layer] = {};
  }
  if (MaskDispWork != nullptr) {
    std::memset(MaskDispWork, 0, WorkAreaSize(WorkArea::MaskDispWork));
  }
  EmptyCompositeChipCache();
  StartFrameWait(0);
}

void ResetDispWorkAll() {
  ResetDispWork();
  FillTable(DispTable::ShadeCells, 0);
  FillTable(DispTable::BattleCells, 0);
}

void UpdateMainLayerCells() {
  UpdateLayerCells(kMainLayer, 0, CurrentState.I32(GS::kCameraX), CurrentState.I32(GS::kCameraY),
                   CurrentState.I32(GS::kOriginX), CurrentState.I32(GS::kOriginY));
}

void UpdateSecondLayerCells() {
  UpdateLayerCells(kSecondLayer, 2, SecondLayerCellX(), SecondLayerCellY(), 0, 0);
}

std::span<DisplayNode> DisplayNodes() {
  if (Overlay == nullptr) return {};
  // The Overlay area is exactly 9,216 nodes; its bytes were created as the nodes' storage.
  return {reinterpret_cast<DisplayNode*>(Overlay), kMaxNodes};
}

void StartDisplayList() {
  BucketHeads.fill(kNoNode);
  StartCompositeFrame();
  BucketCount = 0;
  NodeCount = 0;
}

void BuildFieldDisplayList() {
  TargetLayer = kMainLayer;
  AddSprites(0, ActorFlag::kHidden | ActorFlag::kDisabled | ActorFlag::kSecondLayer);
  AddShadows();
  AddSecondLayerSprites();
}

void BuildBattleDisplayList() {
  TargetLayer = kMainLayer;
  for (int k = 0; k < static_cast<int>(ActorsInUse()); ++k) {
    if (!Flagged(k, ActorFlag::kHidden | ActorFlag::kDisabled) &&
        (ActorBits(k, GS::kActorDrawVariant) & kMarkerRequest)) {
      AddBattleMarker(k);
    }
  }
  AddSprites(ActorFlag::kFirstBattlePass, ActorFlag::kHidden | ActorFlag::kDisabled);
  AddSprites(0, ActorFlag::kHidden | ActorFlag::kDisabled | ActorFlag::kFirstBattlePass |
                    ActorFlag::kSecondLayer);
  AddShadows();
  AddSecondLayerSprites();
}

void AddActorSprite(int actor) {
  const int64_t pattern =
      ActorValue(actor, GS::kActorSpriteBase) + ActorValue(actor, GS::kActorPattern);
  SpriteTiles s =
      ActorTiles(actor, pattern, ActorValue(actor, GS::kActorTileBank),
                 ActorBits(actor, GS::kActorDrawVariant), Flagged(actor, ActorFlag::kOnTop));
  s.height = ActorValue(actor, GS::kActorFineZ) + 1;
  if (!OutsideView(s, 1)) AddSpriteTiles(s);
}

void AddActorShadow(int actor) {
  const int64_t size_class = ActorBits(actor, GS::kActorSizeClass) & 15;
  // The shadow lies on the ground: drawn from the fine position itself.
  SpriteTiles s = ActorTiles(actor, kShadowPatterns + size_class, kShadowBank,
                             ActorBits(actor, GS::kActorDrawVariant) & 31, false);
  const int64_t y = ActorValue(actor, GS::kActorFineY);
  s.row = y / 16;
  s.fy = static_cast<int>(y & 15);
  s.row_top = y & ~int64_t{15};
  if (!OutsideView(s, 0)) AddSpriteTiles(s);
}

void AddBattleMarker(int actor) {
  const uint32_t size = ActorBits(actor, GS::kActorSizeClass);
  const int pattern = BattleMarkerPattern(static_cast<int>(size & 15), static_cast<int>(size >> 4));
  if (pattern < 0) {
    ReportMapFault(MapFault::ActorSpriteOutside);
    return;
  }
  AddSpriteTiles(ActorTiles(actor, kMarkerPatterns + pattern, kShadowBank, 0, true));
}

int BattleMarkerPattern(int size_class, int variant) {
  if (size_class < 0 || size_class >= 10 || variant < 0 || variant >= 8) return -1;
  return kBattleMarkerPatterns[size_class][variant];
}

void AddSpriteTiles(const SpriteTiles& s) {
  const uint8_t* cells = SheetPattern(s.pattern);
  if (cells == nullptr) {
    ReportMapFault(MapFault::ActorSpriteOutside);
    return;
  }
  const int fx = s.fx & 15, fy = s.fy & 15;
  std::array<TilePart, 4> parts;
  const int count = SplitTile(fx, fy, parts);
  const uint32_t split =
      (fy != 0 ? Placement::kAcrossRows : 0) | (fx != 0 ? Placement::kAcrossColumns : 0);
  const uint32_t placement = split | (s.on_top ? Placement::kOnTop : 0);
  const int32_t depth = Wrap32(s.depth + (s.on_top ? kOnTopDepth : 0));
  for (int k = 0; k < kPatternCells; ++k) {
    const uint16_t tile = LoadLe16(cells + 2 * k);
    if (tile == kEmptyCell) continue;
    const int64_t chip = (s.bank + kBankChipBase) * kChipsPerBankUnit + tile;
    if (chip < 0 || chip >= static_cast<int64_t>(kChipCount)) {
      ReportMapFault(MapFault::ActorSpriteOutside);
      continue;
    }
    const int r = k / 8;
    const int64_t column = s.column - k % 8;
    const int64_t row = s.row - r;
    const int64_t row_top = s.row_top - 16 * r;
    for (int i = 0; i < count; ++i) {
      const TilePart& part = parts[i];
      const DisplayNode node = {kNoNode,
                                static_cast<uint32_t>(chip),
                                depth,
                                Wrap32(s.height + 16 * r + part.extra_height),
                                s.effect,
                                placement,
                                {part.clip[0], part.clip[1], part.clip[2], part.clip[3]}};
      AddTileNode(column + part.dx, row + part.dy, row_top + 16 * part.dy, node);
    }
  }
}

}  // namespace zr3
