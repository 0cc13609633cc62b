// The battle set-up: the party in its slots with the equipment's bonuses and effects, the move
// lists, and the walk into formation around the leader.
#include "battle/flow/battle_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/battle_main.h"
#include "battle/combat/enemy_panels.h"
#include "battle/data/battle_data.h"
#include "battle/flow/battle_messages.h"
#include "battle/grid/battle_bodies.h"
#include "engine/camera.h"
#include "engine/frame_step.h"
#include "engine/random.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "platform/headless/headless.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/battle_field.h"
#include "tests/support/battle_globals.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/ui_fixture.h"
#include "tools/battle_data_builder.h"
#include "tools/content_tables.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

class BattleSetupTest : public UiTest {
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallItemTables();
    InstallMagicTables();
    ClearFieldPlanes();
    ClearParty();
    BattleOriginX = kBattleOriginAt.x;
    BattleOriginY = kBattleOriginAt.y;
    // The field's walking limits: the whole field map.
    CurrentState.SetI32(GS::kScrollRight, 124);
    CurrentState.SetI32(GS::kScrollBottom, 116);
    SetCameraBounds();
  }

  // A fresh game state with an empty party and empty battle slots.
  static void ClearParty() {
    CurrentState = GameState();
    for (size_t s = 0; s < GS::kPartySlotCount; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
    BattleFieldTest::ClearSlots();
  }

  // Member m in party slot s with its record in the battle slot.
  static BattleChar& Join(size_t s, int32_t m, uint32_t hp = 10) {
    CurrentState.SetI32(GS::PartySlot(s), m);
    CurrentState.SetU16(GS::Member(static_cast<size_t>(m)) + BC::kLevel, 1);
    BattleChar& c = BattleChars[s];
    c = BattleChar();
    c.SetU16(BC::kIdWord, static_cast<uint16_t>(s | BC::kPartySide));
    c.SetI32(BC::kActorLink, BC::kNoBody);
    c.SetU32(BC::kHp, hp);
    c.SetU8(BC::kSpeedClass, 4);
    return c;
  }
  static void Wear(int32_t m, size_t slot, uint16_t item) {
    CurrentState.SetU16(GS::EquipSlot(slot, static_cast<size_t>(m)), item);
  }
};

TEST_F(BattleSetupTest, EquipmentAndStonesGiveTheirEffectsAtTheStart) {
  BattleChar& a = Join(0, 0);
  Wear(0, 0, 226);
  Wear(0, 1, 236);
  Wear(0, 3, 285);
  CurrentState.SetU32(GS::GemSlot(0, 2), 184);
  CurrentState.SetU32(GS::GemSlot(0, 3), 199);
  BattleChar& b = Join(1, 3);
  Wear(3, 0, 17);
  Wear(3, 1, 435);
  Wear(3, 3, 275);
  BattleChar& c = Join(2, 4, 0);  // starts fallen
  Wear(4, 1, 156);
  StartBattleActors();

  EXPECT_EQ(a.U8(BC::kMoves), 209);
  EXPECT_EQ(a.U8(BC::kElementClass), 1);
  EXPECT_EQ(a.U32(BC::kElementMask), (1u << 18) | (1u << 16));  // elements 3 and 1
  EXPECT_EQ(a.U32(BC::kStatus), 0x0400u);
  EXPECT_EQ(b.U8(BC::kMoves), 196);
  EXPECT_EQ(b.U8(BC::kMoves + 1), 99);
  EXPECT_EQ(b.U32(BC::kStatus), 0x4000u);
  EXPECT_EQ(c.U32(BC::kStatus), 0x0200u);
  EXPECT_EQ(c.U16(BC::kBattleFlags) & 0xC0, BattleFlag::kDead | BattleFlag::kDying);
  EXPECT_EQ(c.U8(BC::kState), 10);
  for (const BattleChar* p : {&a, &b, &c}) {
    EXPECT_EQ(p->U16(BC::kControl) & 0x05, 0x05);
    EXPECT_GE(p->U16(BC::kWait), 48);
    EXPECT_LE(p->U16(BC::kWait), 48 + 4);
    EXPECT_EQ(p->U16(BC::kTarget), BC::kNone);
  }
}

