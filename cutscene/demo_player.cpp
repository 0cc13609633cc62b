#include "cutscene/demo_player.h"

#include <string>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/path.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "sound/bgm.h"

namespace zr3 {

DemoPlayer GlobalDemoPlayer;

namespace {

const SjisLiteral kScriptLoadFailed("スクリプト読み込み失敗\n");

constexpr uint32_t kCutSceneMode = 3;
constexpr int32_t kNoTrack = -1;
constexpr int32_t kEndFadeMs = 1000;
constexpr uint16_t kEndWaitUnits = 60;

// Takes the pointer off both display pages.
void RestorePointerOnBothPages() {
  for (int page = 0; page < 2; ++page) {
    RestoreMouseCursor(1);
    Present();
  }
}

// Leaves the back buffer cleared on both pages.
void ClearBothPages() {
  RestoreMouseCursor(1);
  ClearSurface(1);
  Present();
  RestoreMouseCursor(1);
  ClearSurface(1);
}

void Wait(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

}  // namespace

// Nothing plays yet, so there is nothing to pause or resume.
void DemoPlayer::OnActivateApp(uint32_t /*active*/) {}

bool PlayDemo(const char* name, int32_t /*bgm_track*/, int32_t /*loop_start*/, int32_t /*loop_end*/,
              int32_t /*skip_fade_frames*/) {
  static bool said = false;
  ReportStandIn(said, "the cut-scene player (no cut-scene plays)");
  SetGameMode(kCutSceneMode);
  ResetLoaderCaches();
  // The sequencer's scripts cue the MIDI tracks; every other music mode the WAV ones.
  const std::string script = ProgramDirectory() + name + (Settings.Bgm == 2 ? ".M" : ".W");
  DebugPrint(script.c_str());
  DebugPrint("\n");
  DebugPrint((std::string(name) + ".DAT").c_str());
  DebugPrint("\n");
  DebugPrint(kScriptLoadFailed.c_str());
  FadeOutBgm(kNoTrack, kEndFadeMs);
  Wait(kEndWaitUnits);
  WaitBgmFade();
  return false;
}

bool PlayDemoDt10() {
  WaitTimerC();
  CloseAllWindows();
  RestorePointerOnBothPages();
  PlayDemo("ZR3_DT10", 3, 0, 0, 5);
  SetGameMode(0);
  ClearBothPages();
  return true;
}

bool PlayDemoDt07() {
  SetGameMode(kCutSceneMode);
  CloseAllWindows();
  RestorePointerOnBothPages();
  Wait(10);
  FadeOutBgm(kNoTrack, kEndFadeMs);
  Wait(60);
  FadeOutToBlackSmooth();
  WaitBgmFade();
  PlayDemo("ZR3_DT07", 2, 0, 0, 0);
  SetGameMode(1);
  ClearBothPages();
  return true;
}

void InstallCutsceneHooks() {
  Hooks.activate_app = [](bool active) { GlobalDemoPlayer.OnActivateApp(active ? 1 : 0); };
}

}  // namespace zr3
