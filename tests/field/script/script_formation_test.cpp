// The formation walks: the spread onto a formation's cells, the fanfare, the regroup, and the
// frame cap of walkers that cannot reach their cell.
#include "field/script/script_formation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "rules/formation_table.h"
#include "sound/bgm.h"
#include "state/game_state.h"
#include "tests/support/field_actors.h"
#include "tests/support/headless_backend.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/content_tables.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;

constexpr uint16_t kOut = 0x2CC;  // a scratch variable in an unused region
constexpr GridCell kSpot = {40, 40};
constexpr int32_t kNone = -1;
constexpr uint32_t kWalkerFlags = 0x831;

// The first and the last formation of the table with layouts of their own; the rest as in the
// sample data.
const tools::FormationTableRow kFirst = {210, {0, 1, 2, 21, 21, 21}, {0, 2, 9, 7, 12, 11}};
const tools::FormationTableRow kLast = {231, {3, 14, 21, 21, 21, 21}, {1, 8, 3, 10, 5, 6}};

std::string FormationsText(const tools::FormationTableRow& first,
                           const tools::FormationTableRow& last) {
  std::vector<tools::FormationTableRow> rows = tools::SampleFormations();
  rows.front() = first;
  rows.back() = last;
  return tools::FormationTableText(rows);
}

using Party = std::array<int32_t, 6>;  // member per party slot, -1 empty

// The party's field characters (actor s shows party slot s) with the leader on the spot, on the
// lone block at the field map's upper left. The frame counter counts every frame step, drawn
// or skipped.
class FormationTest : public ActorsTest {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ActorsTest::SetUp();
    ASSERT_TRUE(InitDraw());
    std::string error;
    ASSERT_TRUE(InstallContentTable(kFormationTableSchema, FormationsText(kFirst, kLast), &error))
        << error;
    CurrentState.SetI32(GS::kFollower, kNoActor);
    Place(0, kSpot, 1, 0, 2);
    FormationMusicState = 0;
  }
  void TearDown() override {
    ReleaseDraw();
    ActorsTest::TearDown();
    platform::StopBackend();
  }

  static void SetParty(const Party& party) {
    for (size_t slot = 0; slot < party.size(); ++slot) {
      CurrentState.SetI32(GS::PartySlot(slot), party[slot]);
    }
  }
  static uint32_t Frames() { return CurrentState.U32(GS::kFrameCount); }

  uint32_t Run(const ScriptAssembler& as) {
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    return RunScriptAt(0);
  }
  void Op(const char* name, std::vector<tools::Arg> args = {}) {
    ScriptAssembler as;
    as.Op(name, std::move(args));
    as.End();
    Run(as);
  }
  // The value that opcode 88 leaves.
  int32_t PollFanfare() {
    ScriptAssembler as;
    as.Op("Expr",
          {Expr().Ref32(kOut).Call(ScriptAssembler::Encode("FormationMusic")).Op(ExprOp::Set)});
    as.End();
    Run(as);
    return CurrentState.I32(kOut);
  }

  std::unique_ptr<ScriptBlock> block_;
};

