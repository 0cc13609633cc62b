/*
 * Checks how save slots become list lines, how the slot menus are set up from them, and how a
 * manual save writes its files. The formatting tests fill the place-name table and the level field
 * by hand, then look at the packed line or at the pixels drawn from it. The file tests write real
 * save files into a temporary directory and let BuildSaveList and SaveGameToSlot work on them.
 * BuildSaveList has to run before SetupSlotMenu, which takes its texts and enabled slots from what
 * the build left in SlotLines and SlotExists.
 */
#include "field/game/save_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/control_code.h"
#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "field/game/new_game.h"
#include "field/menus/save_menus.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using GS = GameState;

// The widths 3 + 1 + 16 + 2 + 10 + 1 + 5 add up to 38, the column count the slot menu reports.
constexpr char kEmptyLine[] = "--- ----------------  ---------- --:--";

std::string Str(const uint8_t* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

// The format string has 35 characters and a terminator, so the argument words start at byte 36
// with eight bytes apiece; word 2, the year, sits at byte 52. Since 36 is no multiple of 8, the
// word is copied out rather than read through a cast pointer.
uint64_t ArgWord(const SlotLine& line, int k) {
  uint64_t word;
  std::memcpy(&word, line.bytes + 36 + 8 * k, 8);
  return word;
}

// A place-name table: records of name offset, column and row; the names after them.
void WritePlaceTable(std::initializer_list<std::string> names) {
  // Clearing the area gives the records after the last name a zero offset, which reads as the end
  // of the table. With the text starting at 0x100, 42 records of six bytes fit before they would
  // run into it.
  std::memset(TownName, 0, WorkAreaSize(WorkArea::TownName));
  size_t text = 0x100;
  size_t record = 0;
  for (const std::string& name : names) {
    TownName[record] = static_cast<uint8_t>(text);
    TownName[record + 1] = static_cast<uint8_t>(text >> 8);
    std::memcpy(TownName + text, name.c_str(), name.size() + 1);
    text += name.size() + 1;
    record += 6;
  }
}

// 1999-03-05 09:04.
FileDosTime SampleDate() {
  FileDosTime date;
  date.year = 1999;
  date.month = 3;
  date.day = 5;
  date.hour = 9;
  date.minute = 4;
  return date;
}

class SaveListTest : public TempDirTest {
  SavedFonts saved_fonts_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    unsetenv("LOG_ID");
    // File times are shown as local time, so a fixed zone keeps the hour and minute expected by
    // the tests independent of the machine.
    setenv("TZ", "UTC0", 1);
    tzset();
    platform::SetProgramDirectory(dir_);
    // The place names live in a work area, so a failed allocation must stop the test before
    // WritePlaceTable touches TownName.
    ASSERT_TRUE(AllocWorkAreas());
    InitNewGame();
  }
  void TearDown() override {
    FreeWorkAreas();
    TempDirTest::TearDown();
  }
};

TEST_F(SaveListTest, TheLinePacksLevelPlaceAndDateAroundACentredName) {
  WritePlaceTable({"ABCDEFGHIJ"});
  GameState image = CurrentState;
  image.SetU16(GS::Member(0) + BattleChar::kLevel, 7);
  image.SetU32(GS::kPlaceName, 0);
  const FileDosTime date = SampleDate();
  SlotLine line;
  FormatSlotLine(&line, image, date);

  EXPECT_EQ(Str(line.bytes), "L%.%d2 %$16%s  %d4-%d2-%d2 %d2:%d2 ");
  EXPECT_EQ(line.text.arg_count, 7u);
  EXPECT_EQ(line.text.bytes, line.bytes);
  for (int k = 0; k < 7; ++k) {
    // Argument 1 is the name, passed as a pointer to text; the other six are plain numbers.
    EXPECT_EQ(line.text.kinds[k], k == 1 ? TextArgKind::Text : TextArgKind::Number) << k;
  }
  const uint8_t* name = line.bytes + SlotLine::kNameOffset;
  // The name argument points into the line's own buffer. A byte-for-byte copy of a line would
  // therefore still refer to the name inside the old one.
  const uint64_t expected[7] = {7, reinterpret_cast<uintptr_t>(name), 1999, 3, 5, 9, 4};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(ArgWord(line, k), expected[k]) << k;
  // Ten characters in 16 columns leave six, and half of them go in front. The trailing three are
  // not stored; the 16-column field of the format supplies them when the line is drawn.
  EXPECT_EQ(Str(name), "   ABCDEFGHIJ");
}

