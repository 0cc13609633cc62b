// The twelve numeric settings and their store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zr3 {

struct SettingsRecord {
  uint32_t Bgm;
  uint32_t BgmVolume;
  uint32_t BgmVolumeCD;
  uint32_t SE;
  uint32_t SEVolume;
  uint32_t DirectSound;
  uint32_t DirectInput;
  uint32_t Joystick;
  uint32_t Video;
  uint32_t Frame;
  uint32_t Flip;
  uint32_t Surface;
};

extern SettingsRecord Settings;

void InitSettings();
bool LoadSettings();
void SaveSettings();
// A text stored beside the twelve values (a directory the player configures); nullopt when it is
// absent or not a text.
std::optional<std::string> LoadSettingText(const char* name);
void PollFrameSkipKeys();

}  // namespace zr3
