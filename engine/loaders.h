// The typed loaders: each knows its archive entry, how the entry is stored, where it goes (a
// work area or a sub-area, whose size bounds the decoder), which pixel values it converts and
// which palette entries it supplies. The start-up resources of archive 9, the tables screens
// load for their own use, the world map picture, and the loaded-id memories of the map loaders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// Engine data in archive 9.
constexpr int32_t kTownNameEntry = 0x9000;
constexpr int32_t kMouseCursorEntry = 0x9001;
constexpr int32_t kIconSheetEntry = 0x9002;
constexpr int32_t kWorldBlockTableEntry = 0x9004;
constexpr int32_t kMiniFontEntry = 0x9005;
constexpr int32_t kShopTableEntry = 0x9006;
constexpr int32_t kItemMessageEntry = 0x9007;
constexpr int32_t kMagicMessageEntry = 0x9008;
constexpr int32_t kWorldMapPictureEntry = 0x900A;
constexpr int32_t kWorldMapTableEntry = 0x900B;
constexpr int32_t kKeyItemTextsEntry = 0x900F;
constexpr int32_t kFrameEntry = 0x9010;  // + k, frame pictures 0..3
constexpr int32_t kMenuPictureEntry = 0x901D;
constexpr int32_t kMonsMessageEntry = 0x901E;
constexpr int32_t kBgmLoopTimeEntry = 0x902B;

constexpr int kFrameCount = 4;
// The pointer sheet's shape slots (the two background slots after them are not loaded).
constexpr size_t kMouseSheetBytes = 0x2D000;
constexpr size_t kIconSheetBytes = 256 * 256;
constexpr size_t kMiniFontBytes = 0x1000;
// The four 48 x 48 window skins in MenuWindow.
constexpr int kSkinSize = 48;
constexpr size_t kSkinBytes = kSkinSize * kSkinSize;
// The world map picture: 820 x 576 pixels after its 8-byte size header.
constexpr size_t kWorldMapPixels = 820 * 576;

// The music loop table, 12 bytes a track {u32 CD track, u32 loop, u32 loop start ms}; the music
// players read it. Records past the loaded entry are zero.
constexpr size_t kBgmLoopTimeBytes = 1136;
extern std::array<uint8_t, kBgmLoopTimeBytes> BgmLoopTime;

// Loaded-id memories (-1: nothing recorded), so that unchanged data is not read again.
extern int32_t LoadedChipSet;
extern int32_t LoadedPatternId;
// The eight map blocks kept in the MapCache planes: slot s holds block id (-1 empty), aged from
// 100 (most recent) down.
struct MapCacheSlot {
  int32_t id = -1;
  int32_t age = 0;
};
constexpr int kMapCacheSlots = 8;
extern std::array<MapCacheSlot, kMapCacheSlots> MapCacheSlots;

// The "LoadResources" step of start-up: frame picture 0, the pointer sheet, the menu data, the
// name and text tables, the mini font and the music loop table, each step traced by name. False
// at the first step that fails; start-up then ends.
bool LoadResources();

// Frame picture k (0..3) into ScreenPicture with its colours; false for another k or a damaged
// entry.
bool LoadFrame(int k);
// The icon sheet, the four window skins cut from it, and the menu picture.
bool LoadMenu();
// The pointer sheet into MouseCursor and the mini font into MiniFont, their colours converted
// with 16 kept transparent.
bool LoadMouse();
bool LoadMiniFont();
// The pixel conversion of pictures without transparency: 16 becomes 208.
void RemapColourIndexes(uint8_t* pixels, size_t n);

// The world map picture into the start of Chip (over the map chip set) with its 48 colours in
// BasePalette 16..63 and the colour tables rebuilt. False, the palette unchanged, when the entry
// is missing or damaged.
bool LoadWorldMapPicture();

bool LoadWorldBlockTable();  // into MapTable
// The script buffers of Scenario: the map's script block (+0, 0xF000 bytes), the battle data
// (+0xF000, 0x3000 bytes) and the external script (+0x13000 to the area's end, 0x4000 bytes);
// empty while Scenario is not allocated. A loader into one never writes past it.
std::span<uint8_t> MapScriptBuffer();
std::span<uint8_t> BattleDataBuffer();
std::span<uint8_t> EventScriptBuffer();
// The map's script block, named by the game state's map number.
bool LoadScenario();
bool LoadEventEntry(int32_t id);  // into EventScriptBuffer()
// The start of BuffWork that the next three load into, as far as their tables may reach.
std::span<uint8_t> TableScratch();
bool LoadShopTable();
bool LoadWorldMapTable();
bool LoadKeyItemTexts();

// Empties the map-block cache.
void ResetMapCache();
// Forgets every loaded id (a game starts, or a cut-scene drew over the chip area), so that the
// next map visit reads everything again.
void ResetLoaderCaches();

}  // namespace zr3
