// The command interface's test world: the headless display and virtual clock, the work areas,
// an open battle field with its origin at kBattleOriginAt, every battle slot empty, a magic
// table whose skills fall into the six groups, an empty party list, and the sound effects
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/participants.h"
#include "battle/combat/enemy_panels.h"
#include "battle/commands/command_memory.h"
#include "battle/commands/command_ring.h"
#include "battle/commands/member_select.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/timers.h"
#include "field/view/status_panels.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/battle_field.h"
#include "tests/support/battle_globals.h"
#include "tests/support/field_grid.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {

// Skill s of group g: ids 10 + g (and 20 + g); 145 and 146 are in group 5.
inline std::vector<tools::MagicRow> GroupedSkills() {
  std::vector<tools::MagicRow> rows = {{.id = 0, .name = "なし", .level = 1}};
  for (int32_t g = 0; g < 6; ++g) {
    rows.push_back({.id = 10 + g, .name = "技", .flags = 0x40, .category = g, .level = 1});
    rows.push_back({.id = 20 + g, .name = "術", .flags = 0x40, .category = g, .level = 1});
  }
  rows.push_back({.id = 145, .name = "秘", .flags = 0x40, .category = 5, .level = 1});
  rows.push_back({.id = 146, .name = "奥", .flags = 0x40, .category = 5, .level = 1});
  return rows;
}

inline std::vector<int32_t>& Sounds() {
  static std::vector<int32_t> sounds;
  return sounds;
}

class CommandWorld : public UiTest {
  SavedInputGlobals saved_input_;
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallMagicTables(GroupedSkills());
    ClearFieldPlanes();
    CurrentState = GameState();
    BattleOriginX = kBattleOriginAt.x;
    BattleOriginY = kBattleOriginAt.y;
    BattleFieldTest::ClearSlots();
    BattleFieldTest::DrawBattleField(OpenBattleField());
    for (size_t s = 0; s < kPartyBattleSlots; ++s) CurrentState.SetI32(GameState::PartySlot(s), -1);
    PanelHighlight.fill(0);
    // The enemy panels out of the pointer's way until a test places them.
    for (GaugeBox& panel : EnemyPanels) panel.SetBox(-200, -200, 0, 0, PackedText());
    CommandMemory.fill(CommandMemoryRecord{});
    CommandRingObject = CommandRing();
    RingCursorPhase = 0;
    MemberCursor = 0;
    MemberCursorOpen = 0;
    Sounds().clear();
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      Sounds().push_back(n);
      return true;
    };
  }
  void TearDown() override {
    // The member cursor lengthens the frame wait that the battle frame would start afresh; a
    // fresh one keeps that length from the next test's first frame.
    StartFrameWait(0);
    UiTest::TearDown();
  }

  // Character id in party slot s, its body record s on field cell c.
  static BattleChar& Member(size_t s, int32_t id, FieldCell c, uint32_t size_class = 2) {
    BattleChar& m = BattleFieldTest::Place(s, BattleChar::kPartySide, c, size_class);
    m.SetU16(BattleChar::kBodyHeight, 2);
    m.SetU16(BattleChar::kCommandTarget, BattleChar::kNone);
    CurrentState.SetI32(GameState::PartySlot(s), id);
    return m;
  }
  static BattleChar& Enemy(size_t s, FieldCell c, uint32_t size_class = 2) {
    BattleChar& e = BattleFieldTest::Place(s, BattleChar::kEnemySide, c, size_class);
    e.SetU16(BattleChar::kBodyHeight, 2);
    return e;
  }
  // The member's skill list: ids in order, ended by 0.
  static void GiveSkills(int32_t id, const std::vector<uint8_t>& skills) {
    const size_t list = GameState::kSkillLists + 32 * static_cast<size_t>(id);
    for (size_t i = 0; i < 32; ++i) CurrentState.SetU8(list + i, i < skills.size() ? skills[i] : 0);
  }
};

}  // namespace zr3
