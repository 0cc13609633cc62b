/*
 * Computes palette colours and sends them to the display. Fades and tints read BasePalette and
 * write WorkPalette, so repeating one starts again from the scene colours. Nothing shows until an
 * upload: the timed effects upload at each step, while SetTintTarget sets a pending bit that
 * StepPaletteCountdown acts on and clears. Flashes instead blend from a copy of WorkPalette kept
 * in ScratchPalette, so anything decoded there is lost when a flash starts.
 */
#include "engine/palette.h"

#include <algorithm>
#include <span>

#include "engine/color_tables.h"
#include "engine/timers.h"
#include "platform/display.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

Palette BasePalette{};
Palette WorkPalette{};
Palette ScratchPalette{};
Palette SavedPalette{};
Palette MapPaletteCopy{};
int32_t PaletteLevel = 0;
uint32_t PaletteCountdown = 0;

namespace {

constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;
// Entries 96..111, both ends included, keep their WorkPalette colours under TintPaletteRange, and
// under TintPaletteRangeEx while ExclusiveTurnFrames is 0.
constexpr int kTintSkipFirst = 96;
constexpr int kTintSkipLast = 111;
constexpr int kTintTargetFrames = 6;
constexpr int kFullLevel = 16;

bool palette_created = false;

// Runs op(i) for every entry of first .. first + count - 1 that lies inside the palette.
template <typename Op>
void ForRange(int first, int count, Op op) {
  // The sum is taken in 64 bits so that first + count cannot overflow. With first -4 and count 10,
  // op sees 0..5.
  const int64_t begin = std::max<int64_t>(first, 0);
  const int64_t end = std::min<int64_t>(int64_t{first} + std::max(count, 0), 256);
  for (int64_t i = begin; i < end; ++i) op(static_cast<int>(i));
}

bool InTintGap(int i) {
  return i >= kTintSkipFirst && i <= kTintSkipLast;
}

// Leaves the flags alone, so fades and tints keep what SetPaletteEntryFlags set. Values outside
// 0..255 would wrap, not clamp.
void SetRgb(platform::PaletteEntry& e, int r, int g, int b) {
  e.red = static_cast<uint8_t>(r);
  e.green = static_cast<uint8_t>(g);
  e.blue = static_cast<uint8_t>(b);
}

// truncate((target - base) * f + base) per component.
int Lerp(int base, int target, double f) {
  return static_cast<int>((target - base) * f + base);
}

// An f outside 0..1 gives exactly the base or the target colour, so Lerp cannot overshoot the byte
// range.
void TintEntry(int i, double f, int r, int g, int b) {
  const platform::PaletteEntry& base = BasePalette[i];
  platform::PaletteEntry& out = WorkPalette[i];
  if (f <= 0) {
    SetRgb(out, base.red, base.green, base.blue);
  } else if (f >= 1) {
    SetRgb(out, r, g, b);
  } else {
    SetRgb(out, Lerp(base.red, r, f), Lerp(base.green, g, f), Lerp(base.blue, b, f));
  }
}

void TintRange(int first, int count, double f, Colour colour, bool skip_gap) {
  ForRange(first, count, [&](int i) {
    if (skip_gap && InTintGap(i)) return;
    TintEntry(i, f, RedOf(colour), GreenOf(colour), BlueOf(colour));
  });
}

// Entries 0 and 255 are left out, so they reach the display only through the full upload in
// InitPalette.
void UploadWork() {
  platform::SetPalette(1, std::span<const platform::PaletteEntry>(WorkPalette.data() + 1, 254));
}

void SetSystemFlag(uint32_t bit, bool on) {
  const uint32_t flags = CurrentState.U32(GameState::kSystemFlags);
  CurrentState.SetU32(GameState::kSystemFlags, on ? flags | bit : flags & ~bit);
}

// Scene colours := saved + (target - saved) * step / steps, saved being ScratchPalette.
void BlendSceneFromScratch(int r, int g, int b, int step, int steps) {
  for (int i = kSceneFirst; i < kSceneFirst + kSceneCount; ++i) {
    const platform::PaletteEntry& s = ScratchPalette[i];
    // Multiplying before dividing keeps the fraction: saved 100, target 255, step 4 of 8 gives 100
    // + 620 / 8 = 177.
    SetRgb(WorkPalette[i], s.red + (r - s.red) * step / steps,
           s.green + (g - s.green) * step / steps, s.blue + (b - s.blue) * step / steps);
  }
}

void FadeStep(int level) {
  StartFrameWait(1);
  FadePaletteRange(0, 256, level);
  WaitFrame();
  platform::WaitVerticalBlank();
  UpdatePalette();
}

void RangeFadeStep(int first, int count, int level) {
  StartFrameWait(2);
  FadePaletteRange(first, count, level);
  // Recorded so that the next ranged fade goes on from this level; FadeStep does not record its
  // own.
  PaletteLevel = level;
  WaitFrame();
  platform::WaitVerticalBlank();
  UpdatePalette();
}

// k counts 48ths of the way to black: k = 12 turns a component of 200 into 150. The upload comes
// before the wait, so the step stays visible while the timer runs.
void SmoothStep(int k) {
  StartTimerC(2);
  TintPaletteRangeAll(0, 256, k / 48.0, Rgb(0, 0, 0));
  platform::WaitVerticalBlank();
  UpdatePalette();
  WaitTimerC();
}

void FlashStep(int r, int g, int b, int step, int steps, uint16_t units) {
  StartTimerC(units);
  BlendSceneFromScratch(r, g, b, step, steps);
  WaitTimerC();
  platform::WaitVerticalBlank();
  UpdatePalette();
}

}  // namespace

