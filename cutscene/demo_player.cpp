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
#include "platform/display.h"
#include "sound/bgm.h"

namespace zr3 {

DemoPlayer GlobalDemoPlayer;

namespace {

const SjisLiteral kScriptLoadFailed("スクリプト読み込み失敗\n");

constexpr uint32_t kCutSceneMode = 3;
constexpr uint32_t kPaletteDrawMode = 2;
constexpr int kDrawSurface = 4;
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

// Stand-in until the tracks' objects and the frame loop are built: a loaded cut-scene ends at once.
void ReportPlaybackStandIn() {
  static bool said = false;
  ReportStandIn(said, "cut-scene playback (a loaded cut-scene ends at once)");
}

void Wait(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

}  // namespace

bool DemoPlayer::Open(bool full_screen_flag, int primary_surface, int drawing_surface) {
  if (opened != 0) return false;
  ClearDisplayState();
  SetArchiveName(0, "op_data1.bin");
  SetArchiveName(1, "op_data2.bin");
  SetArchiveName(2, "op_data3.bin");
  loop_start = kDemoNoLoop;
  loop_end = kDemoNoLoop;
  cues.fill(DemoCue{});
  cue_state.fill(0);
  for (std::unique_ptr<DemoTrack>& track : tracks) track.reset();
  for (std::string& dir : archive_dirs) dir.clear();
  full_screen = full_screen_flag ? 1 : 0;
  primary = primary_surface;
  draw_surface = drawing_surface;
  draw_mode = kPaletteDrawMode;
  opened = 1;
  return true;
}

void DemoPlayer::Close() {
  if (opened == 0) return;
  for (std::string& dir : archive_dirs) dir.clear();
  for (std::unique_ptr<DemoTrack>& track : tracks) track.reset();
  ClearDisplayState();
  for (DemoCue& cue : cues) {
    cue.start = kDemoNoCue;
    cue.name.clear();
  }
  opened = 0;
}

void DemoPlayer::ClearDisplayState() {
  end_frame = kDemoDefaultEndFrame;
  script_path.clear();
  primary = -1;
  draw_surface = -1;
  active = 0;
  fading = 0;
  fade_level = 0;
  fade_step = 0;
  view_track = -1;
}

void DemoPlayer::SetArchiveName(int n, std::string_view name) {
  if (n >= 0 && n < kDemoArchiveCount) DemoArchiveNames[n] = name;
}

void DemoPlayer::SetLoop(uint32_t start_frame, uint32_t end_frame_value) {
  loop_start = start_frame;
  loop_end = end_frame_value;
}

void DemoPlayer::SetFadeOut(int32_t frames) {
  fading = 1;
  fade_level = 0;
  fade_step = 64.0f / static_cast<float>(frames < 1 ? 1 : frames);
}

void DemoPlayer::Present() {
  const platform::Rect whole{0, 0, platform::kScreenWidth, platform::kScreenHeight};
  platform::Copy(primary, whole, draw_surface, whole, false);
}

// Nothing plays yet, so there is nothing to pause or resume.
void DemoPlayer::OnActivateApp(uint32_t /*active*/) {}

bool PlayDemo(const char* name, int32_t /*bgm_track*/, int32_t loop_start, int32_t loop_end,
              int32_t /*skip_fade_frames*/) {
  SetGameMode(kCutSceneMode);
  ResetLoaderCaches();
  // The sequencer's scripts cue the MIDI tracks; every other music mode the WAV ones.
  const std::string script = ProgramDirectory() + name + (Settings.Bgm == 2 ? ".M" : ".W");
  const std::string archive = std::string(name) + ".DAT";
  DebugPrint(script.c_str());
  DebugPrint("\n");
  DebugPrint(archive.c_str());
  DebugPrint("\n");
  DemoRestartFlag = 0;
  GlobalDemoPlayer.Open(false, platform::kShownSurface, kDrawSurface);
  GlobalDemoPlayer.SetArchiveName(0, archive);
  const bool loaded = GlobalDemoPlayer.LoadScript(script, {ProgramDirectory(), {}, {}});
  if (loaded) {
    DebugPrint("Script load OK\n");
    if (loop_start != 0 || loop_end != 0) {
      DebugPrint("Script SetLoop\n");
      GlobalDemoPlayer.SetLoop(static_cast<uint32_t>(loop_start), static_cast<uint32_t>(loop_end));
    }
    ReportPlaybackStandIn();
  } else {
    DebugPrint(kScriptLoadFailed.c_str());
  }
  GlobalDemoPlayer.Close();
  FadeOutBgm(kNoTrack, kEndFadeMs);
  Wait(kEndWaitUnits);
  WaitBgmFade();
  return loaded;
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
