// One track of a cut-scene: its frame range, the per-frame values that the script bakes (place,
// clip rectangle, power, object number) and its object slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cutscene/pictures/demo_object.h"
#include "platform/types.h"

namespace zr3 {

constexpr int kDemoTrackCount = 256;
constexpr int kDemoObjectTracks = 240;  // 240 to 255 are the "Play" tracks of the cue slots
constexpr int kDemoObjectSlots = 100;
constexpr int kDemoTrackPadding = 10;  // entries beyond the last frame of every per-frame array
constexpr int kDemoMaxFrames = UINT16_MAX - kDemoTrackPadding;  // the capacity is a u16
constexpr uint16_t kDemoFreeSlot = 0xFFFF;

// Object types of a slot.
enum DemoObjectType : uint8_t {
  kDemoSurfacePicture = 0,
  kDemoBufferPicture = 1,
  kDemoMaskedPicture = 2,  // "Load" only: the name becomes type 1's mask
  kDemoRectangle = 3,
  kDemoViewRectangle = 4,
  kDemoRleStream = 5,
  kDemoVideo = 6,
  kDemoGroup = 9,
  kDemoPalette = 10,
  kDemoNoObject = 0xFF,
};

struct DemoObjectSlot {
  uint16_t start = kDemoFreeSlot;
  std::optional<std::string> file_name;  // at most 29 characters
  std::string mask_name;                 // empty: no mask
  uint8_t archive = 0;
  uint8_t type = kDemoNoObject;
  std::unique_ptr<DemoObject> object;  // created when the track reaches the slot
};

using DemoPalette = std::array<platform::PaletteEntry, 256>;
using DemoDirs = std::array<std::string, 3>;  // the archive directories of the player

class DemoTrack {
 public:
  // A track of frames frames (1 to kDemoMaxFrames) from start to end.
  DemoTrack(int frames, uint16_t start, uint16_t end);

  // Frames from the start to the end (the last index a fill may write).
  int Length() const { return end - start; }

  // Bounded accessors of the per-frame arrays: entries outside the capacity (or of arrays that a
  // palette track gave up) read as 0 and are not written.
  template <typename T>
  static T At(const std::vector<T>& values, int k) {
    return k >= 0 && static_cast<size_t>(k) < values.size() ? values[k] : T{};
  }
  // Stores the low bits of value.
  template <typename T>
  static void Put(std::vector<T>& values, int k, int64_t value) {
    if (k >= 0 && static_cast<size_t>(k) < values.size()) values[k] = static_cast<T>(value);
  }

  // Creates, steps and deletes the objects at frame; 10 when a palette object starts at it (the
  // caller then loads the palette), else 0.
  int UpdateObjects(uint32_t frame, const DemoDirs& dirs);
  // Makes frame current: the objects visible at it are created (a palette slot's colours are
  // loaded into palette), the others deleted.
  void SeekObjects(uint32_t frame, const DemoDirs& dirs, DemoPalette& palette);
  // Draws the object of frame onto the surface; free_passed lets a "St" track free the objects
  // before the previous one.
  void Draw(uint32_t frame, int surface, bool free_passed);
  void DeleteObjects();

  // Palette tracks (slot 0 of type 10; param = first x 1000 + last entry).
  bool IsPalette() const { return slots[0].type == kDemoPalette; }
  // Entries first to last of palette take slot 0's picture's colour table.
  void LoadPalette(DemoPalette& palette, const DemoDirs& dirs);
  // Sets the hardware palette's entries of the range (never 0 or 255) from palette, brightened,
  // darkened or tinted by power (0 to 127; 64 unchanged) as the mode's digits say, then dimmed
  // by the fade level (0 to 64). Nothing when power and fade are as last time and no fade runs.
  bool ApplyPower(int power, const DemoPalette& palette, int fade_level);
  // The palette range, bounded to the 256 entries.
  int PaletteFirst() const;
  int PaletteLast() const;

  // Per-frame values: entry k is the value at frame start + k.
  std::vector<int16_t> x, y, clip_top, clip_bottom, clip_left, clip_right;
  std::vector<uint8_t> power, number;

  uint32_t bat = 0;      // objects come from a "LoadBat": number[] picks the object per frame
  uint32_t is_play = 0;  // a cue slot's track: no objects, never drawn
  uint8_t stream = 0;    // drawing frees the objects the track has passed
  uint32_t param = 0;    // the second operand of "Load"
  std::array<DemoObjectSlot, kDemoObjectSlots> slots;
  uint16_t capacity = 0;
  uint16_t start = 0;
  uint16_t end = 0;
  uint16_t mode = 0;
  uint32_t object_count = 0;
  uint8_t color_key_on = 0;
  uint32_t color_key_value = 0;
  uint8_t color_key = 0;
  int32_t last_power = -1;  // palette tracks
};

}  // namespace zr3
