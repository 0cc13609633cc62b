// Input: byte 0 chooses the table, byte 1 is a parameter, the rest is the table's entry as
// stored in archive 9 (the other start-up entries are the least valid ones).
//   0: the place names; 1-3: the item, magic and monster texts (all loaded by start-up's
//   resource step); 4: the music loop table; 5: the shop table; 6: the world map's marker sets,
//   drawn with marker set <parameter>; 7: the key-item texts.
// Every name, text and record read from a table lies inside its area; the sanitizers watch the
// reads and the drawing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/loaders.h"
#include "engine/text_table.h"
#include "engine/ui/font.h"
#include "engine/work_areas.h"
#include "field/map/place_names.h"
#include "field/menus/shops.h"
#include "field/view/world_map.h"
#include "fuzz/data_dir.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "sound/bgm.h"
#include "state/game_state.h"
#include "tools/start_up_archive.h"

namespace zr3 {

// The bad-entry screen waits for a click; the harness only needs the loader's stderr line.
void ShowBadEntry(int32_t, uint32_t, uint32_t, const char*) {}
void ForgetBadEntry(int32_t) {}

}  // namespace zr3

namespace {

using zr3::GameState;

constexpr size_t kHeader = 2;
constexpr size_t kTextsRead = 600;
constexpr int32_t kTableEntries[] = {zr3::kTownNameEntry,      zr3::kItemMessageEntry,
                                     zr3::kMagicMessageEntry,  zr3::kMonsMessageEntry,
                                     zr3::kBgmLoopTimeEntry,   zr3::kShopTableEntry,
                                     zr3::kWorldMapTableEntry, zr3::kKeyItemTextsEntry};

struct Setup {
  zr3::fuzz::DataDir dir{"archive_tables"};
  std::vector<std::vector<uint8_t>> entries =
      zr3::tools::StartUpEntries(zr3::tools::MinimalStartUpContent());
  Setup() {
    platform::UseFakeGlyphs(true);
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitDraw() ||
        !zr3::InitFonts()) {
      std::abort();
    }
    // The icon sheet and the frame the marker drawing uses.
    zr3::fuzz::DataDir::ReadIndexes();
    if (!zr3::LoadResources()) std::abort();
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// A text read from an area lies inside it and ends before the area does.
void ReadTexts(std::span<const uint8_t> area) {
  for (size_t k = 0; k < kTextsRead; ++k) {
    const std::span<const uint8_t> text = zr3::TableText(area, k);
    if (text.data() == nullptr) continue;
    Check(text.data() >= area.data() && text.data() + text.size() < area.data() + area.size());
  }
}

void ReadPlaces() {
  const uint32_t count = zr3::PlaceCount();
  Check(count <= zr3::PlaceRecordLimit());
  for (uint32_t place = 0; place <= count && place < 1024; ++place) {
    zr3::CenterPlaceName(place);
    Check(zr3::PlaceNameBuffer[zr3::kPlaceNameField] == 0);
    Check(zr3::LeftAlignPlaceName(place) <= zr3::kPlaceNameField);
    if (place < count) zr3::PlaceCellOf(place);
  }
}

void ReadShops() {
  const std::span<const uint8_t> table = zr3::TableScratch();
  for (int32_t number = -1; number <= 256; ++number) {
    if (const std::optional<zr3::ShopRecord> shop = zr3::ReadShopRecord(table, number)) {
      Check(shop->count >= 0 && shop->count <= zr3::kShopItemLimit);
    }
  }
}

void DrawMarkers(uint8_t set) {
  std::fill(zr3::TableScratch().begin(), zr3::TableScratch().end(), uint8_t{0});
  zr3::WorldMap.markers_loaded = zr3::LoadWorldMapTable();
  zr3::CurrentState.SetU32(GameState::kWorldMapSheet, set);
  zr3::DrawWorldMapIcons();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  const int table = data[0] % 8;
  const int32_t id = kTableEntries[table];
  std::vector<std::vector<uint8_t>> entries = setup.entries;
  entries.resize(std::max<size_t>(entries.size(), (id & 0xFFF) + 1));
  entries[id & 0xFFF].assign(data + kHeader, data + size);
  if (!zr3::tools::WriteStartUpData(setup.dir.path(), entries)) std::abort();
  zr3::fuzz::DataDir::ReadIndexes();
  zr3::CurrentState = GameState{};

  switch (table) {
    case 0:
    case 1:
    case 2:
    case 3:
      zr3::LoadResources();
      ReadPlaces();
      ReadTexts(zr3::WorkAreaBytes(zr3::WorkArea::ItemMessage));
      ReadTexts(zr3::WorkAreaBytes(zr3::WorkArea::MagicMessage));
      ReadTexts(zr3::WorkAreaBytes(zr3::WorkArea::MonsMessage));
      break;
    case 4:
      zr3::LoadResources();
      for (int32_t track = -1; track <= zr3::kBgmTracks; ++track) zr3::GetBgmLoopRecord(track);
      break;
    case 5:
      zr3::LoadShopTable();
      ReadShops();
      break;
    case 6:
      DrawMarkers(data[1]);
      break;
    default:
      zr3::LoadKeyItemTexts();
      ReadTexts(zr3::TableScratch());
      break;
  }
  return 0;
}
