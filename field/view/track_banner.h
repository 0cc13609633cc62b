// The track banner: a picture that belongs to a music track, shown for a while over the field
// when the track starts (PlayBgm calls StartTrackBanner through StartTrackBannerHook). Its two
// halves are picture windows of the open-window list, so it lies over the map and under later
// windows.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"
#include "engine/ui/window.h"

namespace zr3 {

// Tracks 0..129 may have a banner.
constexpr int kBannerTracks = 130;
// Frames a banner stays up.
constexpr uint32_t kBannerFrames = 420;

// Frames left of the banner; 0: none.
extern uint32_t TrackBannerCountdown;
// The left and right halves (patterns 0 and 1 of the banner's pattern slot).
extern std::array<IconPart, 2> TrackBanner;

// Ends any banner and, unless banners are switched off (EngineSwitches 0x08), loads the
// track's banner (chips and patterns; the process ends when they cannot be read) and starts
// it. A track without a banner only ends the one shown.
void StartTrackBanner(int32_t track);

// One field frame of the banner: it slides in from the right, rests, slides out and closes on
// its last frame. A half that a menu closed is opened again.
void UpdateTrackBanner();

// The left half's x in the frame that leaves frames_left (0..419) of the banner.
int32_t TrackBannerX(uint32_t frames_left);

// A map visit starts without a banner: the countdown is cleared and both halves are set up at
// their resting place and closed.
void ResetTrackBanner();

// The banner entries by track, read at start-up from tables/track_banners.txt; a track without
// a row (or with an entry 0) has no banner.
extern const TableSchema kTrackBannerTableSchema;
bool LoadTrackBannerTable();

}  // namespace zr3