void InitPalette() {
  if (!palette_created) {
    platform::GetPalette(0, BasePalette);
    // Creation blanks BasePalette except for a white entry 255, so scene colours have to be loaded
    // after it. Later calls skip this block and upload WorkPalette as it stands.
    for (platform::PaletteEntry& e : BasePalette) SetRgb(e, 0, 0, 0);
    SetRgb(BasePalette[255], 255, 255, 255);
    WorkPalette = BasePalette;
    SetPaletteEntryFlags();
    platform::SetPalette(0, WorkPalette);
    palette_created = true;
  }
  UploadWork();
  ResetBlendTable();
  PaletteLevel = 0;
}

void ReleasePalette() {
  palette_created = false;
}

void UpdatePalette() {
  // Pushes the scene colours towards magenta: (100, 100, 230) becomes (150, 50, 255). The shift is
  // written into WorkPalette itself, so it adds up over calls unless the colours are recomputed
  // between them.
  if (ExclusiveTurnFrames != 0) {
    for (int i = kSceneFirst; i < kSceneFirst + kSceneCount; ++i) {
      platform::PaletteEntry& e = WorkPalette[i];
      SetRgb(e, std::min(e.red + 50, 255), std::max(e.green - 50, 0), std::min(e.blue + 50, 255));
    }
  }
  UploadWork();
}

void SetHardwarePalette() {
  UploadWork();
}

void ResetWorkPalette() {
  WorkPalette = BasePalette;
  // The copy above also brought over BasePalette's flags, so they are set again.
  SetPaletteEntryFlags();
}

void SetPaletteEntryFlags() {
  for (int i = 1; i <= 253; ++i) WorkPalette[i].flags = kEntryReserved | kEntryNoCollapse;
  WorkPalette[0].flags = kEntryExplicit;
  WorkPalette[255].flags = kEntryExplicit;
}

// Level 16 gives the base colours exactly and 0 gives black; at level 8 a component of 200 becomes
// 100.
void FadePaletteRange(int first, int count, int level) {
  level = std::clamp(level, 0, kFullLevel);
  ForRange(first, count, [&](int i) {
    const platform::PaletteEntry& b = BasePalette[i];
    SetRgb(WorkPalette[i], b.red * level / 16, b.green * level / 16, b.blue * level / 16);
  });
}

void TintPaletteRange(int first, int count, double f, Colour colour) {
  TintRange(first, count, f, colour, true);
}

void TintPaletteRangeAll(int first, int count, double f, Colour colour) {
  TintRange(first, count, f, colour, false);
}

// Each entry gets its own target, offset + scale * luma / 256, capped at 255. Scale 128, offset 32
// and luma 200 give 132; with f = 0.5 and a base of 60 the result is 96.
void TintPaletteRangeEx(int first, int count, double f, Colour scale, Colour offset) {
  ForRange(first, count, [&](int i) {
    if (ExclusiveTurnFrames == 0 && InTintGap(i)) return;
    const uint32_t luma = LumaTable[i];
    auto target = [&](uint8_t s, uint8_t o) {
      return static_cast<int>(std::min<uint32_t>(255, o + s * luma / 256));
    };
    TintEntry(i, f, target(RedOf(scale), RedOf(offset)), target(GreenOf(scale), GreenOf(offset)),
              target(BlueOf(scale), BlueOf(offset)));
  });
}

// Does not read BasePalette: it mixes from a grey scaled by luma to the flat colour. Scale 255 and
// luma 128 give grey 127; flat 255 at f = 0.5 then gives 191.
void TintPaletteRangeFloat(int first, int count, double f, Colour flat, Colour scale) {
  f = std::clamp(f, 0.0, 1.0);
  ForRange(first, count, [&](int i) {
    const uint32_t luma = LumaTable[i];
    auto mix = [&](uint8_t fl, uint8_t s) {
      const int grey = static_cast<int>(s * luma / 256);
      return Lerp(grey, fl, f);
    };
    SetRgb(WorkPalette[i], mix(RedOf(flat), RedOf(scale)), mix(GreenOf(flat), GreenOf(scale)),
           mix(BlueOf(flat), BlueOf(scale)));
  });
}

