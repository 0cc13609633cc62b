// The palette arrays, their upload, and every colour effect: fades, tints, flashes, gradients.
// Effects compute WorkPalette from BasePalette and upload entries 1..254; no pixel changes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/types.h"

namespace zr3 {

using Palette = std::array<platform::PaletteEntry, 256>;
static_assert(sizeof(Palette) == 1024, "a palette is 256 four-byte entries");

extern Palette BasePalette;     // the scene at full brightness
extern Palette WorkPalette;     // what is uploaded
extern Palette ScratchPalette;  // flash save slot; picture palettes are decoded here
extern Palette SavedPalette;    // BasePalette after the map's colour tables were built
extern Palette MapPaletteCopy;  // BasePalette before the map's colour tables were built

extern int32_t PaletteLevel;       // level 0..16 reached by the last ranged fade
extern uint32_t PaletteCountdown;  // frames until a SetTintTarget tint is taken back

// SystemFlags bit: a palette upload is pending for the end of the frame.
constexpr uint32_t kPaletteUploadPending = 0x20;

// Flag bytes of palette entries.
constexpr uint8_t kEntryReserved = 0x01;
constexpr uint8_t kEntryExplicit = 0x02;
constexpr uint8_t kEntryNoCollapse = 0x04;

// A colour as 0x00BBGGRR.
using Colour = uint32_t;
constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16;
}
constexpr uint8_t RedOf(Colour c) {
  return c & 0xFF;
}
constexpr uint8_t GreenOf(Colour c) {
  return (c >> 8) & 0xFF;
}
constexpr uint8_t BlueOf(Colour c) {
  return (c >> 16) & 0xFF;
}

// Creates the display palette (on first use after the display opened) and uploads it.
void InitPalette();
// The display palette went away with the display; the next InitPalette creates it anew.
void ReleasePalette();
void UpdatePalette();
void SetHardwarePalette();
void ResetWorkPalette();
void SetPaletteEntryFlags();

// Into WorkPalette, no upload. Ranges are clipped to the 256 entries.
void FadePaletteRange(int first, int count, int level);
void TintPaletteRange(int first, int count, double f, Colour colour);
void TintPaletteRangeAll(int first, int count, double f, Colour colour);
void TintPaletteRangeEx(int first, int count, double f, Colour scale, Colour offset);
void TintPaletteRangeFloat(int first, int count, double f, Colour flat, Colour scale);
void SetTintTarget(Colour colour);
void SetPaletteGradient(int first, int count, Colour from, Colour to);
// BasePalette entries first .. first + count - 1 take red, green and blue of count 4-byte
// colour records {red, green, blue, not read} of a data file; their flags stay. Clipped to the
// 256 entries.
void TakeColourRecords(int first, int count, const uint8_t* records);

// The end-of-frame palette work of FrameStep: counts PaletteCountdown down (restoring the scene
// colours when it reaches 0) and uploads when an upload is pending.
void StepPaletteCountdown();

// Timed effects: each step uploads, paced by the frame timer or timer C.
void FadeIn(int from);
void FadeOut(int to);
void FadeInRange(int first, int count);
void FadeOutRange(int first, int count, int to);
void FadeInFromBlackSmooth();
void FadeOutToBlackSmooth();
void FlashWhiteIn();
void FlashWhiteOut();
void FlashToColor(Colour colour);

}  // namespace zr3
