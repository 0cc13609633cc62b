#include "platform/surfaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "platform/backend_impl.h"

namespace platform {
namespace {

constexpr uint8_t kDefaultKey = 16;
constexpr int kMaxSurfaceSide = 8192;
constexpr int kPaletteSize = 256;

struct Surface {
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<uint8_t> pixels;
  uint8_t key = kDefaultKey;
  bool lost = false;

  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
};

std::map<int, Surface> surfaces;
int next_offscreen_id = kFixedSurfaces;
bool display_away = false;
std::array<PaletteEntry, kPaletteSize> palette{};

// Rows are padded past the width so that code assuming pitch == width draws visibly wrong.
int PitchFor(int width) {
  return (width + 63) / 64 * 64 + 64;
}

Surface MakeSurface(int width, int height) {
  Surface s;
  s.width = width;
  s.height = height;
  s.pitch = PitchFor(width);
  s.pixels.assign(static_cast<size_t>(s.pitch) * height, 0);
  return s;
}

Surface* Find(int id) {
  auto it = surfaces.find(id);
  return it == surfaces.end() ? nullptr : &it->second;
}

Surface* Usable(int id) {
  Surface* s = Find(id);
  return s != nullptr && !s->lost ? s : nullptr;
}

bool Inside(const Surface& s, const Rect& r) {
  return !r.Empty() && r.left >= 0 && r.top >= 0 && r.right <= s.width && r.bottom <= s.height;
}

void ShowPicture() {
  detail::CurrentBackend()->ShowPicture();
}

void ShowPresent() {
  detail::Backend* backend = detail::CurrentBackend();
  backend->ShowPicture();
  backend->Presented();
}

// The palette range [first, first + size) clipped to the table; false when nothing remains.
bool ClipPaletteRange(int first, size_t size, int* count) {
  if (first < 0 || first >= kPaletteSize || size == 0) return false;
  *count = static_cast<int>(std::min<size_t>(size, kPaletteSize - first));
  return true;
}

}  // namespace

namespace detail {

void CreateFixedSurfaces() {
  for (int id = 0; id < kFixedSurfaces; ++id)
    surfaces[id] = MakeSurface(kScreenWidth, kScreenHeight);
  display_away = false;
}

void DestroyAllSurfaces() {
  surfaces.clear();
  next_offscreen_id = kFixedSurfaces;
  display_away = false;
  palette = {};  // the palette belongs to the display
}

ShownPage ShownPixels() {
  static const std::vector<uint8_t> blank(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  if (Surface* s = Find(kShownSurface)) return {s->pixels.data(), s->pitch};
  return {blank.data(), kScreenWidth};
}

const PaletteEntry* CurrentPalette() {
  return palette.data();
}

void SetLost(bool lost) {
  display_away = lost;
  if (!lost) return;
  for (int id = 0; id < kFixedSurfaces; ++id) {
    if (Surface* s = Find(id)) s->lost = true;
  }
}

}  // namespace detail

bool DisplayIsOpen() {
  return Find(kShownSurface) != nullptr;
}

int CreateSurface(int width, int height) {
  if (!DisplayIsOpen() || width <= 0 || height <= 0 || width > kMaxSurfaceSide ||
      height > kMaxSurfaceSide) {
    return 0;
  }
  const int id = next_offscreen_id++;
  surfaces[id] = MakeSurface(width, height);
  return id;
}

void DestroySurface(int id) {
  if (id >= kFixedSurfaces) surfaces.erase(id);
}

void SetColorKey(int id, uint8_t key) {
  if (Surface* s = Find(id)) s->key = key;
}

std::optional<LockedSurface> Lock(int id) {
  Surface* s = Usable(id);
  if (s == nullptr) return std::nullopt;
  return LockedSurface{s->pixels.data(), s->pitch, s->width, s->height};
}

void Unlock(int id) {
  if (id == kShownSurface && Usable(id) != nullptr) ShowPicture();
}

bool Copy(int dst, Rect dst_rect, int src, Rect src_rect, bool keyed) {
  Surface* d = Usable(dst);
  Surface* s = Usable(src);
  if (d == nullptr || s == nullptr || !Inside(*d, dst_rect) || !Inside(*s, src_rect)) return false;

  const int sw = src_rect.Width();
  const int sh = src_rect.Height();
  const int dw = dst_rect.Width();
  const int dh = dst_rect.Height();
  const uint8_t key = s->key;
  const uint8_t* in_bits = s->Row(src_rect.top) + src_rect.left;
  int in_pitch = s->pitch;
  // A copy within one surface reads a snapshot, so overlapping rectangles copy cleanly.
  std::vector<uint8_t> snapshot;
  if (d == s) {
    snapshot.resize(static_cast<size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
      std::memcpy(&snapshot[static_cast<size_t>(y) * sw],
                  in_bits + static_cast<size_t>(y) * in_pitch, sw);
    in_bits = snapshot.data();
    in_pitch = sw;
  }

  for (int dy = 0; dy < dh; ++dy) {
    const int64_t sy = static_cast<int64_t>(dy) * sh / dh;
    const uint8_t* in = in_bits + sy * in_pitch;
    uint8_t* out = d->Row(dst_rect.top + dy) + dst_rect.left;
    if (sw == dw && !keyed) {
      std::memcpy(out, in, dw);
      continue;
    }
    for (int dx = 0; dx < dw; ++dx) {
      const uint8_t v = in[static_cast<int64_t>(dx) * sw / dw];
      if (!keyed || v != key) out[dx] = v;
    }
  }
  if (dst == kShownSurface) ShowPresent();
  return true;
}

bool Fill(int dst, Rect rect, uint8_t colour) {
  Surface* d = Usable(dst);
  if (d == nullptr || !Inside(*d, rect)) return false;
  for (int y = rect.top; y < rect.bottom; ++y)
    std::memset(d->Row(y) + rect.left, colour, rect.Width());
  if (dst == kShownSurface) ShowPicture();
  return true;
}

void Flip() {
  Surface* shown = Usable(kShownSurface);
  Surface* back = Usable(kBackSurface);
  if (shown == nullptr || back == nullptr) return;
  std::swap(shown->pixels, back->pixels);
  ShowPresent();
}

void SetPalette(int first, std::span<const PaletteEntry> entries) {
  int count = 0;
  if (!ClipPaletteRange(first, entries.size(), &count)) return;
  std::copy_n(entries.begin(), count, palette.begin() + first);
  detail::Backend* backend = detail::CurrentBackend();
  if (DisplayIsOpen()) backend->ShowPicture();
  backend->PaletteUploaded(first, count);
}

void GetPalette(int first, std::span<PaletteEntry> entries) {
  int count = 0;
  if (!ClipPaletteRange(first, entries.size(), &count)) return;
  std::copy_n(palette.begin() + first, count, entries.begin());
}

// Unknown ids read as not lost, so a pump that waits for the display to return does not wait
// before the display is open.
bool IsLost(int id) {
  const Surface* s = Find(id);
  return s != nullptr && s->lost;
}

bool Restore(int id) {
  Surface* s = Find(id);
  if (s == nullptr || display_away) return false;
  s->lost = false;
  // The back buffer is attached to the shown page and comes back with it.
  if (id == kShownSurface) {
    if (Surface* back = Find(kBackSurface)) back->lost = false;
  }
  return true;
}

}  // namespace platform
