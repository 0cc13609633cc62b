#include "app/game_main.h"

#include <cstdint>
#include <cstdio>

#include "app/resources.h"
#include "app/title_menu.h"
#include "battle/actions/attack_poses.h"
#include "battle/install_hooks.h"
#include "cutscene/demo_player.h"
#include "effects/effect_opcodes.h"
#include "effects/floor_puzzle.h"
#include "engine/archive.h"
#include "engine/bad_entry.h"
#include "engine/color_tables.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/work_areas.h"
#include "field/actors/sprite_loaders.h"
#include "field/field_hooks.h"
#include "field/game/new_game.h"
#include "field/game/save_files.h"
#include "field/game/save_list.h"
#include "field/view/track_banner.h"
#include "platform/system.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/formation_table.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"

namespace zr3 {

namespace {

constexpr int32_t kTitleTrack = 1;
constexpr uint32_t kWavMode = 1;

bool Fail(const char* what) {
  std::fprintf(stderr, "zr3: %s\n", what);
  return false;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The content tables of the data directory's tables folder; a missing or damaged one has been
// named on stderr when this gives false.
bool LoadContentTables() {
  return LoadItemTable() && LoadEquipCategoryTable() && LoadEffectSpriteTable() &&
         LoadTrackBannerTable() && LoadMagicTable() && LoadMoveTables() &&
         LoadCharacterNameTable() && LoadGrowthTables() && LoadFormationTable() &&
         LoadAttackPoseTables() && LoadFloorPuzzleTables();
}

void StartInput() {
  DirectInputAvailable = 0;
  if (Settings.DirectInput == 0) {
    DebugPrint("DirectInput Disable\n");
    return;
  }
  DebugPrint("InitInput\n");
  if (InitInput()) {
    DebugPrint("Direct Input OK\n");
    DirectInputAvailable = 1;
  } else {
    DebugPrint("Direct Input init Error (API Use)\n");
  }
}

void StartSound() {
  SoundAvailable = 0;
  if (Settings.DirectSound == 0) {
    DebugPrint("DirectSoud Disable\n");
    return;
  }
  DebugPrint("InitDirectSoud\n");
  if (InitDirectSound()) SoundAvailable = 1;
}

// The logo plays with the WAV stream player whenever music is on; the configured player
// follows.
void PlayLogo() {
  DebugPrint("InitBgm for LOGO\n");
  const uint32_t configured = Settings.Bgm;
  if (configured != 0) Settings.Bgm = kWavMode;
  InitBgm(static_cast<int32_t>(Settings.Bgm));
  DebugPrint("LogoStart\n");
  PlayDemoDt10();
  ReleaseBgm();
  DebugPrint("InitBgm for GAME\n");
  Settings.Bgm = configured;
  InitBgm(static_cast<int32_t>(Settings.Bgm));
}

// Takes the pointer off both pages of a screen left black by the logo.
void ClearPointerOnBothPages() {
  WaitTimerC();
  RestoreMouseCursor(1);
  Present();
  StartTimerC(1);
  WaitTimerC();
  RestoreMouseCursor(1);
  Present();
}

// The title picture fades in with the title music.
void ShowTitle() {
  FadeOut(0);
  ShowPictureScreen(true);
  MeasureFrameRate();
  PlayBgm(kTitleTrack);
  FadeIn(0);
  StartTimerC(10);
  WaitTimerC();
}

// The first part of start-up: the command line, the log, memory, the archives and tables, a
// new game state, the settings.
bool StartCore(const std::string& command_line) {
  // A run that follows another in the same process starts from where the first one began.
  ShutDownBegun = false;
  ProgramExitStatus = 0;
  StartUpFinished = false;
  ForgetLastBadEntry();
  LogEnabled = 0;
  HardwareFlag = 1;
  bool sound = true;
  // Found anywhere, also inside a longer word; case matters.
  if (Contains(command_line, "/LOG")) LogEnabled = 1;
  if (Contains(command_line, "/SOUND_OFF")) sound = false;
  if (Contains(command_line, "/NO_HARD")) HardwareFlag = 0;
  OpenDebugLog();
  if (!AllocWorkAreas()) return Fail("cannot allocate the work areas");
  StartTimerC(6);
  BusyWaitTimerC();
  LoadArchiveIndexes();
  if (!LoadContentTables()) return false;
  InitNewGame();
  TakeSavedSystemFlags();
  LoadSettings();
  if (!sound) {
    Settings.Bgm = 0;
    Settings.SE = 0;
  }
  ResetGameMode();
  return true;
}

// The devices, the window toolkit and the start-up resources.
bool StartDevices() {
  SavedImeStatus = platform::InputMethodStatus();
  if (SavedImeStatus != -1) platform::EnableInputMethod(false);
  DebugPrint("InitDraw\n");
  if (!InitDraw()) return Fail("cannot open the display");
  DebugPrint("DrawOk\n");
  // The logo waits for this first, so it starts no sooner than 480 ms after the display.
  StartTimerC(30);
  StartInput();
  DebugPrint("InitEtc\n");
  if (!InitEtc()) return Fail("not enough memory for the message window");
  DebugPrint("InitOk\n");
  DebugPrint("LoadResources\n");
  // A failing step has named its entry on stderr.
  if (!LoadResources()) return false;
  StartSound();
  DebugPrint("InitMidiStream\n");
  MidiAvailable = IsMidiStreamAvailable() ? 1 : 0;
  DebugPrint("InitJoyStick\n");
  JoystickAvailable = InitJoyStick() ? 1 : 0;
  return true;
}

}  // namespace

bool GameMain(const std::string& command_line) {
  if (!StartCore(command_line) || !StartDevices()) return false;
  PlayLogo();
  DebugPrint("LoadSE\n");
  if (SoundAvailable) {
    LoadSE();
    ClearSECache();
  }
  BuildSaveList();
  ClearPointerOnBothPages();
  ShowTitle();
  ResetBlendTable();
  StartUpFinished = true;
  TitleLoop();
  return true;
}

void InstallGameHooks() {
  InstallSoundHooks();
  InstallFieldHooks();
  InstallCutsceneHooks();
  InstallBattleHooks();
  InstallEffectHooks();
}

int RunGame(const std::string& command_line) {
  int status = 0;
  try {
    if (!GameMain(command_line)) status = 1;
  } catch (const ControlCode&) {
    // A quit (or any other code that reached this far) ends the program in order.
  }
  FreeResources();
  CloseDebugLog();
  return status != 0 ? status : ProgramExitStatus;
}

}  // namespace zr3
