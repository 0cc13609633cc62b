// The draw routines of columns and beams: the summons' wavering light, the rising columns of
// magic 78 and the remapping beam of magic 177.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "battle/actors/participants.h"
#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/draw/draw_routines.h"
#include "battle/magic/draw/effect_parts.h"
#include "battle/magic/effect_sprites.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

namespace F = EffectField;
using GS = GameState;

constexpr double kPi = 3.1415926535;
constexpr int kOpaque = 255;

// Rows top to bottom (both included) of column x, kept inside the play view's rows.
void FillColumn(const PixelView& view, int64_t x, int64_t top, int64_t bottom, uint8_t colour) {
  // Both ends are limited separately, so a span wholly outside the rows shrinks to one pixel on
  // the nearest edge: rows 10 to 12 paint row 16 alone.
  top = std::clamp<int64_t>(top, 16, 367);
  bottom = std::clamp<int64_t>(bottom, 16, 367);
  if (x < 0 || x >= view.width) return;
  for (int64_t y = top; y <= bottom && y < view.height; ++y)
    view.Row(static_cast<int>(y))[x] = colour;
}

int32_t BodyOfTask(const BattleChar* who) {
  return who == nullptr ? BattleChar::kNoBody : BodyOf(*who);
}

// The levels of the 16 lines of magic 177's beam; they live as long as the program, so a second
// beam starts from what the first left.
std::array<int32_t, 16> BeamLevels{};

}  // namespace

void DrawMagic025(MagicEffectTask& task) {
  if (task.work[1] == 1) return;  // the summon is leaving
  const int32_t body = BodyOfTask(task.target);
  if (body == BattleChar::kNoBody) return;
  const int32_t n = task.frame;
  const int64_t x0 = int64_t{PartField(body, F::kFineX)} - CurrentState.I32(GS::kCameraFineX) + 48;
  const int64_t y0 = int64_t{PartField(body, F::kFineY)} - CurrentState.I32(GS::kCameraFineY) + 24;
  // The amplitude follows half a sine wave with a pause at its peak. It rises to 100 at frame 180,
  // holds through 331, then falls to 0 at frame 512, where k is 360. Subtracting 152 makes frame
  // 332 resume at k = 180, so there is no jump.
  const int32_t k = n < 180 ? n : n <= 331 ? 180 : n - 152;
  const double amplitude = 100 * std::sin(k * kPi / 360);
  const double phase = (n % 180) * 1.5;
  struct Column {
    int64_t x, half_chord, wave;
  };
  std::array<Column, 47> columns{};
  size_t count = 0;
  for (int c = -23; c <= 23; ++c) {
    if (x0 + c < 32 || x0 + c > 607) continue;
    const auto wave =
        static_cast<int64_t>(std::fabs(std::trunc(amplitude * std::sin((c + phase) * kPi / 8))));
    // Half the chord of a circle of radius 24 gives a flattened ring, 24 pixels to each side but
    // only 12 up and down: column 0 gets 12, column 23 gets 3.
    const auto chord = static_cast<int64_t>(std::trunc(std::sqrt(576.0 - c * c)));
    columns[count++] = {c, chord / 2, wave};
  }
  // Falls one step every 4 frames, from 31 through frame 163 to 24 at frame 188, and stays there.
  const int level = 31 - std::clamp((n - 160) / 4, 0, 7);
  WithBackBuffer([&](const PixelView& view) {
    // The far half of the ring is painted first, then the body, then the near half, so the light
    // encloses the body. Swapping these steps would put the body in front of or behind the whole
    // ring.
    for (size_t i = 0; i < count; ++i) {
      const Column& col = columns[i];
      // The foot of each column stays 4 rows below the ring's edge, and only the top moves with
      // the wave.
      const int64_t top = y0 - col.half_chord - col.wave;
      FillColumn(view, x0 + col.x, top, top + col.wave + 4,
                 static_cast<uint8_t>(112 + std::abs(col.x / 4)));
    }
    if (!PartHas(body, kSpriteHidden)) DrawPart(body, CameraPlace(body), level, view);
    for (size_t i = 0; i < count; ++i) {
      const Column& col = columns[i];
      const int64_t top = y0 + col.half_chord - col.wave;
      const int64_t quarter = col.x >= 0 ? col.x / 4 : -((-col.x + 3) / 4);  // floor
      FillColumn(view, x0 + col.x, top, top + col.wave + 4,
                 static_cast<uint8_t>(119 - std::abs(quarter)));
    }
  });
}