// Each participant but the third side's starts from a clean command and state with a wait of
// 48 + Random(speed class + 1); its body's animation counter (+0x24) is cleared and its phase
// drawn in 0 to period. One with HP 0 starts collapsed, its body ignored by collisions.
TEST_F(BattleSetupTest, ParticipantsStartFromACleanStateWithTheirWaitsAndPhasesDrawn) {
  BattleChar& member = BattleFieldTest::Place(0, BC::kPartySide, {4, 4});
  BattleChar& enemy = BattleFieldTest::Place(6, BC::kEnemySide, {8, 4});
  BattleChar& fallen = BattleFieldTest::Place(7, BC::kEnemySide, {12, 4});
  BattleChar& scripted = BattleFieldTest::Place(14, BC::kEnemySide | BC::kThirdSide, {16, 4});
  fallen.SetU32(BC::kHp, 0);
  for (BattleChar* c : {&member, &enemy, &fallen, &scripted}) {
    c->SetU16(BC::kControl, 0x10);
    c->SetU8(BC::kState, 21);
    c->SetU8(BC::kNextState, 30);
    for (size_t f : {BC::kCommand, BC::kMove, BC::kSavedMove, BC::kCommandParam, BC::kStateFrame,
                     BC::kTarget, BC::kSavedTarget, BC::kCommandTarget}) {
      c->SetU16(f, 3);
    }
    const auto k = static_cast<uint32_t>(BodyOf(*c));
    SetActorField(k, GS::kActorArrivals, 37);
    SetActorField(k, GS::kActorAnimPeriod, 14);
    SetActorField(k, GS::kActorAnimCountdown, 99);
  }
  RandomState = 2024;
  std::vector<uint32_t> draws;  // wait, then phase, for slots 0, 6 and 7
  for (int i = 0; i < 3; ++i) {
    draws.push_back(48 + Random(6));
    draws.push_back(Random(15));
  }
  RandomState = 2024;
  StartBattleActors();

  size_t d = 0;
  for (BattleChar* c : {&member, &enemy, &fallen}) {
    const size_t slot = c->U16(BC::kIdWord) & 0x0F;
    const auto k = static_cast<uint32_t>(slot);
    EXPECT_EQ(c->U16(BC::kControl), 0x15) << slot;
    EXPECT_EQ(c->U8(BC::kNextState), 0) << slot;
    for (size_t f : {BC::kCommand, BC::kMove, BC::kSavedMove, BC::kCommandParam, BC::kStateFrame}) {
      EXPECT_EQ(c->U16(f), 0) << slot << " field " << f;
    }
    for (size_t f : {BC::kTarget, BC::kSavedTarget, BC::kCommandTarget}) {
      EXPECT_EQ(c->U16(f), BC::kNone) << slot << " field " << f;
    }
    EXPECT_EQ(c->U16(BC::kWait), draws[d++]) << slot;
    EXPECT_EQ(ActorField(k, GS::kActorAnimCountdown), draws[d++]) << slot;
    EXPECT_EQ(ActorField(k, GS::kActorArrivals), 0) << slot;
  }
  EXPECT_EQ(member.U8(BC::kState), 0);
  EXPECT_EQ(enemy.U8(BC::kState), 0);
  EXPECT_EQ(fallen.U8(BC::kState), 10);
  EXPECT_EQ(fallen.U16(BC::kBattleFlags), 0xC0 | 0x10);  // 0x10: a state was set
  EXPECT_EQ(ActorField(7, GS::kActorFlags), 0x20);
  EXPECT_EQ(ActorField(7, GS::kActorPattern), 20);
  EXPECT_EQ(ActorField(6, GS::kActorFlags), 0);
  // The third side is left to its behaviour and the scripts.
  EXPECT_EQ(scripted.U8(BC::kState), 21);
  EXPECT_EQ(scripted.U16(BC::kControl), 0x10);
  EXPECT_EQ(ActorField(14, GS::kActorArrivals), 37);
  EXPECT_EQ(ActorField(14, GS::kActorAnimCountdown), 99);
}

