#include "battle/commands/target_pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/combat/enemy_panels.h"
#include "battle/commands/battle_marks.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_hooks.h"
#include "engine/game_mode.h"
#include "field/view/status_panels.h"
#include "tests/support/battle_field.h"
#include "tests/support/battle_globals.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/input_globals.h"

namespace zr3 {
namespace {

constexpr int32_t kCommander = 4;  // character id of the member in party slot 0
constexpr uint16_t kParty = BattleChar::kPartySide;
constexpr uint16_t kEnemy = BattleChar::kEnemySide;
constexpr int32_t kCursorMark = 0x8000;
constexpr int32_t kCommandedMark = 0x4000;

// The battle field at (40, 30) of the field map; party slot 0 holds the commander at cell (10,
// 10); every other participant is placed by the test. Enemy panel j lies at (500, 100 + 40 j).
class PickerTest : public CampTest {
  SavedInputGlobals saved_input_;
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override {
    CampTest::SetUp();
    SetGameMode(2);
    BattleOriginX = kBattleOriginAt.x;
    BattleOriginY = kBattleOriginAt.y;
    BattleFieldTest::ClearSlots();
    ClearFieldPlanes();
    BattleFieldTest::DrawBattleField(OpenBattleField());
    for (size_t j = 0; j < EnemyPanels.size(); ++j) {
      EnemyPanels[j].SetBox(500, 100 + 40 * static_cast<int32_t>(j), 10, 10, PackedText());
    }
    Put(0, kParty, {10, 10});
    CurrentState.SetI32(GameState::PartySlot(0), kCommander);
  }

