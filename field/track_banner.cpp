/*
 * Looks up the picture that belongs to a music track and starts it. Loading the content table
 * hands its rows to AcceptBanners, which fills the array behind Banners; StartTrackBanner then
 * reads that array, loads the sprites and sets TrackBannerCountdown. Load the table first, since
 * until then no track has a banner.
 */
#include "field/track_banner.h"

#include <array>
#include <string>

#include "field/display_list.h"
#include "field/sprite_loaders.h"
#include "state/game_state.h"

namespace zr3 {

uint32_t TrackBannerCountdown = 0;

namespace {

// Entry 0 in either column: no banner.
std::array<SpriteEntries, kBannerTracks> NoBanners() {
  std::array<SpriteEntries, kBannerTracks> banners;
  banners.fill({0, 0});
  return banners;
}

// A local static is built on first use, so it does not depend on the order of static
// initialisation.
std::array<SpriteEntries, kBannerTracks>& Banners() {
  static std::array<SpriteEntries, kBannerTracks> banners = NoBanners();
  return banners;
}

constexpr auto kBannerColumns = SpriteSetColumns("track", kBannerTracks - 1);

bool AcceptBanners(const ContentTable& table, std::string* /*error*/) {
  // Starting from an empty table drops the rows of an earlier load.
  std::array<SpriteEntries, kBannerTracks> banners = NoBanners();
  ReadSpriteSets(table, banners);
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
  // Cleared before the range test, so that a track out of range also ends the banner.
  TrackBannerCountdown = 0;
  // The banner's two parts close here once the banner is drawn in its windows.
  if (track < 0 || track >= kBannerTracks) return;
  const SpriteEntries banner = Banners()[track];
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