// What one item or stone gives at the battle start, field by field.
struct StartEffect {
  uint8_t on_hit = 0;
  uint8_t self_cast = 0;
  uint32_t status = 0;
  uint8_t element_class = 0;
  uint32_t element_mask = 0;
  bool operator==(const StartEffect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const StartEffect& e) {
  return os << "on-hit " << int{e.on_hit} << ", self-cast " << int{e.self_cast} << ", status 0x"
            << std::hex << e.status << ", element class " << std::dec << int{e.element_class}
            << ", element mask 0x" << std::hex << e.element_mask << std::dec;
}

StartEffect EffectOf(const BattleChar& c) {
  return {c.U8(BC::kMoves), c.U8(BC::kMoves + 1), c.U32(BC::kStatus), c.U8(BC::kElementClass),
          c.U32(BC::kElementMask)};
}

StartEffect OnHit(uint8_t code) {
  return {.on_hit = code};
}
StartEffect Status(uint32_t bits) {
  return {.status = bits};
}
StartEffect ElementClass(uint8_t n) {
  return {.element_class = n};
}
// Resistance to element n: element-mask bit 16 + (n - 1).
StartEffect Resists(int n) {
  return {.element_mask = 1u << (15 + n)};
}

// Every item of the equipment table, alone in the equipment slot it is listed for (1 weapon, 2,
// 4), worn by member 0.
TEST_F(BattleSetupTest, EveryListedItemGivesItsEffectInItsSlot) {
  struct Case {
    size_t slot;  // 1 to 4
    uint16_t item;
    StartEffect want;
  };
  const Case cases[] = {
      {1, 17, OnHit(196)},         {1, 18, OnHit(203)},       {1, 126, OnHit(203)},
      {1, 136, OnHit(203)},        {1, 227, OnHit(203)},      {1, 220, OnHit(201)},
      {1, 221, OnHit(207)},        {1, 430, OnHit(207)},      {1, 222, OnHit(202)},
      {1, 431, OnHit(202)},        {1, 223, OnHit(204)},      {1, 228, OnHit(204)},
      {1, 225, OnHit(205)},        {1, 226, OnHit(209)},      {1, 230, OnHit(206)},
      {1, 432, OnHit(206)},        {1, 231, OnHit(210)},      {1, 232, OnHit(208)},
      {1, 433, OnHit(208)},        {2, 156, Status(0x0200)},  {2, 235, {.self_cast = 99}},
      {2, 435, {.self_cast = 99}}, {2, 236, ElementClass(1)}, {2, 436, ElementClass(1)},
      {2, 237, ElementClass(2)},   {2, 437, ElementClass(2)}, {2, 238, ElementClass(3)},
      {2, 438, ElementClass(3)},   {2, 239, ElementClass(4)}, {2, 439, ElementClass(4)},
      {4, 275, Status(0x4000)},    {4, 285, Resists(3)},
  };
  for (const Case& c : cases) {
    ClearParty();
    BattleChar& a = Join(0, 0);
    Wear(0, c.slot - 1, c.item);
    StartBattleActors();
    EXPECT_EQ(EffectOf(a), c.want) << "item " << c.item << " in slot " << c.slot;
    // Anywhere else the item gives nothing.
    ClearParty();
    BattleChar& b = Join(0, 0);
    Wear(0, c.slot % 4, c.item);
    StartBattleActors();
    EXPECT_EQ(EffectOf(b), StartEffect{}) << "item " << c.item << " in slot " << c.slot % 4 + 1;
  }
}

// Every listed stone, for each of the members 0 to 2 that hold stones and in each of the four
// stone slots; member 3's stone slots (the bytes after member 2's) give nothing.
TEST_F(BattleSetupTest, EveryListedStoneGivesItsEffectToMembersZeroToTwoOnly) {
  const std::pair<uint32_t, StartEffect> stones[] = {
      {182, Resists(2)},     {184, Resists(1)},     {196, Resists(3)},
      {194, Resists(4)},     {190, Resists(5)},     {193, Resists(6)},
      {189, Status(0x0020)}, {191, Status(0x0100)}, {199, Status(0x0400)},
  };
  for (const auto& [stone, want] : stones) {
    for (int32_t m = 0; m <= 3; ++m) {
      for (size_t k = 0; k < 4; ++k) {
        ClearParty();
        BattleChar& a = Join(0, m);
        CurrentState.SetU32(GS::GemSlot(static_cast<size_t>(m), k), stone);
        StartBattleActors();
        EXPECT_EQ(EffectOf(a), m < 3 ? want : StartEffect{})
            << "stone " << stone << ", member " << m << ", stone slot " << k;
      }
    }
  }
}

// The stones' moves enter the lists of members 0 to 2 only; member 3 has its own moves instead.
TEST_F(BattleSetupTest, MemberThreeGetsItsOwnMovesAndNoStoneMoves) {
  std::vector<tools::MagicRow> magic = {{.id = 0, .name = "なし", .level = 1}};
  for (int32_t id : {10, 11, 12})
    magic.push_back({.id = id, .name = "技", .flags = 0x40, .level = 1});
  std::vector<tools::MemberMoveRow> members(21);
  for (int32_t m = 0; m < 21; ++m) {
    members[static_cast<size_t>(m)].member = m;
    members[static_cast<size_t>(m)].own = {10};
    members[static_cast<size_t>(m)].level = {12};
  }
  std::vector<tools::GemMoveRow> gems = {{.gem = 180, .moves = {11}}};
  InstallMagicTables(magic, members, gems);
  for (size_t m : {2u, 3u}) {
    CurrentState.SetU16(GS::Member(m) + BC::kLevel, 1);
    CurrentState.SetU32(GS::GemSlot(m, 3), 180);
  }
  const auto list = [](size_t m) {
    std::vector<int> moves;
    for (size_t k = 0; k < 32; ++k) {
      const uint8_t v = CurrentState.U8(GS::kSkillLists + 32 * m + k);
      if (v != 0) moves.push_back(v);
    }
    return moves;
  };
  BuildBattleSkillList(2);
  EXPECT_EQ(list(2), (std::vector<int>{11, 12}));
  BuildBattleSkillList(3);
  EXPECT_EQ(list(3), (std::vector<int>{10, 12}));
}

TEST_F(BattleSetupTest, MoveListsTakeBattleMovesUpToTheLevelInTableOrder) {
  std::vector<tools::MagicRow> magic = {{.id = 0, .name = "なし", .level = 1}};
  for (int32_t id : {10, 11, 12, 13, 14, 145}) {
    magic.push_back({.id = id, .name = "技", .flags = id == 12 ? 0x80 : 0x40, .level = 1});
  }
  magic.push_back({.id = 15, .name = "奥義", .flags = 0x40, .level = 6});
  std::vector<tools::MemberMoveRow> members(21);
  for (int32_t m = 0; m < 21; ++m) members[static_cast<size_t>(m)].member = m;
  members[0].own = {10};  // members 0-2 have no own moves in battle
  members[0].level = {15, 13};
  members[4].own = {145, 11, 12, 15};
  members[4].level = {14};
  std::vector<tools::GemMoveRow> gems = {{.gem = 180, .moves = {11, 0, 145}}};
  InstallMagicTables(magic, members, gems);
  CurrentState.SetU16(GS::Member(0) + BC::kLevel, 5);
  CurrentState.SetU16(GS::Member(4) + BC::kLevel, 5);
  CurrentState.SetU32(GS::GemSlot(0, 1), 180);

  const auto list = [](int32_t m) {
    std::vector<int> moves;
    for (size_t k = 0; k < 32; ++k) {
      const uint8_t v = CurrentState.U8(GS::kSkillLists + 32 * static_cast<size_t>(m) + k);
      if (v != 0) moves.push_back(v);
    }
    return moves;
  };
  BuildBattleSkillList(0);
  EXPECT_EQ(list(0), (std::vector<int>{11, 145, 13}));
  BuildBattleSkillList(4);
  EXPECT_EQ(list(4), (std::vector<int>{11, 14})) << "145 only with the extra moves";
  CurrentState.SetU32(GS::kExtraMoves, 1);
  BuildBattleSkillList(4);
  EXPECT_EQ(list(4), (std::vector<int>{145, 11, 14}));
  CurrentState.SetU32(GS::kMoveRestriction, 2);
  BuildBattleSkillList(0);
  EXPECT_EQ(list(0), (std::vector<int>{13})) << "the stones' moves are locked";
}

TEST_F(BattleSetupTest, InitBattlePlacesTheFieldCopiesThePartyAndAddsTheEquipment) {
  const std::vector<uint8_t> block = [] {
    tools::BattleDataBuilder b(
        7, {{.field_x = 3, .field_y = 2, .drop_item = 300, .drop_chance = 25}}, {});
    b.StartSetupScript();
    b.Script().End();
    return b.Finish();
  }();
  std::string error;
  const std::optional<BattleData> data = BattleData::Open(block, &error);
  ASSERT_TRUE(data) << error;
  SetActorField(0, GS::kActorX, 2 * 160 + 159);
  SetActorField(0, GS::kActorY, 138 + 5);
  CurrentState.SetI32(GS::PartySlot(1), 2);
  CurrentState.SetU16(GS::Member(2) + BC::kAttack, 5);
  CurrentState.SetU16(GS::Member(2) + BC::kDefence, 0xFFFF);
  Wear(2, 0, 1);                              // attack 3
  Wear(2, 1, 140);                            // defence 2, wrapping
  CurrentState.SetI32(GS::PartySlot(4), 30);  // no such member: the slot stays empty
  ASSERT_TRUE(InitBattle(*data));

  EXPECT_EQ(BattleOriginX, 2 * 160 + 3);
  EXPECT_EQ(BattleOriginY, 138 + 2);
  EXPECT_EQ(DropItem, 300);
  EXPECT_EQ(DropChance, 25);
  const BattleChar& c = BattleChars[1];
  EXPECT_EQ(c.U16(BC::kIdWord), 1 | BC::kPartySide);
  EXPECT_EQ(c.U16(BC::kCharId), 2);
  EXPECT_EQ(c.I32(BC::kActorLink), 1);
  EXPECT_EQ(c.U16(BC::kTarget), BC::kNone);
  EXPECT_EQ(c.U16(BC::kAttack), 8);
  EXPECT_EQ(c.U16(BC::kDefence), 1);
  EXPECT_FALSE(IsOccupied(BattleChars[0]));
  EXPECT_FALSE(IsOccupied(BattleChars[4]));
  EXPECT_EQ(ActorField(1, GS::kActorX), ActorField(0, GS::kActorX));
  EXPECT_EQ(ActorField(121, GS::kActorFlags), 0x80);
  EXPECT_EQ(CurrentState.U32(GS::kBattlePhase), 5u);
}

// The leader faces left (d = 0) on field cell (18, 11). Member 1's own slot 1 lies four cells
// behind him; member 2's slot 4 is a wall, so it takes slot 8, the first free one; member 3's
// slot is outside the table, so it takes slot 6 (8 and 7 are taken).
TEST_F(BattleSetupTest, FormationTakesOwnSlotsThenTheHighestFreeOnesAndWalksThere) {
  std::vector<std::string> rows = OpenBattleField();
  rows[11][16] = '#';
  BattleFieldTest::DrawBattleField(rows);
  const int32_t members[] = {0, 1, 2, 3};
  const uint16_t slots[] = {7, 1, 4, 30};
  for (size_t s = 0; s < 4; ++s) {
    CurrentState.SetI32(GS::PartySlot(s), members[s]);
    CurrentState.SetU16(GS::FormationCell(static_cast<size_t>(members[s])), slots[s]);
    BattleFieldTest::Place(s, BC::kPartySide, {18, 11}, 0, 0);
    SetActorField(static_cast<uint32_t>(s), GS::kActorSpeed, 1);
  }
  ASSERT_TRUE(FormBattleParty());
  const FieldCell expected[] = {{18, 11}, {14, 11}, {18, 9}, {18, 13}};
  for (size_t s = 0; s < 4; ++s) {
    const auto k = static_cast<uint32_t>(s);
    EXPECT_EQ(BodyCell(k), expected[s]) << s;
    EXPECT_EQ(ActorField(k, GS::kActorFineX), (expected[s].x + BattleOriginX) * 16) << s;
    EXPECT_EQ(ActorField(k, GS::kActorDirection), 0) << s;
    EXPECT_EQ(ActorField(k, GS::kActorFlags), 0x11) << s;
    EXPECT_NE(BattleChars[s].U16(BC::kIdWord) & BC::kPlacedInFormation, 0) << s;
  }
}

// Two members given the same formation slot both take it in the first pass; the walk-in
// ignores collisions, so both end on its cell.
TEST_F(BattleSetupTest, MembersWithTheSameFormationSlotBothTakeIt) {
  BattleFieldTest::DrawBattleField(OpenBattleField());
  for (size_t s = 0; s < 2; ++s) {
    CurrentState.SetI32(GS::PartySlot(s), static_cast<int32_t>(s));
    CurrentState.SetU16(GS::FormationCell(s), 5);  // facing up: (2, -2)
    BattleFieldTest::Place(s, BC::kPartySide, {18, 11}, 0, 2);
    SetActorField(static_cast<uint32_t>(s), GS::kActorSpeed, 1);
  }
  ASSERT_TRUE(FormBattleParty());
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(BodyCell(k), (FieldCell{20, 9})) << k;
    EXPECT_EQ(ActorField(k, GS::kActorFineY), (9 + BattleOriginY) * 16) << k;
  }
}

