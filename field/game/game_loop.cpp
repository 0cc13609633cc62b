/*
 * Runs a started game until it goes back to the title or the program is to end. PlayGame repeats
 * RunMap, and a visit passes through StartVisit, LoadVisit and ShowVisit, then repeats FieldFrame
 * until HandleFrameVerdict reports its end. The stages share CurrentState, the game mode and the
 * render callback, and they rely on their order: the map is entered before its sprites load, and
 * these load before the picture is shown. A thrown ControlCode is what leaves the loop of visits.
 */
#include "field/game/game_loop.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/color_tables.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/wipe.h"
#include "field/actors/sprite_loaders.h"
#include "field/map/map_blocks.h"
#include "field/map/map_entry.h"
#include "field/map/map_loaders.h"
#include "field/script/script.h"
#include "field/view/display_list.h"
#include "field/view/frame_renderers.h"
#include "field/view/overlay.h"
#include "field/view/scroll_picture.h"
#include "field/view/status_panels.h"
#include "field/view/track_banner.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

using GS = GameState;

namespace {

constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kScrollPictureMode = 4;
constexpr uint32_t kTitleMode = 5;
constexpr uint32_t kFieldLayer = 0x10;
constexpr int kPlayFrame = 1;
constexpr int kTitleFrame = 0;
constexpr uint16_t kPause = 10;
constexpr int kTitleWipe = 8;
constexpr int kWipeFrames = 80;
constexpr int32_t kNoNextTrack = -1;
constexpr int32_t kMusicFadeMs = 1000;
constexpr int kFirstShadedColour = 16;
constexpr int kShadedColours = 192;
constexpr int kFullLevel = 16;
constexpr int32_t kHalfViewX = 272;
constexpr int32_t kHalfViewY = 176;

void Pause() {
  StartTimerC(kPause);
  WaitTimerC();
}

bool ScrollPictureMode() {
  return GameMode == kScrollPictureMode;
}

// Besides the wipe, this flag leaves out the picture copies in StartVisit and the status panels in
// ShowVisit.
bool NoEntryWipe() {
  return CurrentState.U32(GS::kSystemFlags) & SystemFlag::kNoEntryWipe;
}

// One loading step of a map visit; the scrolling picture advances a line after each.
template <typename Step>
void LoadingStep(Step step) {
  step();
  if (ScrollPictureMode()) UpdateScrollPictureWhileLoading();
}

void StartVisit() {
  ResetTrackBanner();
  PlayerInControl = 0;
  // The scrolling picture's mode is kept, so the picture goes on through the loading; any other
  // mode becomes field mode.
  if (!ScrollPictureMode()) SetGameMode(kFieldMode);
  ResetControlLayer(kFieldLayer);
  RestoreMouseCursor(1);
  RenderCallback = RenderField;
  if (!NoEntryWipe()) {
    if (ScrollPictureMode()) {
      UpdateScrollPictureWhileLoading();
      UpdateScrollPictureWhileLoading();
    } else {
      CopyPictureView(1);
      Present();
      CopyPictureView(1);
    }
  }
  ResetFrameCount();
}

// The order matters: EnterMap needs the script base of the scenario just loaded, and the map entry
// sets the list offsets that LoadChipSetList and LoadChipBankList read. The extra set's number is
// read inside the last step, so a value set by EnterMap counts.
void LoadVisit() {
  LoadingStep([] {
    LoadScenario();
    SetScriptBase(MapScriptBuffer());
  });
  LoadingStep(EnterMap);
  LoadingStep(LoadPartySprites);
  LoadingStep(LoadShadow);
  LoadingStep(LoadMapPat);
  LoadingStep(LoadChipSetList);
  LoadingStep(LoadChipBankList);
  LoadingStep([] { LoadExtraSprite(CurrentState.I32(GS::kSpriteSet)); });
}

void ShowVisit() {
  RunMapStartScript();
  // Read after the start script, so that a track chosen there is the one compared and played.
  const int32_t track = CurrentState.I32(GS::kMusicTrack);
  if (GetBgmNo() != track) FadeOutBgm(kNoNextTrack, kMusicFadeMs);
  UpdateCamera();
  if (!NoEntryWipe()) DrawPartyStatus();
  if ((CurrentState.U32(GS::kEngineSwitches) & EngineSwitch::kNoEntryPalette) == 0) {
    UpdatePalette();
  }
  ResetDispWork();
  if (!ScrollPictureMode()) {
    Present();
    BltSurface(1, 0);
    WaitTimerD();
  }
  // The fade started before the drawing above and overlaps it; only the rest of its second is
  // waited for here, before the new track starts.
  WaitBgmFade();
  PlayBgm(track);
  if (!NoEntryWipe()) {
    WipeIn(static_cast<int>(ViewMode + CurrentState.U32(GS::kEntryDirection)), kWipeFrames);
  }
  // Cleared even when no wipe ran, since ViewMode is added to the entry direction to choose the
  // wipe and would otherwise shift the next entry's kind.
  ViewMode = 0;
  PlaceCursorAheadOfLeader();
  MouseWalkLatch = 0;
}

// One field frame; true when the visit ends.
bool FieldFrame() {
  PollInput(kInputModeField, CurrentState.Bytes() + GS::Actor(0), nullptr);
  PollFrameSkipKeys();
  // The end of a visit skips the rest of the frame: no camera move, no FrameStep.
  if (HandleFrameVerdict(RunMapFrameScript())) return true;
  UpdateCamera();
  TrackMapBlocks();
  UpdateTrackBanner();
  KeepCursorOnLeader();
  if (ScrollPictureMode()) {
    OverlayCallback = DrawScrollPicture;
    FrameStep(0);
    StepScrollPicture();
  } else {
    FrameStep(0);
  }
  return false;
}

void BackToTitle() {
  // Started first, so that the fade runs alongside the wipe and the dissolve; WaitBgmFade further
  // down waits for what is left of it.
  FadeOutBgm(kNoNextTrack, kMusicFadeMs);
  WipeOut(kTitleWipe, kWipeFrames);
  CloseAutoWindows();
  CloseAllWindows();
  Pause();
  StopAllSE();
  LoadFrame(kTitleFrame);
  DissolveToPicture();
  Pause();
  // A game can be left at any palette level, so the level, the shaded colours and the blend table
  // are put back to full for the title.
  PaletteLevel = kFullLevel;
  FadePaletteRange(kFirstShadedColour, kShadedColours, kFullLevel);
  UpdatePalette();
  ResetBlendTable();
  WaitBgmFade();
  ShowMouseCursor();
  SetGameMode(kTitleMode);
  RenderCallback = NullHandler;
}

}  // namespace

