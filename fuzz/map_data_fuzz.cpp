// Input: byte 0 chooses the reader, byte 1 is its parameter, the rest is the data as stored.
//   0: a map script block (in a buffer of exactly its size): the header's fields, its entrance,
//      placement and event-area tables, and a fresh map entry at entrance <parameter> (no
//      script opcode is installed, so the entry script ends at once);
//   1: a map block: checked in memory (cut or padded to a block), then stored as an entry and
//      loaded into quadrant <parameter> % 13 (12 lies outside the field map);
//   2: a chip set entry, loaded as the map's chips;
//   3: a pattern table entry, loaded by the whole map load with fixed blocks;
//   4: the world block table, read over the grid and past it, then the whole map load in world
//      form from block (<parameter> % 50 - 1, <parameter> / 50 - 1);
//   5: the world map picture; 6: the scrolling picture, drawn at line 4 x <parameter>;
//   7: frame picture <parameter> % 4.
// Map cells and pattern layers that are kept must name chips of the map.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/loaders.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/map/map_entry.h"
#include "field/map/map_loaders.h"
#include "field/script/script.h"
#include "field/view/scroll_picture.h"
#include "fuzz/data_dir.h"
#include "platform/backend.h"
#include "state/game_state.h"

namespace zr3 {

// The bad-entry screen waits for a click; the harness only needs the loader's stderr line.
void ShowBadEntry(int32_t, uint32_t, uint32_t, const char*) {}
void ForgetBadEntry(int32_t) {}

}  // namespace zr3