void SetTintTarget(Colour colour) {
  for (int i = kSceneFirst; i < kSceneFirst + kSceneCount; ++i) {
    const platform::PaletteEntry& b = BasePalette[i];
    SetRgb(WorkPalette[i], b.red + (RedOf(colour) - b.red) * 8 / 10,
           b.green + (GreenOf(colour) - b.green) * 8 / 10,
           b.blue + (BlueOf(colour) - b.blue) * 8 / 10);
  }
  // StepPaletteCountdown restores the scene on its sixth call from here; another SetTintTarget
  // before that starts the count again.
  PaletteCountdown = kTintTargetFrames;
  SetSystemFlag(kPaletteUploadPending, true);
}

void TakeColourRecords(int first, int count, const uint8_t* records) {
  // Starting at -first keeps records and entries aligned: with first -2, entry 0 takes record 2.
  for (int i = std::max(0, -first); i < count && first + i < 256; ++i) {
    platform::PaletteEntry& entry = BasePalette[first + i];
    entry.red = records[4 * i];
    entry.green = records[4 * i + 1];
    entry.blue = records[4 * i + 2];
  }
}

// The end colour itself is not reached: four entries from 0 to 100 get 0, 25, 50 and 75.
// BasePalette is written too, so later fades keep the gradient.
void SetPaletteGradient(int first, int count, Colour from, Colour to) {
  if (count <= 0) return;
  const int r0 = RedOf(from), g0 = GreenOf(from), b0 = BlueOf(from);
  const int dr = RedOf(to) - r0, dg = GreenOf(to) - g0, db = BlueOf(to) - b0;
  ForRange(first, count, [&](int i) {
    const int k = i - first;
    SetRgb(BasePalette[i], r0 + dr * k / count, g0 + dg * k / count, b0 + db * k / count);
    SetRgb(WorkPalette[i], BasePalette[i].red, BasePalette[i].green, BasePalette[i].blue);
  });
}

void StepPaletteCountdown() {
  if (PaletteCountdown != 0 && --PaletteCountdown == 0) {
    FadePaletteRange(kSceneFirst, kSceneCount, kFullLevel);
    PaletteLevel = kFullLevel;
    // Set before the test below, so the restored colours are uploaded in this same call.
    SetSystemFlag(kPaletteUploadPending, true);
  }
  if (CurrentState.U32(GameState::kSystemFlags) & kPaletteUploadPending) {
    UpdatePalette();
    SetSystemFlag(kPaletteUploadPending, false);
  }
}

void FadeIn(int from) {
  if (from > kFullLevel) return;
  for (int level = std::max(from, 0); level <= kFullLevel; ++level) FadeStep(level);
}

void FadeOut(int to) {
  if (to > kFullLevel) return;
  for (int level = kFullLevel; level >= std::max(to, 0); --level) FadeStep(level);
}

void FadeInRange(int first, int count) {
  if (PaletteLevel > kFullLevel) return;
  for (int level = std::max(PaletteLevel, 0); level <= kFullLevel; ++level) {
    RangeFadeStep(first, count, level);
  }
}

void FadeOutRange(int first, int count, int to) {
  to = std::max(to, 0);
  // When PaletteLevel is already below to, one step still runs, at level to.
  for (int level = std::max(PaletteLevel, to); level >= to; --level) {
    RangeFadeStep(first, count, level);
  }
}

void FadeInFromBlackSmooth() {
  for (int k = 48; k >= 0; --k) SmoothStep(k);
}

void FadeOutToBlackSmooth() {
  for (int k = 0; k <= 48; ++k) SmoothStep(k);
}

void FlashWhiteIn() {
  ScratchPalette = WorkPalette;
  for (int s = 0; s <= 8; ++s) FlashStep(255, 255, 255, s, 8, 5);
  // Restored without an upload, so the display stays white until the next one.
  WorkPalette = ScratchPalette;
}

void FlashWhiteOut() {
  ScratchPalette = WorkPalette;
  for (int s = 8; s >= 0; --s) FlashStep(255, 255, 255, s, 8, 5);
  WorkPalette = ScratchPalette;
}

void FlashToColor(Colour colour) {
  ScratchPalette = WorkPalette;
  for (int s = 0; s <= 2; ++s) FlashStep(RedOf(colour), GreenOf(colour), BlueOf(colour), s, 2, 1);
  StartTimerC(1);
  WaitTimerC();
  WorkPalette = ScratchPalette;
  UpdatePalette();
}

}  // namespace zr3
