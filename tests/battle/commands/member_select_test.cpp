/*
 * Checks, a frame at a time, how SelectBattleMember finds the party member to command. By keys, a
 * cursor is opened and moved over the six party slots; by pointer, its position is tested against
 * the status panels and the members' boxes on the field. The call returns a character id or a
 * negative code and marks the member and its panel. The cursor, the pointer switch and the marks
 * are globals that carry over between calls, so cases that need a given start set it themselves.
 */
#include "battle/commands/member_select.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/combat/enemy_panels.h"
#include "battle/commands/battle_marks.h"
#include "battle/commands/command_party.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "field/actors/actors.h"
#include "field/view/status_panels.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/battle/commands/command_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

constexpr uint16_t kLeft = kInputLeft, kRight = kInputRight, kUp = kInputUp, kDown = kInputDown;

class MemberSelectTest : public CommandWorld {
 protected:
  // Ids differ from slot numbers, so a result of 10 + s shows that the id came back and not the
  // slot. The base SetUp runs first because it empties the slots.
  void SetUp() override {
    CommandWorld::SetUp();
    PointerInUse = 0;
    // Characters 10 to 15 in party slots 0 to 5, in a row of cells.
    for (size_t s = 0; s < 6; ++s)
      Member(s, static_cast<int32_t>(10 + s), {4 + 3 * static_cast<int32_t>(s), 10});
  }
  // One frame with the edge bits given.
  static int32_t Frame(uint16_t edge) {
    SetFrameInput(edge, edge);
    return SelectBattleMember();
  }
  static int32_t PointAt(int32_t x, int32_t y) {
    PointerInUse = 1;
    VirtualMousePos = {x, y};
    return SelectBattleMember();
  }
  static int32_t Marked(uint32_t record) {
    return ActorField(record, GS::kActorDrawVariant) & (kActorMarkPointed | kActorMarkCommanded);
  }
};

// The three frames that show a member all return 10, whether it is pointed at or chosen. InputEdge
// tells them apart: the opening confirm is taken out of it, the closing one is left in for the
// caller.
TEST_F(MemberSelectTest, TheFirstConfirmOnlyOpensTheCursor) {
  EXPECT_EQ(Frame(0), kNoMemberSelected);
  EXPECT_EQ(MemberCursorOpen, 0);
  EXPECT_TRUE(Sounds().empty());

  EXPECT_EQ(Frame(kInputConfirm), 10);
  EXPECT_EQ(MemberCursorOpen, 1);
  EXPECT_EQ(InputEdge & kInputConfirm, 0);  // the battle frame does not see it
  EXPECT_EQ(Sounds(), std::vector<int32_t>{0});
  EXPECT_EQ(Marked(0), kActorMarkPointed);
  EXPECT_EQ(PanelHighlight[0], kPanelCommanded);

  // Held open: the member stays under the cursor, so time stands still.
  EXPECT_EQ(Frame(0), 10);
  // A confirm on the member closes it, and the frame sees the confirm.
  EXPECT_EQ(Frame(kInputConfirm), 10);
  EXPECT_EQ(MemberCursorOpen, 0);
  EXPECT_NE(InputEdge & kInputConfirm, 0);
}

TEST_F(MemberSelectTest, ADirectionOpensTheCursorWhereItWas) {
  MemberCursor = 3;
  // With the cursor already open, down from slot 3 would go to 5.
  EXPECT_EQ(Frame(kDown), 13);
  EXPECT_EQ(MemberCursor, 3);
  EXPECT_EQ(MemberCursorOpen, 1);
}

TEST_F(MemberSelectTest, KeysMoveTheCursorOverTheTwoColumnsOfPanels) {
  struct Case {
    int32_t from;
    uint16_t key;
    int32_t to;
  };
  // Slots run across two columns, so up and down change the slot by 2, and left and right by 1
  // within a row. Two directions together do not move it, and the sound plays even when the cursor
  // stays.
  const Case cases[] = {{0, kUp, 0},         {1, kUp, 1},           {2, kUp, 0},    {5, kUp, 3},
                        {4, kDown, 4},       {5, kDown, 5},         {0, kDown, 2},  {3, kDown, 5},
                        {0, kLeft, 0},       {3, kLeft, 2},         {4, kRight, 5}, {5, kRight, 5},
                        {2, kUp | kLeft, 2}, {3, kDown | kRight, 3}};
  for (const Case& c : cases) {
    MemberCursorOpen = 1;
    MemberCursor = c.from;
    Sounds().clear();
    EXPECT_EQ(Frame(c.key), 10 + c.to) << c.from << " " << c.key;
    EXPECT_EQ(MemberCursor, c.to);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{0});
    EXPECT_EQ(PanelHighlight[static_cast<size_t>(c.to)], kPanelCommanded);
  }
}

