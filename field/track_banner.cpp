#include "field/track_banner.h"

#include <array>
#include <string>

#include "field/display_list.h"
#include "field/sprite_loaders.h"
#include "state/game_state.h"

namespace zr3 {

uint32_t TrackBannerCountdown = 0;

namespace {

struct BannerEntries {
  int32_t chips = 0;
  int32_t patterns = 0;
};

std::array<BannerEntries, kBannerTracks>& Banners() {
  static std::array<BannerEntries, kBannerTracks> banners{};
  return banners;
}

enum BannerColumn { kTrack, kChips, kPatterns };
constexpr TableColumn kBannerColumns[] = {
    {.name = "track", .type = ColumnType::Int, .min = 0, .max = kBannerTracks - 1},
    {.name = "chips", .type = ColumnType::Int, .min = 0, .max = 0xFFFF},
    {.name = "patterns", .type = ColumnType::Int, .min = 0, .max = 0xFFFF},
};

bool AcceptBanners(const ContentTable& table, std::string* /*error*/) {
  std::array<BannerEntries, kBannerTracks> banners{};
  for (const TableRow& row : table.rows()) {
    banners[row.Int(kTrack)] = {static_cast<int32_t>(row.Int(kChips)),
                                static_cast<int32_t>(row.Int(kPatterns))};
  }
  Banners() = banners;
  return true;
}

}  // namespace

const TableSchema kTrackBannerTableSchema{.file = "track_banners.txt",
                                          .columns = kBannerColumns,
                                          .max_rows = kBannerTracks,
                                          .keyed = true,
                                          .accept = AcceptBanners};

bool LoadTrackBannerTable() {
  return LoadContentTable(kTrackBannerTableSchema);
}

void StartTrackBanner(int32_t track) {
  if (CurrentState.U32(GameState::kEngineSwitches) & EngineSwitch::kNoTrackBanner) return;
  TrackBannerCountdown = 0;
  // The banner's two parts close here once the banner is drawn in its windows.
  if (track < 0 || track >= kBannerTracks) return;
  const BannerEntries banner = Banners()[track];
  if (banner.chips == 0 || banner.patterns == 0) return;
  if (!LoadRequiredSprites(banner.chips, banner.patterns,
                           {.bank = kBannerBank,
                            .units = 4,
                            .pattern_slot = kBannerPatternSlot,
                            .pattern_slots = 1,
                            .convert = true})) {
    return;
  }
  TrackBannerCountdown = kBannerFrames;
  ResetDispWork();
}

}  // namespace zr3
