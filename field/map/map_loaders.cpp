#include "field/map/map_loaders.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/archive.h"
#include "engine/color_tables.h"
#include "engine/decompress.h"
#include "engine/frame_step.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/view/scroll_picture.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr int32_t kFreshAge = 100;
constexpr size_t kMapChipBytes = size_t{kMapChipCount} * kChipBytes;

std::span<uint8_t> CacheSlotBytes(int s) {
  return SubAreaBytes(MapCache != nullptr ? MapCache + s * kBlockBytes : nullptr, kBlockBytes);
}

// A hit becomes the most recent: the slots used since it was last used age by one.
int CacheHit(int32_t id) {
  for (int s = 0; s < kMapCacheSlots; ++s) {
    if (MapCacheSlots[s].id != id) continue;
    const int32_t previous = MapCacheSlots[s].age;
    for (int t = 0; t < kMapCacheSlots; ++t) {
      MapCacheSlot& other = MapCacheSlots[t];
      if (t != s && other.age >= previous && other.age > 0) --other.age;
    }
    MapCacheSlots[s].age = kFreshAge;
    return s;
  }
  return -1;
}

// Reads the block into the least recently used slot; the slot, or -1 (the slot left empty).
int CacheMiss(int32_t id) {
  int victim = 0;
  for (int s = 1; s < kMapCacheSlots; ++s) {
    if (MapCacheSlots[s].age < MapCacheSlots[victim].age) victim = s;
  }
  MapCacheSlots[victim].id = -1;
  const std::span<uint8_t> slot = CacheSlotBytes(victim);
  // A short block reads as zero cells past its end, never as the block evicted.
  std::fill(slot.begin(), slot.end(), 0);
  if (!LoadEntry(slot, id)) return -1;
  CheckMapBlock(slot);
  for (int s = 0; s < kMapCacheSlots; ++s) {
    if (s != victim && MapCacheSlots[s].age > 0) --MapCacheSlots[s].age;
  }
  MapCacheSlots[victim] = {id, kFreshAge};
  return victim;
}

uint8_t* QuadrantStart(int q) {
  uint8_t* plane = MapPlanes[q / 4];
  if (plane == nullptr) return nullptr;
  const int row = (q % 4) / 2 * kBlockHeight;
  const int column = q % 2 * kBlockWidth;
  return plane + 2 * (size_t(row) * kFieldMapWidth + column);
}

// The chip set's colours: BasePalette 16..95 (red, green, blue; the flags stay), then the
// shade colours and colour tables built on them.
void TakeChipSetColours(const uint8_t* records) {
  TakeColourRecords(kFirstMapColour, kChipSetColours, records);
  MapPaletteCopy = BasePalette;
  AddShadeColours();
  BuildColorTables();
  ResetWorkPalette();
  SavedPalette = BasePalette;
}

bool DecompressChipSet(int32_t id, const uint8_t* stream, const uint8_t* end) {
  uint8_t* out = MapChipSet;
  if (Decompress(out, kMapChipBytes, stream, end)) return true;
  ReportBadEntry(id, "damaged chip data");
  return false;
}

// The pattern table named by the game state, unless it is the one loaded: its records checked,
// its composites built (three passes settle nesting), its animation records and classes.
void LoadPatternTable() {
  const int32_t id = CurrentState.I32(GS::kMapPatterns);
  if (id == LoadedPatternId) return;
  DebugPrint("Ld MapPat:\n");
  const std::span<uint8_t> table = WorkAreaBytes(WorkArea::MapPat);
  std::fill(table.begin(), table.end(), 0);
  // A damaged table is read again next time, never taken for the one named.
  LoadedPatternId = -1;
  if (!LoadEntry(table, id)) {
    // A partly decoded table would name chips nobody checked: the map goes without patterns.
    std::fill(table.begin(), table.end(), 0);
    return;
  }
  CheckPatternTable();
  for (int pass = 0; pass < 3; ++pass) ComposePatternChips();
  BuildChipAnimTable();
  const std::span<uint8_t> classes = ChipAttributes();
  if (!classes.empty()) {
    std::fill_n(classes.begin() + kFirstPatternCell, kPatternCount, ChipClass::kMixed);
  }
  LoadedPatternId = id;
}

int32_t QuadrantId(int q) {
  return CurrentState.I32(GS::kQuadrantBlocks + 4 * q);
}

