/*
 * Drives one disc device at a time and maps levels onto a volume word with two 16-bit halves.
 * FindVolumeControl has to run before SetLevel, which scales the halves saved there and not the
 * present volume, so the steps of a fade do not compound. Close writes the saved word back,
 * whatever level a fade had reached.
 */
#include "sound/cd_device.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"
#include "sound/bgm.h"

namespace zr3 {

namespace {

constexpr uint32_t kDefaultDiscTrack = 2;
constexpr int64_t kSettingLevels = 9;

}  // namespace

void CdDevice::FindVolumeControl(bool trace) {
  const std::optional<uint32_t> volume = platform::CdAudioVolume();
  has_volume_control_ = volume.has_value();
  if (volume) {
    if (trace) DebugPrint("CD Found!\n");
    saved_volume_ = *volume;
    if (trace) DebugPrintInt(static_cast<int>(saved_volume_));
  }
  left_ = saved_volume_ & 0xFFFF;
  right_ = saved_volume_ >> 16;
  if (trace) {
    DebugPrintInt(static_cast<int>(left_));
    DebugPrintInt(static_cast<int>(right_));
  }
}

bool CdDevice::Open() {
  // Each track opens the device afresh; one still open is given back first.
  if (device_ != 0) Close();
  const std::optional<std::string> root = LoadSettingText("CdRoot");
  if (root && !root->empty()) device_ = platform::OpenCdAudio(*root);
  return device_ != 0;
}

bool CdDevice::PlayTrack(uint32_t track) {
  // The loop record's track is a full 32-bit value; this keeps the cast to int in range.
  if (track > INT32_MAX) return false;
  const auto number = static_cast<int>(track);
  if (!platform::SeekCdAudio(device_, {number, {}})) return false;
  const std::optional<platform::CdTime> length = platform::CdTrackLength(device_, number);
  return length && platform::PlayCdAudio(device_, {number, {}}, {number, *length});
}

void CdDevice::Close() {
  platform::StopCdAudio(device_);
  if (has_volume_control_) platform::SetCdAudioVolume(saved_volume_);
  platform::CloseCdAudio(device_);
  // From here on Sent turns down a late notice from the closed device.
  device_ = 0;
}

int32_t CdDevice::SetLevel(int32_t level) {
  level = std::clamp(level, 0, kCdLevelFull);
  const auto v = static_cast<uint32_t>(level);
  if (has_volume_control_) {
    // Level 128 turns a half of 0xFFFF into 65535 × 128 / 256 = 32767; even at 256 the product
    // fits 32 bits.
    platform::SetCdAudioVolume((left_ * v / kCdLevelFull) | (right_ * v / kCdLevelFull) << 16);
  }
  return level;
}

uint32_t DiscTrack(int32_t track) {
  const uint32_t disc_track = GetBgmLoopRecord(track).cd_track;
  return disc_track != 0 ? disc_track : kDefaultDiscTrack;
}

// Multiplying before dividing keeps precision: level 5 gives 1280 / 9 = 142, where 256 / 9 taken
// first would give 140.
int32_t CdSettingLevel(int64_t level) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(level * kCdLevelFull / kSettingLevels, 0, kCdLevelFull));
}

}  // namespace zr3