TEST_F(BattleSetupTest, FormationFailsWhenAMemberFindsNoReachedCell) {
  std::vector<std::string> rows = OpenBattleField();
  for (int y = 9; y <= 13; ++y) rows[static_cast<size_t>(y)].replace(14, 5, "#####");
  rows[11][17] = '.';
  rows[11][18] = '.';
  BattleFieldTest::DrawBattleField(rows);
  // The leader takes slot 7, his own cell; member 1's own slot 1 is walled in.
  const uint16_t slots[] = {7, 1};
  for (size_t s = 0; s < 2; ++s) {
    CurrentState.SetI32(GS::PartySlot(s), static_cast<int32_t>(s));
    CurrentState.SetU16(GS::FormationCell(s), slots[s]);
    BattleFieldTest::Place(s, BC::kPartySide, {18, 11}, 0, 0);
  }
  EXPECT_FALSE(FormBattleParty()) << "of the nine cells only the leader's own is reached";
}

// What each drawn frame of the entrance shows: record 31's picture and whether it is hidden, and
// the entering body's visibility and tint.
struct EntranceFrame {
  int64_t pattern;
  bool effect_hidden;
  bool body_hidden;
  int64_t tint;
  int64_t part_tint;  // record 41, a part linked behind body 6
  bool operator==(const EntranceFrame&) const = default;
};

