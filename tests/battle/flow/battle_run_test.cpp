// A whole battle from its archive entry: the set-up on an open field, the formation walk-in (none
// in a scripted battle), and the ways the battle is called off before its first frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/actors/participants.h"
#include "battle/battle_main.h"
#include "battle/flow/battle_flow.h"
#include "engine/archive.h"
#include "engine/control_code.h"
#include "engine/palette.h"
#include "engine/ui/message_window.h"
#include "field/actors/actors.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/battle_field.h"
#include "tests/support/battle_globals.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_on_screen.h"
#include "tests/support/ui_fixture.h"
#include "tools/archive_writer.h"
#include "tools/battle_data_builder.h"
#include "tools/script_assembler.h"
#include "tools/sprite_builder.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kBattleEntry = 0x9030;
// The leader's cell on the field: members 0 and 1 form up from here, member 1 (formation slot
// 1) four cells behind him as he faces left.
constexpr FieldCell kLeaderAt = {18, 11};

// A battle with no enemies on an open field at kBattleOriginAt; a scripted one sets BattleState
// 6 in its set-up script. Its chip lists are empty.
Bytes BattleBlock(bool scripted) {
  tools::BattleDataBuilder b(0,
                             {{.field_x = static_cast<uint16_t>(kBattleOriginAt.x),
                               .field_y = static_cast<uint16_t>(kBattleOriginAt.y)}},
                             {});
  b.StartSetupScript();
  if (scripted) {
    b.Script().Op("Expr", {tools::Expr().Ref32(GS::kBattlePhase).Imm(6).Op(tools::ExprOp::Set)});
  }
  b.Script().End();
  Bytes block = b.Finish();
  const size_t end_record = block.size();
  block.push_back(0xFF);
  block.push_back(0xFF);
  constexpr size_t kChipBanksWord = 0x0A + 8, kChipSetsWord = 0x0A + 10;
  for (const size_t word : {kChipBanksWord, kChipSetsWord}) {
    block[word] = static_cast<uint8_t>(end_record);
    block[word + 1] = static_cast<uint8_t>(end_record >> 8);
  }
  return block;
}

class BattleRunTest : public UiTest {
  SavedBattleGlobals saved_globals_;
  SavedInputGlobals saved_input_;
  SavedGlobal<uint32_t> saved_number_{BattleNumber};
  SavedGlobal<uint32_t> saved_direction_{BattleDirection};
  SavedGlobal<Palette> saved_base_{BasePalette};
  SavedGlobal<Palette> saved_work_{WorkPalette};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    ASSERT_TRUE(MessageWindow.Create());
    InstallItemTables();
    InstallMagicTables();
    platform::SetProgramDirectory(temp_dir_.path());
    ClearFieldPlanes();
    BattleFieldTest::ClearSlots();
    CurrentState = GameState();
    for (size_t s = 0; s < GS::kPartySlotCount; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
    // The camera already stands on the field's corner; the leader faces left.
    CurrentState.SetI32(GS::kCameraFineX, kBattleOriginAt.x * 16);
    CurrentState.SetI32(GS::kCameraFineY, kBattleOriginAt.y * 16);
    SetActorField(0, GS::kActorX, kBattleOriginAt.x + kLeaderAt.x);
    SetActorField(0, GS::kActorY, kBattleOriginAt.y + kLeaderAt.y);
    SetActorField(0, GS::kActorDirection, 0);
    BattleDirection = 0;
    const uint16_t formation_slots[] = {7, 1};
    for (size_t s = 0; s < 2; ++s) {
      CurrentState.SetI32(GS::PartySlot(s), static_cast<int32_t>(s));
      CurrentState.SetU16(GS::Member(s) + BC::kLevel, 1);
      CurrentState.SetU32(GS::Member(s) + BC::kHp, 10);
      CurrentState.SetU16(GS::Member(s) + BC::kSpeed, 4);
      CurrentState.SetU16(GS::FormationCell(s), formation_slots[s]);
    }
    // Every entry a colour of its own, so that the texts read off the screen.
    for (size_t i = 0; i < BasePalette.size(); ++i) {
      BasePalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
    }
    WorkPalette = BasePalette;
    platform::SetPalette(0, WorkPalette);
    start_ = CurrentState;
  }
  void TearDown() override {
    MessageWindow.Destroy();
    detail::ForgetArchiveIndexes();
    UiTest::TearDown();
  }

