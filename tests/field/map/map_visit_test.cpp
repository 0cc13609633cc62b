/*
 * Plays map visits without a display: entering a map, running its start, frame and actor scripts,
 * and leaving it for a neighbour. A small script block is assembled for each case, and its scripts
 * write known values into scratch variables of the game state, so a test reads from them which
 * script ran. The usual order is reset, load the block, enter the map, run the start script and
 * then step frames with set input. The state and several engine globals are shared by the whole
 * program, so the fixture saves them. Poison damage and camera limits are tested on the state
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/camera.h"
#include "engine/frame_step.h"
#include "engine/input.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/actors/sprite_loaders.h"
#include "field/game/game_loop.h"
#include "field/map/map_blocks.h"
#include "field/map/map_entry.h"
#include "field/script/field_checks.h"
#include "field/script/script.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/map_fixture.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using GS = GameState;
using BC = BattleChar;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

constexpr uint16_t kOut = 0x2CC;  // scratch variable that the scripts write
constexpr uint16_t kSeen = 0x2D0;

// "kOut := v" as one instruction.
void Mark(ScriptAssembler& as, uint32_t v, uint16_t at = kOut) {
  as.Op("Expr", {Expr().Ref32(at).Imm(v).Op(ExprOp::Set)});
  as.End();
}

int32_t Out(uint16_t at = kOut) {
  return CurrentState.I32(at);
}

// A map block: entrances 0 and 1, actors 6 and 7 placed, talk scripts for 6 (7 has none), two
// event areas, and a frame script of the three field checks.
struct MapBlockSpec {
  // The block holds eight placements, script entries and talk entries whatever this says. A larger
  // count makes the reader run past those tables, which the test of damaged headers relies on.
  uint16_t actor_count = 8;
  bool actor_scripts = false;  // actor 6 sets its +0x24 to 5 and yields, actor 7 sets it to 7
  tools::EventArea area0{};
  tools::EventArea area1{};
  uint16_t area_count = 2;
};

std::vector<uint8_t> BuildMapBlock(const MapBlockSpec& spec) {
  // Labels are created before they are bound because the header and the tables come first and
  // point at scripts that follow later in the block.
  ScriptAssembler as;
  const Label entry = as.NewLabel(), start = as.NewLabel(), frame = as.NewLabel();
  const Label placements = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label scripts = as.NewLabel(), talk6 = as.NewLabel(), area0 = as.NewLabel();
  const Label area1 = as.NewLabel();
  as.Put(tools::MapScriptHeader{.chips = 0x1002,
                                .patterns = 0x1003,
                                .music = 7,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = spec.actor_count,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = spec.area_count,
                                .place_name = 4});
  // Entrance 0 is blank. Landing on it puts the leader at position 0, which tells it apart from
  // entrance 1.
  as.Put(tools::EntranceRecord{});
  // Entrance 1 starts from block (1, 2), so its origin is (1 * 160, 2 * 138) = (160, 276), and
  // leader cells and camera limits count from there. The top bit of camera_min_x is a separate
  // flag to keep x, not part of the limit 1.
  as.Put(tools::EntranceRecord{.leader_x = 20,
                               .leader_y = 30,
                               .leader_z = 2,
                               .leader_pattern = 0x0103,  // facing down
                               .first_block = 0x6001,
                               .fifth_block = 0x6002,
                               .block_x = 1,
                               .block_y = 2,
                               .camera_x = 3,
                               .camera_y = 19,
                               .camera_min_x = 0x8000 | 1,
                               .camera_max_x = 100,
                               .camera_min_y = 2,
                               .camera_max_y = 90,
                               .chip_banks = uint16_t{0x11},
                               .chip_sets = uint16_t{0x22}});
  as.Bind(placements);
  // Actors 0 to 5 belong to the party, so their placements are only fillers that keep the map's
  // characters at indexes 6 and 7.
  for (uint16_t k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  // Actor 6 stands two cells to the right of the leader's entrance cell, and actor 7 below stands
  // one cell above it. The talk tests depend on these distances and directions.
  as.Put(tools::NpcPlacement{.block_x = 1,
                             .block_y = 2,
                             .cell_x = 22,
                             .cell_y = 30,
                             .z = 2,
                             .sprite_base = 384,
                             .pattern = 0x0100,
                             .tile_bank = 5,
                             .flags = 0x01});
  as.Put(tools::NpcPlacement{.block_x = 1,
                             .block_y = 2,
                             .cell_x = 20,
                             .cell_y = 29,
                             .z = 2,
                             .sprite_base = 400,
                             .pattern = 0x0002,
                             .tile_bank = 6,
                             .flags = 0x05});
  const Label script6 = as.NewLabel(), script7 = as.NewLabel();
  as.Bind(scripts);
  // An actor without a script is marked by 0x8000 in this table, whereas the talk table further
  // down uses 0.
  for (int k = 0; k < 6; ++k) as.Word(0x8000);
  if (spec.actor_scripts) {
    as.Word(script6);
    as.Word(script7);
  } else {
    as.Word(0x8000);
    as.Word(0x8000);
  }
  as.Bind(talk);
  for (int k = 0; k < 6; ++k) as.Word(0);
  as.Word(talk6);
  as.Word(0);
  as.Bind(areas);
  // The script labels are filled in here, so a script set in the spec's areas is overwritten. The
  // first area always marks 100 and the second 101.
  tools::EventArea a0 = spec.area0;
  a0.script = area0;
  tools::EventArea a1 = spec.area1;
  a1.script = area1;
  as.Put(a0);
  as.Put(a1);
  as.Bind(entry);
  Mark(as, 11);
  as.Bind(start);
  Mark(as, 22, kSeen);
  as.Bind(frame);
  // The frame script itself leaves kOut alone, so a value found there after a frame comes from a
  // talk or an area script.
  as.Op(12);
  as.Op(13);
  as.Op(26);
  as.End();
  as.Bind(talk6);
  Mark(as, 66);
  as.Bind(area0);
  Mark(as, 100);
  as.Bind(area1);
  Mark(as, 101);
  as.Bind(script6);
  // Local address 0x8024 is offset 0x24 of the running actor's record, the field the tests read
  // back as kActorArrivals.
  as.Op("LocalExpr", {0x8024, Expr().Imm(5).Op(ExprOp::Set)});
  as.Op("Yield");
  // Sits behind the yield, so a 6 in kOut would mean that the actor went on in the same run.
  Mark(as, 6);
  as.Bind(script7);
  as.Op("LocalExpr", {0x8024, Expr().Imm(7).Op(ExprOp::Set)});
  as.End();
  return as.Finish();
}

// The saved copies are taken when the fixture is built, before SetUp changes the globals, and are
// put back after TearDown. Tests that touch further globals save those themselves.
class MapVisitTest : public testing::Test {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  SavedGlobal<GameState> saved_state_{CurrentState};
  // The field's checks latch the pointer's distance; its frames run the frame timers.
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    Reset();
  }
  // Called from SetUp and again by tests that loop over cases, so that one case starts without
  // traces of the last. It is virtual so that a derived fixture's extra settings apply in both
  // places.
  virtual void Reset() {
    CurrentState = GameState{};
    RamSnapshotValid = 1;  // no snapshot file is written at entry
    // A follower of -1 means that nobody follows. Zero would name actor 0, the leader.
    CurrentState.SetI32(GS::kFollower, -1);
    RenderCallback = NullHandler;
    SetFrameInput(0, 0);
    TalkCooldown = 0;
  }
  void TearDown() override {
    // The script base is a view into block_, so it is dropped here, before the fixture's members
    // are destroyed.
    SetScriptBase({});
    FreeWorkAreas();
  }

  // The script base only points at the bytes, so block_ has to keep them alive until the next Load
  // or the end of the test.
  void Load(const MapBlockSpec& spec = {}) {
    block_ = std::make_unique<ScriptBlock>(BuildMapBlock(spec));
    SetScriptBase(block_->Span());
  }
  // The entry is fresh only while the entry reason is 0, as Reset leaves it. Tests that set
  // another reason beforehand use the same helper for entries that are not fresh.
  void EnterFresh(uint32_t entrance = 1) {
    CurrentState.SetU32(GS::kEntrance, entrance);
    EnterMap();
  }
  int32_t Actor(uint32_t k, size_t field) { return ActorField(k, field); }

  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(MapVisitTest, FreshEntryPlacesTheLeaderAndTheMapsCharacters) {
  Load();
  // Flags 0 to 255 belong to one visit and are cleared on a fresh entry. 256 is the first one that
  // lasts, so 255 and 256 test both sides of the border.
  for (uint32_t n : {0u, 255u, 256u}) CurrentState.SetFlag(n);
  CurrentState.SetU32(GS::kFrameCount, 50);
  EnterFresh();
  // Origin (160, 276); leader at the entrance's cells from it.
  EXPECT_EQ(CurrentState.I32(GS::kOriginX), 160);
  EXPECT_EQ(CurrentState.I32(GS::kOriginY), 276);
  EXPECT_EQ(Actor(0, GS::kActorX), 180);
  EXPECT_EQ(Actor(0, GS::kActorY), 306);
  // Fine positions count sixteenths of a cell, for the height as well: height 2 becomes 32.
  EXPECT_EQ(Actor(0, GS::kActorFineX), 180 * 16);
  EXPECT_EQ(Actor(0, GS::kActorFineZ), 32);
  // The direction is twice the low two bits of the pattern: 0x0103 ends in 3 and gives 6, down.
  // Actor 7 has pattern 0x0002 and gets 4 in the same way.
  EXPECT_EQ(Actor(0, GS::kActorDirection), 6);
  EXPECT_EQ(Actor(0, GS::kActorPattern), 0x0103);
  EXPECT_EQ(CurrentState.I32(GS::kEntryDirection), 3);
  // The limits are the origin plus the entrance's values: 160 + 1 and 160 + 100 across, 276 + 2
  // and 276 + 90 down. If the flag bit were left in, the left limit would be far outside the map.
  EXPECT_EQ(CurrentState.I32(GS::kScrollLeft), 161);  // keep-x bit cleared
  EXPECT_EQ(CurrentState.I32(GS::kScrollRight), 260);
  EXPECT_EQ(CurrentState.I32(GS::kScrollTop), 278);
  EXPECT_EQ(CurrentState.I32(GS::kScrollBottom), 366);
  EXPECT_EQ(CurrentState.U32(GS::kQuadrantBlocks), 0x6001u);
  // The entrance names one block for the first quadrant. The last one is set to 0xFFFF, the id
  // that stands for an empty block.
  EXPECT_EQ(CurrentState.U32(GS::kQuadrantBlocks + 12), 0xFFFFu);
  EXPECT_EQ(CurrentState.U32(GS::kFifthBlock), 0x6002u);
  EXPECT_EQ(CurrentState.U32(GS::kMapChips), 0x1002u);
  EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), 7u);
  EXPECT_EQ(CurrentState.U32(GS::kPlaceName), 4u);
  EXPECT_EQ(CurrentState.U32(GS::kActorCount), 8u);
  EXPECT_EQ(CurrentState.U32(GS::kFrameCount), 49u);
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags) & 0xC000, 0xC000u);
  EXPECT_FALSE(CurrentState.Flag(0));
  EXPECT_FALSE(CurrentState.Flag(255));
  EXPECT_TRUE(CurrentState.Flag(256));
  EXPECT_EQ(Out(), 11);  // the entry script ran
  // Actor 6 from its placement: block (1, 2), cells (22, 30).
  EXPECT_EQ(Actor(6, GS::kActorX), 160 + 22);
  EXPECT_EQ(Actor(6, GS::kActorY), 276 + 30);
  EXPECT_EQ(Actor(6, GS::kActorFineY), (276 + 30) * 16);
  EXPECT_EQ(Actor(6, GS::kActorSpriteBase), 384);
  EXPECT_EQ(Actor(6, GS::kActorTileBank), 5);
  EXPECT_EQ(Actor(6, GS::kActorDirection), 0);
  EXPECT_EQ(Actor(6, GS::kActorSpeed), 1);
  EXPECT_EQ(Actor(6, GS::kActorAnimPeriod), 14);
  EXPECT_EQ(Actor(6, GS::kActorAnimCountdown), 10);
  EXPECT_EQ(Actor(6, GS::kActorNextLinked), -1);
  EXPECT_EQ(Actor(7, GS::kActorFlags), 0x05);
  EXPECT_EQ(Actor(7, GS::kActorDirection), 4);
}

TEST_F(MapVisitTest, EntryAfterAnImageOrABattleKeepsEverything) {
  for (uint32_t reason : {1u, 2u, 3u}) {
    SCOPED_TRACE(reason);
    Reset();
    Load();
    CurrentState.SetFlag(3);
    // These positions differ from those of the entrance and the placement, so an entry that placed
    // the actors again would show.
    SetActorField(0, GS::kActorX, 500);
    SetActorField(6, GS::kActorX, 77);
    CurrentState.SetU32(GS::kEntryReason, reason);
    EnterFresh();
    EXPECT_EQ(Actor(0, GS::kActorX), 500);
    EXPECT_EQ(Actor(6, GS::kActorX), 77);
    EXPECT_TRUE(CurrentState.Flag(3));
    EXPECT_EQ(Out(), 0);  // no entry script
    EXPECT_EQ(CurrentState.I32(GS::kEntryDirection), 8);
    // The start script runs after these entries too, unlike the entry script. Once it has run the
    // reason is 0, so the next entry counts as fresh unless a new reason is set.
    RunMapStartScript();
    EXPECT_EQ(Out(kSeen), 22);
    EXPECT_EQ(CurrentState.U32(GS::kEntryReason), 0u);
  }
}

// Every entry frees the curve paths and takes the entrance's chip lists; only a fresh one goes on
// to the carry flags and the party actors' counters.
TEST_F(MapVisitTest, EveryEntryResetsTheMarksOfTheLastVisit) {
  // These globals lie outside the game state, so Reset does not bring them back between the two
  // rounds.
  SavedGlobal<uint32_t> saved_idle{IdleCounter};
  SavedGlobal<uint16_t> saved_banks{ChipBankListOffset};
  SavedGlobal<uint16_t> saved_sets{ChipSetListOffset};
  SavedGlobal<uint8_t> saved_carry{CameraCarryFlags};
  for (uint32_t reason : {0u, 1u}) {
    SCOPED_TRACE(reason);
    Reset();
    Load();
    CurrentState.SetU32(GS::kMapEntryMark, 7);
    CurrentState.SetI32(GS::kSwayPhase, 9);
    CurrentState.SetU8(GS::Spline(3) + SplineWork::kInUse, 1);
    IdleCounter = 50;
    // Cleared in both rounds, so the 0x11 and 0x22 found afterwards must have come from entrance 1
    // and not from the round before.
    ChipBankListOffset = ChipSetListOffset = 0;
    CameraCarryFlags = 0;
    for (uint32_t k = 0; k < 6; ++k) SetActorField(k, GS::kActorArrivals, 5);
    SetActorField(0, GS::kActorWander, 4);
    SetActorField(0, GS::kActorArc, 3);
    CurrentState.SetU32(GS::kEntryReason, reason);
    EnterFresh();
    EXPECT_EQ(CurrentState.U32(GS::kMapEntryMark), 100u);
    EXPECT_EQ(CurrentState.I32(GS::kSwayPhase), 0);
    EXPECT_EQ(CurrentState.U8(GS::Spline(3) + SplineWork::kInUse), 0);
    EXPECT_EQ(IdleCounter, 0u);
    EXPECT_EQ(ChipBankListOffset, 0x11);  // entrance 1, fields 14 and 15
    EXPECT_EQ(ChipSetListOffset, 0x22);
    const bool fresh = reason == 0;
    // Entrance 1 sets the top bit in camera_min_x but not in camera_min_y, so only the x flag is
    // expected.
    EXPECT_EQ(CameraCarryFlags, fresh ? kCarryX : 0) << "keep x only, and only when fresh";
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(Actor(k, GS::kActorArrivals), fresh ? 0 : 5) << k;
    EXPECT_EQ(Actor(0, GS::kActorWander), fresh ? 0 : 4);
    EXPECT_EQ(Actor(0, GS::kActorArc), fresh ? 0 : 3);
  }
}

// The follower, here one of the map's characters, stands on the leader's cell at any entry, with
// its own links and counters cleared; a fresh entry does not place it from its placement.
TEST_F(MapVisitTest, TheFollowerJoinsTheLeaderAtEveryEntry) {
  constexpr uint32_t kFollower = 7;
  for (uint32_t reason : {0u, 1u}) {
    SCOPED_TRACE(reason);
    Reset();
    Load();
    CurrentState.SetI32(GS::kFollower, kFollower);
    // The leader of a loaded image: between two cells, so the follower's fine position comes
    // from the cells.
    SetActorField(0, GS::kActorBlockX, 3);
    SetActorField(0, GS::kActorX, 500);
    SetActorField(0, GS::kActorY, 40);
    SetActorField(0, GS::kActorZ, 3);
    SetActorField(0, GS::kActorFineX, 500 * 16 + 5);
    SetActorField(0, GS::kActorFineY, 40 * 16);
    SetActorField(0, GS::kActorFineZ, 48);
    SetActorField(0, GS::kActorDirection, 2);
    SetActorField(0, GS::kActorPattern, 0x0101);
    // Actor 7's placement has sprite base 400. Finding 999 afterwards proves that the fresh entry
    // passed over the follower when it placed the map's characters.
    SetActorField(kFollower, GS::kActorSpriteBase, 999);
    SetActorField(kFollower, GS::kActorFlags, 0x80);
    SetActorField(kFollower, GS::kActorNextLinked, 6);
    SetActorField(kFollower, GS::kActorArrivals, 3);
    SetActorField(kFollower, GS::kActorWander, 4);
    SetActorField(kFollower, GS::kActorArc, 5);
    CurrentState.SetU32(GS::kEntryReason, reason);
    EnterFresh();
    const bool fresh = reason == 0;
    // A fresh entry puts the leader on entrance 1: cells (180, 306), height 2, facing down.
    const int32_t x = fresh ? 180 : 500;
    const int32_t y = fresh ? 306 : 40;
    EXPECT_EQ(Actor(kFollower, GS::kActorBlockX), fresh ? 1 : 3);
    EXPECT_EQ(Actor(kFollower, GS::kActorX), x);
    EXPECT_EQ(Actor(kFollower, GS::kActorY), y);
    EXPECT_EQ(Actor(kFollower, GS::kActorZ), fresh ? 2 : 3);
    // The leader's own fine x was five sixteenths past the cell. The follower gets cell 500 times
    // 16 without that rest, so it starts exactly on a cell.
    EXPECT_EQ(Actor(kFollower, GS::kActorFineX), x * 16);
    EXPECT_EQ(Actor(kFollower, GS::kActorFineY), y * 16);
    EXPECT_EQ(Actor(kFollower, GS::kActorFineZ), fresh ? 32 : 48);
    EXPECT_EQ(Actor(kFollower, GS::kActorDirection), fresh ? 6 : 2);
    EXPECT_EQ(Actor(kFollower, GS::kActorPattern), fresh ? 0x0103 : 0x0101);
    // The flags are replaced and not added to: the 0x80 set above is gone.
    EXPECT_EQ(Actor(kFollower, GS::kActorFlags), 0x21);
    EXPECT_EQ(Actor(kFollower, GS::kActorNextLinked), -1);
    EXPECT_EQ(Actor(kFollower, GS::kActorArrivals), 0);
    EXPECT_EQ(Actor(kFollower, GS::kActorWander), 0);
    EXPECT_EQ(Actor(kFollower, GS::kActorArc), 0);
    EXPECT_EQ(Actor(kFollower, GS::kActorSpriteBase), 999) << "not placed from its placement";
  }
}

// The frame hook sends the probe one step ahead on the frame's keys, so an area of the probe
// (flag 0x10) on the cell the leader walks into runs before the leader moves; with system flag
// 0x1000 the probe stays on the leader. The message window goes below a leader in the upper 11
// rows of the view, else above.
TEST_F(MapVisitTest, TheFrameHookSendsTheProbeAheadAndPlacesTheMessageWindow) {
  struct Case {
    const char* name;
    uint16_t raw;
    uint32_t system_flags;
    int32_t ran;
  };
  const Case cases[] = {{"right held", kInputRight, 0, 100},
                        {"nothing held", 0, 0, 0},
                        {"right held, no probe", kInputRight, SystemFlag::kNoLeaderProbe, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The leader stands on cells (20, 30) of block (1, 2); the area is the cell to its right.
    Load({.area0 = {.block_x = 1,
                    .block_y = 2,
                    .cell_x = 21,
                    .cell_y = 30,
                    .z = 255,
                    .flags = 0x10,
                    .width = 1,
                    .height = 1}});
    EnterFresh();
    // The two characters are switched off so that a value in kOut can only come from the area.
    for (uint32_t k : {6u, 7u}) SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
    RunMapStartScript();
    // The entry script has left 11 here, which would otherwise be taken for the result of the
    // frame.
    CurrentState.SetI32(kOut, 0);
    CurrentState.SetU32(GS::kSystemFlags, c.system_flags);
    CurrentState.SetU32(GS::kFrameScriptRuns, 41);
    const int32_t leader_y = Actor(0, GS::kActorY);
    // Puts the leader in row 10 of the view, the last of the upper eleven, so the window goes to y
    // 238. With 11 below, the first row of the lower part moves it to 38.
    CurrentState.SetI32(GS::kCameraY, leader_y - 10);
    SetFrameInput(c.raw, 0);
    RunMapFrameScript();
    EXPECT_EQ(Out(), c.ran);
    EXPECT_EQ(CurrentState.U32(GS::kFrameScriptRuns), 42u);
    EXPECT_EQ(MessageWindow.text_x, 120);
    EXPECT_EQ(MessageWindow.text_y, 238);
    EXPECT_EQ(Actor(0, GS::kActorFlags), 1) << "the leader's flags are put back";
  }
  CurrentState.SetI32(GS::kCameraY, Actor(0, GS::kActorY) - 11);
  RunMapFrameScript();
  EXPECT_EQ(MessageWindow.text_y, 38);
}

// Each actor's script runs with the actor as CurrentObject; a yield ends only that actor's run,
// a disabled actor is passed over, and afterwards CurrentObject is the record after the last.
TEST_F(MapVisitTest, EachActorRunsItsOwnScriptOnItsOwnRecord) {
  for (const bool seven_disabled : {false, true}) {
    SCOPED_TRACE(seven_disabled);
    Reset();
    Load({.actor_scripts = true});
    EnterFresh();
    CurrentState.SetI32(kOut, 0);
    // Actor 7 marks itself with 7 when it runs. If it is disabled its field stays 0, yet the walk
    // over the actors still ends at record 8.
    if (seven_disabled) SetActorField(7, GS::kActorFlags, ActorFlag::kDisabled);
    RunActorScripts();
    EXPECT_EQ(Actor(6, GS::kActorArrivals), 5);
    EXPECT_EQ(Out(), 0) << "the yield ended actor 6's run";
    EXPECT_EQ(Actor(7, GS::kActorArrivals), seven_disabled ? 0 : 7);
    EXPECT_EQ(CurrentObject, 8u);
    EXPECT_EQ(LocalBase, GS::kActors + 8 * GS::kActorSize);
  }
}

TEST_F(MapVisitTest, DamagedHeadersAreKeptInsideTheBlock) {
  // An actor count past the 128 records, and an entrance whose record lies past the block.
  Load({.actor_count = 300});
  EnterFresh(40);
  EXPECT_EQ(CurrentState.U32(GS::kActorCount), 128u);
  EXPECT_EQ(Actor(0, GS::kActorX), 0);  // entrance 0 instead
  // Placements past the block leave their actors disabled.
  EXPECT_EQ(Actor(127, GS::kActorFlags), static_cast<int32_t>(ActorFlag::kDisabled));
  RunActorScripts();
  EXPECT_EQ(CurrentObject, 128u);
}

class FieldChecksTest : public MapVisitTest {
 protected:
  void Reset() override {
    MapVisitTest::Reset();
    // With the probe switched off, the field checks work from the leader's own cell and not from
    // the cell ahead. The base Reset clears the whole state, so the flag has to be set after it.
    CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kNoLeaderProbe);
  }
  void Enter(const MapBlockSpec& spec = {}) {
    Load(spec);
    EnterFresh();
    // The start script has to run before the first frame, as in a real visit. After it kOut is
    // cleared, since the entry script left 11 there.
    RunMapStartScript();
    CurrentState.SetI32(kOut, 0);
  }
  // The first argument holds the keys that are down, the second those newly pressed in this frame.
  // The result is the verdict that HandleFrameVerdict takes.
  uint32_t Frame(uint16_t raw, uint16_t edge) {
    SetFrameInput(raw, edge);
    return RunMapFrameScript();
  }
};

TEST_F(FieldChecksTest, ConfirmTalksToTheCharacterAheadWhoTurnsToTheLeader) {
  Enter();
  SetActorField(0, GS::kActorDirection, 4);  // right, toward actor 6 two cells away
  Frame(0, kInputConfirm);
  EXPECT_EQ(Out(), 66);
  EXPECT_EQ(Actor(6, GS::kActorDirection), 0);
  EXPECT_EQ(Actor(6, GS::kActorPattern) & 3, 0);
  // The leader's pattern ended in 3, down, after the entry. The talk turned it to 2, which is half
  // of direction 4, right.
  EXPECT_EQ(Actor(0, GS::kActorPattern) & 3, 2);
}

TEST_F(FieldChecksTest, TalkCases) {
  struct Case {
    const char* name;
    int32_t facing;
    uint16_t raw, edge;
    uint32_t cooldown;
    int32_t talked;
    int32_t direction_after;
  };
  // Diagonal directions are odd and drop to the even one below: 3 becomes 2 (up), 5 becomes 4
  // (right) and 7 becomes 6 (down). A held direction key both turns the leader and talks without
  // confirm, as in the fourth case.
  const Case cases[] = {
      {"up-right tests up: actor 7 has no talk script", 3, 0, kInputConfirm, 0, 0, 2},
      {"down-right tests right: actor 6", 5, 0, kInputConfirm, 0, 66, 4},
      {"down-left tests down: nobody", 7, 0, kInputConfirm, 0, 0, 6},
      {"a held key toward actor 6", 6, kInputRight, 0, 0, 66, 4},
      {"no confirm, no key", 4, 0, 0, 0, 0, 4},
      {"the cooldown runs", 4, 0, kInputConfirm, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Enter();
    SetActorField(0, GS::kActorDirection, c.facing);
    TalkCooldown = c.cooldown;
    // The walk itself is held off, so that only the talk check acts on the key.
    CurrentState.SetI32(GS::kWalkLock, 0);
    ScriptContext ctx{};
    SetFrameInput(c.raw, c.edge);
    // The check is called directly and not through the frame script, so an event area cannot write
    // kOut in its place.
    ScrOpTalkCheck(ctx);
    EXPECT_EQ(Out(), c.talked);
    EXPECT_EQ(Actor(0, GS::kActorDirection), c.direction_after);
    // The cooldown falls by one for each check and stops at 0. At 1 the check still does not talk,
    // and the leader's direction stays as it was.
    EXPECT_EQ(TalkCooldown, c.cooldown == 0 ? 0u : c.cooldown - 1);
  }
}

TEST_F(FieldChecksTest, EventAreas) {
  // Leader at block (1, 2) cells (20, 30), height 2.
  struct Case {
    const char* name;
    tools::EventArea area;
    uint16_t raw;
    int32_t ran;
  };
  // A cell of 255 stands for the whole block and a height of 255 for any height. Windows start at
  // their cell and exclude the end: x 18 with width 3 covers 18 to 20 and holds the leader, while
  // x 17 covers 17 to 19 and misses.
  const Case cases[] = {
      {"whole block, no keys",
       {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255},
       0,
       100},
      {"whole block of another block",
       {.block_x = 0, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255},
       0,
       0},
      {"window's first cell",
       {.block_x = 1, .block_y = 2, .cell_x = 20, .cell_y = 30, .z = 2, .width = 3, .height = 1},
       0,
       100},
      {"window's last cell",
       {.block_x = 1, .block_y = 2, .cell_x = 18, .cell_y = 29, .z = 255, .width = 3, .height = 2},
       0,
       100},
      {"just past the window",
       {.block_x = 1, .block_y = 2, .cell_x = 17, .cell_y = 30, .z = 255, .width = 3, .height = 1},
       0,
       0},
      {"another height", {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 3}, 0, 0},
      {"up key asked, none held",
       {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255, .flags = 1},
       0,
       0},
      {"up key asked and held",
       {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255, .flags = 1},
       kInputUp,
       100},
      {"confirm with the leader facing down",
       {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255, .flags = 0x22},
       kInputConfirm,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The second area covers everything: it runs only when the first does not match.
    Enter({.area0 = c.area,
           .area1 = {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255}});
    ScriptContext ctx{};
    // Hands the present edge value back unchanged, so the case alters only the held keys.
    SetFrameInput(c.raw, InputEdge);
    ScrOpEventAreaCheck(ctx);
    // A case marked 0 still runs a script, that of the second area, because the search goes on
    // after an area that does not match. It stops at the first match, or 100 would be overwritten
    // by 101.
    EXPECT_EQ(Out(), c.ran == 0 ? 101 : c.ran);
  }
}

// A damaged count cannot make every step scan 65,535 areas: only the records that lie wholly
// inside the block count, and the real ones still work.
TEST_F(FieldChecksTest, AnEventAreaCountPastTheBlockCountsOnlyTheAreasInsideIt) {
  Enter({.area0 = {.block_x = 0, .block_y = 0, .cell_x = 255, .cell_y = 255, .z = 255},
         .area1 = {.block_x = 1, .block_y = 2, .cell_x = 255, .cell_y = 255, .z = 255},
         .area_count = 65535});
  const std::span<const uint8_t> block = block_->Span();
  // The header stores the table's offset as a 16-bit value with the low byte first.
  const size_t table = block[MapHeader::kEventAreas] | block[MapHeader::kEventAreas + 1] << 8;
  // The block does not say where the table ends, so the scripts behind it count as records too.
  // The limit is therefore larger than the two real areas, but no record reaches past the block.
  const uint32_t fit = static_cast<uint32_t>((block.size() - table) / (2 * kEventAreaWords));
  EXPECT_GE(fit, 2u);
  EXPECT_LT(fit, 65535u);
  EXPECT_EQ(MapTableRecords(MapHeader::kEventAreas, kEventAreaWords, 65535), fit);
  // A count that fits is returned as it is; the limit only lowers counts that are too large.
  EXPECT_EQ(MapTableRecords(MapHeader::kEventAreas, kEventAreaWords, 1), 1u);
  ScriptContext ctx{};
  SetFrameInput(0, InputEdge);
  // The first area lies in block (0, 0) and does not match. The search must still get to the
  // second one despite the oversized count.
  ScrOpEventAreaCheck(ctx);
  EXPECT_EQ(Out(), 101) << "the second area ran";
}

TEST_F(FieldChecksTest, AfterAMessageTheLeaderStandsForTwentyFrames) {
  Enter();
  CurrentState.SetI32(GS::kScrollLeft, 0);
  CurrentState.SetI32(GS::kScrollRight, 1000);
  CurrentState.SetI32(GS::kScrollTop, 0);
  CurrentState.SetI32(GS::kScrollBottom, 1000);
  RunMapStartScript();
  // Actor 6 stands two cells to the right. Holding right toward it would start a talk, as the talk
  // cases show, and the walk could not be measured.
  SetActorField(6, GS::kActorFlags, ActorFlag::kDisabled);
  EXPECT_FALSE(HandleFrameVerdict(1));
  EXPECT_EQ(CurrentState.I32(GS::kWalkLock), 20);
  const int32_t x = Actor(0, GS::kActorFineX);
  // Each frame takes one off the lock and keeps the leader in place even with the key held. The
  // twentieth brings it to 0, and the next frame is the first in which the leader moves.
  for (int f = 0; f < 20; ++f) Frame(kInputRight, 0);
  EXPECT_EQ(Actor(0, GS::kActorFineX), x);
  EXPECT_EQ(CurrentState.I32(GS::kWalkLock), 0);
  Frame(kInputRight, 0);
  EXPECT_GT(Actor(0, GS::kActorFineX), x);
  EXPECT_EQ(PlayerInControl, 1);
}

TEST_F(FieldChecksTest, FrameVerdicts) {
  Enter();
  EXPECT_FALSE(HandleFrameVerdict(0));
  EXPECT_FALSE(HandleFrameVerdict(2));
  EXPECT_EQ(CurrentState.I32(GS::kWalkLock), 0);
  EXPECT_FALSE(HandleFrameVerdict(3));
  // True ends the visit, for verdict 4 and for 0x8000, which the frame script returns when the
  // leader walks off the map. The other values tested here let it go on, and verdict 2 sets no
  // walk lock, unlike verdict 1.
  EXPECT_TRUE(HandleFrameVerdict(4));
  EXPECT_TRUE(HandleFrameVerdict(0x8000));
  EXPECT_FALSE(HandleFrameVerdict(5));
}

class PoisonTest : public MapVisitTest {
 protected:
  void SetUp() override {
    MapVisitTest::SetUp();
    // Party slot 1 holds member 2, so slot numbers and member numbers differ, and code that mixes
    // them up would change the wrong record. Slots with -1 are empty.
    CurrentState.SetI32(GS::PartySlot(0), 0);
    CurrentState.SetI32(GS::PartySlot(1), 2);
    for (size_t s = 2; s < 6; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
    for (size_t m : {0u, 2u}) {
      CurrentState.SetU32(GS::Member(m) + BC::kMaxHp, 90);
      CurrentState.SetU32(GS::Member(m) + BC::kMaxMp, 40);
    }
  }
  void Poison(size_t m, int32_t hp) {
    CurrentState.SetI32(GS::Member(m) + BC::kHp, hp);
    CurrentState.SetU32(GS::Member(m) + BC::kStatus, 1);
  }
  int32_t Hp(size_t m) { return CurrentState.I32(GS::Member(m) + BC::kHp); }
};

TEST_F(PoisonTest, BitesOnMultiplesOfThreeHundredFrames) {
  Poison(0, 5);
  CurrentState.SetI32(GS::Member(2) + BC::kHp, 5);  // not poisoned
  for (uint32_t frame : {299u, 301u}) {
    CurrentState.SetU32(GS::kFrameCount, frame);
    PoisonTick();
  }
  EXPECT_EQ(Hp(0), 5);
  // Frame 0 counts as a multiple of 300. Two bites of one point each take member 0 from 5 to 3,
  // while member 2 has no poison and keeps its 5.
  for (uint32_t frame : {0u, 600u}) {
    CurrentState.SetU32(GS::kFrameCount, frame);
    PoisonTick();
  }
  EXPECT_EQ(Hp(0), 3);
  EXPECT_EQ(Hp(2), 5);
  Poison(2, 0);  // no HP left: nothing to take
  // The frame count is still 600, so this tick does bite. A member at 0 must not drop below it.
  PoisonTick();
  EXPECT_EQ(Hp(2), 0);
}

TEST_F(PoisonTest, TheReviveItemRestoresItsWearerOnce) {
  // One point is left, so the next bite brings the member to 0, and that is when the item acts.
  Poison(2, 1);
  CurrentState.SetU32(GS::Member(2) + BC::kMp, 3);
  CurrentState.SetU16(GS::EquipSlot(1, 2), kReviveItem);
  Poison(0, 1);  // without the item
  CurrentState.SetU32(GS::kFrameCount, 300);
  PoisonTick();
  EXPECT_EQ(Hp(2), 90);
  EXPECT_EQ(CurrentState.I32(GS::Member(2) + BC::kMp), 40);
  EXPECT_EQ(CurrentState.U32(GS::Member(2) + BC::kStatus), 0u);
  // The item is used up: its slot is emptied, so a second fall to 0 would not be undone. Member 0
  // has the same poison but no item and stays at 0.
  EXPECT_EQ(CurrentState.U16(GS::EquipSlot(1, 2)), 0u);
  EXPECT_EQ(Hp(0), 0);
}

// The leader on the left edge of block (3, 2) holding left walks into map 0x3101, entrance 11:
// the suspend file is written first and the visit ends.
TEST_F(MapDataTest, WalkingOffTheMapWritesTheSuspendFileAndLeavesForTheMapBeyond) {
  const std::vector<uint8_t> bytes = BuildMapBlock({});
  const ScriptBlock block(bytes);
  // The block is local to this test, so the base is cleared again at the end, before the block
  // goes out of scope.
  SetScriptBase(block.Span());
  // The home record matches the map number, chips and patterns set in the state below. The
  // neighbour to the left belongs to another map, which turns the step across the edge into a
  // change of map.
  world_.At(3, 2) = {.block = 0x100, .chips = 0x1002, .patterns = 0x1003, .map = 1};
  world_.At(2, 2) = {.block = 1, .chips = 9, .patterns = 9, .map = 0x3101, .entrance = 11};
  const tools::Bytes raw = world_.Raw();
  std::memcpy(MapTable, raw.data(), raw.size());
  CurrentState = GameState{};
  CurrentState.SetI32(GS::kFollower, -1);
  CurrentState.SetU32(GS::kMapNumber, 1);
  CurrentState.SetU32(GS::kMapChips, 0x1002);
  CurrentState.SetU32(GS::kMapPatterns, 0x1003);
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kNoLeaderProbe);
  CurrentState.SetI32(GS::kCameraX, 3 * 160);
  CurrentState.SetI32(GS::kCameraY, 2 * 138);
  ASSERT_TRUE(UpdateMapBlocks(true));
  for (size_t f : {GS::kActorX, GS::kActorY}) {
    // 480 is 3 * 160, the first column of block 3, so one step to the left leaves the block. 300
    // lies within block row 2, which begins at 276.
    const int32_t v = f == GS::kActorX ? 480 : 300;
    CurrentState.SetI32(GS::Actor(0) + f, v);
    // The distance between cell and fine field is taken from x and used for y as well, so both
    // pairs must lie equally far apart in the actor's record.
    CurrentState.SetI32(GS::Actor(0) + f + (GS::kActorFineX - GS::kActorX), v * 16);
  }
  SetFrameInput(kInputLeft, 0);
  EXPECT_EQ(RunMapFrameScript(), 0x8000u);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 0x3101u);
  EXPECT_EQ(CurrentState.U32(GS::kEntrance), 11u);
  EXPECT_EQ(CurrentState.U32(GS::kEntryDirection), 0u);  // facing left
  // The snapshot still names map 1 and the old position while the live state already names the new
  // map, so it was taken before the change.
  EXPECT_EQ(RamSnapshot.U32(GS::kMapNumber), 1u);
  EXPECT_EQ(RamSnapshot.I32(GS::Actor(0) + GS::kActorX), 480);
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
    // The search goes through subfolders because only the file's name is checked, not where it is
    // put. Exactly one file may match.
    files += e.is_regular_file() && e.path().string().find("ZR3SD200") != std::string::npos;
  }
  EXPECT_EQ(files, 1u);
  SetScriptBase({});
}

TEST(UpdateCameraTest, FollowsTheLeaderInsideTheLimits) {
  SavedGlobal<GameState> saved_state{CurrentState};
  struct Case {
    int32_t fine_x, fine_y, min_x, max_x, min_y, max_y;
    int32_t cam_x, cam_y, cell_x, cell_y;
  };
  // The camera sits 272 fine units left of the leader and 176 above, which is 17 and 11 cells. So
  // 1000 gives 728, and 728 / 16 is cell 45. Limits are in cells and count times 16: a lowest
  // value of 2 holds the camera at 32.
  const Case cases[] = {
      {1000, 800, 0, 100, 0, 100, 728, 624, 45, 39},       // the leader mid-view
      {100, 100, 2, 100, 3, 100, 32, 48, 2, 3},            // below the lowest
      {5000, 4000, 0, 200, 0, 200, 3200, 3200, 200, 200},  // past the largest
      {264, 176, -1, 10, 0, 10, -8, 0, 0, 0},              // truncated toward zero
      {100, 100, 10, 5, 10, 5, 160, 160, 10, 10},          // the lower bound first
  };
  for (const Case& c : cases) {
    CurrentState = GameState{};
    CurrentState.SetI32(GS::Actor(0) + GS::kActorFineX, c.fine_x);
    CurrentState.SetI32(GS::Actor(0) + GS::kActorFineY, c.fine_y);
    CurrentState.SetI32(GS::kScrollLeft, c.min_x);
    CurrentState.SetI32(GS::kScrollRight, c.max_x);
    CurrentState.SetI32(GS::kScrollTop, c.min_y);
    CurrentState.SetI32(GS::kScrollBottom, c.max_y);
    UpdateCamera();
    EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), c.cam_x);
    EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), c.cam_y);
    EXPECT_EQ(CurrentState.I32(GS::kCameraX), c.cell_x);
    EXPECT_EQ(CurrentState.I32(GS::kCameraY), c.cell_y);
  }
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kCameraFixed);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorFineX, 0);
  UpdateCamera();
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 160);
}

}  // namespace
}  // namespace zr3
