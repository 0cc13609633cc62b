/*
 * Slides a two-part banner for a music track in from the right, holds it, then slides it out
 * again, driven by one countdown. Starting a track looks up its sprite entries in a table loaded
 * from a content file, loads the sprites and sets the countdown. Each update then lowers the
 * countdown, derives the position from what is left and keeps both halves open as windows until it
 * runs out.
 */
#include "field/view/track_banner.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/blitters.h"
#include "engine/ui/window_list.h"
#include "field/actors/sprite_loaders.h"
#include "field/view/display_list.h"
#include "state/game_state.h"

namespace zr3 {

uint32_t TrackBannerCountdown = 0;
std::array<IconPart, 2> TrackBanner;

namespace {

// The halves stand 128 pixels apart on row 344 and rest with the left one at x 384; the
// banner slides over the last 45 frames of its way in and the first 15 of its way out.
constexpr int32_t kBannerY = 344;
constexpr int32_t kHalfWidth = 128;
constexpr int32_t kRestX = 384;
constexpr int32_t kParkedX = 400;
constexpr int32_t kSlideOutFrames = 16;
constexpr int32_t kSlideInFrom = 375;
constexpr int32_t kFirstPattern = kBannerPatternSlot * kPatternsPerSlot;

void SetUpBanner(int32_t x) {
  for (int32_t half = 0; half < 2; ++half) {
    TrackBanner[half].Setup(x + half * kHalfWidth, kBannerY, kBannerBank, kFirstPattern, half,
                            kModeNormal);
  }
}

void CloseBanner() {
  for (IconPart& half : TrackBanner) CloseWindow(&half);
}

// Entry 0 in either column: no banner.
std::array<SpriteEntries, kBannerTracks> NoBanners() {
  std::array<SpriteEntries, kBannerTracks> banners;
  banners.fill({0, 0});
  return banners;
}

std::array<SpriteEntries, kBannerTracks>& Banners() {
  static std::array<SpriteEntries, kBannerTracks> banners = NoBanners();
  return banners;
}

constexpr auto kBannerColumns = SpriteSetColumns("track", kBannerTracks - 1);

bool AcceptBanners(const ContentTable& table, std::string* /*error*/) {
  // Starts from a table without banners, so tracks that the file leaves out lose any entry from an
  // earlier load.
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
  // With the switch set, a banner already on its way is left to finish.
  if (CurrentState.U32(GameState::kEngineSwitches) & EngineSwitch::kNoTrackBanner) return;
  // Cleared before the checks below, so a track without a banner, or a failed load, still ends the
  // previous one.
  TrackBannerCountdown = 0;
  CloseBanner();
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

int32_t TrackBannerX(uint32_t frames_left) {
  const auto square = [](int32_t v) { return v * v; };
  // A countdown never starts above the banner's frames.
  const auto d = static_cast<int32_t>(std::min(frames_left, kBannerFrames - 1));
  // With 15 frames left x is 384 + 1 = 385, with 1 left 384 + 225 = 609: the banner leaves with
  // growing speed.
  if (d < kSlideOutFrames) return kRestX + square(kSlideOutFrames - d);
  if (d >= kSlideInFrom) return kRestX + square(d - (kSlideInFrom - 1));
  return kRestX;
}

void UpdateTrackBanner() {
  const uint32_t c = TrackBannerCountdown;
  if (c == 0) return;
  TrackBannerCountdown = c - 1;
  // The last count closes the windows instead of moving them, so the position for 0 frames left is
  // not shown.
  if (c == 1) {
    CloseBanner();
    return;
  }
  SetUpBanner(TrackBannerX(c - 1));
  for (IconPart& half : TrackBanner) {
    // Position changes every frame, but a half is opened only if it is not open yet.
    if (!IsWindowOpen(&half)) OpenWindow(&half, 0);
  }
}

void ResetTrackBanner() {
  TrackBannerCountdown = 0;
  SetUpBanner(kParkedX);
  CloseBanner();
}

}  // namespace zr3
