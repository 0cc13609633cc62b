// The camp screens' test set-up: the headless display with fonts, the sample item, magic, move
// and name tables, the camp and choice windows laid out as at start-up, a recorder of the sound
// effects, and a party written into a cleared game state by the record's offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/install_hooks.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/window_list.h"
#include "field/menus/camp_menu.h"
#include "field/menus/choice_windows.h"
#include "field/menus/help_box.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {

// The sound effects played, and whether each was allowed to overlap itself.
inline std::vector<int32_t>& Sounds() {
  static std::vector<int32_t> sounds;
  return sounds;
}
inline std::vector<uint8_t>& SoundOverlaps() {
  static std::vector<uint8_t> overlaps;
  return overlaps;
}

inline bool RecordSound(int32_t n, uint8_t allow_dup, uint8_t /*load_only*/,
                        int32_t /*attenuation*/) {
  Sounds().push_back(n);
  SoundOverlaps().push_back(allow_dup);
  return true;
}

// A member record's values, written at 0x3B88 + 116 m.
struct MemberValues {
  int32_t character = 0;  // +0x04
  int32_t level = 1;      // +0x06
  uint32_t hp = 50;       // +0x18, +0x1C
  uint32_t max_hp = 100;
  uint32_t mp = 10;  // +0x20, +0x24
  uint32_t max_mp = 20;
  uint32_t status = 0;   // +0x40
  uint16_t id_word = 0;  // +0x00
};

constexpr size_t kMemberBase = 0x3B88;
constexpr size_t kMemberBytes = 116;

inline size_t MemberAt(int member, size_t field) {
  return kMemberBase + kMemberBytes * static_cast<size_t>(member) + field;
}

class CampTest : public UiTest {
  SavedGlobal<GameState> saved_state_{CurrentState};
  // The camp menu clears it as it opens; tests also run its screens without it.
  SavedGlobal<uint8_t> saved_close_{CloseCampMenu};
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    CurrentState = GameState{};  // as a new game's process starts
    ASSERT_TRUE(InitTestFonts());
    InstallItemTables();
    InstallMagicTables();
    InstallBattleHooks();
    InitCampWindows();
    SetupYesNoWindow();
    CloseAllWindows();
    Hooks.play_se = RecordSound;
    Sounds().clear();
    SoundOverlaps().clear();
    SetGameMode(1);
    ResetControlLayer(0x10);
    for (size_t slot = 0; slot < 6; ++slot) CurrentState.SetI32(0x124 + 4 * slot, -1);
  }

  void TearDown() override {
    CloseAllWindows();
    UiTest::TearDown();
  }

  // Puts member m with the values into party slot s.
  static void Join(int slot, int member, const MemberValues& v) {
    CurrentState.SetI32(0x124 + 4 * static_cast<size_t>(slot), member);
    CurrentState.SetU16(MemberAt(member, 0x00), v.id_word);
    CurrentState.SetU16(MemberAt(member, 0x04), static_cast<uint16_t>(v.character));
    CurrentState.SetU16(MemberAt(member, 0x06), static_cast<uint16_t>(v.level));
    CurrentState.SetU32(MemberAt(member, 0x18), v.hp);
    CurrentState.SetU32(MemberAt(member, 0x1C), v.max_hp);
    CurrentState.SetU32(MemberAt(member, 0x20), v.mp);
    CurrentState.SetU32(MemberAt(member, 0x24), v.max_mp);
    CurrentState.SetU32(MemberAt(member, 0x40), v.status);
  }
  static uint32_t Hp(int member) { return CurrentState.U32(MemberAt(member, 0x18)); }
  static uint32_t Mp(int member) { return CurrentState.U32(MemberAt(member, 0x20)); }
  static uint32_t Status(int member) { return CurrentState.U32(MemberAt(member, 0x40)); }

  // Lets the rest of the input script pass, so that no key stays held into the next script.
  static void Settle() { platform::headless::AdvanceClock(5000); }
};

}  // namespace zr3
