// The twenty work areas: almost all bulk memory, allocated once at start-up and freed at
// shut-down, with fixed sub-areas that loaders fill for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/memblock.h"

namespace zr3 {

enum class WorkArea : int {
  Chip,
  CharPat,
  MenuWindow,
  MapPat,
  MapAnime,
  Map,
  DispWork,
  Overlay,
  BuffWork,
  LibHeader,
  Scenario,
  MaskDispWork,
  MapTable,
  MouseCursor,
  TownName,
  ItemMessage,
  MagicMessage,
  MonsMessage,
  OvlChipWork,
  MiniFont,
  Count
};
constexpr int kWorkAreaCount = static_cast<int>(WorkArea::Count);

// Size in bytes of an area, and its block (allocated or not).
uint32_t WorkAreaSize(WorkArea area);
MemBlock& WorkAreaBlock(WorkArea area);

// The whole of an area as a bounded buffer; empty while the area is not allocated.
std::span<uint8_t> WorkAreaBytes(WorkArea area);
// size bytes of a sub-area from base; empty while base is null (the area is not allocated).
inline std::span<uint8_t> SubAreaBytes(uint8_t* base, size_t size) {
  return {base, base != nullptr ? size : 0};
}

// Base pointers (null until AllocWorkAreas has allocated the area).
extern uint8_t* Chip;
extern uint8_t* CharPat;
extern uint8_t* MenuWindow;
extern uint8_t* MapPat;
extern uint8_t* MapAnime;
extern uint8_t* Map;
extern uint8_t* DispWork;
extern uint8_t* Overlay;
extern uint8_t* BuffWork;
extern uint8_t* LibHeader;
extern uint8_t* Scenario;
extern uint8_t* MaskDispWork;
extern uint8_t* MapTable;
extern uint8_t* MouseCursor;
extern uint8_t* TownName;
extern uint8_t* ItemMessage;
extern uint8_t* MagicMessage;
extern uint8_t* MonsMessage;
extern uint8_t* OvlChipWork;
extern uint8_t* MiniFont;

// Chip: one array of 16,896 chips of 16 x 16 bytes.
constexpr size_t kChipBytes = 256;
constexpr size_t kChipCount = 16896;
extern uint8_t* MapChipSet;          // +0: the current map chip set, 2048 chips
extern uint8_t* PatternChips;        // +0x80000: composite chips of the map patterns
extern uint8_t* CellScratchChips;    // +0xC0000: per-cell scratch chips of the display list
extern uint8_t* ChipBanks;           // +0xE0000: sprite chip banks, 4096 bytes a unit
extern uint8_t* CompositeChipCache;  // +0x3D0000: composite-chip cache of the display list
extern uint8_t* IconSheet;           // +0x410000: 256 icons of 16 x 16

// Map: seven planes of 320 x 276 u16 cells, rows of 640 bytes.
constexpr size_t kMapPlaneBytes = 0x2B200;
constexpr int kMapPlaneCount = 7;
extern uint8_t* MapPlanes[kMapPlaneCount];
extern uint8_t* AttributePlane;  // plane 4
extern uint8_t* MapCache;        // planes 5 and 6: eight blocks of 44,160 bytes

// DispWork: eight tables of 851 u16.
constexpr size_t kDispWorkTableBytes = 0x6A6;
extern uint8_t* DispWorkTables[8];

// BuffWork.
constexpr size_t kGameViewSaveBytes = 0x4B000;
constexpr size_t kFrameCacheBytes = 640 * 480;
constexpr size_t kScreenPictureBytes = 8 + 640 * 480;
constexpr size_t kMenuPictureBytes = 0x20008;
constexpr size_t kLoaderStagingBytes = 0x40000;
extern uint8_t* BuffScratch;      // +0: general scratch
extern uint8_t* MinigameBuff;     // +0x20000: minigame pictures, save-list scratch
extern uint8_t* EffectBuff;       // +0x30000: effect-scene scratch
extern uint8_t* GameViewSave;     // +0x40000
extern uint8_t* MagicEffectBuff;  // +0x8B000: scratch of one magic effect
extern uint8_t* FrameCache;       // +0x121000
extern uint8_t* ScreenPicture;    // +0x16C000
extern uint8_t* MenuPicture;      // +0x1B7008
extern uint8_t* LoaderStaging;    // +0x1D7010, up to the end of the area

// LibHeader: one 4096-byte offset table per archive number 0..15.
constexpr size_t kArchiveSlotBytes = 4096;

// Allocates the areas in order, each preceded by its trace label, and sets every base and
// sub-area pointer. False at the first failure; what was allocated stays until FreeWorkAreas.
bool AllocWorkAreas();
// Frees the areas in allocation order, each preceded by its shut-down label. Harmless for areas
// never allocated.
void FreeWorkAreas();

}  // namespace zr3
