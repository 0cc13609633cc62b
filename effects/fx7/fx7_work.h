// The working values that effect routine 7's scenes share. They keep their values between calls
// and between scenes; each scene sets up only those it uses. FxCounterA and FxCounterB are also
// effect routine 0's counters: neither routine resets the other's use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/palette.h"
#include "engine/pixel_view.h"

namespace zr3 {

extern int32_t FxStep;  // 0: the stage is not set up yet
extern int32_t FxCounterA;
extern int32_t FxCounterB;
extern int32_t FxIntA;
extern int32_t FxIntB;
extern int32_t FxLevel;
extern int32_t FxTimer;
extern int32_t FxVolume;
extern std::array<double, 6> FxVal;
extern std::array<double, 20> FxObjA;
extern std::array<double, 20> FxObjB;
extern int32_t FxFlicker;  // toggled by the pillars' draw routine once per drawn frame

// EventFlags bytes of the routine.
constexpr size_t kFxRayCentreX = 22;  // units of 8 pixels
constexpr size_t kFxRayCentreY = 23;
constexpr size_t kFxStage = 25;
constexpr size_t kFxRingCount = 24;  // stage 71
constexpr size_t kFxSignal = 30;
constexpr size_t kFxAnswer = 31;  // stage 111

// Locks the back buffer, hands its view to draw and unlocks; nothing is drawn when the lock
// fails.
void DrawLocked(void (*draw)(PixelView));

// Screen position of a field actor: x - camera x + 48, y - height - camera y + 32.
int32_t ActorScreenX(uint32_t actor);
int32_t ActorScreenY(uint32_t actor);

// Entries first..last of WorkPalette := saved + (255 - saved) x level / divisor for red, green
// and blue, saved from ScratchPalette; marks the palette for upload.
void WashPalette(int first, int last, int32_t level, int32_t divisor);

// The end of a stage that ends by itself: byte 25 := 0 and no overlay.
void EndFxStage();

// SystemFlags bit 0x20: the palette is uploaded at the next frame.
void MarkPaletteChanged();
// TintPaletteRange, then MarkPaletteChanged.
void TintFx(int first, int count, double f, Colour colour);

// The scenes' sounds, through the sound hook: overlap allowed, attenuation 0.
void PlayFxSound(int n);
void LoadFxSound(int n);

// A field actor's 32-bit field, and its hidden bit.
int32_t ActorField32(uint32_t actor, size_t field);
void SetActorHiddenBit(uint32_t actor, bool hidden);

// The 64 cells of an actor's pattern (pattern base + frame in CharPat), or nothing when the
// pattern lies outside the sheet.
using SpriteCells = std::array<uint16_t, 64>;
std::optional<SpriteCells> ActorCells(uint32_t actor);
// The sprite drawers' bank value of an actor's chip bank: (bank + 224) x 16.
int32_t ActorBankValue(uint32_t actor);
// The pattern of `actor` scaled by mul / div, top-left at (x, y), with `bank_actor`'s chip bank.
void DrawActorScaled(PixelView dst, uint32_t actor, uint32_t bank_actor, int32_t x, int32_t y,
                     int div, int32_t mul_x, int32_t mul_y, int mode);

}  // namespace zr3
