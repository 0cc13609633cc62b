#include "engine/loaders.h"

#include <algorithm>
#include <span>

#include "engine/archive.h"
#include "engine/log.h"
#include "engine/work_areas.h"

namespace zr3 {

std::array<uint8_t, kBgmLoopTimeBytes> BgmLoopTime{};
int32_t LoadedChipSet = -1;
int32_t LoadedPatternId = -1;
std::array<MapCacheSlot, kMapCacheSlots> MapCacheSlots{};

namespace {

constexpr size_t kEventScriptOffset = 0x13000;
constexpr size_t kTableScratchBytes = 0x20000;  // BuffWork's general scratch before MinigameBuff

std::span<uint8_t> TableScratch() {
  return SubAreaBytes(BuffScratch, kTableScratchBytes);
}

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

bool LoadResources() {
  for (const ResourceStep& step : kResourceSteps) {
    DebugPrint(step.trace);
    if (!step.load()) return false;
  }
  return true;
}

bool LoadWorldBlockTable() {
  return LoadEntry(WorkAreaBytes(WorkArea::MapTable), kWorldBlockTableEntry);
}

std::span<uint8_t> EventScriptBuffer() {
  const std::span<uint8_t> scenario = WorkAreaBytes(WorkArea::Scenario);
  return scenario.subspan(std::min(kEventScriptOffset, scenario.size()));
}

bool LoadEventEntry(int32_t id) {
  return LoadEntry(EventScriptBuffer(), id);
}

bool LoadShopTable() {
  return LoadEntry(TableScratch(), kShopTableEntry);
}
bool LoadWorldMapTable() {
  return LoadEntry(TableScratch(), kWorldMapTableEntry);
}
bool LoadKeyItemTexts() {
  return LoadEntry(TableScratch(), kKeyItemTextsEntry);
}

void ResetMapCache() {
  MapCacheSlots.fill(MapCacheSlot{});
}

void ResetLoaderCaches() {
  LoadedChipSet = -1;
  LoadedPatternId = -1;
  ResetMapCache();
}

}  // namespace zr3
