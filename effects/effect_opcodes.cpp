/*
 * Handles script opcodes 80 and 123. The first passes its operand byte on to the script effect
 * runner; the second reads a scene number, fades music and screen, stops sounds, runs the scene's
 * routine from a table and then rebuilds the field view. InstallEffectHooks has to fill both table
 * slots before a script reaches either opcode.
 */
#include "effects/effect_opcodes.h"

#include "effects/script_effects.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "field/script/script.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"

namespace zr3 {

namespace {

constexpr uint8_t kEffectOpcode = 80;
constexpr uint8_t kPictureSceneOpcode = 123;
// Picture scenes: the looped cut-scene, the two that keep the music, the fades.
constexpr uint8_t kCutSceneScene = 8;
constexpr uint8_t kSceneFromFrontPage = 5;
constexpr uint8_t kSceneKeepingMusic = 6;
constexpr int32_t kCutSceneFadeMs = 1200;
constexpr int32_t kSceneFadeMs = 1800;
constexpr uint32_t kFrontPageViewMode = 8;
constexpr uint16_t kRestartPause = 120;
constexpr uint16_t kClosingPause = 60;
constexpr int kSceneFrame = 2;
constexpr int kFieldFrame = 1;

// Runs scenes 0 to 7 again for as long as the routine leaves DemoRestartFlag set. The flag is
// cleared before each run, since a stale value would cause a false restart. Numbers from 8 up
// return before the table lookup; ScrOpPictureScene calls scene 8 itself.
void RunPictureSceneOnce(uint8_t scene) {
  for (;;) {
    ShowPictureScreen(false);
    DemoRestartFlag = 0;
    if (scene >= kCutSceneScene) return;
    PictureSceneTable[scene]();
    if (DemoRestartFlag == 0) return;
    StartTimerC(kRestartPause);
    FadeOut(0);
    WaitTimerC();
  }
}

// Palette and frame are put back while the screen is black, so the change stays hidden until
// FadeIn.
void BackToTheField() {
  FadeOutToBlackSmooth();
  StartTimerC(kClosingPause);
  WaitTimerC();
  SetGameMode(1);
  BasePalette = MapPaletteCopy;
  LoadFrame(kFieldFrame);
  ShowPictureScreen(true);
  FadeIn(0);
}

}  // namespace

void ScrOpEffect(ScriptContext& ctx) {
  const uint8_t slot = ScrReadByte(ctx);
  RunScriptFx(slot, ctx);
}

void ScrOpPictureScene(ScriptContext& ctx) {
  const uint8_t scene = ScrReadByte(ctx);
  SetGameMode(3);
  if (scene == kCutSceneScene) {
    FadeOutBgm(-1, kCutSceneFadeMs);
  } else if (scene != kSceneFromFrontPage && scene != kSceneKeepingMusic) {
    FadeOutBgm(-1, kSceneFadeMs);
  }
  if (scene == kSceneFromFrontPage) {
    ViewMode = kFrontPageViewMode;
    CopyPictureView(1);
    Present();
    BltSurface(1, 0);
  }
  FadeOutToBlackSmooth();
  WaitBgmFade();
  StopAllSE();
  RestoreMouseCursor(1);
  RestoreMouseCursor(0);
  LoadFrame(kSceneFrame);
  RunPictureSceneOnce(scene);
  // Scene 8 skips BackToTheField, so no closing pause, palette restore or fade-in follows here.
  if (scene == kCutSceneScene) {
    PictureSceneTable[kCutSceneScene]();
    SetGameMode(1);
    return;
  }
  BackToTheField();
}

void InstallEffectHooks() {
  ScriptOpTable[kEffectOpcode] = ScrOpEffect;
  ScriptOpTable[kPictureSceneOpcode] = ScrOpPictureScene;
}

}  // namespace zr3