std::vector<EntranceFrame>& EntranceFrames() {
  static std::vector<EntranceFrame> frames;
  return frames;
}
uint32_t EnteringBody = 0;

// The panels are windows, not copied: their boxes are put back one by one.
class SavedEnemyPanels {
 public:
  SavedEnemyPanels() {
    for (size_t k = 0; k < EnemyPanels.size(); ++k) {
      Box& b = boxes_[k];
      EnemyPanels[k].GetBox(&b.x, &b.y, &b.value, &b.maximum, &b.label);
    }
  }
  ~SavedEnemyPanels() {
    for (size_t k = 0; k < EnemyPanels.size(); ++k) {
      const Box& b = boxes_[k];
      EnemyPanels[k].SetBox(b.x, b.y, b.value, b.maximum, b.label);
    }
  }

 private:
  struct Box {
    int32_t x, y, value, maximum;
    PackedText label;
  };
  std::array<Box, kEnemyPanelCount> boxes_{};
};

// Enemies in slots 6 (body 6, plain, with a linked effect part 40 and body part 41), 7 (body 7,
// a tinted variant of size class 4), 8 (body 8, already shown) and 9 (third side). The leader
// stands in battle column 25, so the panels open on the left.
TEST_F(BattleSetupTest, HiddenEnemiesEnterOneAfterAnotherInFiftySixFramesWithTheirTints) {
  SavedGlobal<RenderFunction> saved_render{RenderCallback};
  SavedEnemyPanels saved_panels;
  SetActorField(0, GS::kActorX, kBattleOriginAt.x + 25);
  BattleChar& plain = BattleFieldTest::Place(6, BC::kEnemySide, {10, 4});
  BattleChar& tinted = BattleFieldTest::Place(7, BC::kEnemySide, {12, 8}, 4);
  BattleFieldTest::Place(8, BC::kEnemySide, {14, 12});
  BattleFieldTest::Place(9, BC::kEnemySide | BC::kThirdSide, {16, 14});
  EnemyPanels[3].SetBox(-200, -200, 0, 0, PackedText());
  tinted.SetU16(BC::kBattleFlags, BattleFlag::kTinted);
  for (uint32_t k : {6u, 7u, 9u}) SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
  for (uint32_t k : {6u, 7u, 8u}) SetActorField(k, GS::kActorNextLinked, -1);
  SetActorField(8, GS::kActorAnimCountdown, 9);
  SetActorField(6, GS::kActorNextLinked, 40);
  SetActorField(40, GS::kActorFlags, 0x400);
  SetActorField(40, GS::kActorDrawVariant, 3);
  SetActorField(40, GS::kActorNextLinked, 41);
  SetActorField(41, GS::kActorNextLinked, -1);
  plain.SetU32(BC::kMaxHp, 120);
  EntranceFrames().clear();
  RenderCallback = [] {
    constexpr uint32_t e = 31;
    EntranceFrames().push_back(
        {ActorField(e, GS::kActorPattern), (ActorField(e, GS::kActorFlags) & 0x80) != 0,
         (ActorField(EnteringBody, GS::kActorFlags) & 0x80) != 0,
         ActorField(EnteringBody, GS::kActorDrawVariant), ActorField(41, GS::kActorDrawVariant)});
    if (EntranceFrames().size() == 56) EnteringBody = 7;
  };
  EnteringBody = 6;
  ShowEnemiesEntering();
  // The panels' labels found no battle data; the report's latch must not reach the next test.
  ResetBattleDataDamage();

  // Each entering enemy: 56 frames; the effect's picture f / 8 until frame 32 hides it; the body
  // shown from frame 28 with the tint (f - 24) / 4 over 0x4008, or over 0x20 for a tinted one.
  ASSERT_EQ(EntranceFrames().size(), 2u * 56);
  for (size_t i = 0; i < EntranceFrames().size(); ++i) {
    const int f = static_cast<int>(i % 56);
    const int64_t base = i < 56 ? 0x4008 : 0x20;
    const int64_t tint = f < 28 ? 0 : (f - 24) / 4 + base;
    // The part behind the first body follows its tint; when its entrance ends, the status tint
    // (none) clears the part's low 12 bits, the tint level, and the body's whole word is cleared.
    const int64_t part_tint = i < 56 ? tint : 0x4000;
    const EntranceFrame expected{std::min(f, 31) / 8, f >= 32, f < 28, tint, part_tint};
    EXPECT_EQ(EntranceFrames()[i], expected) << "frame " << i;
  }
  EXPECT_EQ(ActorField(31, GS::kActorTileBank), 0x290);
  EXPECT_EQ(ActorField(31, GS::kActorSpriteBase), 0x600);
  EXPECT_EQ(CurrentState.I32(GS::kMenuTick), -1);
  // The size class 4 body's effect stood 8 pixels left of it.
  EXPECT_EQ(ActorField(31, GS::kActorFineX), (kBattleOriginAt.x + 12) * 16 - 8);
  EXPECT_EQ(ActorField(31, GS::kActorFineY), (kBattleOriginAt.y + 8) * 16);
  // The effect part between them kept its own tint.
  EXPECT_EQ(ActorField(40, GS::kActorDrawVariant), 3);
  // Afterwards the tinted variant keeps tint index 7, the plain one is untinted.
  EXPECT_EQ(tinted.U32(BC::kTintIndex), 7u);
  EXPECT_EQ(plain.U32(BC::kTintIndex), 0u);
  EXPECT_EQ(ActorField(6, GS::kActorDrawVariant), 0);
  // Animation phases by panel; the enemy already shown keeps its own.
  EXPECT_EQ(ActorField(6, GS::kActorAnimCountdown), 0);
  EXPECT_EQ(ActorField(7, GS::kActorAnimCountdown), 1);
  EXPECT_EQ(ActorField(8, GS::kActorAnimCountdown), 9);
  // Panels 0-2 open on the left, one under another; the third side's stays where it was.
  const int32_t panel_y[] = {32, 72, 112};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(EnemyPanels[k].x, 48) << k;
    EXPECT_EQ(EnemyPanels[k].y, panel_y[k]) << k;
  }
  EXPECT_EQ(EnemyPanels[0].maximum, 120);
  EXPECT_EQ(EnemyPanels[3].x, -200);
}

