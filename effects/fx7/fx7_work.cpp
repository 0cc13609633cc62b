/*
 * Holds the state shared by the effect scenes and the helpers through which they reach the screen,
 * the palette, the sounds and the actors. A scene's step function changes the working values, and
 * its overlay passes a draw function to DrawLocked, which reads them back. Palette helpers finish
 * by setting the upload flag, and actor helpers read the current game state on each call. None of
 * the helpers reset the working values, so a scene must set what it needs before using it.
 */
#include "effects/fx7/fx7_work.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "effects/effect_state.h"
#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/view/overlay.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

int32_t FxStep = 0;
int32_t FxCounterA = 0;
int32_t FxCounterB = 0;
int32_t FxIntA = 0;
int32_t FxIntB = 0;
int32_t FxLevel = 0;
int32_t FxTimer = 0;
int32_t FxVolume = 0;
std::array<double, 6> FxVal{};
std::array<double, 20> FxObjA{};
std::array<double, 20> FxObjB{};
int32_t FxFlicker = 0;

// The unlock runs even when the view has no pixels, so lock and unlock stay paired. The view is
// valid only inside draw and must not be kept.
void DrawLocked(void (*draw)(PixelView)) {
  LockSurface(1);
  const PixelView view = LockedView();
  if (view.pixels != nullptr) draw(view);
  UnlockSurface();
}

int32_t ActorScreenX(uint32_t actor) {
  const GameState& s = CurrentState;
  return s.I32(GameState::Actor(actor) + GameState::kActorFineX) - s.I32(GameState::kCameraFineX) +
         48;
}

int32_t ActorScreenY(uint32_t actor) {
  const GameState& s = CurrentState;
  const size_t a = GameState::Actor(actor);
  return s.I32(a + GameState::kActorFineY) - s.I32(a + GameState::kActorFineZ) -
         s.I32(GameState::kCameraFineY) + 32;
}

void WashPalette(int first, int last, int32_t level, int32_t divisor) {
  // A level past the divisor (or below 0) would carry a component past 255 (or below 0): it
  // stays white (or black).
  const auto wash = [&](uint8_t saved) {
    // Multiplying before dividing keeps the fraction: saved 55, level 32 and divisor 64 give 55 +
    // 200 * 32 / 64 = 155. The divisor must not be 0.
    return static_cast<uint8_t>(std::clamp(saved + (255 - saved) * level / divisor, 0, 255));
  };
  for (int i = std::max(first, 0); i <= std::min(last, 255); ++i) {
    // Reading the saved palette, not the one being written, keeps repeated calls from adding up:
    // the result depends on the level alone.
    const platform::PaletteEntry& saved = ScratchPalette[static_cast<size_t>(i)];
    platform::PaletteEntry& e = WorkPalette[static_cast<size_t>(i)];
    e.red = wash(saved.red);
    e.green = wash(saved.green);
    e.blue = wash(saved.blue);
  }
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | kPaletteUploadPending);
}

// FxStep keeps its last value, so it has to be 0 again before another stage can run its setup
// step.
void EndFxStage() {
  SetEffectByte(kFxStage, 0);
  OverlayCallback = nullptr;
}

void MarkPaletteChanged() {
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | kPaletteUploadPending);
}

void TintFx(int first, int count, double f, Colour colour) {
  TintPaletteRange(first, count, f, colour);
  MarkPaletteChanged();
}

void PlayFxSound(int n) {
  Hooks.play_se(n, 1, 0, 0);
}

// Differs from PlayFxSound only in the third argument, which asks the hook to load the sound and
// not play it.
void LoadFxSound(int n) {
  Hooks.play_se(n, 1, 1, 0);
}

int32_t ActorField32(uint32_t actor, size_t field) {
  return CurrentState.I32(GameState::Actor(actor) + field);
}

void SetActorHiddenBit(uint32_t actor, bool hidden) {
  const size_t flags = GameState::Actor(actor) + GameState::kActorFlags;
  const uint32_t bits = CurrentState.U32(flags);
  CurrentState.SetU32(flags, hidden ? bits | ActorFlag::kHidden : bits & ~ActorFlag::kHidden);
}

std::optional<SpriteCells> ActorCells(uint32_t actor) {
  constexpr size_t kPatternBytes = 128;
  // The sum is taken in 64 bits because both fields come from game state and could overflow 32.
  const int64_t pattern = int64_t{ActorField32(actor, GameState::kActorSpriteBase)} +
                          ActorField32(actor, GameState::kActorPattern);
  const std::span<const uint8_t> sheet = WorkAreaBytes(WorkArea::CharPat);
  // The division counts whole patterns only, so a cut-off one at the end is refused: 1000 bytes
  // hold 7, and 0 to 6 are accepted.
  if (pattern < 0 || static_cast<uint64_t>(pattern) >= sheet.size() / kPatternBytes) {
    return std::nullopt;
  }
  SpriteCells cells;
  const uint8_t* p = sheet.data() + static_cast<size_t>(pattern) * kPatternBytes;
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = LoadLe16(p + 2 * i);
  return cells;
}

int32_t ActorBankValue(uint32_t actor) {
  // A bank far outside the chip area draws nothing rather than overflowing.
  const int64_t bank = (int64_t{ActorField32(actor, GameState::kActorTileBank)} + 224) * 16;
  return bank < 0 || bank > INT32_MAX ? 0 : static_cast<int32_t>(bank);
}

// The pattern and the chip bank may come from different actors, so one actor's shape can be drawn
// with another's chips. A pattern outside the sheet draws nothing.
void DrawActorScaled(PixelView dst, uint32_t actor, uint32_t bank_actor, int32_t x, int32_t y,
                     int div, int32_t mul_x, int32_t mul_y, int mode) {
  const std::optional<SpriteCells> cells = ActorCells(actor);
  if (!cells) return;
  DrawSpriteTilesScaled(x, y, div, div, mul_x, mul_y, ActorBankValue(bank_actor), cells->data(),
                        mode, dst);
}

}  // namespace zr3