// Expected cells worked out from the layout table: the spot (40, 40) plus the offset of each
// walker's layout cell for the facing.
TEST_F(FormationTest, WalkSpreadsEveryPartySlotOntoItsFormationCell) {
  struct Case {
    const char* name;
    int32_t item;
    uint32_t direction;
    Party party;
    std::array<int32_t, 6> order;
    std::array<GridCell, 6> cells;  // by party slot
    int32_t facing;
  };
  const Case cases[] = {
      // Members 0, 1, 2 (slots 0, 2, 4) walk first onto cells 0, 2, 9; then slots 1, 3, 5 onto
      // 7, 12, 11. Facing up: cell 2 is (3, -2), 9 (2, 1), 7 (3, 2), 12 (-2, -2), 11 (2, -2).
      {"first formation facing up",
       210,
       2,
       {0, 5, 1, 7, 2, 9},
       {0, 2, 4, 1, 3, 5},
       {{{40, 40}, {43, 42}, {43, 38}, {38, 38}, {42, 41}, {42, 38}}},
       1},
      // A direction past 7 keeps its low three bits.
      {"direction 10 as 2",
       210,
       10,
       {0, 5, 1, 7, 2, 9},
       {0, 2, 4, 1, 3, 5},
       {{{40, 40}, {43, 42}, {43, 38}, {38, 38}, {42, 41}, {42, 38}}},
       1},
      // Nobody listed (member 21 is nobody's id): slot order onto cells 1, 8, 3, 10, 5; the
      // empty slot 3 walks nowhere. Facing down: cell 1 is (0, 2), 8 (3, -2), 3 (3, 2),
      // 10 (2, -1), 5 (2, 0).
      {"last formation facing down, nobody listed",
       231,
       6,
       {0, 1, 4, kNone, 6, 21},
       {0, 1, 2, 4, 5, kNone},
       {{{40, 42}, {43, 38}, {43, 42}, {0, 0}, {42, 39}, {42, 40}}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetParty(c.party);
    CurrentState.SetI32(GS::kFormation, c.item);
    Place(0, kSpot, 1, 0, 2);
    Place(3, {0, 0}, ActorFlag::kDisabled);
    const uint32_t before = Frames();
    Op("FormationWalk", {static_cast<int32_t>(c.direction)});
    // 20 still frames, three cells of walking at 8 frames a cell, 20 still frames.
    EXPECT_EQ(Frames() - before, 20u + 24u + 20u);
    EXPECT_EQ(FormationWalkOrder, c.order);
    for (uint32_t slot = 0; slot < 6; ++slot) {
      SCOPED_TRACE(testing::Message() << "slot " << slot);
      if (c.party[slot] < 0) {
        EXPECT_EQ(ActorField(slot, GS::kActorFlags), static_cast<int32_t>(ActorFlag::kDisabled));
        continue;
      }
      const GridCell cell = c.cells[slot];
      EXPECT_EQ(CellOf(slot), cell);
      EXPECT_EQ(FineOf(slot), (GridCell{16 * cell.x, 16 * cell.y}));
      EXPECT_EQ(ActorField(slot, GS::kActorDirection), static_cast<int32_t>(c.direction & 7));
      EXPECT_EQ(ActorField(slot, GS::kActorFlags), static_cast<int32_t>(kWalkerFlags));
      EXPECT_EQ(ActorField(slot, GS::kActorArrivals), 0);
      EXPECT_EQ(ActorField(slot, GS::kActorSpriteBase), static_cast<int32_t>(128 * slot));
      EXPECT_EQ(ActorField(slot, GS::kActorTileBank), static_cast<int32_t>(64 * slot));
      const bool listed = c.item == 210 && c.party[slot] <= 2;
      // Listed members take the standing pose at speed 1, the others stand still at speed 0.
      EXPECT_EQ(ActorField(slot, GS::kActorPattern), c.facing + (listed ? 112 : 0));
      EXPECT_EQ(ActorField(slot, GS::kActorSpeed), listed ? 1 : 0);
      EXPECT_EQ(ActorField(slot, GS::kActorAnimPeriod), listed ? 8 : 14);
    }
  }
}

// The fanfare of formation 215 is track 215 - 211 + 100; the map's track is 42.
TEST_F(FormationTest, FanfareFadesPlaysWaitsForItsEndAndGivesTheMapMusicBack) {
  RecordingBgm player;
  CurrentBgm = &player;
  BgmMode = 1;
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kMusicOn);
  CurrentState.SetI32(GS::kMusicTrack, 42);
  CurrentState.SetI32(GS::kFormation, 215);
  SetParty({0, 1, kNone, kNone, kNone, kNone});
  SetActorField(1, GS::kActorAnimPeriod, 8);
  SetActorField(2, GS::kActorAnimPeriod, 8);

  using Calls = std::vector<std::string>;
  struct Poll {
    int32_t player_state;
    int32_t value;
    Calls calls;
  };
  const Poll polls[] = {
      {kBgmPlaying, 0, {"fade -1 800", "wait", "play 104"}},
      {kBgmPlaying, 0, {}},
      {kBgmIdle, 0, {}},  // the fanfare has ended
      {kBgmIdle, 1, {"fade -1 800", "wait", "play 42"}},
      {kBgmPlaying, 0, {"fade -1 800", "wait", "play 104"}},  // a new poll starts it again
  };
  for (size_t k = 0; k < std::size(polls); ++k) {
    SCOPED_TRACE(testing::Message() << "poll " << k);
    player.state = polls[k].player_state;
    player.calls.clear();
    EXPECT_EQ(PollFanfare(), polls[k].value);
    EXPECT_EQ(player.calls, polls[k].calls);
  }
  EXPECT_EQ(ActorField(1, GS::kActorAnimPeriod), 14) << "filled slots animate standing";
  EXPECT_EQ(ActorField(2, GS::kActorAnimPeriod), 8) << "an empty slot's actor is left alone";
  CurrentBgm = &NullBgmPlayer;
}

// Members 3 and 14 stand two cells from the spot in direction e; everybody else gathers on it.
TEST_F(FormationTest, RegroupGathersOnTheSpotAndGivesTheFieldPartyBack) {
  struct Case {
    uint32_t e;
    GridCell apart;
    uint32_t walk_frames;  // the farthest walker's cells x 8
  };
  // After the spread facing up: slot 0 on the spot, slot 3 (member 1) on (3, -2), slot 1
  // (member 3) on (2, 1), slot 2 (member 14) on (3, 2).
  const Case cases[] = {
      {8, {40, 40}, 24},  // no direction: on the spot; slots 2 and 3 are three cells away
      {1, {38, 38}, 40},  // up-left: member 14 walks (-5, -4)
      {6, {40, 42}, 24},  // down: member 14 walks (-3, 0)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "e " << c.e);
    SetParty({0, 3, 14, 1, kNone, kNone});
    CurrentState.SetI32(GS::kFormation, 210);
    CurrentState.SetI32(GS::kShownMember, 3);
    CurrentState.SetI32(GS::kFollower, 1);
    Place(0, kSpot, 1, 0, 2);
    Op("FormationWalk", {2});
    ASSERT_EQ(CellOf(1), (GridCell{42, 41}));
    ASSERT_EQ(CellOf(2), (GridCell{43, 42}));
    ASSERT_EQ(CellOf(3), (GridCell{43, 38}));

    const uint32_t before = Frames();
    Op("FormationRegroup", {static_cast<int32_t>(c.e)});
    EXPECT_EQ(Frames() - before, c.walk_frames + 20u);
    EXPECT_EQ(FineOf(0), (GridCell{16 * kSpot.x, 16 * kSpot.y}));
    EXPECT_EQ(FineOf(3), (GridCell{16 * kSpot.x, 16 * kSpot.y}));
    EXPECT_EQ(FineOf(1), (GridCell{16 * c.apart.x, 16 * c.apart.y}));
    EXPECT_EQ(FineOf(2), (GridCell{16 * c.apart.x, 16 * c.apart.y}));

    // The leader shows member 3 (party slot 1) at speed 2; the follower walks again.
    EXPECT_EQ(ActorField(0, GS::kActorFlags), 1);
    EXPECT_EQ(ActorField(0, GS::kActorSpeed), 2);
    EXPECT_EQ(ActorField(0, GS::kActorAnimPeriod), 4);
    EXPECT_EQ(ActorField(0, GS::kActorSpriteBase), 128);
    EXPECT_EQ(ActorField(0, GS::kActorTileBank), 64);
    EXPECT_EQ(ActorField(1, GS::kActorFlags), 0x21);
    for (uint32_t slot : {2u, 3u}) {
      EXPECT_EQ(ActorField(slot, GS::kActorFlags), static_cast<int32_t>(ActorFlag::kDisabled));
      EXPECT_EQ(ActorField(slot, GS::kActorSpeed), 1);
      EXPECT_EQ(ActorField(slot, GS::kActorAnimPeriod), 14);
      EXPECT_EQ(ActorField(slot, GS::kActorArrivals), 0);
      EXPECT_EQ(ActorField(slot, GS::kActorDirection), 2);
      EXPECT_EQ(ActorField(slot, GS::kActorPattern), 1);
    }
  }
}

// Slot 1 (member 5, not in the formation) heads for cell 2, (2, 2) facing right, through a wall.
TEST_F(FormationTest, AWalkerHeldByAWallStopsAfterTheFrameCap) {
  SetParty({0, 5, kNone, kNone, kNone, kNone});
  CurrentState.SetI32(GS::kFormation, 210);
  DrawField(42, 41, {"#"});
  uint32_t before = Frames();
  FormationWalk(0, 4);
  EXPECT_EQ(Frames() - before, 20u + static_cast<uint32_t>(kFormationWalkFrameCap) + 20u);
  EXPECT_EQ(FineOf(1), (GridCell{16 * kSpot.x, 16 * kSpot.y})) << "never got past the wall";
  EXPECT_EQ(ActorField(1, GS::kActorDirection), 4) << "turned from its way (5) to the party's";
  EXPECT_EQ(ActorField(1, GS::kActorPattern), 2);
  EXPECT_EQ(FineOf(0), (GridCell{16 * kSpot.x, 16 * kSpot.y}));

  // The way back is walled off too; the regroup still ends and restores the leader.
  FormationWalk(0, 6);  // cell 2 facing down is (-3, 2)
  ASSERT_EQ(CellOf(1), (GridCell{37, 42}));
  DrawField(38, 41, {"#"});
  before = Frames();
  FormationRegroup(8);
  EXPECT_EQ(Frames() - before, static_cast<uint32_t>(kFormationWalkFrameCap) + 20u);
  EXPECT_EQ(CellOf(1), (GridCell{37, 42}));
  EXPECT_EQ(ActorField(1, GS::kActorFlags), static_cast<int32_t>(ActorFlag::kDisabled));
  EXPECT_EQ(ActorField(0, GS::kActorFlags), 1);
}

// A chosen formation that no row has (a damaged save): the party gathers on the spot and the
// fanfare plays no track.
TEST_F(FormationTest, AFormationIdOutsideTheTableSpreadsOntoTheSpotWithoutAFanfare) {
  RecordingBgm player;
  CurrentBgm = &player;
  BgmMode = 1;
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kMusicOn);
  SetParty({0, 1, kNone, kNone, kNone, kNone});
  for (uint32_t item : {0u, 209u, 232u, 0x80000000u}) {
    SCOPED_TRACE(testing::Message() << "item " << item);
    CurrentState.SetU32(GS::kFormation, item);
    Op("FormationWalk", {2});
    EXPECT_EQ(FineOf(1), (GridCell{16 * kSpot.x, 16 * kSpot.y}));
    player.calls.clear();
    EXPECT_EQ(PollFanfare(), 0);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"fade -1 800", "wait"}));
    FormationMusicState = 0;  // the next poll starts the fanfare anew
  }
  CurrentBgm = &NullBgmPlayer;
}

