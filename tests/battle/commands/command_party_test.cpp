#include "battle/commands/command_party.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/combat/enemy_panels.h"
#include "battle/commands/command_memory.h"
#include "battle/commands/command_ring.h"
#include "battle/commands/member_select.h"
#include "battle/grid/route_floods.h"
#include "battle/magic/effect_sprites.h"
#include "engine/mouse.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/pointer.h"
#include "field/actors/actors.h"
#include "field/view/status_panels.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/battle/commands/command_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kId = 3;

// Character 3 in party slot 1 (slot 0 empty) on field cell (10, 10): the ring's anchor is
// (168, 136), its centre (200, 136). With no skills it holds move, tactics, items, attack; open,
// entry k stands a quarter turn on from the top: (200, 98), (162, 136), (200, 174), (238, 136).
class CommandPartyTest : public CommandWorld {
 protected:
  void SetUp() override {
    CommandWorld::SetUp();
    member_ = &Member(1, kId, {10, 10});
    member_->SetU16(BC::kControl, 0x0007);
    member_->SetU8(BC::kNextState, 0x55);
    Enemy(6, {20, 10}).SetU32(BC::kHp, 50);  // box 352 < px <= 368, 144 < py <= 176
    Enemy(7, {24, 4}).SetU32(BC::kHp, 0);    // box 416 < px <= 432, 48 < py <= 80
  }
  void UseKeys() {
    PointerInUse = 0;
    HideMouseCursor();
  }
  // The pointer at (x, y) from the start, as the player left it.
  void UsePointer(int32_t x, int32_t y) {
    PointerInUse = 1;
    ShowMouseCursor();
    SetMousePos(x, y);
    VirtualMousePos = {x, y};
  }
  // A left click at (x, y) after delay ms.
  static ScriptLines Click(uint32_t delay, int32_t x, int32_t y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return {{delay, "move " + at}, {delay + 20, "mouse-down left"}, {delay + 60, "mouse-up left"}};
  }
  BC* member_ = nullptr;
  CommandRing& ring = CommandRingObject;
};

TEST_F(CommandPartyTest, CancelLeavesTheMemberWithoutACommandToStand) {
  UseKeys();
  ASSERT_TRUE(Script(Press(600, "escape")));
  EXPECT_FALSE(CommandPartyMember(kId));
  EXPECT_EQ(member_->U8(BC::kCommand), 0);
  EXPECT_EQ(member_->U16(BC::kCommandTarget), BC::kNone);
  EXPECT_EQ(member_->U8(BC::kNextState), 2);
  EXPECT_EQ(member_->U16(BC::kControl), 0x0007);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{2});
  // The member cursor went to the member's place among the listed members (slot 0 is empty).
  EXPECT_EQ(MemberCursor, 0);
  EXPECT_EQ(ring.cursor_shown, 0);
  EXPECT_EQ(ActorField(1, GS::kActorDrawVariant) & 0xC000, 0);
  EXPECT_EQ(PanelHighlight[1], kPanelCommanded);
}

TEST_F(CommandPartyTest, OpensWithTheRememberedCommandAtTheTop) {
  UseKeys();
  CommandMemory[1].command = kCommandAttack;
  ASSERT_TRUE(Script(Press(600, "escape")));
  CommandPartyMember(kId);
  EXPECT_EQ(ring.selected, 3);
  EXPECT_EQ(ring.x[3], 200);
  EXPECT_EQ(ring.y[3], 98);
  EXPECT_EQ(ring.x[0], 162);  // move, a quarter turn on
  EXPECT_EQ(ring.y[0], 136);

  // The first opening of a battle: group 0 when the member has it.
  GiveSkills(kId, {13, 10});
  ClearCommandMemory();
  ASSERT_TRUE(Script(Press(600, "escape")));
  CommandPartyMember(kId);
  EXPECT_EQ(ring.count, 6);
  EXPECT_EQ(ring.selected, 0);
  EXPECT_EQ(ring.command[0], 0);
  EXPECT_EQ(ring.y[0], 98);
}