TEST_F(MemberSelectTest, CancelClosesTheCursorAndIsTakenAway) {
  MemberCursorOpen = 1;
  MemberCursor = 2;
  EXPECT_EQ(Frame(kInputCancel), kNoMemberSelected);
  EXPECT_EQ(MemberCursorOpen, 0);
  // Unlike the confirm that chooses a member, the cancel that closes the cursor is not passed on.
  EXPECT_EQ(InputEdge & kInputCancel, 0);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{2});
  EXPECT_EQ(Marked(2), 0);
}

TEST_F(MemberSelectTest, AMemberThatCannotActGivesMinusTwo) {
  struct Case {
    uint32_t hp;
    uint32_t status;
    int32_t result;
  };
  // HP 0 or one of the status bits 0x0002, 0x0004, 0x0008, 0x1000 and 0x2000 gives -2. The value
  // 0x4FF1 sets the other bits below 0x8000 together and still gives the id.
  const Case cases[] = {{1, 0, 11},      {0, 0, -2},      {5, 0x0002, -2},
                        {5, 0x0004, -2}, {5, 0x0008, -2}, {5, 0x1000, -2},
                        {5, 0x2000, -2}, {5, 0x0001, 11}, {5, 0x4FF1, 11}};
  for (const Case& c : cases) {
    BattleChars[1].SetU32(BC::kHp, c.hp);
    BattleChars[1].SetU32(BC::kStatus, c.status);
    MemberCursorOpen = 1;
    MemberCursor = 1;
    EXPECT_EQ(Frame(0), c.result) << c.hp << " " << c.status;
    EXPECT_EQ(Marked(1), kActorMarkPointed);
  }
  // An empty party slot under the cursor: -2, and a confirm leaves the cursor open.
  CurrentState.SetI32(GS::PartySlot(5), -1);
  MemberCursor = 5;
  EXPECT_EQ(Frame(kInputConfirm), kMemberCannotAct);
  EXPECT_EQ(MemberCursorOpen, 1);
}

TEST_F(MemberSelectTest, TheNextBattleStartsOnSlotZeroWithTheCursorAsItWas) {
  MemberCursorOpen = 1;
  MemberCursor = 3;
  ClearCommandMemory();
  EXPECT_EQ(MemberCursor, 0);
  EXPECT_EQ(MemberCursorOpen, 1);
}

// Slot s's panel: x 36 (left column) or 392, y 374, 409 or 444; 216 x 35 with both edges.
TEST_F(MemberSelectTest, ThePointerOverAPanelPicksItsMember) {
  struct Case {
    int32_t x, y, result;
  };
  // Neighbouring rows share a line, since both edges count: y = 409 ends row 0 (374 + 35) and
  // starts row 1. The lower slot gets it, so (252, 409) gives 10, not 12.
  const Case cases[] = {{36, 374, 10},  {252, 409, 10}, {253, 400, -1}, {35, 400, -1},
                        {392, 374, 11}, {608, 409, 11}, {609, 400, -1}, {36, 410, 12},
                        {400, 479, 15}, {150, 479, 14}, {150, 373, -1}};
  for (const Case& c : cases) EXPECT_EQ(PointAt(c.x, c.y), c.result) << c.x << ", " << c.y;
  EXPECT_EQ(PointAt(100, 420), 12);
  EXPECT_EQ(PanelHighlight[2], kPanelCommanded);
  EXPECT_EQ(Marked(2), kActorMarkPointed);
}

// Each cause is undone before the next, so one at a time stops the pick. For status 0x2000 the
// pointer finds no member, where the key cursor gives -2.
TEST_F(MemberSelectTest, ThePanelOfAnEmptyOrAbsentSlotPicksNothing) {
  BattleChars[3].SetU16(BC::kIdWord, 3 | BC::kAbsent);
  EXPECT_EQ(PointAt(400, 420), kNoMemberSelected);
  BattleChars[3].SetU16(BC::kIdWord, 3 | BC::kPartySide | BC::kThirdSide);
  EXPECT_EQ(PointAt(400, 420), kNoMemberSelected);
  BattleChars[3].SetU16(BC::kIdWord, 3 | BC::kPartySide);
  SetActorField(3, GS::kActorFlags, 0x02);
  EXPECT_EQ(PointAt(400, 420), kNoMemberSelected);
  SetActorField(3, GS::kActorFlags, 0);
  BattleChars[3].SetU32(BC::kStatus, 0x2000);
  EXPECT_EQ(PointAt(400, 420), kNoMemberSelected);
}

// A member of size class 2 and height 2 on field cell (x, y): left < px <= left + 16 with left
// = 32 + 16 x, and top < py <= top + 32 with top = 16 y.
TEST_F(MemberSelectTest, ThePointerOverTheFieldPicksALivingMemberByItsBox) {
  // Slot 0 on (4, 10): box 96 < px <= 112, 160 < py <= 192.
  EXPECT_EQ(PointAt(97, 161), 10);
  EXPECT_EQ(PointAt(112, 192), 10);
  EXPECT_EQ(PointAt(96, 170), kNoMemberSelected);
  EXPECT_EQ(PointAt(100, 160), kNoMemberSelected);
  EXPECT_EQ(PointAt(113, 170), kNoMemberSelected);
  EXPECT_EQ(PointAt(100, 193), kNoMemberSelected);
  // Never an enemy, never a member that cannot act.
  Enemy(6, {20, 5});
  // This point is inside the enemy's box, 352 < px <= 368 and 80 < py <= 112, so a miss here is
  // not a matter of position.
  EXPECT_EQ(PointAt(356, 90), kNoMemberSelected);
  BattleChars[0].SetU32(BC::kHp, 0);
  EXPECT_EQ(PointAt(100, 170), kNoMemberSelected);
}