// What a renderer draws of texts, each from its own column, on a blank 400 x 20 page.
std::vector<uint8_t> Drawn(std::initializer_list<std::pair<int, PackedText>> texts) {
  // One byte per pixel, so two pages compare equal just when the same pixels were drawn.
  std::vector<uint8_t> page(400 * 20, 0);
  TextRenderer renderer;
  renderer.SetFont(&GothicFont);
  for (const auto& [x, text] : texts) renderer.DrawText(Pen{page.data(), 400, 400, 20, x, 0}, text);
  return page;
}

TEST_F(SaveListTest, TheLineDrawsTheLevelTheNameFieldAndTheBlankPaddedDate) {
  platform::UseFakeGlyphs(true);
  ASSERT_TRUE(GothicFont.Init(GothicFaceName.c_str()));
  ASSERT_TRUE(BuildHalfWidthFont());
  WritePlaceTable({"ABCDEFGHIJ", "0123456789ABCDEFGH"});
  const FileDosTime date = SampleDate();
  struct Case {
    uint32_t place;
    const char* name;
  };
  // One name is shorter than the field and one, of 18 characters, is longer. Half-width characters
  // are 8 pixels wide: the name starts at 4 * 8 = 32 and the date at 32 + 16 * 8 = 160 in both
  // cases.
  const Case cases[] = {{0, "   ABCDEFGHIJ"}, {1, "0123456789ABCDEF"}};
  for (const Case& c : cases) {
    GameState image = CurrentState;
    image.SetU16(GS::Member(0) + BattleChar::kLevel, 7);
    image.SetU32(GS::kPlaceName, c.place);
    SlotLine line;
    FormatSlotLine(&line, image, date);
    // The date follows the 16-column field whatever the name's length.
    EXPECT_EQ(Drawn({{0, line.text}}),
              Drawn({{0, "L 7 "}, {32, c.name}, {32 + 128, "  1999- 3- 5  9: 4 "}}))
        << c.place;
  }
}

TEST_F(SaveListTest, PlaceNamesAreCentredInSixteenColumnsAndCutAtACharacter) {
  // The left margin is (16 - length) / 2 rounded down: 7 for one character, 0 for 15, 8 for an
  // empty name. The two-byte character ends at byte 16 after 14 digits and letters, but at 17
  // after 15, where keeping just its first byte would leave half a character.
  WritePlaceTable({"ABCDEFGHIJ", "0123456789ABCDEF", "0123456789ABCDEFG", "A",
                   "0123456789ABCD\x82\xA0", "0123456789ABCDE\x82\xA0", ""});
  const std::pair<uint32_t, std::string> cases[] = {
      {0, "   ABCDEFGHIJ"},
      {1, "0123456789ABCDEF"},
      {2, "0123456789ABCDEF"},  // a 17th byte is dropped
      {3, "       A"},
      {4, "0123456789ABCD\x82\xA0"},  // a two-byte character that ends at 16 is kept
      {5, "0123456789ABCDE"},         // one that would cross it is left out
      {6, "        "},
      {7, "        "},  // the table ended: no name
      {8192 / 6, "        "},
  };
  for (const auto& [place, text] : cases) {
    // Stale bytes from the previous case would hide a missing terminator, so the buffer is filled
    // with a visible character first.
    std::memset(PlaceNameBuffer, 'x', sizeof(PlaceNameBuffer));
    CenterPlaceName(place);
    EXPECT_EQ(Str(PlaceNameBuffer), text) << place;
    // The byte after the 16 columns is zero for short names too, not just for those that fill the
    // field.
    EXPECT_EQ(PlaceNameBuffer[16], 0) << place;
  }
  // A name offset outside the area names nothing.
  TownName[0] = 0x00;
  // Together the two bytes give offset 0x2000, or 8192, the first one past the area. The 8192 / 6
  // case above is its counterpart for records: record 1365 starts at byte 8190 and would run over
  // the end.
  TownName[1] = 0x20;
  CenterPlaceName(0);
  EXPECT_EQ(Str(PlaceNameBuffer), "        ");
}