TEST_F(CommandPartyTest, TheTacticsEntryEditsTheTacticsByteAndTheRingStaysOpen) {
  ASSERT_TRUE(InitTestFonts());
  InitCampWindows();
  UseKeys();
  member_->SetU8(BC::kTactics, 0xE6);  // both methods, healing, whole field; bits 5-7 set
  // Left turns from move to tactics; return opens the tactics menu; down and return step the
  // attack method (both -> attack only); return on the row below turns healing off; escape
  // closes the menu and escape again the ring.
  ASSERT_TRUE(Script(Presses(Press(600, "left"), Press(1000, "return"), Press(1400, "down"),
                             Press(1800, "return"), Press(2200, "down"), Press(2600, "return"),
                             Press(3000, "escape"), Press(3400, "escape"))));
  EXPECT_FALSE(CommandPartyMember(kId));
  EXPECT_EQ(member_->U8(BC::kTactics), 0xE0);
  EXPECT_EQ(member_->U8(BC::kNextState), 2);
  EXPECT_EQ(CommandMemory[1].command, kCommandTactics);
}

TEST_F(CommandPartyTest, KeysTurnTheRingAndADirectionPressedMeanwhileIsTakenNext) {
  UseKeys();
  int32_t p = kNoParameter;
  // Left twice, the second press during the first turn; then a diagonal, which only sounds.
  ScriptLines lines = Presses(Press(300, "left"), Press(360, "left"));
  lines.push_back({700, "key-down left"});
  lines.push_back({700, "key-down up"});
  lines.push_back({740, "key-up left"});
  lines.push_back({740, "key-up up"});
  const ScriptLines rest = Presses(Press(1100, "right"), Press(1500, "return"));
  lines.insert(lines.end(), rest.begin(), rest.end());
  ASSERT_TRUE(Script(lines));
  ring.Build(kId, 168, 136);
  ring.PlaceOnCircle(38, 0.0);
  // Move, tactics, items, attack: left twice goes to items, right back to tactics.
  EXPECT_EQ(RunCommandRing(kId, &p), kCommandTactics);
  EXPECT_EQ(p, kNoParameter);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{0, 0, 0, 0, 1}));
  EXPECT_EQ(ring.selected, 1);
  EXPECT_EQ(ring.x[1], 200);
  EXPECT_EQ(ring.y[1], 98);
}

TEST_F(CommandPartyTest, ClickingAnEnemyCommandsTheAttack) {
  UsePointer(300, 300);
  ASSERT_TRUE(Script(Click(400, 360, 170)));
  EXPECT_TRUE(CommandPartyMember(kId));
  EXPECT_EQ(member_->U8(BC::kCommand), 4);
  EXPECT_EQ(member_->U16(BC::kCommandTarget), 6);
  EXPECT_EQ(member_->U16(BC::kCommandParam), 0);
  EXPECT_EQ(member_->U16(BC::kSavedTarget), 6);
  EXPECT_EQ(member_->U8(BC::kNextState), 4);
  EXPECT_EQ(member_->U16(BC::kControl), 0x0002);
  EXPECT_EQ(CommandMemory[1].command, kCommandAttack);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{1});
  EXPECT_EQ(GetMousePos().x, 300);  // glided back
  EXPECT_EQ(GetMousePos().y, 300);
}

TEST_F(CommandPartyTest, ClickingAnEnemysPanelCommandsTheAttackOnIt) {
  // The panels of slots 6 and 7 at (480, 32) and (480, 72); slot 7's enemy is defeated.
  RefreshEnemyPanel(BattleChars[6], true);
  RefreshEnemyPanel(BattleChars[7], true);
  UsePointer(300, 300);
  ASSERT_TRUE(Script(Presses(Click(400, 484, 76), Click(800, 587, 63))));
  EXPECT_TRUE(CommandPartyMember(kId));
  EXPECT_EQ(member_->U16(BC::kCommandTarget), 6);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 1}));
}

TEST_F(CommandPartyTest, ClickingAFreeCellCommandsTheMove) {
  UsePointer(300, 300);
  // Cell (15, 12) and the one to its right are in the move area.
  ASSERT_TRUE(Script(Click(400, 32 + 15 * 16 + 3, 16 + 12 * 16 + 15)));
  EXPECT_TRUE(CommandPartyMember(kId));
  EXPECT_EQ(member_->U16(BC::kSavedTarget), 15 * 256 + 12);
  EXPECT_EQ(member_->U8(BC::kNextState), 3);
  EXPECT_EQ(member_->U8(BC::kCommand), 0);
  EXPECT_EQ(member_->U16(BC::kControl), 0x0002);
  EXPECT_EQ(CommandMemory[1].command, kCommandMove);
}

