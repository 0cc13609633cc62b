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

// --- the present without a page copy ---
//
// A present copies the whole back buffer onto the shown page, and the next frame mostly draws
// over the same part of the back buffer (the play view) before anything reads it. So the present
// exchanges the two pages' pixel buffers instead. The buffer the back buffer gets is the page shown
// before, which differs from what the back buffer must hold (the page just shown) only where the
// back buffer was written since that earlier present: those pixels are owed, to be fetched from
// the shown page before anything reads them, unless a write covers them first. Any change of the
// shown page fetches everything owed first. Every read of a surface and every present sees the
// same pixels as with the copy.

// Columns [left, right) of a row; empty when right <= left.
struct RowRun {
  int left = 0;
  int right = 0;
};
constexpr RowRun kWholeRow{0, kScreenWidth};

// Per row of the back buffer: the columns still to be fetched from the shown page, and the hull
// of the columns written since the last present.
std::array<RowRun, kScreenHeight> owed{};
std::array<RowRun, kScreenHeight> written{};
bool any_owed = false;

// Both pages exist whenever something is owed (what is owed is dropped with the surfaces).
struct Pages {
  Surface& back;
  const Surface& shown;
};
Pages OwingPages() {
  return {surfaces.find(kBackSurface)->second, surfaces.find(kShownSurface)->second};
}

void ForgetPageSharing() {
  owed.fill({});
  written.fill(kWholeRow);
  any_owed = false;
}

void MarkWritten(const Rect& rect) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    RowRun& w = written[y];
    w = w.right <= w.left ? RowRun{rect.left, rect.right}
                          : RowRun{std::min(w.left, rect.left), std::max(w.right, rect.right)};
  }
}

// Fetches everything owed. Runs that continue from the end of one row to the start of the next
// are fetched in one copy with the padding between them (whose bytes mean nothing).
void FetchOwed() {
  if (!any_owed) return;
  const Pages pages = OwingPages();
  const size_t pitch = pages.back.pitch;
  size_t start = 0;
  size_t end = 0;  // the byte span [start, end) waiting to be copied
  const auto flush = [&] {
    if (end > start) {
      std::memcpy(pages.back.pixels.data() + start, pages.shown.pixels.data() + start, end - start);
    }
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    const RowRun o = owed[y];
    if (o.right <= o.left) continue;
    const size_t row = y * pitch;
    const bool continues = y > 0 && o.left == 0 && end == row - pitch + kScreenWidth;
    if (!continues) {
      flush();
      start = row + o.left;
    }
    end = row + o.right;
  }
  flush();
  owed.fill({});
  any_owed = false;
}

// Columns [left, right) of back buffer row y are about to be overwritten whole: they owe nothing
// any more. What stays owed must remain one run, so a hole in its middle fetches its right part.
void DropOwed(const Pages& pages, int y, int left, int right) {
  RowRun& o = owed[y];
  left = std::max(left, o.left);
  right = std::min(right, o.right);
  if (left >= right) return;
  if (left > o.left && right < o.right) {
    const size_t at = static_cast<size_t>(y) * pages.back.pitch + right;
    std::memcpy(pages.back.pixels.data() + at, pages.shown.pixels.data() + at, o.right - right);
    o.right = left;
  } else if (left > o.left) {
    o.right = left;
  } else {
    o.left = right;
  }
}

// Fetches what rows [top, bottom) owe where it meets columns [left, right) (a row's whole run,
// which stays one run that way).
void FetchOwedIn(const Rect& area) {
  if (!any_owed) return;
  const Pages pages = OwingPages();
  for (int y = area.top; y < area.bottom; ++y) {
    RowRun& o = owed[y];
    if (std::max(o.left, area.left) >= std::min(o.right, area.right)) continue;
    const size_t at = static_cast<size_t>(y) * pages.back.pitch + o.left;
    std::memcpy(pages.back.pixels.data() + at, pages.shown.pixels.data() + at, o.right - o.left);
    o = {};
  }
}

// Before surface id is read (or locked).
void BeforeRead(int id) {
  if (id == kBackSurface || id == kShownSurface) FetchOwed();
}

// Before rect of surface id is written; whole: every pixel of rect is written, whatever was there.
void BeforeWrite(int id, const Rect& rect, bool whole) {
  if (id == kShownSurface) {
    // The page shown before is no longer the base of the back buffer's pixels.
    FetchOwed();
    written.fill(kWholeRow);
  } else if (id == kBackSurface) {
    if (!whole) {
      FetchOwed();
    } else if (any_owed) {
      const Pages pages = OwingPages();
      for (int y = rect.top; y < rect.bottom; ++y) DropOwed(pages, y, rect.left, rect.right);
    }
    MarkWritten(rect);
  }
}

// A row copied with its key: where in holds the key, out takes under's pixel. In chunks through
// local arrays, so that the compiler selects whole vectors whether or not out is under.
void KeyedRow(const uint8_t* in, const uint8_t* under, uint8_t* out, int n, uint8_t key) {
  constexpr int kChunk = 32;
  int i = 0;
  for (; i + kChunk <= n; i += kChunk) {
    uint8_t drawn[kChunk];
    uint8_t kept[kChunk];
    std::memcpy(drawn, in + i, kChunk);
    std::memcpy(kept, under + i, kChunk);
    for (int k = 0; k < kChunk; ++k) kept[k] = drawn[k] != key ? drawn[k] : kept[k];
    std::memcpy(out + i, kept, kChunk);
  }
  for (; i < n; ++i) out[i] = in[i] != key ? in[i] : under[i];
}