void LoadFifthBlock() {
  LoadMap(CurrentState.I32(GS::kFifthBlock), 4);
}

// Quadrant 0 names no block: the map is the world block at the state's block position and the
// neighbours that share its chips and patterns; a neighbour that does not keeps its quadrant.
void LoadWorldBlockMap() {
  const int32_t bx = CurrentState.I32(GS::kBlockX);
  const int32_t by = CurrentState.I32(GS::kBlockY);
  const WorldBlock home = GetWorldBlock(bx, by);
  CurrentState.SetU32(GS::kMapChips, home.chips);
  CurrentState.SetU32(GS::kMapPatterns, home.patterns);
  LoadMapChip();
  UpdateScrollPictureWhileLoading();
  LoadPatternTable();
  UpdateScrollPictureWhileLoading();
  for (int q = 0; q < 4; ++q) {
    const WorldBlock r = GetWorldBlock(bx + q % 2, by + q / 2);
    if (r.chips == home.chips && r.patterns == home.patterns) {
      CurrentState.SetU32(GS::kQuadrantBlocks + 4 * q, r.block);
      LoadMap(r.block, q);
    }
    UpdateScrollPictureWhileLoading();
  }
  BuildMapAttributes();
  UpdateMapBlocks(true);
  LoadFifthBlock();
}

void LoadFixedMap() {
  LoadMapChip();
  LoadPatternTable();
  for (int q = 0; q < 4; ++q) LoadMap(QuadrantId(q), q);
  BuildMapAttributes();
  LoadFifthBlock();
}

}  // namespace

void CopyMapBlock(int q, const uint8_t* block) {
  uint8_t* to = q >= 0 && q < kFieldQuadrants ? QuadrantStart(q) : nullptr;
  if (to == nullptr) return;
  constexpr size_t kRowBytes = size_t{kBlockWidth} * 2;
  for (int row = 0; row < kBlockHeight; ++row) {
    std::memcpy(to + row * size_t{kFieldMapWidth} * 2, block + row * kRowBytes, kRowBytes);
  }
}

bool LoadMap(int32_t id, int q) {
  if (q < 0 || q >= kFieldQuadrants) {
    ReportMapFault(MapFault::QuadrantOutside);
    return false;
  }
  if (id == kEmptyBlockId) {
    static const std::array<uint8_t, kBlockBytes> kZeroBlock{};
    CopyMapBlock(q, kZeroBlock.data());
    return true;
  }
  DebugPrint("Ld Map:\n");
  if (MapCache == nullptr) return false;
  // An empty slot (-1) never counts as holding a block.
  int slot = id >= 0 ? CacheHit(id) : -1;
  if (slot < 0) slot = CacheMiss(id);
  if (slot < 0) return false;
  CopyMapBlock(q, CacheSlotBytes(slot).data());
  return true;
}

bool LoadMapChip() {
  const int32_t id = CurrentState.I32(GS::kMapChips);
  if (id == LoadedChipSet) return true;
  DebugPrint("Ld MapChip:\n");
  const std::span<uint8_t> staging = SubAreaBytes(LoaderStaging, kLoaderStagingBytes);
  const uint32_t size = ReadEntryRaw(staging, id);
  if (size < kChipSetColourBytes || MapChipSet == nullptr) {
    if (size > 0 || EntrySize(id) == 0u) ReportBadEntry(id, "too short for a chip set");
    return false;
  }
  UpdateScrollPictureWhileLoading();
  TakeChipSetColours(staging.data());
  // Damaged chips are read again next time, never taken for the set named.
  LoadedChipSet = -1;
  if (!DecompressChipSet(id, staging.data() + kChipSetColourBytes, staging.data() + size)) {
    return false;
  }
  UpdateScrollPictureWhileLoading();
  ConvertMapChipShades(std::span(MapChipSet, kMapChipBytes));
  LoadedChipSet = id;
  ClassifyChips(0, kMapChipCount);
  return true;
}

bool ReloadMapChip() {
  LoadedChipSet = -1;
  return LoadMapChip();
}

bool LoadMapPat() {
  if (QuadrantId(0) == kEmptyBlockId) {
    LoadWorldBlockMap();
  } else {
    LoadFixedMap();
  }
  OpenDoorTiles(ActorFieldIndex(0));
  return true;
}

}  // namespace zr3