  // A participant in slot s at cell c, 2 cells tall.
  static BattleChar& Put(size_t s, uint16_t side, FieldCell c, uint32_t size_class = 2) {
    BattleChar& who = BattleFieldTest::Place(s, side, c, size_class);
    who.SetU16(BattleChar::kBodyHeight, 2);
    return who;
  }
  static int32_t Display(uint32_t record) {
    return ActorField(record, GameState::kActorDrawVariant);
  }
  static int Pick(uint16_t mask, uint8_t allow = 0, uint8_t item = 0, uint8_t magic = 0) {
    return SelectBattleTarget(kCommander, mask, allow, item, magic);
  }
};

// ---- The target picker by keys

TEST_F(PickerTest, EnemyKeysStartOnSlot6AndWrapOverTheEnemyCount) {
  for (size_t s : {6u, 7u, 8u}) Put(s, kEnemy, {20, static_cast<int32_t>(2 * s)});
  struct Case {
    std::vector<const char*> keys;
    int slot;
  };
  const Case cases[] = {
      {{"up"}, 6},                     // from no cursor any direction gives 6
      {{"right"}, 6},                  //
      {{"up", "up"}, 8},               // below 6 wraps to E + 5
      {{"up", "up", "down"}, 6},       // past E + 5 wraps to 6
      {{"down", "down", "down"}, 8},   //
      {{"down", "right"}, 8},          // right: the last enemy
      {{"down", "right", "left"}, 6},  // left: the first
  };
  for (const Case& c : cases) {
    std::vector<const char*> keys = c.keys;
    keys.push_back("return");
    Sounds().clear();
    ASSERT_TRUE(Script(Keys(keys)));
    EXPECT_EQ(Pick(kEnemy), c.slot + 1) << c.keys.size() << " keys, first " << c.keys[0];
    std::vector<int32_t> expected(c.keys.size(), 0);
    expected.push_back(1);
    EXPECT_EQ(Sounds(), expected);
    Settle();
  }
  // A diagonal leaves the cursor where it is (with the cursor sound).
  ASSERT_TRUE(Script({{300, "key-down down"},
                      {340, "key-up down"},
                      {700, "key-down up"},
                      {700, "key-down right"},
                      {740, "key-up up"},
                      {740, "key-up right"},
                      {1100, "key-down return"},
                      {1140, "key-up return"}}));
  EXPECT_EQ(Pick(kEnemy), 7);
}

TEST_F(PickerTest, MemberKeysMoveByRowsAndColumnsAndStopAtTheEdges) {
  for (size_t s = 1; s < 6; ++s) Put(s, kParty, {static_cast<int32_t>(2 + 2 * s), 4});
  struct Case {
    std::vector<const char*> keys;
    int slot;
  };
  const Case cases[] = {
      {{"down"}, 0},
      {{"left", "up"}, 0},             // up from the top row stays
      {{"left", "right", "left"}, 0},  // left in the left column clears bit 0
      {{"up", "right", "right"}, 1},   // right in the right column stays
      {{"up", "down", "down"}, 4},
      {{"up", "down", "down", "down"}, 4},  // down from the bottom row stays
      {{"up", "down", "down", "right"}, 5},
      {{"up", "right", "down", "down", "up"}, 3},
  };
  for (const Case& c : cases) {
    std::vector<const char*> keys = c.keys;
    keys.push_back("return");
    ASSERT_TRUE(Script(Keys(keys)));
    EXPECT_EQ(Pick(kParty), c.slot + 1) << c.keys.size() << " keys, last " << c.keys.back();
    Settle();
  }
}

TEST_F(PickerTest, ConfirmIsRefusedForInvalidOrProtectedParticipantsAndCancelGivesMinus2) {
  BattleChar& fallen = Put(6, kEnemy, {20, 4});
  BattleChar& shielded = Put(7, kEnemy, {20, 8});
  fallen.SetU32(BattleChar::kHp, 0);
  shielded.SetU16(BattleChar::kBattleFlags, BattleFlag::kUntargetable);
  struct Case {
    std::vector<const char*> keys;
    uint8_t allow;
    int result;
    std::vector<int32_t> sounds;
  };
  const Case cases[] = {
      {{"down", "return", "escape"}, 0, -2, {0, 3, 2}},  // HP 0: not valid
      {{"down", "down", "return", "escape"}, 0, -2, {0, 0, 3, 2}},
      {{"down", "down", "return"}, 1, 8, {0, 0, 1}},  // a protected target allowed
      {{"return", "escape"}, 0, -2, {2}},             // confirm without a cursor does nothing
  };
  for (const Case& c : cases) {
    Sounds().clear();
    ASSERT_TRUE(Script(Keys(c.keys)));
    EXPECT_EQ(Pick(kEnemy, c.allow), c.result) << c.keys.size() << " keys";
    EXPECT_EQ(Sounds(), c.sounds) << c.keys.size() << " keys";
    Settle();
  }
}

TEST_F(PickerTest, ItemAndMagicTestsDecideWhichMembersMayBeConfirmed) {
  Put(1, kParty, {14, 10}).SetU32(BattleChar::kHp, 0);
  struct Case {
    uint8_t item_test, magic_test;
    int32_t in_use;  // item or magic
    const char* column_key;
    int result;
  };
  const Case cases[] = {
      {1, 0, 312, "right", 2},  // a revival: only the fallen member
      {1, 0, 312, "left", -2},  //
      {0, 1, 35, "right", 2},   // the revival magic
      {0, 1, 35, "left", -2},   //
      {0, 0, 0, "right", -2},   // no test: HP must not be 0
      {0, 0, 0, "left", 1},     //
  };
  for (const Case& c : cases) {
    CurrentState.SetI32(0xF4, c.item_test ? c.in_use : 0);
    CurrentState.SetI32(0xF8, c.magic_test ? c.in_use : 0);
    ASSERT_TRUE(Script(Keys({"down", c.column_key, "return", "escape"})));
    EXPECT_EQ(Pick(kParty, 0, c.item_test, c.magic_test), c.result)
        << c.in_use << " " << c.column_key;
    Settle();
  }
}

// The blink of an enemy's panel border: on from the key press for ten frames, then eleven off,
// eleven on.
std::vector<uint8_t> Borders;
void RecordBorder(const platform::headless::PresentRecord&) {
  Borders.push_back(EnemyPanels[0].border);
}

TEST_F(PickerTest, TheTargetIsMarkedAndTheEnemyPanelBlinksEvery11Frames) {
  Put(6, kEnemy, {20, 4});
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(2000, "escape"))));
  platform::headless::SetPresentObserver(RecordBorder);
  Borders.clear();
  EXPECT_EQ(Pick(kEnemy), -2);
  platform::headless::SetPresentObserver(nullptr);
  const auto on = std::find(Borders.begin(), Borders.end(), 1);
  ASSERT_GE(Borders.end() - on, 32);
  EXPECT_EQ(std::vector<uint8_t>(on, on + 32),
            std::vector<uint8_t>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  // Leaving clears the marks and marks the commanding member.
  EXPECT_EQ(EnemyPanels[0].border, 0);
  EXPECT_EQ(Display(6) & (kCursorMark | kCommandedMark), 0);
  EXPECT_EQ(Display(0) & kCursorMark, kCursorMark);
}