TEST_F(MemberSelectTest, OverlappingBoxesGoToTheNearerCentreAndTiesToTheLowerSlot) {
  // Slot 0 of class 4 on (5, 10): box 96 < px <= 144, centre (120, 176). Slot 1 of class 2 on
  // (4, 10): box 96 < px <= 112, centre (104, 176).
  BattleFieldTest::MoveBody(0, {5, 10});
  SetActorField(0, GS::kActorSizeClass, 4);
  BattleFieldTest::MoveBody(1, {4, 10});
  EXPECT_EQ(PointAt(105, 176), 11);  // 1 against 15
  // Horizontal and vertical distances are added: 1 + 15 for slot 1 against 15 + 15 for slot 0.
  EXPECT_EQ(PointAt(105, 161), 11);  // 16 against 30
  EXPECT_EQ(PointAt(112, 176), 10);  // 8 against 8
  EXPECT_EQ(PointAt(113, 176), 10);  // only slot 0's box
}

TEST_F(MemberSelectTest, TheBoxesFollowTheSizeClassHeightAndLift) {
  struct Case {
    uint32_t size_class;
    int32_t left, width;
  };
  // On cell (10, 5): left = 32 + 16 (10 + column offset).
  const Case cases[] = {{0, 192, 32}, {2, 192, 16}, {3, 208, 16}, {4, 176, 48},
                        {8, 176, 64}, {9, 160, 96}, {11, 192, 32}};
  BattleFieldTest::MoveBody(0, {10, 5});
  // Column 10 alone gives 192. Class 3 starts one column to the right at 208, classes 4 and 8 one
  // to the left at 176, class 9 two to the left at 160.
  for (const Case& c : cases) {
    // The class is in the low four bits; 0x30 is set to show that those higher bits do not change
    // the box.
    SetActorField(0, GS::kActorSizeClass, 0x30 | c.size_class);
    const ActorHitBox box = HitBoxOf(BattleChars[0]);
    EXPECT_EQ(box.left, c.left) << c.size_class;
    EXPECT_EQ(box.width, c.width) << c.size_class;
  }
  // The bottom edge stays put as the height grows: 2 cells span 80 to 112, 3 span 64 to 112. The
  // lift of 5 then moves the top to 59 and leaves the height at 48.
  BattleChars[0].SetU16(BC::kBodyHeight, 3);
  SetActorField(0, GS::kActorFineZ, 5);
  const ActorHitBox box = HitBoxOf(BattleChars[0]);
  EXPECT_EQ(box.top, 16 * 5 - 16 - 5);
  EXPECT_EQ(box.height, 48);
}

TEST_F(MemberSelectTest, ClearingTheMarksLeavesTheRestOfEachWord) {
  // The marks are 0x8000 and 0x4000, so 0xC123 becomes 0x0123. Record 15 is given flags 0 so that
  // it counts as in use; record 14 is left free.
  SetActorField(0, GS::kActorDrawVariant, 0xC123);
  SetActorField(1, GS::kActorDrawVariant, 0x4000);
  SetActorField(15, GS::kActorDrawVariant, 0x8000);
  SetActorField(15, GS::kActorFlags, 0);
  SetActorField(14, GS::kActorDrawVariant, 0x8000);  // a free record is left alone
  SetActorField(16, GS::kActorFlags, 0);
  SetActorField(16, GS::kActorDrawVariant, 0x8000);  // past the battle's records
  EnemyPanels[0].border = 1;
  EnemyPanels[7].border = 1;
  PanelHighlight = {3, 2, 1, 0, 2, 3};
  ClearBattleMarks();
  EXPECT_EQ(ActorField(0, GS::kActorDrawVariant), 0x0123);
  EXPECT_EQ(ActorField(1, GS::kActorDrawVariant), 0);
  EXPECT_EQ(ActorField(15, GS::kActorDrawVariant), 0);
  EXPECT_EQ(ActorField(14, GS::kActorDrawVariant), 0x8000);
  EXPECT_EQ(ActorField(16, GS::kActorDrawVariant), 0x8000);
  EXPECT_EQ(EnemyPanels[0].border, 0);
  EXPECT_EQ(EnemyPanels[7].border, 0);
  // Bit 1 is cleared in each word and bit 0 kept, so 3 becomes 1 and 2 becomes 0.
  EXPECT_EQ(PanelHighlight, (std::array<uint32_t, 6>{1, 0, 1, 0, 0, 1}));
}

}  // namespace
}  // namespace zr3