// The names gathered from the set-up script, empty ones skipped, each on a line of its own in a
// box of 24 columns at (208, 128) that stays 180 units (2,880 ms) unless a key ends it; then two
// frames and 20 more units (320 ms).
TEST_F(BattleSetupTest, TheAppearMessageNamesEachGroupOnALineOfItsOwn) {
  SavedInputGlobals saved_input;
  SavedGlobal<decltype(EnemyGroupNames)> saved_names{EnemyGroupNames};
  SavedGlobal<size_t> saved_count{EnemyGroupNameCount};
  ASSERT_TRUE(InitTestFonts());
  struct Case {
    std::vector<std::string> names;  // as the script gathered them
    const char* format;
    std::vector<std::string> shown;
    bool key;  // confirm pressed at 1,000 ms
  };
  const std::string a = "\x83\x58\x83\x89\x83\x43\x83\x80";  // CP932 bytes of a name
  const Case cases[] = {
      {{a}, "%$14%sが現れた。", {a}, false},
      {{"", "b"}, "%$14%sが現れた。", {"b"}, true},
      {{"b", "c"}, "%$14%s\x01%$14%sが現れた。", {"b", "c"}, false},
      {{"b", "c", a}, "%$14%s\x01%$14%s\x01%$14%sが現れた。", {"b", "c", a}, false},
      {{"b", "c", a}, "%$14%s\x01%$14%s\x01%$14%sが現れた。", {"b", "c", a}, true},
  };
  for (const Case& c : cases) {
    const bool key = c.key;
    SCOPED_TRACE(testing::Message() << c.names.size() << " names, key " << key);
    CloseAllWindows();
    BattleMsgBox.Setup({.x = 0, .y = 0, .columns = 1, .rows = 1});
    EnemyGroupNames = {};
    for (size_t i = 0; i < c.names.size(); ++i) EnemyGroupNames[i] = c.names[i];
    EnemyGroupNameCount = c.names.size();
    const uint32_t start = platform::headless::VirtualNow();
    if (key) {
      ASSERT_TRUE(Script({Press(1000, "return")}));
    }
    ShowEnemiesAppearMessage();
    const uint32_t took = platform::headless::VirtualNow() - start;
    platform::headless::AdvanceClock(2000);  // the rest of the script
    Window box;                              // 24 columns and a row per name at (208, 128)
    box.Setup({.x = 208, .y = 128, .columns = 24, .rows = static_cast<int>(c.shown.size())});
    EXPECT_EQ(BattleMsgBox.x, box.x);
    EXPECT_EQ(BattleMsgBox.y, box.y);
    EXPECT_EQ(BattleMsgBox.width_units, box.width_units);
    EXPECT_EQ(BattleMsgBox.height_units, box.height_units);
    const SjisLiteral format(c.format);
    const PackedText& text = BattleMsgBox.text;
    ASSERT_NE(text.bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes)), format.c_str());
    ASSERT_EQ(text.arg_count, c.shown.size());
    const uint8_t* words = text.bytes + format.size() + 1;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      uint64_t word = 0;
      for (size_t b = 0; b < 8; ++b) word |= uint64_t{words[8 * i + b]} << (8 * b);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(word)), c.shown[i]) << i;
    }
    if (key) {
      EXPECT_GE(took, 1000u + 320);
      EXPECT_LT(took, 1000u + 320 + 200);
    } else {
      EXPECT_GE(took, 2880u + 320);
      EXPECT_LT(took, 2880u + 320 + 200);
    }
  }
  // No names: nothing is shown and no time passes.
  EnemyGroupNames = {"", "", ""};
  EnemyGroupNameCount = 3;
  platform::headless::ClearRecords();
  const uint32_t start = platform::headless::VirtualNow();
  ShowEnemiesAppearMessage();
  EXPECT_EQ(platform::headless::VirtualNow(), start);
  EXPECT_TRUE(platform::headless::Presents().empty());
}

