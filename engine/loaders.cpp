/*
 * Connects archive entry ids with the memory they are loaded into. Each loader passes LoadEntry a
 * span, and the span's length is the limit for what may be written. The script loaders share the
 * Scenario area, cut into three parts, while the shop, world map and key item tables take turns in
 * one scratch area. The remembered ids and cache slots at the top must be reset whenever the data
 * they describe is overwritten.
 */
#include "engine/loaders.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/archive.h"
#include "engine/log.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

std::array<uint8_t, kBgmLoopTimeBytes> BgmLoopTime{};
int32_t LoadedChipSet = -1;
int32_t LoadedPatternId = -1;
std::array<MapCacheSlot, kMapCacheSlots> MapCacheSlots{};

namespace {

// The three script buffers of Scenario: the map's script block, the battle data, the external
// script (to the area's end, 0x4000 bytes).
constexpr size_t kMapScriptBytes = 0xF000;
constexpr size_t kBattleDataOffset = 0xF000;
constexpr size_t kBattleDataBytes = 0x3000;
constexpr size_t kEventScriptOffset = 0x13000;

std::span<uint8_t> ScenarioPart(size_t offset, size_t size) {
  const std::span<uint8_t> scenario = WorkAreaBytes(WorkArea::Scenario);
  if (offset >= scenario.size()) return {};
  // Clamped to the area's real end, so a smaller area yields a shorter span and never one that
  // runs past it.
  return scenario.subspan(offset, std::min(size, scenario.size() - offset));
}
constexpr size_t kTableScratchBytes = 0x20000;  // BuffWork's general scratch before MinigameBuff

bool LoadTownName() {
  return LoadEntry(WorkAreaBytes(WorkArea::TownName), kTownNameEntry);
}
bool LoadItemMessage() {
  return LoadEntry(WorkAreaBytes(WorkArea::ItemMessage), kItemMessageEntry);
}
bool LoadMagicMessage() {
  return LoadEntry(WorkAreaBytes(WorkArea::MagicMessage), kMagicMessageEntry);
}
bool LoadMonsMessage() {
  return LoadEntry(WorkAreaBytes(WorkArea::MonsMessage), kMonsMessageEntry);
}

// Tracks beyond the entry's records read as zeros: not on the CD, looping from the start.
bool LoadBgmLoopTime() {
  BgmLoopTime.fill(0);
  return LoadEntry(BgmLoopTime, kBgmLoopTimeEntry);
}

bool LoadTitleFrame() {
  // Wrapped because the step table takes functions without arguments.
  return LoadFrame(0);
}

struct ResourceStep {
  const char* trace;
  bool (*load)();
};

constexpr ResourceStep kResourceSteps[] = {
    {"LoadFrame\n", LoadTitleFrame},
    {"LoadMouse\n", LoadMouse},
    {"LoadMenu\n", LoadMenu},
    {"LoadTownName\n", LoadTownName},
    {"LoadItemMes\n", LoadItemMessage},
    {"LoadMagicMes\n", LoadMagicMessage},
    {"LoadMonsMes\n", LoadMonsMessage},
    {"LoadMiniFont\n", LoadMiniFont},
    {"LoadBgmLoopTime\n", LoadBgmLoopTime},
};

}  // namespace

std::span<uint8_t> TableScratch() {
  return SubAreaBytes(BuffScratch, kTableScratchBytes);
}

bool LoadResources() {
  for (const ResourceStep& step : kResourceSteps) {
    // Traced before the load, so after a failure the last step named in the log is the one that
    // failed.
    DebugPrint(step.trace);
    if (!step.load()) return false;
  }
  return true;
}

bool LoadWorldBlockTable() {
  return LoadEntry(WorkAreaBytes(WorkArea::MapTable), kWorldBlockTableEntry);
}

std::span<uint8_t> MapScriptBuffer() {
  return ScenarioPart(0, kMapScriptBytes);
}

std::span<uint8_t> BattleDataBuffer() {
  return ScenarioPart(kBattleDataOffset, kBattleDataBytes);
}

std::span<uint8_t> EventScriptBuffer() {
  // SIZE_MAX asks for everything after the offset; ScenarioPart cuts it down to the area's end.
  return ScenarioPart(kEventScriptOffset, SIZE_MAX);
}

bool LoadScenario() {
  return LoadEntry(MapScriptBuffer(),
                   static_cast<int32_t>(CurrentState.U32(GameState::kMapNumber)));
}

bool LoadEventEntry(int32_t id) {
  return LoadEntry(EventScriptBuffer(), id);
}

bool LoadShopTable() {
  // Overwrites whichever of the three scratch tables was there, so a screen must finish with one
  // before loading the next.
  return LoadEntry(TableScratch(), kShopTableEntry);
}
bool LoadWorldMapTable() {
  return LoadEntry(TableScratch(), kWorldMapTableEntry);
}
bool LoadKeyItemTexts() {
  return LoadEntry(TableScratch(), kKeyItemTextsEntry);
}

void ResetMapCache() {
  // Only the bookkeeping is cleared: ids return to -1 and ages to 0, while the cached pixels are
  // left alone.
  MapCacheSlots.fill(MapCacheSlot{});
}

void ResetLoaderCaches() {
  LoadedChipSet = -1;
  LoadedPatternId = -1;
  ResetMapCache();
}

}  // namespace zr3