// The field cursor is a copy of the member's record drawn from the shadows' chip bank (its
// display value), on the cell under the pointer; the ring frees it when it closes.
TEST_F(CommandPartyTest, TheFieldCursorStandsOnThePointedCellInTheShadowsChipBank) {
  SetActorField(1, GS::kActorTileBank, 64);
  SetActorField(1, GS::kActorDrawVariant, 0x0003);
  UsePointer(300, 300);
  ASSERT_TRUE(Script(Click(400, 32 + 15 * 16 + 3, 16 + 12 * 16 + 15)));
  EXPECT_TRUE(CommandPartyMember(kId));
  constexpr uint32_t kCursor = kFirstEffectSprite;  // the first free record
  EXPECT_EQ(ActorField(kCursor, GS::kActorSpriteBase), 0x58C);
  EXPECT_EQ(ActorField(kCursor, GS::kActorPattern), 0);
  EXPECT_EQ(ActorField(kCursor, GS::kActorTileBank), 0x280);
  EXPECT_EQ(ActorField(kCursor, GS::kActorDrawVariant), 0);  // a copy starts untinted
  EXPECT_EQ(ActorField(kCursor, GS::kActorSizeClass), ActorField(1, GS::kActorSizeClass));
  EXPECT_EQ(ActorField(kCursor, GS::kActorNextLinked), -1);
  EXPECT_EQ(ActorField(kCursor, GS::kActorFineX), (BattleOriginX + 15) * 16);
  EXPECT_EQ(ActorField(kCursor, GS::kActorFineY), (BattleOriginY + 12) * 16);
  EXPECT_EQ(ActorField(kCursor, GS::kActorFlags), 0x80) << "freed";
}

TEST_F(CommandPartyTest, ClickingAnIconTakesItsCommand) {
  UsePointer(300, 300);
  // Items at (200, 174): its centre is (208, 182); 23 pixels left of it still counts.
  ASSERT_TRUE(Script(Click(400, 208 - 23, 182)));
  int32_t p = kNoParameter;
  ring.Build(kId, 168, 136);
  ring.PlaceOnCircle(38, 0.0);
  EXPECT_EQ(RunCommandRing(kId, &p), kCommandItems);
  EXPECT_EQ(p, kNoParameter);
}

TEST_F(CommandPartyTest, RefusedClicksSoundAndKeepTheRingOpen) {
  UsePointer(300, 300);
  ASSERT_TRUE(Script(Presses(Click(400, 424, 70),                   // the defeated enemy
                             Click(800, 10, 10),                    // off the field: nothing
                             Click(1200, 32 + 6 * 16 + 2, 60),      // a wall on cell (6, 2)
                             Click(1600, 340, 50),                  // protected from attacks
                             Click(2000, 32 + 35 * 16 + 2, 60))));  // column 35 is taken as 34
  BattleFieldTest::DrawBattleField([] {
    std::vector<std::string> rows = OpenBattleField();
    rows[2].replace(5, 4, "####");
    return rows;
  }());
  BattleChars[6].SetU16(BC::kBattleFlags, BattleFlag::kUntargetable);
  BattleFieldTest::MoveBody(6, {19, 2});
  int32_t p = kNoParameter;
  ring.Build(kId, 168, 136);
  ring.PlaceOnCircle(38, 0.0);
  EXPECT_EQ(RunCommandRing(kId, &p), kCommandMove);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 3, 3, 1}));
  EXPECT_EQ(p, 34 * 256 + 2);
}

TEST_F(CommandPartyTest, MemberSixteenBesideTheExtraSlotIsRefusedTheFieldAndDisabledIcons) {
  CurrentState.SetI32(GS::PartySlot(1), 16);
  BattleChars[15].SetU16(BC::kIdWord, 15 | BC::kPartySide);
  UsePointer(300, 300);
  ASSERT_TRUE(Script(Presses(Click(400, 32 + 15 * 16 + 3, 16 + 12 * 16 + 3),  // a free cell
                             Click(800, 208, 106),                            // move: disabled
                             Click(1200, 170, 144))));                        // tactics
  int32_t p = kNoParameter;
  ring.Build(16, 168, 136);
  ring.PlaceOnCircle(38, 0.0);
  EXPECT_EQ(RunCommandRing(16, &p), kCommandTactics);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 3, 1}));
}

}  // namespace
}  // namespace zr3
