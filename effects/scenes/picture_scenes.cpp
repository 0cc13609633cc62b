/*
 * Loads a scene's three pictures into work areas, shows the first window, brings the colours up,
 * then repeats one cycle per frame: advance the animation, redraw the window, lay the sprites over
 * it, step the text, present. The ScenePicture objects are only views, so the work areas must stay
 * untouched while a scene runs. The text keeps its place in the shared SceneText cursor, whose
 * step result ends the loop.
 */
#include "effects/scenes/picture_scenes.h"

#include <cstddef>
#include <span>

#include "cutscene/demo_player.h"
#include "effects/scenes/scene_animation.h"
#include "effects/scenes/scene_picture.h"
#include "effects/scenes/scene_text.h"
#include "effects/scenes/scene_window.h"
#include "effects/script_effects.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "sound/bgm.h"
#include "state/game_state.h"

namespace zr3 {

const PictureSceneEntries kPictureSceneEntries[8] = {
    {0x901C, 0x9020, 0x9014, 89}, {0x901C, 0x9021, 0x9015, 25}, {0x901C, 0x9022, 0x9016, 89},
    {0x901C, 0x9023, 0x9017, 89}, {0x901C, 0x9024, 0x9018, 89}, {0x901C, 0x9025, 0x9019, -1},
    {0x901C, 0x9026, 0x901A, -1}, {0x901C, 0x9027, 0x901B, 89},
};

namespace {

constexpr uint16_t kLoadUnits = 60;
constexpr uint16_t kSceneFrameWait = 2;
constexpr int kStoneHolder = 1;  // scene 6 takes the stones of member 1

// The mask goes to the start of BuffWork (the scratch before the play-view save), the text
// picture to Chip, the scene picture from the play-view save up to the screen picture.
std::span<uint8_t> MaskBuffer() {
  return SubAreaBytes(BuffWork, static_cast<size_t>(GameViewSave - BuffWork));
}
std::span<uint8_t> TextBuffer() {
  return WorkAreaBytes(WorkArea::Chip);
}
std::span<uint8_t> PictureBuffer() {
  return SubAreaBytes(GameViewSave, static_cast<size_t>(ScreenPicture - GameViewSave));
}
std::span<uint8_t> FrameBuffer() {
  return SubAreaBytes(ScreenPicture, kScreenPictureBytes);
}

void UploadSceneColours() {
  FadeIn(0);
  FadePaletteRange(16, 192, 16);
  PaletteLevel = 16;
  // The bit is OR-ed in so that the other system flags keep their values.
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | kPaletteUploadPending);
  UpdatePalette();
  BltSurface(1, 0);
}

}  // namespace

void RunIllustratedScene(int scene) {
  if (scene < 0 || scene >= 8) return;
  const PictureSceneEntries& e = kPictureSceneEntries[scene];
  StartTimerC(kLoadUnits);
  // The scene picture loads last because each load leaves its palette in ScratchPalette, and
  // BuildScenePalettes takes the colours from there. A failed load stops the ones after it.
  const bool loaded = LoadScenePicture(MaskBuffer(), e.mask) &&
                      LoadScenePicture(TextBuffer(), e.text) &&
                      LoadScenePicture(PictureBuffer(), e.picture);
  WaitTimerC();
  if (!loaded) return;
  if (e.music >= 0) PlayBgm(e.music);
  BuildScenePalettes();

  const ScenePicture mask(MaskBuffer());
  const ScenePicture text(TextBuffer());
  const ScenePicture frame_picture(FrameBuffer());
  // Not const, since some scenes copy animation blocks into it. The animation keeps a pointer to
  // it, so it is declared first and outlives the animation.
  ScenePicture picture(PictureBuffer());
  SceneAnimation animation(scene, &picture);

  StartTimerC(kLoadUnits);
  LockSurface(1);
  DrawSceneWindow(LockedView(), mask, animation.Layers());
  UnlockSurface();
  Present();
  BltSurface(1, 0);
  WaitTimerC();
  UploadSceneColours();

  // The cursor is global and would otherwise continue from where the last scene left it.
  SceneText.Reset(SceneCommands(scene));
  for (bool going = true; going;) {
    if (DemoRestartFlag != 0) return;
    PollInput(kInputModeConfirm, nullptr, nullptr);
    animation.Advance();
    LockSurface(1);
    const PixelView screen = LockedView();
    // The window is redrawn before the sprites, which wipes their previous positions inside the
    // mask.
    DrawSceneWindow(screen, mask, animation.Layers());
    animation.DrawSprites(screen);
    // The result is tested only at the top of the loop, so the closing frame is still presented.
    going = SceneText.SceneCommandStep({screen, &text, &frame_picture});
    UnlockSurface();
    WaitFrame();
    Present();
    StartFrameWait(kSceneFrameWait);
    BltSurface(1, 0);
  }
  BltSurface(1, 0);
  // Reached only when the text has ended; the return on DemoRestartFlag leaves the slots as they
  // are.
  if (scene == 6) {
    for (size_t k = 0; k < GameState::kGemSlotCount; ++k) {
      CurrentState.SetU32(GameState::GemSlot(kStoneHolder, k), 0);
    }
  }
}

void RunScene0() {
  RunIllustratedScene(0);
}
void RunScene1() {
  RunIllustratedScene(1);
}
void RunScene2() {
  RunIllustratedScene(2);
}
void RunScene3() {
  RunIllustratedScene(3);
}
void RunScene4() {
  RunIllustratedScene(4);
}
void RunScene5() {
  RunIllustratedScene(5);
}
void RunScene6() {
  RunIllustratedScene(6);
}
void RunScene7() {
  RunIllustratedScene(7);
}

// Has no picture set or command list. Clear zeroes the pixels of the frame picture in place and
// keeps its width and height header.
void RunScene8() {
  PlayDemoDt08();
  LoadFrame(1);
  ScenePicture(FrameBuffer()).Clear();
}

}  // namespace zr3
