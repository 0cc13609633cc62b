/*
 * Runs the title menu as a loop over OnTitleChoice, whose result decides whether the menu comes
 * back. Continue and new game both end in PlayGame and pass its answer through AfterGame, so a
 * game that leads back to the title restarts the title music, and one that does not ends the loop.
 * Settings goes straight back to the menu, and quit fades out music and picture before it leaves.
 */
#include "app/title_menu.h"

#include <array>

#include "cutscene/demo_player.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/game/game_loop.h"
#include "field/game/new_game.h"
#include "field/game/resume_prompt.h"
#include "field/game/save_files.h"
#include "sound/bgm.h"
#include "sound/settings_screen.h"

namespace zr3 {

namespace {

constexpr uint32_t kTitleMode = 5;
constexpr int32_t kTitleTrack = 1;
constexpr int32_t kNoTrack = -1;

enum TitleChoice { kContinue = 0, kNewGame = 1, kSettings = 2, kQuit = 3 };

const SjisLiteral kTitleTexts[] = {
    SjisLiteral("続 き か ら 始 め る"), SjisLiteral("最 初 か ら 始 め る"),
    SjisLiteral("   環  境  設  定   "), SjisLiteral("      終    了      ")};
// Setup is handed a pointer into this array, so TitleLoop fills it first; the fifth entry stays
// empty behind the four rows.
std::array<PackedText, 5> TitleTexts;

// A unit is 16 ms, so Wait(10) holds for 160 ms.
void Wait(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

// A game ended: back to the menu with the title music, or the program ends.
bool AfterGame(bool back_to_title) {
  if (back_to_title) PlayBgm(kTitleTrack);
  return back_to_title;
}

bool NewGame() {
  InitNewGame();
  if (!PlayDemoDt07()) return false;
  // Done twice because Present changes pages; a single clear would leave the old picture on the
  // other one.
  for (int page = 0; page < 2; ++page) {
    ClearSurface(1);
    Present();
  }
  LoadFrame(0);
  ShowPictureScreen(true);
  FadeInFromBlackSmooth();
  Wait(10);
  // Initialised again after the demo and the fade, so that PlayGame starts from a fresh state.
  InitNewGame();
  return AfterGame(PlayGame());
}

// The title stays while the music fades out, then the screen fades to black.
void Quit() {
  CloseAllWindows();
  for (int page = 0; page < 2; ++page) {
    RestoreMouseCursor(1);
    Present();
  }
  ShowPictureScreen(true);
  Wait(10);
  FadeOutBgm(kNoTrack, 1000);
  Wait(60);
  FadeOut(0);
  // Waits out whatever remains of the music fade after the picture has gone black.
  WaitBgmFade();
}

}  // namespace

bool OnTitleChoice(int choice) {
  switch (choice) {
    case kContinue:
      ContinueGame(AskResume);
      return AfterGame(PlayGame());
    case kNewGame:
      return NewGame();
    case kSettings:
      SettingsScreen();
      PlayBgm(kTitleTrack);
      return true;
    case kQuit:
      Quit();
      return false;
    default:
      return false;
  }
}

void TitleLoop() {
  TitleTexts = {PackedText(kTitleTexts[0]), PackedText(kTitleTexts[1]), PackedText(kTitleTexts[2]),
                PackedText(kTitleTexts[3]), PackedText()};
  SelectMenu title_menu;
  title_menu.Setup({.x = 224, .y = 132, .rows = 4, .columns = 20, .texts = TitleTexts.data()});
  title_menu.SetFont(&GothicFont);
  SetGameMode(kTitleMode);
  while (OnTitleChoice(RunWindow(&title_menu, 0, 0, 0))) {
  }
  RestoreMouseCursor(1);
  ClearSurface(1);
  Present();
  RestoreMouseCursor(1);
  ClearSurface(1);
}

}  // namespace zr3
