// The track banner: a picture that belongs to a music track, shown for a while over the field
// when the track starts (PlayBgm calls StartTrackBanner through StartTrackBannerHook).
#pragma once

#include <cstdint>

#include "engine/content_table.h"

namespace zr3 {

// Tracks 0..129 may have a banner.
constexpr int kBannerTracks = 130;
// Frames a banner stays up.
constexpr uint32_t kBannerFrames = 420;

// Frames left of the banner; 0: none.
extern uint32_t TrackBannerCountdown;

// Ends any banner and, unless banners are switched off (EngineSwitches 0x08), loads the
// track's banner (chips and patterns; the process ends when they cannot be read) and starts
// it. A track without a banner only ends the one shown.
void StartTrackBanner(int32_t track);

// The banner entries by track, read at start-up from tables/track_banners.txt; a track without
// a row (or with an entry 0) has no banner.
extern const TableSchema kTrackBannerTableSchema;
bool LoadTrackBannerTable();

}  // namespace zr3
