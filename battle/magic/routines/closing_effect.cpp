// The closing effect of a won battle (186): the view pans up, darkens toward blue-white black,
// waves, and sinks away row by row into black while the draw routine shows the saved view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "field/view/display_list.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr size_t kStage = 2;  // work2: the draw routine's step
// Writing 1 hands control to the draw routine: while the stage is 1 or 2 the update returns before
// it counts a frame, so the timeline stands still until the stage changes.
constexpr int32_t kSnapshot = 1;
constexpr int32_t kShowSaved = 10;
constexpr size_t kSavedBytes = 307200;
constexpr double kDegree = 0.0174532925194444;
constexpr int32_t kWaveMode = 13;
constexpr int32_t kMaxAmplitude = 12;

void AddI32(size_t field, int32_t delta) {
  CurrentState.SetI32(field, CurrentState.I32(field) + delta);
}

// The band of the sinking wipe at k (1 to 120) drawn into the saved view from composition A.
void SinkingWipe(int32_t k) {
  const PixelView saved = GameViewSaveView();
  const PixelView source = CompositionA();
  if (saved.Empty() || source.Empty()) return;
  const int32_t amplitude = std::min(k / 3, 4);
  // h is 8 for k below 4 and reaches 80 at k = 96. It does not fall below 8 for these k, which
  // keeps the division by h valid.
  const int32_t h = std::clamp((k / 4) * 3 + 8, 0, 80);
  for (int32_t x = 0; x < kViewWidth; ++x) {
    const int32_t y0 =
        static_cast<int32_t>(std::trunc(std::sin(8 * x * kDegree) * amplitude)) - 3 * k + 370;
    for (int32_t y = y0; y <= y0 + h + 7; ++y) {
      if (y < 0 || y >= kViewHeight) break;
      const int32_t j = 8 * (y - y0) / h;
      uint8_t& pixel = saved.Row(y)[x];
      // The rows from h on form a black strip eight rows high. The band climbs three rows a step,
      // so successive strips overlap and leave no stripes of the old picture.
      if (j >= 8) {
        pixel = 0;
        continue;
      }
      const int32_t from = y0 + (y - y0) * (kViewHeight - 3 * k) / kViewHeight;
      if (from < 0 || from >= kViewHeight) continue;
      // Reading from composition A and not from the saved view keeps rows that an earlier step
      // darkened from being remapped a second time.
      pixel = RemapTables[static_cast<size_t>(j)][source.Row(from)[x]];
    }
  }
}

void BlackOut() {
  const PixelView saved = GameViewSaveView();
  const std::span<uint8_t> area = WorkAreaBytes(WorkArea::BuffWork);
  if (saved.Empty()) return;
  // The clear stops at the end of the work area, wherever in it the saved view starts;
  // saved.pixels must point into that area.
  const auto room = static_cast<size_t>(area.data() + area.size() - saved.pixels);
  std::memset(saved.pixels, 0, std::min(room, kSavedBytes));
}

}  // namespace

bool StartMagic186(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, nullptr, kNoSprite);
  return true;
}

void UpdateMagic186(MagicEffectTask& task) {
  int32_t& stage = task.work[kStage];
  if (stage == 1 || stage == 2) return;  // the draw routine is taking its snapshot
  const int32_t n = ++task.frame;
  AddI32(GS::kWavePhase, 1);
  if (n < 192) {
    if (n % 4 == 0) AddI32(GS::kLayerFineY, -1);
    AddI32(GS::kCameraFineY, -1);
    CurrentState.SetI32(GS::kCameraY, CurrentState.I32(GS::kCameraFineY) / 16);
  }
  if (n == 220) ResetDispWork();
  if (n >= 224 && n < 256) PaletteRamp(Rgb(224, 224, 255), Rgb(0, 0, 0), (n - 224) * 0.03125);
  if (n == 256) {
    EffectSE(134);
    // The next update already stops at the stage test, so 257 is counted only once the stage has
    // left 1 and 2.
    stage = kSnapshot;
    CurrentState.SetI32(GS::kWaveAmplitude, 0);
  }
  if (n > 256 && n < 300) {
    CurrentState.SetU32(GS::kRenderMode, kWaveMode);
    Hold(2);
    if (CurrentState.I32(GS::kWaveAmplitude) < kMaxAmplitude) AddI32(GS::kWaveAmplitude, 1);
  }
  if (n == 300) Hold(2);
  if (n > 300 && n < 421) {
    stage = kShowSaved;
    Hold(2);
    SinkingWipe(n - 300);
  }
  // At k = 120 the band's top is still near row 10, so the rows above it keep their picture until
  // this clear.
  if (n == 421) BlackOut();
  if (n > 450) EndMagicEffect(task);
}

}  // namespace zr3