// Before the box opens and after it closes the scene is drawn twice, the two frames a timer unit
// (16 ms) apart; the box, and after it the closing wait, follow the second frame at once.
TEST_F(BattleSetupTest, TheAppearMessageIsFramedByTwoFramesAUnitApart) {
  SavedInputGlobals saved_input;
  SavedGlobal<decltype(EnemyGroupNames)> saved_names{EnemyGroupNames};
  SavedGlobal<size_t> saved_count{EnemyGroupNameCount};
  ASSERT_TRUE(InitTestFonts());
  CloseAllWindows();
  EnemyGroupNames = {"b", "", ""};
  EnemyGroupNameCount = 1;
  platform::headless::ClearRecords();
  const uint32_t start = platform::headless::VirtualNow();
  ShowEnemiesAppearMessage();
  std::vector<uint32_t> t;
  for (const platform::headless::PresentRecord& p : platform::headless::Presents()) {
    t.push_back(p.time_ms);
  }
  ASSERT_GE(t.size(), 8u);
  EXPECT_GE(t[1] - t[0], 16u);
  EXPECT_LT(t[2] - t[1], 16u) << "the box's first picture";
  // The box shows a picture every few milliseconds until the two closing frames.
  size_t j = 2;
  while (j + 2 < t.size() && t[j + 1] - t[j] < 16) ++j;
  ASSERT_LT(j + 2, t.size());
  EXPECT_GT(t[j] - start, 2880u) << "the box stayed its 180 units";
  EXPECT_LT(t[j + 2] - t[j + 1], 16u) << "the closing wait's first picture";
}

}  // namespace
}  // namespace zr3
