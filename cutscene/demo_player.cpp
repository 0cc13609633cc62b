/*
 * Plays a cut-scene from a loaded script: it keeps a frame counter in step with a millisecond
 * clock, updates and draws the tracks, and reports music and end events as bits. PlayDemo opens
 * the one global player, loads the script and runs PlayFrames, which calls Step until the end bit
 * or the restart flag, then closes the player. Open must come before the archive name and the loop
 * are set, because it resets both. Seek ties the frame counter to the clock, and starting, looping
 * and returning to the program all go through it.
 */
#include "cutscene/demo_player.h"

#include <algorithm>
#include <string>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/path.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "sound/bgm.h"

namespace zr3 {

DemoPlayer GlobalDemoPlayer;

namespace {

const SjisLiteral kScriptLoadFailed("スクリプト読み込み失敗\n");

constexpr uint32_t kCutSceneMode = 3;
constexpr uint32_t kPaletteDrawMode = 2;
constexpr int kDrawSurface = 4;
constexpr bool kFullScreen = true;  // the flag the game hands the player is always set
constexpr int32_t kNoTrack = -1;
constexpr int32_t kEndFadeMs = 1000;
constexpr int32_t kSkipFadeMs = 700;
constexpr uint16_t kEndWaitUnits = 60;
constexpr uint16_t kRestartWaitUnits = 60;
constexpr uint32_t kClockSleepMs = 2;
// A late frame whose number is a multiple of this is drawn all the same.
constexpr uint32_t kDrawEvery = 16;
constexpr float kFadeEnd = 64;
constexpr uint16_t kSkipKeys = 0x60;  // confirm or cancel
constexpr int32_t kFirstPlayTrack = kDemoObjectTracks;

// Takes the pointer off both display pages.
void RestorePointerOnBothPages() {
  // Presenting brings the other page to the back, so the second pass reaches it.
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
  // The second clear is not presented here; it stays in the back buffer for whatever is drawn
  // next.
  ClearSurface(1);
}

// Frames due t ms after the clock started: 15 a second, one more at 67, 134 and 200 ms of every
// 200-ms period.
uint32_t FramesDue(uint32_t t) {
  // Whole 200-ms periods count exactly 3 frames, so rounding never builds up: 450 ms gives 3 * 2 +
  // 50 / 67 = 6, and 467 ms gives 7.
  return 3 * (t / 200) + (t % 200) / 67;
}

void Wait(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

}  // namespace

bool DemoPlayer::Open(bool full_screen_flag, int primary_surface, int drawing_surface) {
  if (opened != 0) return false;
  // Must precede the assignments below, since it sets both surfaces back to -1.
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
  // The level runs from 0 to 64. With 16 frames the step is 4, so 64 is reached at the 16th step
  // and the 17th passes it, which is when Step reports the end. Counts below 1 become 1, which
  // avoids a division by zero.
  fade_step = 64.0f / static_cast<float>(frames < 1 ? 1 : frames);
}

void DemoPlayer::Present() {
  const platform::Rect whole{0, 0, platform::kScreenWidth, platform::kScreenHeight};
  platform::Copy(primary, whole, draw_surface, whole, false);
}

void DemoPlayer::OnActivateApp(uint32_t app_active) {
  active = static_cast<int32_t>(app_active);
  if (app_active != 0) {
    // Any non-zero value lets Step run; the seek to the same frame rebuilds the objects that were
    // deleted on leaving.
    active = -1;
    Seek(frame);
    return;
  }
  for (std::unique_ptr<DemoTrack>& track : tracks) {
    if (track) track->DeleteObjects();
  }
}

void DemoPlayer::Start() {
  active = -1;
  Seek(frame);
}

void DemoPlayer::Pause() {
  // A second call must not overwrite pause_tick, or the time already spent paused would count as
  // playing time.
  if (paused != 0) return;
  paused = 1;
  pause_tick = platform::NowMs();
  active = 0;
}

void DemoPlayer::Resume() {
  if (paused == 0) return;
  paused = 0;
  active = -1;
  // Moves the clock's start by the length of the pause: started at 1000, paused at 3000 and
  // resumed at 3500, it becomes 1500, so 2000 ms have elapsed just as at the pause.
  start_tick += platform::NowMs() - pause_tick;
}

void DemoPlayer::Seek(uint32_t to) {
  for (int i = 0; i < kFirstPlayTrack; ++i) {
    if (tracks[i]) tracks[i]->SeekObjects(to, archive_dirs, palette);
  }
  frame = to;
  // clock_frame and start_tick form a pair: Step compares frames played since the one with time
  // passed since the other. The tick is read last, so time spent creating objects does not make
  // the next frames late.
  clock_frame = to;
  start_tick = platform::NowMs();
}

// A later slot's cue replaces an earlier one's; a slot starts once, and one whose start lies
// after its end stops the music each time its end comes.
uint16_t DemoPlayer::CueBits() {
  uint16_t bits = 0;
  const uint16_t now = static_cast<uint16_t>(frame);
  for (int i = 0; i < kDemoCueSlots; ++i) {
    // cue_state is not cleared by a seek, so a slot that started before a loop jump does not start
    // its music again on the next round.
    if (cue_state[i] == 0 && cues[i].start <= now && now <= cues[i].end) {
      cue_state[i] = 1;
      bits = kDemoCueStart;
    } else if (cue_state[i] == 0 && now == cues[i].end) {
      bits = kDemoCueStop;
    }
  }
  return bits;
}

platform::Rect DemoPlayer::ViewRect() const {
  if (view_track >= 0 && view_track < kDemoTrackCount && tracks[view_track]) {
    const DemoTrack& view = *tracks[view_track];
    // The end frame is exclusive, and the test also keeps the unsigned subtraction below from
    // wrapping.
    if (view.start <= frame && frame < view.end) {
      const int i = static_cast<int>(frame - view.start);
      return {DemoTrack::At(view.clip_left, i), DemoTrack::At(view.clip_top, i),
              DemoTrack::At(view.clip_right, i), DemoTrack::At(view.clip_bottom, i)};
    }
  }
  return {0, 0, platform::kScreenWidth, platform::kScreenHeight};
}

void DemoPlayer::DrawFrame(const platform::Rect& view) {
  // Clamping keeps the fill on the screen: a view from -20 to 700 across clears 0 to 640, and one
  // wholly outside becomes empty and is skipped. The view limits only this clearing; it is not
  // passed to the tracks.
  const platform::Rect fill{std::clamp(view.left, 0, platform::kScreenWidth),
                            std::clamp(view.top, 0, platform::kScreenHeight),
                            std::clamp(view.right, 0, platform::kScreenWidth),
                            std::clamp(view.bottom, 0, platform::kScreenHeight)};
  if (!fill.Empty()) platform::Fill(draw_surface, fill, 0);
  // Palette tracks set the colours before anything is drawn. The fade-out takes effect here too,
  // as its level is passed along with the track's own power for the frame.
  if (draw_mode == kPaletteDrawMode) {
    for (int i = 0; i <= last_track && i < kFirstPlayTrack; ++i) {
      DemoTrack* track = tracks[i].get();
      if (track == nullptr || !track->IsPalette() || frame < track->start || frame >= track->end)
        continue;
      track->ApplyPower(DemoTrack::At(track->power, static_cast<int>(frame - track->start)),
                        palette, static_cast<int>(fade_level));
    }
  }
  platform::SleepMs(kClockSleepMs);
  // Tracks draw onto one surface in index order, so a later track lies over an earlier one.
  for (int i = 0; i <= last_track && i < kFirstPlayTrack; ++i) {
    if (tracks[i]) tracks[i]->Draw(frame, draw_surface, true);
  }
  Present();
}

uint16_t DemoPlayer::Step() {
  // While inactive or closed the frame does not advance and no cue is reported.
  if (active == 0 || opened == 0) return 0;
  for (int surface : {primary, draw_surface}) {
    if (platform::IsLost(surface)) platform::Restore(surface);
  }
  uint16_t bits = CueBits();
  // The fade advances per step, drawn or not, so late frames do not lengthen it in frames.
  if (draw_mode == kPaletteDrawMode && fading != 0) {
    fade_level += fade_step;
    if (fade_level > kFadeEnd) {
      fade_level = kFadeEnd;
      bits |= kDemoCueEnd;
    }
  }
  // Runs for late frames too, so that objects and palette stay in step with the frame number even
  // when nothing is drawn.
  for (int i = 0; i <= last_track && i < kFirstPlayTrack; ++i) {
    if (tracks[i] && tracks[i]->UpdateObjects(frame, archive_dirs) == kDemoPalette)
      tracks[i]->LoadPalette(palette, archive_dirs);
  }
  const platform::Rect view = ViewRect();

  uint32_t due = FramesDue(platform::NowMs() - start_tick);
  // Waits until the clock owes more frames than have been played since the last seek. After a seek
  // to 100, frame 103 has 3 before it and waits for due = 4, which comes at 267 ms.
  while (frame - clock_frame >= due) {
    platform::SleepMs(kClockSleepMs);
    due = FramesDue(platform::NowMs() - start_tick);
  }
  // A late frame is not drawn, but every 16th is, so that the picture never freezes for long.
  if (frame % kDrawEvery == 0 || due == frame - clock_frame + 1) DrawFrame(view);

  if (frame <= loop_start && frame >= loop_end) {
    for (int i = 0; i < kFirstPlayTrack; ++i) {
      if (tracks[i] && tracks[i]->end <= frame) tracks[i].reset();
    }
  }
  ++frame;
  // With a loop of 1460 to 2090, frame 2089 is the last one played before the jump. The end test
  // below then sees the frame after the jump, not the one that triggered it.
  if (frame >= loop_end) Seek(loop_start & 0xFFFF);
  if (frame >= end_frame) bits |= kDemoCueEnd;
  return bits;
}

namespace {

// The frame loop of a loaded cut-scene, until its end, a skip's fade or a lost display.
void PlayFrames(int32_t bgm_track, bool has_loop, uint32_t loop_start, uint32_t loop_end,
                int32_t skip_fade_frames) {
  DemoPlayer& player = GlobalDemoPlayer;
  player.Start();
  bool stop_requested = false;
  for (;;) {
    PumpMessages();
    PollInput(kInputModeConfirm, nullptr, nullptr);
    const uint16_t bits = player.Step();
    // While switched away nothing advances: wait without spinning.
    if (player.active == 0 && player.paused == 0) platform::SleepMs(kClockSleepMs);
    if (bits & kDemoCueStart) {
      DebugPrint("BGM start\n");
      // Starting the music can take time; with the clock stopped around it, the following frames
      // are not counted as late.
      player.Pause();
      PlayBgm(bgm_track);
      player.Resume();
    }
    if (bits & kDemoCueStop) {
      DebugPrint("BGM stop\n");
      StopBgm();
    }
    if (bits & kDemoCueEnd) {
      DebugPrint("Script end\n");
      return;
    }
    // A skip only begins the fade: frames keep playing until Step reports the end. It is accepted
    // once, because SetFadeOut would start again from level 0. A fade length of 0 turns skipping
    // off, and a looped scene accepts it only inside its loop.
    if ((InputEdge & kSkipKeys) != 0 && !stop_requested && skip_fade_frames != 0 &&
        (!has_loop || (loop_start <= player.frame && player.frame < loop_end))) {
      stop_requested = true;
      DebugPrint("Stop Script\n");
      FadeOutBgm(kNoTrack, kSkipFadeMs);
      player.SetFadeOut(skip_fade_frames);
    }
    // PlayDemo tests the same flag after this return and decides whether to play again.
    if (DemoRestartFlag != 0) {
      DebugPrint("Restart!!\n");
      return;
    }
  }
}

}  // namespace

bool PlayDemo(const char* name, int32_t bgm_track, int32_t loop_start, int32_t loop_end,
              int32_t skip_fade_frames) {
  SetGameMode(kCutSceneMode);
  ResetLoaderCaches();
  const bool has_loop = loop_start != 0 || loop_end != 0;
  // The sequencer's scripts cue the MIDI tracks; every other music mode the WAV ones.
  const std::string script = ProgramDirectory() + name + (Settings.Bgm == 2 ? ".M" : ".W");
  const std::string archive = std::string(name) + ".DAT";
  DebugPrint(script.c_str());
  DebugPrint("\n");
  DebugPrint(archive.c_str());
  DebugPrint("\n");
  bool result = true;
  for (;;) {
    // Cleared before each attempt; left set, it would make the loop repeat forever.
    DemoRestartFlag = 0;
    GlobalDemoPlayer.Open(kFullScreen, platform::kShownSurface, kDrawSurface);
    // Replaces the default name Open has just given archive 0. Below, only archive 0 has its
    // directory replaced by the program's; the other two keep what the script says.
    GlobalDemoPlayer.SetArchiveName(0, archive);
    if (GlobalDemoPlayer.LoadScript(script, {ProgramDirectory(), {}, {}})) {
      DebugPrint("Script load OK\n");
      if (has_loop) {
        DebugPrint("Script SetLoop\n");
        GlobalDemoPlayer.SetLoop(static_cast<uint32_t>(loop_start),
                                 static_cast<uint32_t>(loop_end));
      }
      PlayFrames(bgm_track, has_loop, static_cast<uint32_t>(loop_start),
                 static_cast<uint32_t>(loop_end), skip_fade_frames);
    } else {
      DebugPrint(kScriptLoadFailed.c_str());
      result = false;
    }
    if (DemoRestartFlag == 0) break;
    // A lost display: the cut-scene plays again from its start.
    StartTimerC(kRestartWaitUnits);
    StopBgm();
    GlobalDemoPlayer.Close();
    WaitTimerC();
  }
  // A failed load comes through here as well. The music fade and the timed wait run together, and
  // WaitBgmFade covers whatever remains of the fade.
  GlobalDemoPlayer.Close();
  FadeOutBgm(kNoTrack, kEndFadeMs);
  Wait(kEndWaitUnits);
  WaitBgmFade();
  return result;
}

bool PlayDemoDt10() {
  WaitTimerC();
  CloseAllWindows();
  RestorePointerOnBothPages();
  // Music track 3, no loop, and a key skips it with a fade of 5 frames.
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
  // The music starts fading first, and the screen goes black while that may still be running; both
  // are finished before the cut-scene opens.
  FadeOutBgm(kNoTrack, kEndFadeMs);
  Wait(60);
  FadeOutToBlackSmooth();
  WaitBgmFade();
  // The last 0 means that keys cannot skip this scene.
  PlayDemo("ZR3_DT07", 2, 0, 0, 0);
  SetGameMode(1);
  ClearBothPages();
  return true;
}

bool PlayDemoDt08() {
  CloseAllWindows();
  RestorePointerOnBothPages();
  // Frames before 1460 play once, and keys are ignored there; inside the loop a key starts a fade
  // of 20 frames.
  PlayDemo("ZR3_DT08", 119, 1460, 2090, 20);
  SetGameMode(1);
  ClearBothPages();
  return true;
}

void InstallCutsceneHooks() {
  // The lambda captures nothing and reaches the player through the global object, so the hook
  // stays usable between cut-scenes.
  Hooks.activate_app = [](bool active) { GlobalDemoPlayer.OnActivateApp(active ? 1 : 0); };
}

}  // namespace zr3
