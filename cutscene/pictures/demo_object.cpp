/*
 * Loads the pictures of cut-scene objects and keeps them in one of two forms. Surface pictures are
 * cut into a grid of platform surfaces that the object owns and destroys; buffer pictures stay in
 * memory as 8-bit pixels, with an optional mask and a colour lookup table for blending. The Load
 * methods read and check a file, then hand the picture to the matching Take method, which fills in
 * palette and size and makes the object visible. A failed picture load leaves the object
 * invisible.
 */
#include "cutscene/pictures/demo_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/display.h"

namespace zr3 {

namespace {

constexpr int kWhiteSum = 93;  // 31 + 31 + 31: white in 5 bits a component
constexpr int kLookupSide = 32;
constexpr int kNoDistance = 10000;

// Pictures beyond 4 x 4 tiles cannot be shown.
std::optional<std::string> CheckSize(const Bitmap8& picture) {
  // Tests row_length rather than width, because the Take methods use the full stored row as the
  // object's width.
  if (picture.row_length <= kDemoMaxPictureWidth && picture.height <= kDemoMaxPictureHeight)
    return std::nullopt;
  return std::to_string(picture.width) + " x " + std::to_string(picture.height) +
         " pixels, larger than " + std::to_string(kDemoMaxPictureWidth) + " x " +
         std::to_string(kDemoMaxPictureHeight);
}

int TileCount(int length, int tile) {
  // Rounds up so that a partial tile counts: length 250 with tiles of 100 gives 349 / 100 = 3.
  return (length + tile - 1) / tile;
}

}  // namespace

DemoObject::DemoObject(uint8_t key_on, uint8_t key, uint32_t object_param)
    : color_key_on(key_on), color_key(key), param(object_param) {}

DemoObject::~DemoObject() {
  ReleaseTiles();
}

void DemoObject::ReleaseTiles() {
  for (int& tile : tiles) {
    if (tile != 0) platform::DestroySurface(tile);
    // Zero means no surface, so a second call, such as the destructor's, destroys nothing twice.
    tile = 0;
  }
  tile_width.fill(0);
  tile_height.fill(0);
}

bool DemoObject::LoadSurfacePicture(std::string_view path, size_t* area) {
  ReleaseTiles();
  visible = 0;
  const std::optional<Bitmap8> picture = LoadDemoPicture(path);
  if (!picture) return false;
  if (const std::optional<std::string> why = CheckSize(*picture)) {
    ReportDemoPicture(path, *why);
    return false;
  }
  if (!TakeSurfacePicture(*picture)) {
    ReportDemoPicture(path, "no surface for its tiles");
    return false;
  }
  if (area != nullptr) *area = static_cast<size_t>(width) * height;
  return true;
}

bool DemoObject::TakeSurfacePicture(const Bitmap8& picture) {
  ReleaseTiles();
  visible = 0;
  // Repeated for callers that pass a picture directly: the tile arrays have room for the checked
  // size only.
  if (CheckSize(picture)) return false;
  for (int i = 0; i < picture.colour_count; ++i) {
    const platform::PaletteEntry& c = picture.colours[i];
    palette[i] = {static_cast<uint8_t>(c.red >> 3), static_cast<uint8_t>(c.green >> 3),
                  static_cast<uint8_t>(c.blue >> 3)};
    // Five-bit components reach 93 only when all three are 31, that is 248 or more in the file.
    // The last such entry wins.
    if (palette[i][0] + palette[i][1] + palette[i][2] == kWhiteSum) white_index = i;
  }
  width = picture.row_length;
  height = picture.height;
  for (int row = 0; row < TileCount(height, kDemoTileHeight); ++row) {
    for (int column = 0; column < TileCount(width, kDemoTileWidth); ++column) {
      const int x = column * kDemoTileWidth;
      const int y = row * kDemoTileHeight;
      // The last column and row take only what is left of the picture, so their tiles may be
      // smaller.
      const int w = std::min(kDemoTileWidth, width - x);
      const int h = std::min(kDemoTileHeight, height - y);
      const int tile = platform::CreateSurface(w, h);
      if (tile == 0) {
        ReleaseTiles();
        return false;
      }
      const int n = row * kDemoTileGrid + column;
      // Stored before the lock, so that ReleaseTiles also destroys this surface if locking fails.
      tiles[n] = tile;
      tile_width[n] = w;
      tile_height[n] = h;
      platform::SetColorKey(tile, color_key);
      const std::optional<platform::LockedSurface> lock = platform::Lock(tile);
      if (!lock) {
        ReleaseTiles();
        return false;
      }
      for (int r = 0; r < h; ++r)
        std::memcpy(lock->bits + r * lock->pitch, picture.Row(y + r) + x, w);
      platform::Unlock(tile);
    }
  }
  is_rect = 0;
  visible = 1;
  return true;
}

bool DemoObject::LoadBufferPicture(std::string_view path, size_t* area) {
  pixels.clear();
  visible = 0;
  std::optional<Bitmap8> picture = LoadDemoPicture(path);
  if (!picture) return false;
  if (const std::optional<std::string> why = CheckSize(*picture)) {
    ReportDemoPicture(path, *why);
    return false;
  }
  TakeBufferPicture(std::move(*picture));
  if (area != nullptr) *area = static_cast<size_t>(width) * height;
  return true;
}

void DemoObject::TakeBufferPicture(Bitmap8 picture) {
  for (int i = 0; i < picture.colour_count; ++i) {
    const platform::PaletteEntry& c = picture.colours[i];
    // Kept at 8 bits, unlike the surface form: BuildLookup and TranslucentBlend do the reduction
    // to 5 bits themselves.
    palette[i] = {c.red, c.green, c.blue};
    if (c.red + c.green + c.blue == kWhiteSum) white_index = i;
  }
  width = picture.row_length;
  height = picture.height;
  pixels = std::move(picture.pixels);
  // Needs the palette filled in above. With param 0 no table is built.
  if (param != 0) BuildLookup();
  visible = 1;
}

// Every 5-bit colour to the nearest entry of the colour range param names (first = param / 1000
// to param mod 1000 - 1, within the 256 entries); the first of equally near entries wins.
void DemoObject::BuildLookup() {
  lookup.assign(kLookupSide * kLookupSide * kLookupSide, 0);
  const int first = static_cast<int>(param / 1000);
  // A param of 10245 searches entries 10 to 244. When the range is empty, the whole table stays 0.
  const int last = std::min(static_cast<int>(param % 1000) - 1, 255);
  for (int b = 0; b < kLookupSide; ++b) {
    for (int g = 0; g < kLookupSide; ++g) {
      for (int r = 0; r < kLookupSide; ++r) {
        int best = kNoDistance;
        uint8_t index = 0;
        for (int i = first; i <= last; ++i) {
          const int distance = std::abs(r - palette[i][0] / 8) + std::abs(g - palette[i][1] / 8) +
                               std::abs(b - palette[i][2] / 8);
          // The greatest possible distance is 3 * 31 = 93, so the first entry tried always
          // replaces the starting 10000.
          if (distance < best) {
            best = distance;
            index = static_cast<uint8_t>(i);
          }
        }
        // TranslucentBlend computes the same index, so both must change together: r = 31, g = 0, b
        // = 2 is entry 31 + 2048 = 2079.
        lookup[r + kLookupSide * g + kLookupSide * kLookupSide * b] = index;
      }
    }
  }
}

bool DemoObject::LoadMask(std::string_view path, size_t* area) {
  std::optional<Bitmap8> picture = LoadDemoPicture(path);
  if (!picture) return false;
  if (const std::optional<std::string> why = CheckSize(*picture)) {
    ReportDemoPicture(path, *why);
    return false;
  }
  // Replaced only after a successful load; a failure keeps the earlier mask and does not touch
  // visible.
  mask = std::move(picture->pixels);
  if (area != nullptr) *area = static_cast<size_t>(picture->row_length) * picture->height;
  return true;
}

// A rectangle needs no file, surface or pixels, just the size of one tile and the flag that marks
// it.
void DemoObject::MakeRectangle() {
  visible = 1;
  is_rect = 1;
  width = kDemoTileWidth;
  height = kDemoTileHeight;
}

}  // namespace zr3
