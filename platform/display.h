// The 640x480, 8-bit display: numbered surfaces, copies, fills, flip and the palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/types.h"

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Surfaces 0 (shown page), 1 (back buffer), 2, 3 and 4 exist while the display is open;
// CreateSurface adds offscreen surfaces with ids from 5 on.
constexpr int kShownSurface = 0;
constexpr int kBackSurface = 1;
constexpr int kFixedSurfaces = 5;

struct LockedSurface {
  uint8_t* bits = nullptr;  // pixel (0, 0)
  int pitch = 0;            // bytes from one row to the next; larger than width
  int width = 0;
  int height = 0;
};

bool OpenDisplay();
void CloseDisplay();
bool DisplayIsOpen();

int CreateSurface(int width, int height);  // 0 on failure
void DestroySurface(int id);
// Pixels matching the key are skipped by keyed copies from this surface.
void SetColorKey(int id, uint8_t key);

std::optional<LockedSurface> Lock(int id);  // nullopt while lost or for an unknown id
// A lock for reading and writing the pixels of area alone (clipped to the surface): outside it
// the pixels may be out of date. It keeps the back buffer from fetching the whole page it shares
// with the shown page after a present, for a small drawing such as the pointer's.
std::optional<LockedSurface> Lock(int id, Rect area);
void Unlock(int id);

// Copies src_rect of src onto dst_rect of dst, scaling by nearest neighbour when the sizes
// differ; keyed skips the source's colour key. Empty, inverted or out-of-surface rectangles
// are refused (false) and nothing is written.
bool Copy(int dst, Rect dst_rect, int src, Rect src_rect, bool keyed);
bool Fill(int dst, Rect rect, uint8_t colour);

// Exchanges the contents of surfaces 0 and 1: the back buffer then holds the page shown before.
void Flip();

// What is on surface 0 is what the player sees: a flip, a copy or fill onto surface 0, an
// unlock of surface 0 and a palette upload each show the current picture at once.
void SetPalette(int first, std::span<const PaletteEntry> entries);
void GetPalette(int first, std::span<PaletteEntry> entries);

// Returns at the start of the next vertical blank (headless: the next 1/60 s boundary).
void WaitVerticalBlank();
std::optional<int> MonitorFrequency();

// Lost surfaces: while surface 0 is lost, locks fail and copies do nothing. Restore brings a
// surface back (contents undefined); it fails while the display is still away.
bool IsLost(int id);
bool Restore(int id);

}  // namespace platform