class SaveListFilesTest : public SaveListTest {
 protected:
  void SetUp() override {
    SaveListTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    std::string error;
    // BuildSaveList can be interrupted by a quit from the input script, so this one is put far
    // beyond the time a test reaches.
    ASSERT_TRUE(platform::headless::LoadInputScript("100000000 quit\n", &error)) << error;
  }
  void TearDown() override {
    // The hooks are global and some tests leave them set, also when an assertion ends a test
    // early; clearing them here keeps them from affecting the next test.
    SaveWriteCheck = nullptr;
    SaveFreeSpaceCheck = nullptr;
    platform::StopBackend();
    SaveListTest::TearDown();
  }

  // Character 8 is the separator after the eight letters of SAVEDATA; a forward slash makes the
  // name usable as a path below the temporary directory.
  static std::string FileName(int32_t page, uint8_t entry) {
    std::string name = MakeSaveFileName(page, entry);
    name[8] = '/';
    return name;
  }

  // The file must already exist, so this comes after the write, which would also replace the time.
  void SetTime(int32_t page, uint8_t entry, std::chrono::sys_seconds when) {
    fs::last_write_time(At(FileName(page, entry)), std::chrono::file_clock::from_sys(when));
  }
};

TEST_F(SaveListFilesTest, BuildSaveListShowsReadableSlotsAndEmptyLinesForTheRest) {
  using namespace std::chrono;
  WritePlaceTable({"ABCDEFGHIJ", "0123456789ABCDEF"});
  CurrentState.SetU16(GS::Member(0) + BattleChar::kLevel, 12);
  CurrentState.SetU32(GS::kPlaceName, 1);
  ASSERT_TRUE(WriteStateFile(CurrentState, 0, 0));
  ASSERT_TRUE(WriteStateFile(CurrentState, 19, 9));
  ASSERT_TRUE(WriteStateFile(CurrentState, 3, 3));
  ASSERT_TRUE(WriteStateFile(CurrentState, 0, kLatestCopyEntry));  // not a slot of the list
  WriteText(FileName(5, 5), "short");
  // This comes after the good files are written, so the bad value ends up in slot (3, 3) alone,
  // replacing the readable file made there earlier.
  CurrentState.SetU32(GS::kSpriteSet, 9);
  ASSERT_TRUE(WriteStateFile(CurrentState, 3, 3));  // impossible values
  SetTime(0, 0, sys_days{2001y / 12 / 31} + 23h + 59min + 58s);

  // The value 7 is neither of the two flags, so a slot the build skipped would show up.
  std::memset(SlotExists, 7, sizeof(SlotExists));
  BuildSaveList();
  for (int32_t page = 0; page < kSavePages; ++page) {
    for (uint8_t entry = 0; entry < kSaveEntries; ++entry) {
      const bool exists = (page == 0 && entry == 0) || (page == 19 && entry == 9);
      EXPECT_EQ(SlotExists[page][entry], exists ? 1 : 0) << page << " " << int{entry};
      const SlotLine& line = SlotLines[page][entry];
      if (!exists) {
        EXPECT_EQ(Str(line.bytes), kEmptyLine);
        EXPECT_EQ(line.text.arg_count, 0u);
      }
    }
  }
  const SlotLine& first = SlotLines[0][0];
  EXPECT_EQ(first.text.arg_count, 7u);
  // The date comes from the file's modification time, not from the state inside it, and the 58
  // seconds are dropped.
  const uint64_t expected[7] = {
      12, reinterpret_cast<uintptr_t>(first.bytes + SlotLine::kNameOffset), 2001, 12, 31, 23, 59};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(ArgWord(first, k), expected[k]) << k;
  EXPECT_EQ(Str(first.bytes + SlotLine::kNameOffset), "0123456789ABCDEF");
}

