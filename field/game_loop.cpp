/*
 * Puts the title picture, cursor and mode back in one straight pass and returns true at once,
 * without running any frames of the game.
 */
#include "field/game_loop.h"

#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/screen_picture.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"

namespace zr3 {

namespace {

constexpr uint32_t kTitleMode = 5;

}  // namespace

bool PlayGame() {
  CloseAllWindows();
  LoadFrame(0);
  ShowPictureScreen(true);
  ShowMouseCursor();
  SetGameMode(kTitleMode);
  RenderCallback = NullHandler;
  return true;
}

}  // namespace zr3
