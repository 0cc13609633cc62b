// Effect routine 0: one step of the sequence that EventFlags byte 25 selects, then the number
// keys' bitmap effects.
#include "effects/effect_state.h"
#include "effects/fx0/bitmap_effects.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx0/rays_and_beams.h"
#include "effects/fx0/water_ripple.h"
#include "effects/fx7/fx7_work.h"
#include "effects/script_effects.h"
#include "engine/input.h"
#include "field/view/overlay.h"

namespace zr3 {

namespace {

constexpr platform::Key kNumberKeys[9] = {
    platform::Key::Digit1, platform::Key::Digit2, platform::Key::Digit3,
    platform::Key::Digit4, platform::Key::Digit5, platform::Key::Digit6,
    platform::Key::Digit7, platform::Key::Digit8, platform::Key::Digit9};

void StepStage(uint8_t stage) {
  switch (stage) {
    case 0:
      OverlayCallback = nullptr;
      break;
    // Setup runs once, because the byte moves on to 2 and case 2 then only updates. The first
    // update comes before the overlay is installed, so FxRaysDraw starts from values that have
    // been stepped.
    case 1:
      InitFxTables();
      FxRaysUpdate();
      FxSubStage = 0;
      OverlayCallback = FxRaysDraw;
      SetEffectByte(kFxStage, 2);
      break;
    case 2:
      FxRaysUpdate();
      break;
    case 5:
      FxSubStage = 0;
      FxCounterA = 0;
      SetEffectByte(kFxStage, 6);
      break;
    case 6:
      FxBeamUpdate();
      break;
    case 8:
      SetEffectByte(kFxStage, 9);
      // The square around (500, 300) covers x 372 to 627 and y 172 to 427. Its snapshot has to be
      // taken here, before RippleStep draws over the screen for the first time.
      RippleStart(500, 300, 4, 400, 10);
      RippleStep(4);
      OverlayCallback = RenderRipple;
      break;
    case 9:
      RippleStep(4);
      break;
    case 10:
      OverlayCallback = FxThunderDraw;
      break;
    default:
      break;
  }
}

}  // namespace

// The stage byte is read once, so a stage set by StepStage takes effect on the next call. A held
// key whose RunFxKey returns false ends the loop, and the higher digits are not polled.
void RunScriptFx0(ScriptContext& /*ctx*/) {
  StepStage(EffectByte(kFxStage));
  for (int n = 1; n <= 9; ++n) {
    if (IsVirtualKeyDown(kNumberKeys[n - 1]) && !RunFxKey(n)) return;
  }
}

}  // namespace zr3