TEST_F(FormationTest, SlotCellsComeFromTheFormationTable) {
  EXPECT_EQ(FormationSlotCells(210), (FormationRow{0, 2, 9, 7, 12, 11}));
  EXPECT_EQ(FormationSlotCells(231), (FormationRow{1, 8, 3, 10, 5, 6}));
  EXPECT_EQ(FormationSlotCells(209), FormationRow{});
  EXPECT_EQ(FormationSlotCells(232), FormationRow{});

  std::string error;
  EXPECT_TRUE(InstallContentTable(
      kFormationTableSchema,
      FormationsText(kFirst, {231, {3, 14, 21, 21, 21, 21}, {12, 0, 0, 0, 0, 0}}), &error))
      << error;
  EXPECT_FALSE(InstallContentTable(
      kFormationTableSchema,
      FormationsText(kFirst, {231, {3, 14, 21, 21, 21, 21}, {13, 0, 0, 0, 0, 0}}), &error));
  EXPECT_EQ(FormationSlotCells(231), (FormationRow{12, 0, 0, 0, 0, 0}));
}

// F3 (frame setting 2) goes down at present k and up at present k + 1, so that only the poll of
// frame k + 1 sees it: the opening still frames (1 to 20) do not read the frame-skip keys, the
// walking frames (21 to 44) and the closing still frames (45 to 64) do.
int PresentsSeen = 0;
int F3DownAt = 0;
void PressF3AtAPresent(uint32_t) {
  ++PresentsSeen;
  using platform::EventType;
  if (PresentsSeen == F3DownAt) {
    platform::headless::InjectEvent({.type = EventType::KeyDown, .key = platform::Key::F3});
  }
  if (PresentsSeen == F3DownAt + 1) {
    platform::headless::InjectEvent({.type = EventType::KeyUp, .key = platform::Key::F3});
  }
}

