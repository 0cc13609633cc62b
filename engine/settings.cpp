#include "engine/settings.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/config_store.h"
#include "platform/events.h"
#include "platform/input.h"

namespace zr3 {

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";

constexpr SettingsRecord kDefaults{
    .Bgm = 1,
    .BgmVolume = 9,
    .BgmVolumeCD = 9,
    .SE = 1,
    .SEVolume = 9,
    .DirectSound = 1,
    .DirectInput = 1,
    .Joystick = 0,
    .Video = 1,
    .Frame = 0,
    .Flip = 1,
    .Surface = 1,
};

// The stored names in store order, with the field each one fills.
struct SettingSlot {
  const char* name;
  uint32_t SettingsRecord::*field;
};
constexpr SettingSlot kSlots[] = {
    {"BGM", &SettingsRecord::Bgm},
    {"BgmVolume", &SettingsRecord::BgmVolume},
    {"BgmVolumeCD", &SettingsRecord::BgmVolumeCD},
    {"SE", &SettingsRecord::SE},
    {"SEVolume", &SettingsRecord::SEVolume},
    {"DirectSound", &SettingsRecord::DirectSound},
    {"DirectInput", &SettingsRecord::DirectInput},
    {"Joystick", &SettingsRecord::Joystick},
    {"Video", &SettingsRecord::Video},
    {"Frame", &SettingsRecord::Frame},
    {"Flip", &SettingsRecord::Flip},
    {"Surface", &SettingsRecord::Surface},
};

constexpr uint32_t kMaxVolumeLevel = 9;
// Music back ends 0 (off) to 5 (ADPCM).
constexpr uint32_t kMaxBgmMode = 5;

// A value the game cannot use takes the one it can, and the player is told which.
void Replace(const char* name, uint32_t& value, uint32_t used) {
  std::fprintf(stderr, "zr3: the setting %s=%u is out of range; %u is used\n", name, value, used);
  value = used;
}

// A stored value counts only as exactly four bytes of type dword or none.
std::optional<uint32_t> QueryDword(const char* name) {
  std::optional<platform::StoredValue> value = platform::ReadValue(kSettingsKey, name);
  if (!value || value->bytes.size() != 4) return std::nullopt;
  if (value->type != platform::ValueType::Dword && value->type != platform::ValueType::None) {
    return std::nullopt;
  }
  const auto& b = value->bytes;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Volume levels index ten-entry tables.
void ClampVolume(const char* name, uint32_t& level) {
  if (level > kMaxVolumeLevel) Replace(name, level, kMaxVolumeLevel);
}

}  // namespace

SettingsRecord Settings = kDefaults;

void InitSettings() {
  Settings = kDefaults;
}

bool LoadSettings() {
  for (const SettingSlot& slot : kSlots) {
    Settings.*slot.field = QueryDword(slot.name).value_or(kDefaults.*slot.field);
  }
  if (Settings.Frame > 2) {
    Settings.Frame = 0;
    Settings.Flip = 1;
  }
  if (Settings.Bgm > kMaxBgmMode) Replace("BGM", Settings.Bgm, kDefaults.Bgm);
  ClampVolume("BgmVolume", Settings.BgmVolume);
  ClampVolume("BgmVolumeCD", Settings.BgmVolumeCD);
  ClampVolume("SEVolume", Settings.SEVolume);
  return true;
}

void SaveSettings() {
  // One write for all twelve, so that a crash never leaves a mix of old and new values.
  std::vector<platform::NamedValue> values;
  for (const SettingSlot& slot : kSlots) {
    const uint32_t v = Settings.*slot.field;
    values.push_back({slot.name,
                      {.type = platform::ValueType::Dword,
                       .bytes = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}}});
  }
  platform::WriteValues(kSettingsKey, values);  // failures are ignored
}

std::optional<std::string> LoadSettingText(const char* name) {
  std::optional<platform::StoredValue> value = platform::ReadValue(kSettingsKey, name);
  if (!value || value->type != platform::ValueType::String) return std::nullopt;
  return std::string(value->bytes.begin(), value->bytes.end());
}

void PollFrameSkipKeys() {
  if (platform::KeyIsDown(platform::Key::F1)) Settings.Frame = 0;
  if (platform::KeyIsDown(platform::Key::F2)) Settings.Frame = 1;
  if (platform::KeyIsDown(platform::Key::F3)) Settings.Frame = 2;
}

}  // namespace zr3