// The slot lists: 20 pages of 10 rows and 38 columns at (192, 32), opened on the last manual
// save; loading refuses the slots without a file, in the disabled colour 17.
TEST_F(SaveListFilesTest, TheSlotListsOpenOnTheLastSaveAndRefuseEmptySlotsForLoading) {
  ASSERT_TRUE(WriteStateFile(CurrentState, 2, 4));
  ASSERT_TRUE(WriteStateFile(CurrentState, 19, 9));
  BuildSaveList();
  CurrentState.SetU32(GS::kLastSavePage, 19);
  CurrentState.SetU32(GS::kLastSaveEntry, 9);
  for (bool for_save : {false, true}) {
    SCOPED_TRACE(for_save);
    SetupSlotMenu(for_save);
    MenuDesc desc;
    SlotMenu.GetSetup(&desc);
    EXPECT_EQ(desc.x, 192);
    EXPECT_EQ(desc.y, 32);
    EXPECT_EQ(desc.rows, 10);
    EXPECT_EQ(desc.columns, 38);
    EXPECT_EQ(desc.page_count, 20);
    EXPECT_EQ(desc.user_value, 19) << "the page of the last save";
    EXPECT_EQ(desc.cursor_row, 9);
    EXPECT_EQ(SlotMenu.disabled_colour, kDisabledColour);
    for (auto [page, entry] : {std::pair{2, 4}, {19, 9}, {0, 0}, {2, 3}, {19, 8}}) {
      const bool exists = (page == 2 && entry == 4) || (page == 19 && entry == 9);
      // Saving may go to any slot, so the flags are all 1 there; loading takes them from the files
      // found.
      EXPECT_EQ(SlotMenu.page_enabled[page][entry], for_save || exists ? 1 : 0)
          << page << " " << entry;
      // The menu points at the line buffers in SlotLines instead of holding its own text, so those
      // buffers must stay in place while it is used.
      EXPECT_EQ(SlotMenu.page_texts[page][entry].bytes, SlotLines[page][entry].bytes);
    }
    EXPECT_EQ(SlotMenu.page_texts[0][10].bytes, nullptr) << "ten rows a page";
  }
  // A last save outside the lists (a damaged file's values) opens them on the first slot.
  CurrentState.SetU32(GS::kLastSavePage, 20);
  // Page 20 and entry 10 are each one past the last valid value.
  CurrentState.SetU32(GS::kLastSaveEntry, 10);
  SetupSlotMenu(false);
  EXPECT_EQ(SlotMenu.user_value, 0);
  EXPECT_EQ(SlotMenu.cursor_row, 0);
}

TEST_F(SaveListFilesTest, AQuitWhileTheListIsBuiltEndsTheBuild) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadInputScript("0 quit\n", &error)) << error;
  // The quit is due at time 0, and moving the clock on makes it pending when the build looks for
  // input.
  platform::headless::AdvanceClock(1);
  try {
    BuildSaveList();
    // Reaching this line means the build ran to its end; the quit has to leave it as a thrown
    // ControlCode.
    ADD_FAILURE() << "no quit";
  } catch (const ControlCode& c) {
    EXPECT_EQ(c.code, kQuitProgram);
  }
}

TEST_F(SaveListFilesTest, AManualSaveWritesTheSlotTheLatestCopyAndTheSuspendFile) {
  WritePlaceTable({"ABCDEFGHIJ"});
  CurrentState.SetU32(GS::kGold, 500);
  CurrentState.SetU32(GS::kEntryReason, kAfterVictory);
  // Cleared so that the check for 1 below proves the save set it.
  RamSnapshotValid = 0;
  EXPECT_EQ(SaveGameToSlot(4, 6), SaveResult::Saved);

  const std::string slot = ReadText(FileName(4, 6));
  EXPECT_EQ(slot.size(), GS::kSize);
  EXPECT_EQ(ReadText(FileName(0, kLatestCopyEntry)), slot);
  EXPECT_EQ(ReadText(FileName(kSuspendPage, kSuspendEntry)), slot);

  GameState saved;
  ASSERT_TRUE(LoadSaveImage(&saved, nullptr, 4, 6));
  // The written image and the running game part ways here: the file carries kImageEntry for a
  // later load, while CurrentState goes on with kFreshEntry.
  EXPECT_EQ(saved.U32(GS::kEntryReason), kImageEntry);
  EXPECT_EQ(saved.U32(GS::kLastSavePage), 4u);
  EXPECT_EQ(saved.U32(GS::kLastSaveEntry), 6u);
  EXPECT_EQ(saved.U32(GS::kGold), 500u);
  EXPECT_EQ(RamSnapshot, saved);
  EXPECT_EQ(RamSnapshotValid, 1);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kFreshEntry);
  // The save refreshes its own line and flag, so the list is right without another BuildSaveList.
  EXPECT_EQ(SlotExists[4][6], 1);
  EXPECT_EQ(SlotLines[4][6].text.arg_count, 7u);
  EXPECT_EQ(SaveGameToSlot(20, 0), SaveResult::Failed);  // not a manual slot
}

