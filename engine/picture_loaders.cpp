// The loaders of pictures and sheets: frame pictures, the menu data, the pointer sheet, the mini
// font and the world map picture.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "engine/archive.h"
#include "engine/color_tables.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

constexpr size_t kPictureHeaderBytes = 8;  // u32 width, u32 height
constexpr size_t kMapChipSetBytes = 2048 * kChipBytes;
constexpr int kIconSize = 16;
constexpr int kIconsPerSkin = 16;  // each skin is chips 0..8 of its group of 16 icons

// The world map's 48 colours come from ScratchPalette 128..175 into BasePalette 16..63, and its
// pixels 128..255 move by 144 (modulo 256) to 16..143 to match.
constexpr int kWorldMapColours = 48;
constexpr int kWorldMapFirstSource = 128;
constexpr int kWorldMapFirstEntry = 16;
constexpr uint8_t kWorldMapPixelShift = 144;

// Loads a palette stream and a picture {u32 width, u32 height, pixels} into destination; the
// picture's pixel count, or nullopt when the entry is damaged or names more pixels than the
// destination holds.
std::optional<size_t> LoadPicture(std::span<uint8_t> destination, int32_t id) {
  if (!LoadEntryWithPalette(destination, id)) return std::nullopt;
  if (destination.size() < kPictureHeaderBytes) return std::nullopt;
  const uint64_t pixels = uint64_t{LoadLe32(destination.data())} * LoadLe32(destination.data() + 4);
  if (pixels > destination.size() - kPictureHeaderBytes) {
    ReportBadEntry(id, "picture larger than its destination");
    return std::nullopt;
  }
  return static_cast<size_t>(pixels);
}

// Whole entries of a frame picture's palette: the system colours 0..9 and 246..255, the picture
// colours 16..62 at 208..254 (over 246..254), and 64..87; every other entry black.
void TakeFramePalette() {
  BasePalette.fill({});
  auto copy = [](int to, int from, int count) {
    for (int i = 0; i < count; ++i) BasePalette[to + i] = ScratchPalette[from + i];
  };
  copy(0, 0, 10);
  copy(246, 246, 10);
  copy(208, 16, 47);
  copy(64, 64, 24);
}

// Loads a sheet of sprites or glyphs and converts the colours of its first n bytes, 16 kept
// transparent.
bool LoadSheet(std::span<uint8_t> destination, int32_t id, size_t n) {
  if (!LoadEntry(destination, id)) return false;
  RemapPixelIndices(destination.data(), static_cast<int>(std::min(n, destination.size())), false);
  return true;
}

// Skin k is icons 16k .. 16k + 8 laid out three by three into a 48 x 48 block.
void CutWindowSkins() {
  if (MenuWindow == nullptr) return;
  for (int k = 0; k < 4; ++k) {
    uint8_t* skin = MenuWindow + k * kSkinBytes;
    for (int j = 0; j < 9; ++j) {
      const uint8_t* icon = IconSheet + (kIconsPerSkin * k + j) * kChipBytes;
      uint8_t* corner = skin + (j / 3) * kIconSize * kSkinSize + (j % 3) * kIconSize;
      for (int y = 0; y < kIconSize; ++y) {
        std::memcpy(corner + y * kSkinSize, icon + y * kIconSize, kIconSize);
      }
    }
  }
}

}  // namespace

void RemapColourIndexes(uint8_t* pixels, size_t n) {
  RemapPixelIndices(pixels, static_cast<int>(n), true);
}

bool LoadFrame(int k) {
  if (k < 0 || k >= kFrameCount) return false;
  const std::optional<size_t> pixels =
      LoadPicture(SubAreaBytes(ScreenPicture, kScreenPictureBytes), kFrameEntry + k);
  if (!pixels) return false;
  TakeFramePalette();
  ResetWorkPalette();
  RemapColourIndexes(ScreenPicture + kPictureHeaderBytes, *pixels);
  return true;
}

bool LoadMenu() {
  if (!LoadSheet(SubAreaBytes(IconSheet, kIconSheetBytes), kIconSheetEntry, kIconSheetBytes)) {
    return false;
  }
  CutWindowSkins();
  const std::optional<size_t> pixels =
      LoadPicture(SubAreaBytes(MenuPicture, kMenuPictureBytes), kMenuPictureEntry);
  if (!pixels) return false;
  RemapColourIndexes(MenuPicture + kPictureHeaderBytes, *pixels);
  return true;
}

bool LoadMouse() {
  return LoadSheet(WorkAreaBytes(WorkArea::MouseCursor), kMouseCursorEntry, kMouseSheetBytes);
}

bool LoadMiniFont() {
  return LoadSheet(WorkAreaBytes(WorkArea::MiniFont), kMiniFontEntry, kMiniFontBytes);
}

bool LoadWorldMapPicture() {
  if (!LoadPicture(SubAreaBytes(Chip, kMapChipSetBytes), kWorldMapPictureEntry)) return false;
  for (int i = 0; i < kWorldMapColours; ++i) {
    platform::PaletteEntry& to = BasePalette[kWorldMapFirstEntry + i];
    const platform::PaletteEntry& from = ScratchPalette[kWorldMapFirstSource + i];
    to.red = from.red;
    to.green = from.green;
    to.blue = from.blue;
  }
  uint8_t* pixels = Chip + kPictureHeaderBytes;
  for (size_t i = 0; i < kWorldMapPixels; ++i) {
    if (pixels[i] >= 128) pixels[i] = static_cast<uint8_t>(pixels[i] + kWorldMapPixelShift);
  }
  AddShadeColours();
  BuildColorTables();
  ResetWorkPalette();
  return true;
}

}  // namespace zr3