TEST_F(PickerTest, AMemberUnderTheCursorGetsItsPanelMarkAndItsActorMark) {
  Put(1, kParty, {14, 10});
  ASSERT_TRUE(Script(Presses(Press(300, "right"), Press(700, "right"), Press(1400, "escape"))));
  static uint32_t panel = 0;
  static int32_t display = 0;
  platform::headless::SetPresentObserver([](const platform::headless::PresentRecord&) {
    panel |= PanelHighlight[1];
    display |= ActorField(1, GameState::kActorDrawVariant);
  });
  EXPECT_EQ(Pick(kParty), -2);
  platform::headless::SetPresentObserver(nullptr);
  EXPECT_EQ(panel & kPanelTargeted, kPanelTargeted);
  EXPECT_EQ(display & kCursorMark, kCursorMark);
  EXPECT_EQ(PanelHighlight[1] & kPanelTargeted, 0u);
}

// ---- The target picker by pointer

ScriptLines ClickAt(int x, int y, uint32_t at = 300) {
  return {{at, "move " + std::to_string(x) + " " + std::to_string(y)},
          {at + 200, "mouse-down left"},
          {at + 240, "mouse-up left"}};
}

TEST_F(PickerTest, ThePointerPicksByPanelsThenByActorHitBoxes) {
  Put(6, kEnemy, {30, 2});
  Put(7, kEnemy, {24, 12});
  // Slot 8 at cell (20, 10), class 2, 2 cells tall: left = (0 - 40 + 2) x 16 + 60 x 16 = 352,
  // top = (2 - 2 - 30) x 16 + 40 x 16 = 160; the box is 352 < x <= 368, 160 < y <= 192.
  Put(8, kEnemy, {20, 10});
  struct Case {
    uint16_t mask;
    int x, y;
    int result;
  };
  const Case cases[] = {
      {kEnemy, 360, 180, 9},  {kEnemy, 368, 192, 9},   // the box's far edges belong to it
      {kEnemy, 352, 180, -2}, {kEnemy, 360, 160, -2},  // its near edges do not
      {kEnemy, 504, 144, 8},  {kEnemy, 607, 171, 8},   // enemy panel 1 (slot 7), both ends
      {kEnemy, 608, 144, -2},                          // past it
      {kEnemy, 40, 380, -2},                           // a member's panel, enemies wanted
      {kParty, 36, 374, 1},   {kParty, 252, 409, 1},   // party panel 0, both corners
      {kParty, 253, 380, -2}, {kParty, 360, 180, -2},  // past it; an enemy's body
  };
  for (const Case& c : cases) {
    ScriptLines script = ClickAt(c.x, c.y);
    script.push_back({900, "mouse-down right"});
    script.push_back({940, "mouse-up right"});
    ASSERT_TRUE(Script(script));
    EXPECT_EQ(Pick(c.mask), c.result) << c.x << ", " << c.y;
    Settle();
  }
}

TEST_F(PickerTest, OverlappingHitBoxesGoToTheNearestCentreAndLeavingThemClearsTheCursor) {
  // Slot 7 class 4 at (20, 10): 336 < x <= 384; slot 8 class 2 at (21, 10): 368 < x <= 384.
  Put(7, kEnemy, {20, 10}, 4);
  Put(8, kEnemy, {21, 10});
  ASSERT_TRUE(Script(ClickAt(370, 180)));  // centres 360 and 376
  EXPECT_EQ(Pick(kEnemy), 9);
  Settle();
  ASSERT_TRUE(Script(ClickAt(340, 180)));
  EXPECT_EQ(Pick(kEnemy), 8);
  Settle();
  Sounds().clear();
  ASSERT_TRUE(Script({{300, "move 370 180"},
                      {400, "move 200 300"},
                      {500, "mouse-down left"},
                      {540, "mouse-up left"},
                      {900, "mouse-down right"},
                      {940, "mouse-up right"}}));
  EXPECT_EQ(Pick(kEnemy), -2);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({2}));
}

// ---- The destination picker

class DestinationTest : public PickerTest {
 protected:
  static constexpr int32_t kMarker = kFirstEffectSprite;  // the first free record
  // The centre of field cell (x, y) on the screen.
  static int CellX(int x) { return 32 + 16 * x + 8; }
  static int CellY(int y) { return 16 + 16 * y + 8; }
};

