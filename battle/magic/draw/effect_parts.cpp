/*
 * Looks up the cells of a part's pattern in the character pattern sheet and hands them to the
 * sprite drawers, plain or scaled. A drawing routine first places the part with one of the place
 * functions, which read its fine position and height through SpriteField. It then passes that
 * point to DrawPart or DrawPartScaled, which take pattern and chip bank from the same record.
 * Places are 64-bit and are brought into int range just before the drawer is called. Nothing is
 * kept between calls; the camera, the battle origin and the system flags are shared state.
 */
#include "battle/magic/draw/effect_parts.h"

#include <algorithm>
#include <array>
#include <optional>

#include "battle/magic/effect_sprites.h"
#include "engine/blitters.h"
#include "engine/work_areas.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

namespace F = EffectField;
using GS = GameState;

constexpr size_t kPatternBytes = 2 * kSpriteCells;
constexpr int64_t kSpriteBankBase = 224;

using Cells = std::array<uint16_t, kSpriteCells>;

// The pattern's little-endian 16-bit cells are copied into an array, so the drawers get native
// values whatever the machine's byte order.
std::optional<Cells> PatternCells(int64_t pattern) {
  const std::span<const uint8_t> sheet = WorkAreaBytes(WorkArea::CharPat);
  // The division rounds down, so a last pattern cut short by the end of the sheet is refused, and
  // an empty sheet refuses every pattern.
  if (pattern < 0 || static_cast<uint64_t>(pattern) >= sheet.size() / kPatternBytes) {
    return std::nullopt;
  }
  Cells cells;
  const uint8_t* p = sheet.data() + static_cast<size_t>(pattern) * kPatternBytes;
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = LoadLe16(p + 2 * i);
  return cells;
}

// The chip number of the bank's first chip as the sprite drawers take it; 0 for a bank so far out
// that it could not be one (the drawers skip chips outside the chip area).
int BankValue(int32_t chip_bank) {
  // Widened before the sum so that no bank can overflow: bank 720 gives (720 + 224) * 16 = 15104.
  // A result below 0 or above kChipCount is replaced by kChipCount.
  const int64_t v = (int64_t{chip_bank} + kSpriteBankBase) * 16;
  return v < 0 || v > static_cast<int64_t>(kChipCount) ? static_cast<int>(kChipCount)
                                                       : static_cast<int>(v);
}

// Positions far outside the screen are drawn nowhere; keeping them in int range keeps the
// drawers' arithmetic defined.
int ClampPosition(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -0x100000, 0x100000));
}

int32_t CameraX() {
  return CurrentState.I32(GS::kCameraFineX);
}
int32_t CameraY() {
  return CurrentState.I32(GS::kCameraFineY);
}

}  // namespace

// A part index outside the records reads 0 here, so a missing part looks like one with all fields
// 0; test IsPart where that matters.
int32_t PartField(int32_t part, size_t field) {
  return SpriteField(part, field);
}

// True when at least one of the given bits is set, not only when all are.
bool PartHas(int32_t part, int32_t bits) {
  return (SpriteField(part, F::kAttributes) & bits) != 0;
}

int32_t PartPattern(int32_t part) {
  return SpriteField(part, F::kPatternBase) + SpriteField(part, F::kFrame);
}

bool IsPart(int32_t part) {
  return part >= 0 && static_cast<size_t>(part) < GS::kActorSlots;
}

ScreenPoint CameraRelative(int32_t part) {
  // The first operand is widened, so the subtraction is done in 64 bits. Height is taken off y,
  // which puts a raised part further up the screen.
  return {int64_t{PartField(part, F::kFineX)} - CameraX(),
          int64_t{PartField(part, F::kFineY)} - PartField(part, F::kHeight) - CameraY()};
}

ScreenPoint CameraPlace(int32_t part) {
  const ScreenPoint p = CameraRelative(part);
  // (32, 16) is the top-left corner of the play view within the screen picture.
  return {p.x + 32, p.y + 16};
}

ScreenPoint OriginPlace(int32_t part) {
  // With BattleOriginX 5, a part at fine x 160 lands at 160 - 16 * 2 = 128.
  return {int64_t{PartField(part, F::kFineX)} - 16 * (int64_t{BattleOriginX} - 3),
          int64_t{PartField(part, F::kFineY)} - PartField(part, F::kHeight) -
              16 * (int64_t{BattleOriginY} - 2)};
}

void DrawPattern(int64_t x, int64_t y, int32_t chip_bank, int64_t pattern, int mode,
                 const PixelView& view) {
  const std::optional<Cells> cells = PatternCells(pattern);
  if (!cells) return;
  DrawSpriteTiles(ClampPosition(x), ClampPosition(y), BankValue(chip_bank), cells->data(), mode,
                  view, -1);
}

void DrawPatternScaled(int64_t x, int64_t y, int32_t sx, int32_t sy, int32_t chip_bank,
                       int64_t pattern, int mode, const PixelView& view) {
  const std::optional<Cells> cells = PatternCells(pattern);
  if (!cells) return;
  DrawSpriteTilesScaled(ClampPosition(x), ClampPosition(y), 16, 16, sx, sy, BankValue(chip_bank),
                        cells->data(), mode, view);
}

void DrawPart(int32_t part, ScreenPoint at, int mode, const PixelView& view) {
  DrawPattern(at.x, at.y, PartField(part, F::kChipBank), PartPattern(part), mode, view);
}

void DrawPartScaled(int32_t part, ScreenPoint at, int32_t sx, int32_t sy, int mode,
                    const PixelView& view) {
  DrawPatternScaled(at.x, at.y, sx, sy, PartField(part, F::kChipBank), PartPattern(part), mode,
                    view);
}

void SetOverlayOnly(bool on) {
  // The flags are read, changed in one bit and written back, so the other system flags keep their
  // values.
  const uint32_t flags = CurrentState.U32(GS::kSystemFlags);
  CurrentState.SetU32(GS::kSystemFlags,
                      on ? flags | SystemFlag::kOverlayOnly : flags & ~SystemFlag::kOverlayOnly);
}

}  // namespace zr3
