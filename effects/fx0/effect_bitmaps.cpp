/*
 * Owns the single off-screen surface that the bitmap effects draw from. CreateFxSurface makes it,
 * FxLoadBitmap fills it from a file, FxRotateTile turns one tile into its work area, and
 * FxCopyToView puts a clipped, stretched part on the back buffer. Pixel access happens between
 * Lock and Unlock, and surface id 0 stands for no surface held.
 */
#include "effects/fx0/effect_bitmaps.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "effects/raster/fx_tables.h"
#include "effects/raster/raster_spans.h"
#include "engine/bitmap_file.h"
#include "engine/file.h"
#include "engine/path.h"
#include "platform/display.h"

namespace zr3 {

FxSurfaceState FxSurface;

namespace {

constexpr int kTile = 256;
constexpr int kWorkAreaX = 768;

// One flag for each FxBitmap value, kNone included, so that a failing bitmap is reported once
// however often its key is pressed.
std::array<bool, 7> LoadReported{};

void ReportLoad(FxBitmap bitmap, const char* name, const std::string& why) {
  bool& said = LoadReported[static_cast<size_t>(bitmap)];
  if (said) return;
  said = true;
  std::fprintf(stderr, "zr3: the effect bitmap \"%s\" cannot be shown: %s\n", name, why.c_str());
}

// The whole file, when it exists and is no larger than an effect bitmap can be.
std::optional<std::vector<uint8_t>> ReadFxFile(const char* name, std::string* why) {
  const std::optional<std::string> path = MakePath(name, ProgramDirectory());
  File file;
  if (!path || !file.OpenRead(*path)) {
    *why = "the file cannot be opened";
    return std::nullopt;
  }
  const int64_t size = file.Size();
  // The size is checked before memory is set aside. The limit, a little over 4 MB, also keeps the
  // 32-bit cast in the read below exact.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxFxBitmapFile) {
    *why = "the file is larger than an effect bitmap can be";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
    *why = "the file cannot be read";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool CreateFxSurface(int width, int height) {
  ReleaseFxSurface();
  const int id = platform::CreateSurface(width, height);
  if (id == 0) return false;
  // The bitmap stays kNone until a load has succeeded.
  FxSurface = {id, width, height, FxBitmap::kNone};
  return true;
}

void ReleaseFxSurface() {
  if (FxSurface.id != 0) platform::DestroySurface(FxSurface.id);
  // Clearing the id makes a second release harmless.
  FxSurface = {};
}

bool CopyFxBitmap(std::span<const uint8_t> file, PixelView dst, std::string* why) {
  const std::optional<Bitmap8> bitmap = ReadBitmap8(file, why);
  if (!bitmap) return false;
  // A view without pixels counts as success once the file has parsed, so a surface that cannot be
  // locked does not fail the load.
  if (dst.pixels == nullptr) return true;
  // The smaller of both sizes bounds the copy; surface pixels beyond the bitmap are left as they
  // were.
  const int w = std::min(bitmap->width, dst.width);
  const int h = std::min(bitmap->height, dst.height);
  for (int y = 0; y < h; ++y) std::copy_n(bitmap->Row(y), w, dst.Row(y));
  return true;
}

bool FxLoadBitmap(const char* name, FxBitmap bitmap) {
  std::string why;
  const std::optional<std::vector<uint8_t>> bytes = ReadFxFile(name, &why);
  if (!bytes) {
    ReportLoad(bitmap, name, why);
    return false;
  }
  // A surface must have been created before this call, since id 0 would name the shown page.
  const std::optional<platform::LockedSurface> lock = platform::Lock(FxSurface.id);
  const PixelView dst =
      lock ? PixelView{lock->bits, lock->width, lock->height, lock->pitch} : PixelView{};
  const bool read = CopyFxBitmap(*bytes, dst, &why);
  // The unlock comes before the result is tested, so a rejected file does not leave the surface
  // locked.
  if (lock) platform::Unlock(FxSurface.id);
  if (!read) {
    ReportLoad(bitmap, name, why);
    return false;
  }
  platform::SetColorKey(FxSurface.id, 0);
  FxSurface.bitmap = bitmap;
  return true;
}

// Works backwards: for each target pixel it finds the source pixel, so the target gets no holes.
// The starting values make target (128, 128) read source (128, 128), the fixed centre: 128 * (256
// + s - c) + 128 * c - 128 * s = 128 * 256, which is 128 in 8.8 form.
void RotateTile(PixelView surface, int32_t sx, int32_t sy, int32_t angle) {
  // Both the source tile and the work area must lie inside the surface, because the loops below
  // check no bounds.
  if (surface.pixels == nullptr || sx < 0 || sy < 0 || sx > surface.width - kTile ||
      sy > surface.height - kTile || surface.width < kWorkAreaX + kTile || surface.height < kTile) {
    return;
  }
  const int32_t c = FxCos[static_cast<size_t>(angle & 255)];
  const int32_t s = FxSin[static_cast<size_t>(angle & 255)];
  // Two 8.8 coordinates stepped by additions along each row.
  int32_t row_u = 128 * (256 + s - c), row_v = 128 * (256 - s - c);
  for (int j = 0; j < kTile; ++j, row_u -= s, row_v += c) {
    uint8_t* out = surface.Row(j) + kWorkAreaX;
    int32_t u = row_u, v = row_v;
    for (int i = 0; i < kTile; ++i, u += c, v += s) {
      // The shift drops the fraction and the mask wraps the coordinate within the tile: -1 becomes
      // 255, the opposite edge.
      out[i] = surface.Row(sy + ((v >> 8) & 255))[sx + ((u >> 8) & 255)];
    }
  }
}

void FxRotateTile(int32_t sx, int32_t sy, int32_t angle) {
  // Id 0 is no surface here, but the shown page to the display.
  if (FxSurface.id == 0) return;
  const std::optional<platform::LockedSurface> lock = platform::Lock(FxSurface.id);
  if (!lock) return;
  RotateTile(PixelView{lock->bits, lock->width, lock->height, lock->pitch}, sx, sy, angle);
  platform::Unlock(FxSurface.id);
}

void FxCopyToView(platform::Rect src, platform::Rect dst, double scale) {
  if (FxSurface.id == 0) return;
  using namespace raster;
  // Turns a distance on the screen into one in the source. A sprite at scale 3 with its top at -84
  // loses 100 screen rows above y 16, so its source top moves down by trunc(100 / 3) = 33.
  const auto inward = [scale](int d) { return Trunc(d / scale); };
  if (dst.left < kViewLeft) {
    src.left += inward(kViewLeft - dst.left);
    dst.left = kViewLeft;
  }
  if (dst.top < kViewTop) {
    src.top += inward(kViewTop - dst.top);
    dst.top = kViewTop;
  }
  if (dst.right > kViewRight) {
    src.right -= inward(dst.right - kViewRight);
    dst.right = kViewRight;
  }
  if (dst.bottom > kViewBottom) {
    src.bottom -= inward(dst.bottom - kViewBottom);
    dst.bottom = kViewBottom;
  }
  platform::Copy(platform::kBackSurface, dst, FxSurface.id, src, true);
}

}  // namespace zr3