  // The battle's entry and the two common magic sets, empty, in their archives; the state as
  // the set-up left it, its backup taken, and a confirm every 300 ms for the boxes.
  void Install(const Bytes& block, const std::vector<std::string>& rows = OpenBattleField()) {
    CurrentState = start_;
    ScriptLines keys;
    for (uint32_t t = 500; t < 60000; t += 300) {
      keys.push_back({t, "key-down return"});
      keys.push_back({t + 40, "key-up return"});
    }
    ASSERT_TRUE(Script(keys));
    tools::SpriteBankData bank(32, true);
    const Bytes patterns = tools::SpritePatternsStored(std::vector<tools::SpritePatternData>(128));
    ASSERT_TRUE(tools::WriteArchives(temp_dir_.path(), {{0x4012, bank.Stored()},
                                                        {0x4013, bank.Stored()},
                                                        {0x401A, patterns},
                                                        {0x401B, patterns}}));
    tools::StartUpContent content = tools::MinimalStartUpContent();
    content.more[kBattleEntry] = tools::StreamEntry(block);
    ASSERT_TRUE(tools::WriteStartUpData(temp_dir_.path(), content));
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
    BattleNumber = kBattleEntry;
    DrawField(kBattleOriginAt.x, kBattleOriginAt.y, rows);
    TakeSnapshot();  // the battle start's backup
  }

  static int ThrownBy(void (*run)()) {
    try {
      run();
    } catch (const ControlCode& c) {
      return c.code;
    }
    return -1;
  }
  static bool Placed(size_t slot) {
    return (BattleChars[slot].U16(BC::kIdWord) & BC::kPlacedInFormation) != 0;
  }

  TempDir temp_dir_;
  GameState start_;
};

// The party forms up, the empty enemy side ends the first frame in a victory; a scripted battle
// leaves the party where the set-up put it.
TEST_F(BattleRunTest, APartyFormsUpUnlessTheSetUpMadeTheBattleScripted) {
  for (const bool scripted : {false, true}) {
    SCOPED_TRACE(scripted);
    Install(BattleBlock(scripted));
    EXPECT_EQ(ThrownBy(RunBattle), kBattleOver);
    EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterVictory);
    EXPECT_EQ(Placed(0), !scripted);
    EXPECT_EQ(Placed(1), !scripted);
  }
}

// Member 1's place and every cell around it are walled in: the battle says so in the message
// window, puts back the battle start's state and goes back to the map as after a retreat.
TEST_F(BattleRunTest, APartyThatCannotFormUpRetreatsWithItsMessage) {
  std::vector<std::string> rows = OpenBattleField();
  for (int y = 9; y <= 13; ++y) rows[static_cast<size_t>(y)].replace(14, 5, "#####");
  rows[11][17] = '.';
  rows[11][18] = '.';
  Install(BattleBlock(false), rows);
  platform::headless::ClearRecords();
  EXPECT_EQ(ThrownBy(RunBattle), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterRetreat);
  GameState expected = RamSnapshot;
  expected.SetU32(GS::kEntryReason, kAfterRetreat);
  EXPECT_TRUE(CurrentState == expected) << "the battle start's state";
  EXPECT_FALSE(Placed(1));
  // The message's second line, in the first line's colour, from the window's text origin.
  bool read = false;
  for (const platform::headless::PresentRecord& frame : platform::headless::Presents()) {
    read = read || testing::ShowsLine(frame, 120, 238 + 20, "隊列を組めなかったので退却します。",
                                      640 - 24, 244);
  }
  EXPECT_TRUE(read);
}

// A block whose header cannot be used is refused before anything is set up.
TEST_F(BattleRunTest, ABattleWhoseDataCannotBeUsedIsCalledOff) {
  Bytes block = BattleBlock(false);
  block[BattleData::kSetupScript] = 2;
  block[BattleData::kSetupScript + 1] = 0;
  Install(block);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ThrownBy(RunBattle), kBattleOver);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterRetreat);
  EXPECT_FALSE(IsOccupied(BattleChars[0]));
}

}  // namespace
}  // namespace zr3
