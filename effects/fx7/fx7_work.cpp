#include "effects/fx7/fx7_work.h"

#include <algorithm>

#include "effects/effect_state.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "field/view/overlay.h"
#include "state/game_state.h"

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
    return static_cast<uint8_t>(std::clamp(saved + (255 - saved) * level / divisor, 0, 255));
  };
  for (int i = std::max(first, 0); i <= std::min(last, 255); ++i) {
    const platform::PaletteEntry& saved = ScratchPalette[static_cast<size_t>(i)];
    platform::PaletteEntry& e = WorkPalette[static_cast<size_t>(i)];
    e.red = wash(saved.red);
    e.green = wash(saved.green);
    e.blue = wash(saved.blue);
  }
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | kPaletteUploadPending);
}

void EndFxStage() {
  SetEffectByte(kFxStage, 0);
  OverlayCallback = nullptr;
}

}  // namespace zr3