TEST_F(DestinationTest, TheFirstFrameTakesTheMembersCellAndKeysStepFromIt) {
  struct Case {
    std::vector<const char*> keys;
    int32_t radius;
    uint16_t result;
    std::vector<int32_t> sounds;
  };
  const Case cases[] = {
      {{"return"}, -1, 0x0A0A, {1}},  // the move command may stay
      {{"return", "right", "return"}, 8, 0x0B0A, {3, 1}},
      {{"up", "left", "return"}, 8, 0x0909, {1}},
      {{"escape"}, -1, 0xFFFF, {2}},
  };
  for (const Case& c : cases) {
    Sounds().clear();
    ASSERT_TRUE(Script(Keys(c.keys)));
    EXPECT_EQ(SelectMoveDestination(kCommander, c.radius), c.result) << c.keys.size();
    EXPECT_EQ(Sounds(), c.sounds) << c.keys.size();
    EXPECT_EQ(Display(0) & (kCursorMark | kCommandedMark), kCursorMark | kCommandedMark);
    Settle();
  }
}

TEST_F(DestinationTest, ACellOffTheMoveAreaIsRefused) {
  // A wall down column 15: the member cannot reach the cells to the right of it.
  std::vector<std::string> rows = OpenBattleField();
  for (std::string& row : rows) row[15] = '#';
  BattleFieldTest::DrawBattleField(rows);
  Sounds().clear();
  ScriptLines script = ClickAt(CellX(20), CellY(10));
  const ScriptLines second = ClickAt(CellX(9), CellY(10), 1000);
  script.insert(script.end(), second.begin(), second.end());
  ASSERT_TRUE(Script(script));
  EXPECT_EQ(SelectMoveDestination(kCommander, -1), 0x090A);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({3, 1}));
}

TEST_F(DestinationTest, ThePointerPicksTheCellUnderItAndColumn35CountsAs34) {
  struct Case {
    int x, y;
    uint16_t result;
  };
  // Cell (x, y) lies at (32 + 16 x, 16 + 16 y).
  const Case cases[] = {
      {32, 16, 0x0000},
      {32 + 16 * 35 + 15, 16 + 16 * 21 + 15, 0x2215},
      {32 + 16 * 34, 100, 0x2205},
      {32 + 16 * 5 + 8, 16 + 16 * 7, 0x0507},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(ClickAt(c.x, c.y)));
    EXPECT_EQ(SelectMoveDestination(kCommander, -1), c.result) << c.x << ", " << c.y;
    Settle();
  }
}

TEST_F(DestinationTest, APointerOffTheFieldIsIgnoredAndTheMarkerFollowsTheCursor) {
  Sounds().clear();
  // A click in the frame the pointer went to column 36 is ignored.
  ASSERT_TRUE(Script({{300, "move 608 200"},
                      {300, "mouse-down left"},
                      {340, "mouse-up left"},
                      {900, "mouse-down right"},
                      {940, "mouse-up right"}}));
  EXPECT_EQ(SelectMoveDestination(kCommander, -1), 0xFFFF);
  EXPECT_EQ(Sounds(), std::vector<int32_t>({2}));
  // The cursor stayed on the member's cell, and so did the marker.
  using F = GameState;
  EXPECT_EQ(ActorField(kMarker, F::kActorX), 50);
  EXPECT_EQ(ActorField(kMarker, F::kActorY), 40);
  EXPECT_EQ(ActorField(kMarker, F::kActorFineX), 800);
  EXPECT_EQ(ActorField(kMarker, F::kActorFineY), 640);
  EXPECT_EQ(ActorField(kMarker, F::kActorSpriteBase), 0x590);
  EXPECT_EQ(ActorField(kMarker, F::kActorPattern), 2);       // the size class
  EXPECT_EQ(ActorField(kMarker, F::kActorTileBank), 0x280);  // its display value
  // The copy keeps the member's word, with the commanded mark set just before.
  EXPECT_EQ(ActorField(kMarker, F::kActorDrawVariant), kActorMarkCommanded);
  EXPECT_EQ(ActorField(kMarker, F::kActorNextLinked), -1);
  EXPECT_EQ(ActorField(kMarker, F::kActorFlags), 0x80) << "freed";
  Settle();

  ASSERT_TRUE(Script(Keys({"right", "right", "escape"})));
  SelectMoveDestination(kCommander, -1);
  EXPECT_EQ(ActorField(kMarker, F::kActorX), 52);
  EXPECT_EQ(ActorField(kMarker, F::kActorFineX), 52 * 16);
}

TEST_F(DestinationTest, TheMagicHookReachesThePickerAndAStrangerGetsNone) {
  ASSERT_TRUE(Script(Keys({"right", "return"})));
  BattleChars[0].SetU16(BattleChar::kNameIndex, kCommander);
  EXPECT_EQ(MagicHooks.select_move_destination(BattleChars[0], 8), 0x0B0Au);
  Settle();
  EXPECT_EQ(SelectMoveDestination(9, -1), 0xFFFF);
}

}  // namespace
}  // namespace zr3