void DrawMagic078(MagicEffectTask& task) {
  static constexpr int kColumnFrames[] = {1, 1, 1, 0, 1, 0, 0, 1};
  const int32_t n = task.frame;
  if (n >= 140) return;
  WithBackBuffer([&](const PixelView& view) {
    if (n >= 20 && n <= 99) {
      for (size_t slot = 6; slot <= 10; ++slot) {
        if (!IsOccupied(BattleChars[slot])) continue;
        const int32_t body = BodyOf(BattleChars[slot]);
        if (body == BattleChar::kNoBody) continue;
        // The copy comes down 8 rows a frame, from 736 above the body at frame 20 to 104 above at
        // frame 99, while the last size value shrinks from 96 to 17.
        const ScreenPoint p = CameraRelative(body);
        DrawPartScaled(body, {p.x - 16, p.y + (int64_t{n} - 112) * 8}, 16, 116 - n, kOpaque, view);
      }
    }
    if (kColumnFrames[Mod(n, 8)] == 1) {
      // The columns widen over the first 20 frames, stay 12 wide through frame 100 and narrow
      // until 140: frame 10 and frame 120 both give 6. Widths that round to 0 draw nothing.
      const int width = n < 20 ? n * 12 / 20 : n > 100 ? (140 - n) * 12 / 40 : 12;
      FillSpriteColumns(width, view);
    }
  });
}

void DrawMagic177(MagicEffectTask& task) {
  const int32_t n = task.frame;
  int64_t k = Mod(n, 32);
  if (k > 15) k = 31 - k;
  if (n < 112) BeamLevels[static_cast<size_t>(k)] = 16;
  // Levels fade by one on each call, body or not, so the routine must run once per frame. A line
  // lit this frame is drawn at 15; the last one, lit at frame 111, reaches 0 at frame 126.
  for (int32_t& level : BeamLevels) {
    if (level > 0) --level;
  }
  const int32_t body = BodyOfTask(task.caster);
  const int32_t part = task.sprite;
  if (IsPart(part)) SetSpriteField(part, F::kFrame, (n & 2) == 0 ? 59 : 55);
  WithBackBuffer([&](const PixelView& view) {
    if (body != BattleChar::kNoBody) {
      int32_t d = PartField(body, F::kFacing) / 2;
      // Halved facings 0 to 3 are the four directions; a larger value falls back on the body's
      // animation frame modulo 4.
      if (d > 3) d = static_cast<int32_t>(Mod(PartField(body, F::kFrame), 4));
      const int64_t fx = PartField(body, F::kFineX);
      const int64_t fy = PartField(body, F::kFineY);
      const int64_t cx = CurrentState.I32(GS::kCameraX);
      const int64_t cy = CurrentState.I32(GS::kCameraY);
      // Keeps the 64-bit sums within int and also bounds the work, since DrawEffectLine steps
      // through off-screen pixels too.
      const auto clip = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, -0x100000, 0x100000));
      };
      for (int i = 0; i < 16; ++i) {
        // Levels 0 to 15 choose remap rows 8 to 15, so a fully faded line is still drawn, through
        // row 8.
        const int row = 8 + BeamLevels[static_cast<size_t>(i)] / 2;
        if (d == 0 || d == 2) {
          const int y = clip(fy - 16 * cy + 4 + i);
          DrawEffectLine(clip(fx - 16 * (cx - 3)), y, d == 0 ? 32 : 607, y, row, view);
        } else {
          const int x = clip(fx - 16 * cx + 40 + i);
          DrawEffectLine(x, clip(fy - 16 * cy + 16), x, d == 1 ? 16 : 367, row, view);
        }
      }
    }
    // The sprite goes on after the beam, otherwise the lines would remap its pixels.
    if (IsPart(part)) {
      const ScreenPoint at = {
          int64_t{PartField(part, F::kFineX)} - 16 * (int64_t{BattleOriginX} - 2),
          int64_t{PartField(part, F::kFineY)} - PartField(part, F::kHeight) -
              16 * int64_t{BattleOriginY} + 12};
      DrawPart(part, at, kOpaque, view);
    }
  });
}

}  // namespace zr3