// Actor scripts run on verdict 0 alone. Verdict 1 does the same as 2 and kScriptYielded but locks
// walking first, and an unknown verdict keeps the visit going without further action.
bool HandleFrameVerdict(uint32_t verdict) {
  switch (verdict) {
    case 0:
      RunActorScripts();
      return false;
    case 1:
      CurrentState.SetI32(GS::kWalkLock, kMessageWalkLock);
      [[fallthrough]];
    case 2:
    case kScriptYielded:
      // The script may have held the frame up for long, so the display, key repeat, mouse walking
      // and frame timer start afresh instead of carrying on from before it.
      ResetDispWork();
      UpdateCursorShape();
      ResetInputRepeat();
      MouseWalkLatch = 0;
      StartFrameWait(0);
      return false;
    case kScriptBattleEnded:
    case kScriptLeftMap:
      return true;
    default:
      return false;
  }
}

CameraFine LeaderCameraTarget() {
  // The limits are in whole camera units of 16 fine units, widened to 64 bits so that the product
  // cannot overflow. With a right limit of 124 the bound is 1984: a leader at fine x 2400 gives
  // 2400 - 272 = 2128, held to 1984.
  const auto clamp = [](int64_t v, size_t min_field, size_t max_field) {
    const int64_t lo = int64_t{CurrentState.I32(min_field)} * 16;
    const int64_t hi = int64_t{CurrentState.I32(max_field)} * 16;
    if (v < lo) return lo;
    return v > hi ? hi : v;
  };
  const int64_t x = int64_t{CurrentState.I32(GS::Actor(0) + GS::kActorFineX)} - kHalfViewX;
  const int64_t y = int64_t{CurrentState.I32(GS::Actor(0) + GS::kActorFineY)} - kHalfViewY;
  return {clamp(x, GS::kScrollLeft, GS::kScrollRight), clamp(y, GS::kScrollTop, GS::kScrollBottom)};
}

void UpdateCamera() {
  if (CurrentState.U32(GS::kSystemFlags) & SystemFlag::kCameraFixed) return;
  const CameraFine camera = LeaderCameraTarget();
  CurrentState.SetU32(GS::kCameraFineX, static_cast<uint32_t>(camera.x));
  CurrentState.SetU32(GS::kCameraFineY, static_cast<uint32_t>(camera.y));
  // The division drops the fraction: fine 728 gives 45, while the fine fields keep the exact
  // position.
  CurrentState.SetU32(GS::kCameraX, static_cast<uint32_t>(camera.x / 16));
  CurrentState.SetU32(GS::kCameraY, static_cast<uint32_t>(camera.y / 16));
}

void RunMap() {
  StartVisit();
  LoadVisit();
  ShowVisit();
  while (!FieldFrame()) {
  }
}

bool PlayGame() {
  CloseAllWindows();
  GameView = kNormalGameView;
  OverlayCallback = nullptr;
  for (int i = 0; i < 2; ++i) {
    RestoreMouseCursor(1);
    Present();
  }
  ShowPictureScreen(true);
  Pause();
  // Without the play frame no visit starts, and false tells the caller to end the program.
  if (!LoadFrame(kPlayFrame)) return false;
  DissolveToPicture();
  ResetLoaderCaches();
  try {
    // RunMap returns after a battle or a map change, and the next round enters whatever map the
    // state then names. Only an exception leaves this loop.
    for (;;) RunMap();
  } catch (const ControlCode& c) {
    if (c.code != kReturnToTitle) return false;
  }
  BackToTitle();
  return true;
}

}  // namespace zr3