// A keyed copy of the same size from another surface onto the back buffer while it owes: the
// owed columns of each row take the shown page's pixels under the key, in the same pass.
void KeyedCopyOverOwed(const Surface& src, const Rect& src_rect, const Rect& dst_rect) {
  const Pages pages = OwingPages();
  const int width = dst_rect.Width();
  for (int dy = 0; dy < dst_rect.Height(); ++dy) {
    const int y = dst_rect.top + dy;
    const size_t at = static_cast<size_t>(y) * pages.back.pitch + dst_rect.left;
    const uint8_t* in =
        src.pixels.data() + static_cast<size_t>(src_rect.top + dy) * src.pitch + src_rect.left;
    uint8_t* out = pages.back.pixels.data() + at;
    const uint8_t* under = pages.shown.pixels.data() + at;
    // From the rect's left: [0, a) and [b, width) over the back buffer's pixels, [a, b) owed.
    const int a = std::clamp(owed[y].left - dst_rect.left, 0, width);
    const int b = std::clamp(owed[y].right - dst_rect.left, a, width);
    KeyedRow(in, out, out, a, src.key);
    KeyedRow(in + a, under + a, out + a, b - a, src.key);
    KeyedRow(in + b, out + b, out + b, width - b, src.key);
    DropOwed(pages, y, dst_rect.left, dst_rect.right);
  }
  MarkWritten(dst_rect);
}

// The present. When the back buffer wrote the whole page since the previous present (a frame that
// locked it), what it would owe is most likely read again soon: the page is copied. Otherwise the
// pages exchange buffers, and the back buffer owes what it wrote.
void PresentPage(Surface& shown, Surface& back) {
  size_t written_bytes = 0;
  for (const RowRun w : written) written_bytes += std::max(w.right - w.left, 0);
  FetchOwed();
  if (written_bytes == size_t{kScreenWidth} * kScreenHeight) {
    std::memcpy(shown.pixels.data(), back.pixels.data(), back.pixels.size());
  } else {
    std::swap(shown.pixels, back.pixels);
    owed = written;
    any_owed = std::any_of(owed.begin(), owed.end(), [](RowRun o) { return o.right > o.left; });
  }
  written.fill({});
}

bool WholePage(const Surface& s, const Rect& r) {
  return s.width == kScreenWidth && s.height == kScreenHeight && r.left == 0 && r.top == 0 &&
         r.right == kScreenWidth && r.bottom == kScreenHeight;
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
  ForgetPageSharing();
}

void DestroyAllSurfaces() {
  surfaces.clear();
  ForgetPageSharing();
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
  if (lost && Usable(kShownSurface) != nullptr && Usable(kBackSurface) != nullptr) {
    FetchOwed();
    written.fill(kWholeRow);
  }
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
  // A lock may read and write anything.
  BeforeRead(id);
  BeforeWrite(id, Rect{0, 0, s->width, s->height}, false);
  return LockedSurface{s->pixels.data(), s->pitch, s->width, s->height};
}

std::optional<LockedSurface> Lock(int id, Rect area) {
  Surface* s = Usable(id);
  if (s == nullptr) return std::nullopt;
  area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s->width),
          std::min(area.bottom, s->height)};
  if (id != kBackSurface || area.Empty()) return Lock(id);
  // Only the area may be read or written: the rest of what the back buffer owes stays owed.
  FetchOwedIn(area);
  MarkWritten(area);
  return LockedSurface{s->pixels.data(), s->pitch, s->width, s->height};
}

void Unlock(int id) {
  if (id == kShownSurface && Usable(id) != nullptr) ShowPicture();
}

bool Copy(int dst, Rect dst_rect, int src, Rect src_rect, bool keyed) {
  Surface* d = Usable(dst);
  Surface* s = Usable(src);
  if (d == nullptr || s == nullptr || !Inside(*d, dst_rect) || !Inside(*s, src_rect)) return false;
  if (dst == kShownSurface && src == kBackSurface && !keyed && WholePage(*d, dst_rect) &&
      WholePage(*s, src_rect)) {
    PresentPage(*d, *s);
    ShowPresent();
    return true;
  }

  const int sw = src_rect.Width();
  const int sh = src_rect.Height();
  const int dw = dst_rect.Width();
  const int dh = dst_rect.Height();
  const uint8_t key = s->key;
  BeforeRead(src);
  if (dst == kBackSurface && src != dst && keyed && sw == dw && sh == dh && any_owed) {
    KeyedCopyOverOwed(*s, src_rect, dst_rect);
    return true;
  }
  BeforeWrite(dst, dst_rect, !keyed && dst != src);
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

  // Whole rows between surfaces of one pitch (a present, a page copy): one copy of the span.
  if (sw == dw && sh == dh && !keyed && d != s && d->pitch == s->pitch && sw == s->width &&
      dw == d->width) {
    std::memcpy(d->Row(dst_rect.top), in_bits, static_cast<size_t>(dh - 1) * d->pitch + dw);
    if (dst == kShownSurface) ShowPresent();
    return true;
  }
  for (int dy = 0; dy < dh; ++dy) {
    const int64_t sy = static_cast<int64_t>(dy) * sh / dh;
    const uint8_t* in = in_bits + sy * in_pitch;
    uint8_t* out = d->Row(dst_rect.top + dy) + dst_rect.left;
    if (sw == dw && !keyed) {
      std::memcpy(out, in, dw);
      continue;
    }
    if (sw == dw) {
      KeyedRow(in, out, out, dw, key);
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
  BeforeWrite(dst, rect, true);
  for (int y = rect.top; y < rect.bottom; ++y)
    std::memset(d->Row(y) + rect.left, colour, rect.Width());
  if (dst == kShownSurface) ShowPicture();
  return true;
}

void Flip() {
  Surface* shown = Usable(kShownSurface);
  Surface* back = Usable(kBackSurface);
  if (shown == nullptr || back == nullptr) return;
  FetchOwed();
  written.fill(kWholeRow);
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