TEST_F(FormationTest, OnlyTheOpeningStillFramesOfAWalkIgnoreTheFrameSkipKeys) {
  SetParty({0, 5, 1, 7, 2, 9});
  CurrentState.SetI32(GS::kFormation, 210);
  struct Case {
    const char* phase;
    int down_at;
    uint32_t frame_setting;
  };
  const Case cases[] = {{"opening", 5, 0},  {"opening's end", 19, 0}, {"walking", 20, 2},
                        {"walking", 30, 2}, {"closing", 50, 2},       {"closing's end", 63, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << ", F3 at present " << c.down_at);
    Settings.Frame = 0;
    Place(0, kSpot, 1, 0, 2);
    PresentsSeen = 0;
    F3DownAt = c.down_at;
    platform::headless::SetPresentNotice(PressF3AtAPresent);
    FormationWalk(0, 2);
    platform::headless::SetPresentNotice(nullptr);
    platform::headless::InjectEvent({.type = platform::EventType::KeyUp, .key = platform::Key::F3});
    PumpMessages();
    EXPECT_EQ(Settings.Frame, c.frame_setting);
  }
}

// Every layout cell for every facing, as the layout table gives them.
TEST(FormationCells, EveryCellOfTheLayoutForEveryFacing) {
  struct Offset {
    int32_t dx, dy;
  };
  // clang-format off
  const Offset layout[13][4] = {
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {{-2, 0}, {0, -2}, {2, 0}, {0, 2}},
      {{-2, -2}, {3, -2}, {2, 2}, {-3, 2}},
      {{-2, 2}, {-3, -2}, {2, -2}, {3, 2}},
      {{0, -1}, {2, 0}, {0, 1}, {-2, 0}},
      {{0, 1}, {-2, 0}, {0, -1}, {2, 0}},
      {{2, 0}, {0, 2}, {-2, 0}, {0, -2}},
      {{2, -2}, {3, 2}, {-2, 2}, {-3, -2}},
      {{2, 2}, {-3, 2}, {-2, -2}, {3, -2}},
      {{1, -1}, {2, 1}, {-1, 1}, {-2, -1}},
      {{1, 1}, {-2, 1}, {-1, -1}, {2, -1}},
      {{-2, -1}, {2, -2}, {2, 1}, {-2, 2}},
      {{-2, 1}, {-2, -2}, {2, -1}, {2, 2}},
  };
  // clang-format on
  for (int32_t cell = 0; cell < 13; ++cell) {
    for (uint32_t facing = 0; facing < 4; ++facing) {
      SCOPED_TRACE(testing::Message() << "cell " << cell << " facing " << facing);
      const FormationOffset offset = FormationCellOffset(facing, cell);
      EXPECT_EQ(offset.dx, layout[cell][facing].dx);
      EXPECT_EQ(offset.dy, layout[cell][facing].dy);
    }
  }
}

// Cells 13 to 15 are the spot; every facing turns the same layout.
TEST(FormationCells, LayoutTurnsWithTheFacingAndEndsOnTheSpot) {
  struct Case {
    uint32_t facing;
    int32_t cell, dx, dy;
  };
  const Case cases[] = {
      {0, 0, 0, 0},  {0, 1, -2, 0},  {1, 1, 0, -2}, {2, 1, 2, 0},  {3, 1, 0, 2},
      {1, 2, 3, -2}, {0, 12, -2, 1}, {3, 12, 2, 2}, {2, 13, 0, 0}, {3, 15, 0, 0},
      {4, 1, 0, 0},  {0, 16, 0, 0},  {0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "facing " << c.facing << " cell " << c.cell);
    const FormationOffset offset = FormationCellOffset(c.facing, c.cell);
    EXPECT_EQ(offset.dx, c.dx);
    EXPECT_EQ(offset.dy, c.dy);
  }
}

}  // namespace
}  // namespace zr3
