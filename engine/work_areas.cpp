/*
 * Allocates the bulk memory blocks from one table and publishes raw pointers into them.
 * AllocWorkAreas walks kAreas in order: it traces the label, allocates the block, stores the base
 * pointer and lets SetSubAreas derive the inner pointers from that base. Blocks holds the
 * allocations and the global pointers only refer into them, so they are usable from AllocWorkAreas
 * until FreeWorkAreas, which nulls them again. The row number in kAreas, the index in Blocks and
 * the WorkArea value are the same number.
 */
#include "engine/work_areas.h"

#include "engine/log.h"

namespace zr3 {

uint8_t* Chip = nullptr;
uint8_t* CharPat = nullptr;
uint8_t* MenuWindow = nullptr;
uint8_t* MapPat = nullptr;
uint8_t* MapAnime = nullptr;
uint8_t* Map = nullptr;
uint8_t* DispWork = nullptr;
uint8_t* Overlay = nullptr;
uint8_t* BuffWork = nullptr;
uint8_t* LibHeader = nullptr;
uint8_t* Scenario = nullptr;
uint8_t* MaskDispWork = nullptr;
uint8_t* MapTable = nullptr;
uint8_t* MouseCursor = nullptr;
uint8_t* TownName = nullptr;
uint8_t* ItemMessage = nullptr;
uint8_t* MagicMessage = nullptr;
uint8_t* MonsMessage = nullptr;
uint8_t* OvlChipWork = nullptr;
uint8_t* MiniFont = nullptr;

uint8_t* MapChipSet = nullptr;
uint8_t* PatternChips = nullptr;
uint8_t* CellScratchChips = nullptr;
uint8_t* ChipBanks = nullptr;
uint8_t* CompositeChipCache = nullptr;
uint8_t* IconSheet = nullptr;

uint8_t* MapPlanes[kMapPlaneCount] = {};
uint8_t* AttributePlane = nullptr;
uint8_t* MapCache = nullptr;

uint8_t* DispWorkTables[8] = {};

uint8_t* BuffScratch = nullptr;
uint8_t* MinigameBuff = nullptr;
uint8_t* EffectBuff = nullptr;
uint8_t* GameViewSave = nullptr;
uint8_t* MagicEffectBuff = nullptr;
uint8_t* FrameCache = nullptr;
uint8_t* ScreenPicture = nullptr;
uint8_t* MenuPicture = nullptr;
uint8_t* LoaderStaging = nullptr;

namespace {

// base is the address of the global pointer to fill, so the loops can set and clear each one
// without naming it.
struct AreaInfo {
  const char* label;
  const char* free_label;
  uint32_t size;
  uint8_t** base;
};

// Rows must stand in WorkArea order, as they are indexed by its values. A missing row would still
// compile, but its base would be null and AllocWorkAreas would write through it.
constexpr AreaInfo kAreas[kWorkAreaCount] = {
    {"Chip         : ", "Chip         : ", 0x420000, &Chip},
    {"CharPat      : ", "ChrPat       : ", 0x3C000, &CharPat},
    {"MenuWindow   : ", "MenuWindow   : ", 0x2400, &MenuWindow},
    {"MapPat       : ", "MapPat       : ", 0xC000, &MapPat},
    {"MapAnime     : ", "MapAnime     : ", 0x1000, &MapAnime},
    {"Map          : ", "Map          : ", 0x12DE00, &Map},
    {"DispWork     : ", "DispWork     : ", 0x3530, &DispWork},
    {"Overlay      : ", "Overlay      : ", 0x3F000, &Overlay},
    {"BuffWork     : ", "lpbtBuff     : ", 0x217010, &BuffWork},
    {"LibHeader    : ", "LibHeader    : ", 0x10000, &LibHeader},
    {"Scenario     : ", "Scenario     : ", 0x17000, &Scenario},
    {"MaskDispWork : ", "MaskDispWork : ", 0x353, &MaskDispWork},
    {"MapTable     : ", "MapTable     : ", 0x6C00, &MapTable},
    {"MouseCursor  : ", "MouseCursor  : ", 0x2D900, &MouseCursor},
    {"TownName     : ", "TownName     : ", 0x2000, &TownName},
    {"ItemMessage  : ", "ItemMessage  : ", 0xA000, &ItemMessage},
    {"MagicMessage : ", "MagicMessage : ", 0x4000, &MagicMessage},
    {"MonsMessage  : ", "MonsMessage  : ", 0x4000, &MonsMessage},
    {"OvlChipWork  : ", "OvlChipWork  : ", 0x4200, &OvlChipWork},
    {"MiniFont     : ", "MiniFont     : ", 0x1000, &MiniFont},
};

MemBlock Blocks[kWorkAreaCount];

// Offsets are chip numbers times 256: PatternChips starts at chip 2048 (0x80000 / 256). The 256
// icons take the last 0x10000 bytes and end exactly at the area's size, 0x420000.
void SetChipSubAreas() {
  MapChipSet = Chip;
  PatternChips = Chip + 0x80000;
  CellScratchChips = Chip + 0xC0000;
  ChipBanks = Chip + 0xE0000;
  CompositeChipCache = Chip + 0x3D0000;
  IconSheet = Chip + 0x410000;
}

void SetMapSubAreas() {
  // Seven planes of 0x2B200 bytes make 0x12DE00, the size in kAreas, so the two must change
  // together.
  for (int k = 0; k < kMapPlaneCount; ++k) MapPlanes[k] = Map + k * kMapPlaneBytes;
  AttributePlane = MapPlanes[4];
  MapCache = MapPlanes[5];
}

void SetDispWorkSubAreas() {
  // Already zero: every block is zero-filled when allocated.
  for (int k = 0; k < 8; ++k) DispWorkTables[k] = DispWork + k * kDispWorkTableBytes;
}

// Neighbours touch, so a sub-area that grows runs into the next: GameViewSave has 0x4B000 bytes,
// and 0x40000 + 0x4B000 is 0x8B000. ScreenPicture and MenuPicture each hold 8 bytes beyond a round
// size, hence the offsets ending in 8 and then 0x10.
void SetBuffWorkSubAreas() {
  BuffScratch = BuffWork;
  MinigameBuff = BuffWork + 0x20000;
  EffectBuff = BuffWork + 0x30000;
  GameViewSave = BuffWork + 0x40000;
  MagicEffectBuff = BuffWork + 0x8B000;
  FrameCache = BuffWork + 0x121000;
  ScreenPicture = BuffWork + 0x16C000;
  MenuPicture = BuffWork + 0x1B7008;
  LoaderStaging = BuffWork + 0x1D7010;
}

void SetSubAreas(WorkArea area) {
  switch (area) {
    case WorkArea::Chip:
      SetChipSubAreas();
      break;
    case WorkArea::Map:
      SetMapSubAreas();
      break;
    case WorkArea::DispWork:
      SetDispWorkSubAreas();
      break;
    case WorkArea::BuffWork:
      SetBuffWorkSubAreas();
      break;
    default:
      break;
  }
}

void ClearSubAreas() {
  MapChipSet = PatternChips = CellScratchChips = ChipBanks = CompositeChipCache = IconSheet =
      nullptr;
  for (uint8_t*& plane : MapPlanes) plane = nullptr;
  AttributePlane = MapCache = nullptr;
  for (uint8_t*& table : DispWorkTables) table = nullptr;
  BuffScratch = MinigameBuff = EffectBuff = GameViewSave = MagicEffectBuff = FrameCache =
      ScreenPicture = MenuPicture = LoaderStaging = nullptr;
}

}  // namespace

uint32_t WorkAreaSize(WorkArea area) {
  // Count is no valid argument here or in WorkAreaBlock: it would index one past the end.
  return kAreas[static_cast<int>(area)].size;
}

MemBlock& WorkAreaBlock(WorkArea area) {
  return Blocks[static_cast<int>(area)];
}

std::span<uint8_t> WorkAreaBytes(WorkArea area) {
  const MemBlock& block = WorkAreaBlock(area);
  return SubAreaBytes(block.Pointer(), block.Size());
}

bool AllocWorkAreas() {
  for (int k = 0; k < kWorkAreaCount; ++k) {
    DebugPrint(kAreas[k].label);
    uint8_t* base = Blocks[k].Alloc(kAreas[k].size);
    if (base == nullptr) return false;
    *kAreas[k].base = base;
    // Runs after the base is stored, because the setters read the global base pointers.
    SetSubAreas(static_cast<WorkArea>(k));
  }
  return true;
}

void FreeWorkAreas() {
  for (int k = 0; k < kWorkAreaCount; ++k) {
    DebugPrint(kAreas[k].free_label);
    Blocks[k].Free();
    // No pointer into a freed area is left behind.
    *kAreas[k].base = nullptr;
  }
  // Until this call the sub-area pointers still refer to freed blocks, so nothing may use them
  // during the loop.
  ClearSubAreas();
}

}  // namespace zr3