// A save needs the room of one whole file; when the free space cannot be asked there is none.
// A refused save writes nothing and changes nothing.
std::optional<uint64_t> FreeBytes;

TEST_F(SaveListFilesTest, ASaveNeedsTheRoomOfAWholeFileAndAnUnknownRoomCountsAsNone) {
  struct Case {
    std::optional<uint64_t> free;
    SaveResult result;
  };
  // The limit is tested from both sides: 28783 bytes are one too few and 28784 are enough,
  // although three files are written.
  const Case cases[] = {{28783, SaveResult::NoSpace},
                        {0, SaveResult::NoSpace},
                        {std::nullopt, SaveResult::SpaceUnknown},
                        {28784, SaveResult::Saved},
                        {5ull << 30, SaveResult::Saved}};  // more than 4 GB
  SaveFreeSpaceCheck = [] { return FreeBytes; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free ? std::to_string(*c.free) : "unknown");
    // Files left by an earlier case would make a refused save look as if it had written something.
    fs::remove_all(At("SAVEDATA"));
    CurrentState.SetU32(GS::kEntryReason, kAfterVictory);
    CurrentState.SetU32(GS::kLastSavePage, 0);
    CurrentState.SetU32(GS::kLastSaveEntry, 0);
    FreeBytes = c.free;
    EXPECT_EQ(SaveGameToSlot(1, 2), c.result);
    const bool saved = c.result == SaveResult::Saved;
    for (auto [page, entry] : {std::pair<int32_t, uint8_t>{1, 2},
                               {0, kLatestCopyEntry},
                               {kSuspendPage, kSuspendEntry}}) {
      EXPECT_EQ(fs::exists(At(FileName(page, entry))), saved) << FileName(page, entry);
    }
    EXPECT_EQ(CurrentState.U32(GS::kEntryReason), saved ? kFreshEntry : kAfterVictory);
    EXPECT_EQ(CurrentState.U32(GS::kLastSavePage), saved ? 1u : 0u);
    EXPECT_EQ(CurrentState.U32(GS::kLastSaveEntry), saved ? 2u : 0u);
  }
}

TEST_F(SaveListFilesTest, ASaveThatCannotBeWrittenKeepsThePreviousFiles) {
  CurrentState.SetU32(GS::kGold, 1);
  ASSERT_EQ(SaveGameToSlot(4, 6), SaveResult::Saved);
  const std::string before = ReadText(FileName(4, 6));
  // Steps before the rename go through, so the failure falls at the last moment before the new
  // data would take the old file's name.
  SaveWriteCheck = [](SaveWriteStep s) { return s != SaveWriteStep::Rename; };
  // The gold differs from the first save; with equal contents the comparison below could not tell
  // an old file from a new one.
  CurrentState.SetU32(GS::kGold, 2);
  EXPECT_EQ(SaveGameToSlot(4, 6), SaveResult::Failed);
  SaveWriteCheck = nullptr;
  EXPECT_EQ(ReadText(FileName(4, 6)), before);
  EXPECT_EQ(ReadText(FileName(0, kLatestCopyEntry)), before);
  EXPECT_EQ(SlotExists[4][6], 1);
}

}  // namespace
}  // namespace zr3
