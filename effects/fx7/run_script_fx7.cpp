// Effect routine 7: one step of the stage that EventFlags byte 25 selects.
#include <cstdint>

#include "effects/effect_state.h"
#include "effects/fx7/burst_and_band.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/great_pulse.h"
#include "effects/fx7/rays_and_pillars.h"
#include "effects/fx7/rings_and_cones.h"
#include "effects/fx7/shafts_and_columns.h"
#include "effects/fx7/sparks_and_rings.h"
#include "effects/script_effects.h"
#include "engine/palette.h"
#include "field/view/overlay.h"

namespace zr3 {

namespace {

// Set-up stage n: the next call runs stage n + 1 from its step 0.
void SetUpStage(uint8_t n) {
  // The stage routines do their own set-up when they find step 0, so a leftover step would make
  // them start in the middle.
  FxStep = 0;
  SetEffectByte(kFxStage, static_cast<uint8_t>(n + 1));
}

// The stages whose set-up runs their step 0 at once.
void RunStage(uint8_t stage) {
  switch (stage) {
    case 81:
      RunFxStage81();
      break;
    case 91:
      RunRisingColumn();
      break;
    case 101:
      RunFxStage101();
      break;
    case 111:
      RunFxStage111();
      break;
    default:
      break;
  }
}

void RunPulsingRing() {
  if (FxStep == 0) {
    FxIntA = 0;
    FxStep = 1;
    OverlayCallback = FxDrawStage2;
  } else if (FxStep == 1) {
    // The radius runs 3, 6 and so on to 63; the next value, 66, is over the limit and becomes 0,
    // so a pulse takes 22 calls.
    FxIntA += 3;
    if (FxIntA > 64) FxIntA = 0;
  }
}

void RunSweepingBeams() {
  if (FxStep == 0) {
    FxIntA = -90;
    FxIntB = FxCounterA = FxCounterB = 0;
    FxStep = 1;
    OverlayCallback = FxDrawStage4;
  } else if (FxStep == 1) {
    // The beams widen for 79 calls and then narrow. The width drops below 0 on call 159, which
    // takes the overlay away; the angle goes on to 90 and stays there.
    if (++FxCounterA < 80) {
      ++FxIntB;
      FxCounterB -= 10;
    } else {
      --FxIntB;
      FxCounterB += 60;
    }
    if (FxIntB < 0) OverlayCallback = nullptr;
    if (++FxIntA > 90) FxIntA = 90;
  }
}

void RunWhiteFlash() {
  if (FxStep == 0) {
    OverlayCallback = FxDrawStage5;
    FxStep = 1;
  } else if (FxStep == 1) {
    // Only the level rises here. FxDrawStage5 applies it to the palette and sets step 10 once it
    // is past 63.
    ++FxIntA;
  } else if (FxStep == 10) {
    // Step 0 does not fill ScratchPalette, so it must already hold the colours to bring back.
    WorkPalette = ScratchPalette;
    EndFxStage();
  }
}

}  // namespace

void RunScriptFx7(ScriptContext& /*ctx*/) {
  // Read once, so a case that changes the byte does not affect which case runs in this call.
  const uint8_t stage = EffectByte(kFxStage);
  switch (stage) {
    case 0:
      OverlayCallback = nullptr;
      break;
    case 1:
      // Step 0 makes StepFxRays choose new angles. The overlay is installed last, when the ring
      // picture is ready.
      FxStep = 0;
      StepFxRays();
      BuildRingPicture();
      OverlayCallback = FxDrawStage0;
      SetEffectByte(kFxStage, 2);
      break;
    case 2:
      StepFxRays();
      break;
    case 5:
      FxStep = 0;
      // Stage 6 counts FxCounterA up from here in its step 0 without clearing it, so the wait
      // before the first pillar depends on this.
      FxCounterA = 0;
      SetEffectByte(kFxStage, 6);
      break;
    case 6:
      RunFxStage6();
      break;
    case 9:
      RunPulsingRing();
      break;
    case 11:
      RunFxStage11();
      break;
    case 16:
      RunSweepingBeams();
      break;
    case 19:
      RunWhiteFlash();
      break;
    case 23:
      RunFxStage23();
      break;
    case 25:
      RunFxStage25();
      break;
    case 31:
      RunFxStage31();
      break;
    case 40:
      FxStep = 0;
      FxCounterA = 0;
      RunFxStage41();
      SetEffectByte(kFxStage, 41);
      break;
    case 41:
      RunFxStage41();
      break;
    case 50:
      StartLightBand();
      FxCounterA = 0;
      SetEffectByte(kFxStage, 51);
      break;
    case 51:
      RunLightBand();
      break;
    case 61:
      RunFxStage61();
      break;
    case 71:
      RunFxStage71();
      break;
    case 76:
      RunFxStage76();
      break;
    case 80:
    case 90:
    case 100:
    case 110:
      // Set up, then the new stage's step 0 in the same call.
      SetUpStage(stage);
      // The local still holds the old number although the byte has moved on: 80 runs stage 81.
      RunStage(static_cast<uint8_t>(stage + 1));
      break;
    case 81:
    case 91:
    case 101:
    case 111:
      RunStage(stage);
      break;
    case 120:
      SetUpStage(stage);
      StartRisingRing();
      break;
    case 121:
      RunFxStage121();
      break;
    case 130:
      SetUpStage(stage);
      StartCornerSprites();
      break;
    case 131:
      RunFxStage131();
      break;
    case 8:
    case 10:
    case 15:
    case 18:
    case 22:
    case 24:
    case 30:
    case 60:
    case 70:
    case 75:
      // Step 0 of the new stage waits for the next call, and an overlay already installed stays
      // until then.
      SetUpStage(stage);
      break;
    default:
      // Any other number leaves the overlay and the counters as they are.
      break;
  }
}

}  // namespace zr3
