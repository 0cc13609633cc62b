// A track at play: its objects are created when the frame reaches their slot and deleted when
// the track ends, the frame's object is drawn, and palette tracks set the hardware palette.
#include <algorithm>
#include <string>

#include "cutscene/demo_object_media.h"
#include "cutscene/demo_track.h"
#include "platform/display.h"

namespace zr3 {

namespace {

constexpr int kPaletteCode = 10;
constexpr int kPaletteColours = 256;
constexpr int kFullPower = 127;
constexpr int kPlainPower = 64;
// Indexed by a decimal digit of mode: digit 0 stands for factor 1, and digit 1 for factor 0, which
// leaves its component unchanged.
constexpr double kDigitFactor[10] = {1.0, 0.0, 1.5, 2.5, 5.0, 7.5, 10.0, 0.75, 0.5, 0.25};

// Moves an animation stream or a video object to relative frame n: by a seek, or by a step as
// the frames come.
void MoveMedia(DemoObject& object, uint8_t type, int32_t n, bool seek) {
  // Objects of other types have no frames to move and pass through untouched.
  if (type == kDemoRleStream && seek) SeekDemoStream(object, n);
  if (type == kDemoRleStream && !seek) StepDemoStream(object, n);
  if (type == kDemoVideo && seek) SeekDemoVideo(object, n);
  if (type == kDemoVideo && !seek) StepDemoVideo(object, n);
}

// One component after power: d = power - 64 moves it toward white or black, or by the digit's
// factor when the units digit is not 0.
int Powered(int c, int power, double factor, bool by_factor) {
  const int d = power - kPlainPower;
  if (d == 0) return c;
  if (by_factor) {
    // The factor can push c past either end, so it is clamped before the caller narrows it to 8
    // bits: c = 100, power 74 and factor 1.5 give 100 + 10 * 1.5 * 4 = 160.
    const int moved = static_cast<int>(c + d * factor * 4);
    return std::clamp(moved, 0, 255);
  }
  // The brightening weights add up to 63 of 64, so that result stays at 251 or below: c = 100 at
  // power 96 gives (100 * 31 + 32 * 255) / 64 = 175. At power 32 it gives 100 * 32 / 64 = 50.
  return d > 0 ? (c * (kFullPower - power) + d * 255) / 64 : c * power / 64;
}

// The object of slot j with its file loaded by its type.
std::unique_ptr<DemoObject> CreateObject(const DemoTrack& track, const DemoObjectSlot& slot,
                                         const DemoDirs& dirs) {
  auto object = std::make_unique<DemoObject>(track.color_key_on, track.color_key, track.param);
  // An archive number beyond the three directories leaves the file name without a prefix.
  const std::string dir = slot.archive < dirs.size() ? dirs[slot.archive] : std::string();
  switch (slot.type) {
    case kDemoSurfacePicture:
      if (slot.file_name) object->LoadSurfacePicture(dir + *slot.file_name);
      break;
    case kDemoBufferPicture:
      if (slot.file_name) object->LoadBufferPicture(dir + *slot.file_name);
      if (!slot.mask_name.empty()) object->LoadMask(dir + slot.mask_name);
      break;
    case kDemoRectangle:
      object->MakeRectangle();
      break;
    case kDemoRleStream:
      // Opened at its first record, then sought to the track's first frame.
      if (slot.file_name && OpenDemoStream(*object, dir + *slot.file_name)) {
        SeekDemoStream(*object, 0);
      }
      break;
    case kDemoVideo:
      if (slot.file_name) OpenDemoVideo(*object, dir + *slot.file_name, 0);
      break;
    // The remaining types, groups and palettes among them, get an object with nothing loaded.
    default:
      break;
  }
  return object;
}

}  // namespace

int DemoTrack::PaletteFirst() const {
  // A first entry above 255 becomes 256, one past the last possible entry, so loops from first to
  // last do not run. A param of 10245 names entries 10 to 245.
  return static_cast<int>(std::min<uint32_t>(param / 1000, kPaletteColours));
}
int DemoTrack::PaletteLast() const {
  return static_cast<int>(std::min<uint32_t>(param % 1000, kPaletteColours - 1));
}

int DemoTrack::UpdateObjects(uint32_t frame, const DemoDirs& dirs) {
  if (is_play != 0 || object_count == 0) return 0;
  const uint32_t count = std::min<uint32_t>(object_count, kDemoObjectSlots);
  for (uint32_t j = 0; j < count; ++j) {
    DemoObjectSlot& slot = slots[j];
    if (frame == slot.start && !slot.object) {
      if (slot.type == kDemoPalette) {
        slot.object.reset();
        // The caller has to load the colours, so this returns at once and the slots after this one
        // are not handled in this call.
        return kPaletteCode;
      }
      slot.object = CreateObject(*this, slot, dirs);
    }
    // Deletion follows creation, so a slot that starts on the track's end frame keeps no object.
    if (frame == end) slot.object.reset();
    if (start <= frame && frame < end && slot.object) {
      // Media count from the track's start, not the slot's: with start 100, a slot beginning at
      // frame 120 is stepped to 20 in the call that creates it.
      MoveMedia(*slot.object, slot.type, static_cast<int32_t>(frame - start), false);
    }
  }
  return 0;
}

void DemoTrack::SeekObjects(uint32_t frame, const DemoDirs& dirs, DemoPalette& palette) {
  for (DemoObjectSlot& slot : slots) {
    // A free slot starts at 65535 and end is at most 65535, so no frame passes both tests for it.
    const bool visible = slot.start <= frame && frame < end;
    if (!visible) {
      slot.object.reset();
      continue;
    }
    if (slot.object) {
      MoveMedia(*slot.object, slot.type, static_cast<int32_t>(frame - start), true);
      continue;
    }
    if (!slot.file_name) continue;
    slot.object = CreateObject(*this, slot, dirs);
    if (slot.type == kDemoGroup) {
      slot.object->visible = 1;
      mode = kDemoGroup;
    } else if (slot.type == kDemoPalette) {
      // The object just created holds no colours, but it marks the slot as taken, so later seeks
      // within the range do not load the palette again.
      LoadPalette(palette, dirs);
    }
  }
}

void DemoTrack::Draw(uint32_t frame, int surface, bool free_passed) {
  if (is_play != 0 || frame < start || frame >= end || IsPalette()) return;
  const int i = static_cast<int>(frame - start);
  // Without bat, the object named by entry 0 serves the whole track.
  const int n = bat != 0 ? At(number, i) : At(number, 0);
  if (n >= kDemoObjectSlots || !slots[n].object) return;
  DemoObject& object = *slots[n].object;
  object.clip = {At(clip_left, i), At(clip_top, i), At(clip_right, i), At(clip_bottom, i)};
  object.Draw(surface, At(x, i), At(y, i), mode, At(power, i));
  if (free_passed && stream != 0) {
    // The current object and the one before it are kept: n = 5 frees slots 0 to 3, n = 1 frees
    // none.
    for (int j = 0; j + 2 <= n; ++j) slots[j].object.reset();
  }
}

void DemoTrack::DeleteObjects() {
  for (DemoObjectSlot& slot : slots) slot.object.reset();
}

void DemoTrack::LoadPalette(DemoPalette& palette, const DemoDirs& dirs) {
  // Reset before any early return. ApplyPower clamps power to 0 to 127, so -1 matches no power and
  // its next call sets the palette again.
  last_power = -1;
  const DemoObjectSlot& slot = slots[0];
  if (!slot.file_name) return;
  const std::string dir = slot.archive < dirs.size() ? dirs[slot.archive] : std::string();
  const std::optional<Bitmap8> picture = LoadDemoPicture(dir + *slot.file_name);
  if (!picture) return;
  for (int i = PaletteFirst(); i <= PaletteLast(); ++i) {
    const platform::PaletteEntry& c = picture->colours[i];
    palette[i] = {c.red, c.green, c.blue, 0};
  }
}

bool DemoTrack::ApplyPower(int power, const DemoPalette& palette, int fade_level) {
  power = std::clamp(power, 0, kFullPower);
  if (power == last_power && fade_level == 0) return true;
  last_power = power;
  // Working on a copy keeps palette at its loaded colours, so successive powers and fades do not
  // build up.
  DemoPalette work = palette;
  // Mode 1201 reads as red digit 1, green 2 and blue 0, with a units digit that selects factors:
  // at power 74 red stays, green gains 60 and blue 40.
  const double f_red = kDigitFactor[mode / 1000 % 10];
  const double f_green = kDigitFactor[mode / 100 % 10];
  const double f_blue = kDigitFactor[mode / 10 % 10];
  const bool by_factor = mode % 10 != 0;
  const int first = PaletteFirst();
  const int last = PaletteLast();
  for (int i = first; i <= last; ++i) {
    platform::PaletteEntry& e = work[i];
    e.red = static_cast<uint8_t>(Powered(e.red, power, f_red, by_factor));
    e.green = static_cast<uint8_t>(Powered(e.green, power, f_green, by_factor));
    e.blue = static_cast<uint8_t>(Powered(e.blue, power, f_blue, by_factor));
    // The fade scales what power has produced: level 16 turns 200 into 200 * 48 / 64 = 150, and
    // level 64 gives black.
    if (fade_level != 0) {
      e.red = static_cast<uint8_t>(e.red * (64 - fade_level) / 64);
      e.green = static_cast<uint8_t>(e.green * (64 - fade_level) / 64);
      e.blue = static_cast<uint8_t>(e.blue * (64 - fade_level) / 64);
    }
  }
  // Entries 0 and 255 stay the system's black and white.
  const int from = std::max(first, 1);
  const int to = std::min(last, kPaletteColours - 2);
  if (from <= to)
    platform::SetPalette(from, std::span(work).subspan(from, static_cast<size_t>(to - from + 1)));
  return true;
}

}  // namespace zr3