namespace {

using zr3::GameState;

constexpr size_t kHeader = 2;
constexpr int32_t kBlockEntry = 0x0100;
constexpr int32_t kChipEntry = 0x0200;
constexpr int32_t kPatternEntry = 0x0201;

struct Setup {
  zr3::fuzz::DataDir dir{"map_data"};
  Setup() {
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitDraw()) {
      std::abort();
    }
    zr3::ScriptOpTable.fill(nullptr);
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every cell of the four main quadrants names a chip or a pattern of the map.
void CheckPlaneZero() {
  for (int y = 0; y < zr3::kFieldMapHeight; ++y) {
    for (int x = 0; x < zr3::kFieldMapWidth; ++x) {
      Check((zr3::MapCell(0, x, y) & zr3::kCellChipMask) < zr3::kFirstScratchChip);
    }
  }
}

void CheckPatterns() {
  for (int p = 0; p < zr3::kPatternCount; ++p) {
    for (int layer = 0; layer < zr3::kPatternLayers; ++layer) {
      Check(zr3::PatternLayer(p, layer) < zr3::kFirstScratchChip);
    }
    for (int frame = 0; frame < zr3::kPatternFrames; ++frame) {
      Check(zr3::PatternFrame(p, frame) < zr3::kFirstScratchChip);
    }
  }
}

// Records of a table that lie inside the block, and one past them (the fallback).
void ReadTable(uint16_t field, uint32_t words, uint32_t count, size_t block) {
  const uint32_t records = zr3::MapTableRecords(field, words, count);
  Check(records <= count);
  if (records > 0) Check(zr3::MapHeaderField(field) + size_t{2} * words * records <= block);
  for (uint32_t i = 0; i <= records && i < 1024; ++i) {
    for (uint32_t w = 0; w < words; ++w) zr3::MapTableWord(field, i, words, w, 0xBEEF);
  }
}

void ReadScriptBlock(std::span<const uint8_t> stored, uint8_t entrance) {
  const std::unique_ptr<uint8_t[]> block(new uint8_t[stored.size()]);
  std::copy(stored.begin(), stored.end(), block.get());
  zr3::SetScriptBase({block.get(), stored.size()});
  for (uint16_t offset = 0; offset <= zr3::MapHeader::kEntrances; offset += 2) {
    zr3::MapHeaderField(offset);
  }
  Check(zr3::MapActorCount() <= GameState::kActorSlots);
  ReadTable(zr3::MapHeader::kEntrances, zr3::kEntranceWords, 256, stored.size());
  ReadTable(zr3::MapHeader::kPlacements, zr3::kPlacementWords, zr3::MapActorCount(), stored.size());
  ReadTable(zr3::MapHeader::kEventAreas, zr3::kEventAreaWords,
            zr3::MapHeaderField(zr3::MapHeader::kEventAreaCount), stored.size());
  zr3::CurrentState.SetU32(GameState::kEntrance, entrance);
  zr3::EnterMap();
  zr3::SetScriptBase({});
}

void LoadBlock(zr3::fuzz::DataDir& dir, std::span<const uint8_t> stored, uint8_t param) {
  std::vector<uint8_t> block(zr3::kBlockBytes, 0);
  std::copy_n(stored.begin(), std::min(stored.size(), block.size()), block.begin());
  zr3::CheckMapBlock(block);
  for (size_t at = 0; at < block.size(); at += 2) {
    Check((block[at] | (block[at + 1] & 0x0F) << 8) < zr3::kFirstScratchChip);
  }
  dir.WriteEntry(kBlockEntry, stored);
  for (int q = 0; q < 4; ++q) zr3::LoadMap(zr3::kEmptyBlockId, q);
  zr3::LoadMap(kBlockEntry, param % 13);
  CheckPlaneZero();
}

// The whole map load with the state's fixed blocks (all the missing block entry) or, when
// world is set, from the world block table.
void LoadWholeMap(bool world, int32_t bx, int32_t by) {
  zr3::CurrentState.SetU32(GameState::kMapChips, kChipEntry);
  zr3::CurrentState.SetU32(GameState::kMapPatterns, kPatternEntry);
  for (int q = 0; q < 4; ++q) {
    zr3::CurrentState.SetU32(GameState::kQuadrantBlocks + 4 * q,
                             world && q == 0 ? zr3::kEmptyBlockId : kBlockEntry);
  }
  zr3::CurrentState.SetU32(GameState::kFifthBlock, zr3::kEmptyBlockId);
  zr3::CurrentState.SetI32(GameState::kBlockX, bx);
  zr3::CurrentState.SetI32(GameState::kBlockY, by);
  zr3::LoadMapPat();
  CheckPatterns();
  CheckPlaneZero();
}

void ReadWorld(zr3::fuzz::DataDir& dir, std::span<const uint8_t> stored, uint8_t param) {
  dir.WriteEntry(zr3::kWorldBlockTableEntry, stored);
  zr3::LoadWorldBlockTable();
  for (int by = -1; by <= zr3::kWorldBlocks; ++by) {
    for (int bx = -1; bx <= zr3::kWorldBlocks; ++bx) zr3::GetWorldBlock(bx, by);
  }
  LoadWholeMap(true, param % 50 - 1, param / 50 - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  const std::span<const uint8_t> stored(data + kHeader, size - kHeader);
  const uint8_t param = data[1];
  zr3::CurrentState = GameState{};
  zr3::ResetLoaderCaches();
  switch (data[0] % 8) {
    case 0:
      ReadScriptBlock(stored, param);
      break;
    case 1:
      LoadBlock(setup.dir, stored, param);
      break;
    case 2:
      setup.dir.WriteEntry(kChipEntry, stored);
      zr3::CurrentState.SetU32(GameState::kMapChips, kChipEntry);
      zr3::LoadMapChip();
      break;
    case 3:
      setup.dir.WriteEntry(kPatternEntry, stored);
      LoadWholeMap(false, 0, 0);
      break;
    case 4:
      ReadWorld(setup.dir, stored, param);
      break;
    case 5:
      setup.dir.WriteEntry(zr3::kWorldMapPictureEntry, stored);
      zr3::LoadWorldMapPicture();
      break;
    case 6:
      setup.dir.WriteEntry(zr3::kScrollPictureEntry, stored);
      zr3::StartScrollPicture();
      zr3::ScrollLine = 4 * param;
      zr3::DrawScrollPicture();
      break;
    default:
      setup.dir.WriteEntry(zr3::kFrameEntry + param % 4, stored);
      zr3::LoadFrame(param % 4);
      break;
  }
  return 0;
}
