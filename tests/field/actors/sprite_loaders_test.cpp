/*
 * Builds small sprite entries in a test archive, runs the loaders and checks which chip-bank
 * units, pattern slots and palette entries they change. A test fills entries_, calls Install and
 * then a loader; effect and banner loads also need their content table. The chip banks and the
 * pattern sheet start out as 0xEE, so a check can tell loaded data from places a loader must leave
 * alone. The call that would end the process is replaced by a hook that records it, so failed
 * loads can be counted and the test goes on.
 */
#include "field/actors/sprite_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/map/map_chips.h"
#include "field/script/script.h"
#include "field/view/display_list.h"
#include "field/view/track_banner.h"
#include "state/game_state.h"
#include "state/little_endian.h"
#include "tests/support/map_fixture.h"
#include "tests/support/palette_values.h"
#include "tools/archive_writer.h"
#include "tools/content_tables.h"
#include "tools/sprite_builder.h"

namespace zr3 {
namespace {

using GS = GameState;

// These stand outside the fixture because the hook is a plain function pointer, so the lambda
// assigned to it cannot capture the test object.
int ExitStatus = -1;
int Exits = 0;

// A bank of units whose every chip is pixel, with its first chip's first pixel first_pixel.
tools::Bytes Bank(int units, uint8_t pixel, uint8_t first_pixel, bool colours = false) {
  // A unit is 16 chips of 256 pixels, 4096 bytes in all. The different first pixel shows where a
  // bank was placed, and the common pixel, read at the last byte, shows how far it was loaded.
  tools::SpriteBankData bank(units, colours);
  for (int k = 0; k < units * 16; ++k) {
    tools::ChipPixels chip = tools::PlainChip(pixel);
    if (k == 0) chip[0] = first_pixel;
    bank.SetChip(k, chip);
  }
  if (colours) {
    // Colour k is (10 + k, 20, 30), so the sixteen entries can be told apart and a shifted copy
    // shows.
    for (int k = 0; k < 16; ++k) bank.SetColour(k, static_cast<uint8_t>(10 + k), 20, 30);
  }
  return bank.Stored();
}

// count patterns whose top-left tile is mark and bottom-right tile mark + 1.
tools::Bytes Patterns(int count, uint16_t mark) {
  // All the patterns are alike, so the marks show where loading began and ended but not the order
  // of the patterns. The two opposite corners differ to show which way round the tiles are stored.
  tools::SpritePatternData pattern;
  pattern.Set(0, 0, mark);
  pattern.Set(7, 7, mark + 1);
  return tools::SpritePatternsStored(std::vector(count, pattern));
}

// Supplies the filled work areas, the exit hook and readers for the results. The saved hook is put
// back when the fixture is destroyed, so a later test does not run with the recording one.
class SpriteLoadersTest : public MapDataTest {
  SavedGlobal<void (*)(int)> saved_end_process_{EndProcessHook};

 protected:
  void SetUp() override {
    MapDataTest::SetUp();
    ExitStatus = -1;
    Exits = 0;
    // Unlike a real exit this returns, so the code after a failed load still runs and has to cope
    // with that.
    EndProcessHook = [](int status) {
      ExitStatus = status;
      ++Exits;
    };
    std::memset(ChipBanks, 0xEE, 752 * 4096);
    std::memset(CharPat, 0xEE, WorkAreaSize(WorkArea::CharPat));
  }
  // The process starts without the tables the tests install.
  void TearDown() override {
    InstallEffectTable({});
    InstallBannerTable({});
    MapDataTest::TearDown();
  }

  // Pixel k of chip-bank unit u's first chip.
  uint8_t BankPixel(int unit, int k = 0) const { return ChipBanks[unit * 4096 + k]; }
  // Cell j of pattern k of slot s as the sheet holds it.
  uint16_t SheetCell(int slot, int k, int j) const {
    // A slot is four patterns of 64 two-byte cells, 512 bytes. Pattern 127 of a set that starts in
    // slot 0 is therefore pattern 3 of slot 31.
    return LoadLe16(CharPat + slot * 512 + k * 128 + 2 * j);
  }
  // Attributes are kept per chip, 16 to a unit, and bank units begin 224 units into the table:
  // unit 640 is read at (640 + 224) * 16 = 13824. This gives the class of the unit's first chip.
  uint8_t ClassOfBank(int unit) const { return ChipAttributes()[(unit + 224) * 16]; }

  // The rows go through the table's text form and its schema, as content would. A new call
  // replaces the earlier table, which the effect test uses to go from a full row to an empty one
  // and then to no rows.
  void InstallEffectTable(const std::vector<tools::SpriteSetRow>& rows) {
    std::string error;
    ASSERT_TRUE(
        InstallContentTable(kEffectSpriteTableSchema, tools::EffectSpriteTableText(rows), &error))
        << error;
  }
  void InstallBannerTable(const std::vector<tools::SpriteSetRow>& rows) {
    std::string error;
    ASSERT_TRUE(
        InstallContentTable(kTrackBannerTableSchema, tools::TrackBannerTableText(rows), &error))
        << error;
  }
};

// Party slot p owns the 64 bank units from 64 * p and the 32 pattern slots from 32 * p. Slot 2
// thus begins at unit 128 and pattern slot 64, even though slot 1 before it is empty: the sets are
// not packed together.
TEST_F(SpriteLoadersTest, EachPartyMemberGetsItsSlotsAndEmptySlotsAreSkipped) {
  // Members 0, 19 and 20 (who shares member 6's sprites) in slots 0, 2 and 3; slot 1 empty,
  // slot 4 holds member 21 (no sprites), slot 5 an id no member has.
  entries_[0x2002] = Bank(64, 20, 1);
  entries_[0x2014] = Patterns(128, 100);
  entries_[0x2151] = Bank(64, 21, 2);
  entries_[0x2152] = Patterns(5, 200);  // short: the rest are empty tiles
  entries_[0x2008] = Bank(64, 22, 3);
  entries_[0x201A] = Patterns(128, 300);
  Install();
  const int32_t party[] = {0, -1, 19, 20, 21, 30};
  for (int p = 0; p < 6; ++p) CurrentState.SetI32(GS::PartySlot(p), party[p]);
  std::memset(MaskDispWork, 1, WorkAreaSize(WorkArea::MaskDispWork));
  LoadPartySprites();

  EXPECT_EQ(MaskDispWork[0], 0) << "the next frame is drawn in full";
  EXPECT_EQ(Exits, 0);
  const int unit_first_pixel[] = {1, 0xEE, 2, 3, 0xEE, 0xEE};
  const int unit_pixel[] = {20, 0xEE, 21, 22, 0xEE, 0xEE};
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(BankPixel(64 * p), unit_first_pixel[p]);
    EXPECT_EQ(BankPixel(64 * p + 63, 4095), unit_pixel[p]) << "the last unit of the slot";
  }
  // Unit 384 is the first one after the six party slots and must stay as it was.
  EXPECT_EQ(BankPixel(64 * 6), 0xEE);
  EXPECT_EQ(ClassOfBank(0), ChipClass::kOpaque);
  // Top-left tile (column 0, row 0) is the sheet's last cell; bottom-right its first.
  EXPECT_EQ(SheetCell(0, 0, 63), 100);
  EXPECT_EQ(SheetCell(0, 0, 0), 101);
  EXPECT_EQ(SheetCell(0, 0, 1), tools::kEmptyTile);
  EXPECT_EQ(SheetCell(31, 3, 63), 100) << "the last of member 0's 128 patterns";
  EXPECT_EQ(SheetCell(65, 0, 63), 200) << "the fifth pattern";
  // The five patterns fill slot 64 and the first quarter of slot 65. The rest of the member's
  // range is cleared to the empty tile, so nothing of an earlier member stays behind.
  EXPECT_EQ(SheetCell(65, 1, 63), tools::kEmptyTile) << "past a short entry";
  EXPECT_EQ(SheetCell(96, 0, 0), 301);
  EXPECT_EQ(SheetCell(32, 0, 0), 0xEEEE);
  EXPECT_EQ(SheetCell(128, 0, 0), 0xEEEE);
}

// Every member and every extra set reads its own two entries: each entry's one unit of chips
// and one pattern carry a mark of that entry alone (pixel values 64..127 survive the extra
// sets' conversion).
TEST_F(SpriteLoadersTest, EveryMemberAndExtraSetReadsItsOwnEntries) {
  struct Case {
    const char* what;
    int32_t member;  // -1: the extra set
    int32_t extra_set;
    int32_t chips, patterns;
  };
  const Case cases[] = {
      {"member 0", 0, -1, 0x2002, 0x2014},    {"member 1", 1, -1, 0x2003, 0x2015},
      {"member 17", 17, -1, 0x2013, 0x2025},  {"member 18", 18, -1, 0x20FF, 0x2100},
      {"member 19", 19, -1, 0x2151, 0x2152},  {"member 20 as 6", 20, -1, 0x2008, 0x201A},
      {"extra set 0", -1, 0, 0x220E, 0x2213}, {"extra set 1", -1, 1, 0x220F, 0x2214},
      {"extra set 2", -1, 2, 0x2217, 0x221C}, {"extra set 3", -1, 3, 0x2218, 0x221D},
      {"extra set 4", -1, 4, 0x2219, 0x221E}, {"extra set 5", -1, 5, 0x221A, 0x221F},
      {"extra set 6", -1, 6, 0x221B, 0x2220}, {"extra set 7", -1, 7, 0x2221, 0x2226},
      {"extra set 8", -1, 8, 0x2222, 0x2227},
  };
  // The sprite entries of every member 0..19 and every extra set, each with its own mark.
  std::vector<int32_t> ids;
  // The list holds pairs, chips first and patterns second, and the loops below step by two and
  // rely on that. Members 0 to 17 have consecutive entries; 18 and 19 lie apart, and 20 adds none
  // because it reads member 6's.
  for (int32_t k = 0; k < 18; ++k) ids.insert(ids.end(), {0x2002 + k, 0x2014 + k});
  ids.insert(ids.end(), {0x20FF, 0x2100, 0x2151, 0x2152});
  for (const Case& c : cases) {
    if (c.member < 0) ids.insert(ids.end(), {c.chips, c.patterns});
  }
  std::map<int32_t, uint8_t> chip_marks;
  // There are 29 pairs, so the marks run from 64 to 92 and stay within the range that the
  // conversion leaves unchanged.
  for (size_t i = 0; i < ids.size(); i += 2) chip_marks[ids[i]] = static_cast<uint8_t>(64 + i / 2);
  auto pattern_mark = [](int32_t id) { return static_cast<uint16_t>(id & 0xFFF); };
  for (size_t i = 0; i < ids.size(); i += 2) {
    entries_[ids[i]] = Bank(1, 70, chip_marks[ids[i]]);
    entries_[ids[i + 1]] = Patterns(1, pattern_mark(ids[i + 1]));
  }
  Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for every case, so that a mark left by the case before cannot pass for this one's.
    std::memset(ChipBanks, 0xEE, 752 * 4096);
    std::memset(CharPat, 0xEE, WorkAreaSize(WorkArea::CharPat));
    int unit = kEffectBank;
    int slot = kEffectPatternSlot;
    if (c.member >= 0) {
      // Loading into party slot 1 and not 0 also checks that the place is worked out from the
      // slot: one slot's worth of units and of pattern slots further on.
      LoadCharSprite(c.member, 1);
      unit = kPartyBankUnits;
      slot = kPartyPatternSlots;
    } else {
      LoadExtraSprite(c.extra_set);
    }
    EXPECT_EQ(BankPixel(unit), chip_marks[c.chips]);
    EXPECT_EQ(SheetCell(slot, 0, 63), pattern_mark(c.patterns));
  }
  EXPECT_EQ(Exits, 0);
}

// The classes prove the order of the two steps. After conversion unit 640's first chip holds one
// pixel of 209 among 11s and is mixed, while unit 641 is 11 throughout and counts as darkening;
// both results depend on the converted codes.
TEST_F(SpriteLoadersTest, ShadowChipsAreConvertedBeforeTheyAreClassed) {
  entries_[0x2000] = Bank(16, 62, 17);  // 62 becomes the darkening code 11, 17 colour 209
  entries_[0x2001] = Patterns(128, 7);
  Install();
  StartLog();
  LoadShadow();
  CloseDebugLog();
  EXPECT_EQ(Traces(), std::vector<std::string>{"Ld Shadow:\n"});
  EXPECT_EQ(BankPixel(640), 209);
  EXPECT_EQ(BankPixel(640, 1), 11);
  EXPECT_EQ(ClassOfBank(640), ChipClass::kMixed);
  EXPECT_EQ(ClassOfBank(641), ChipClass::kDarken);
  EXPECT_EQ(SheetCell(352, 0, 63), 7);
  // The 128 patterns take 32 slots, 352 to 383, so this is the last pattern; its first cell is the
  // bottom-right tile, 7 + 1.
  EXPECT_EQ(SheetCell(383, 3, 0), 8);
}

// The two sets lie end to end, 32 units each from 656 and from 688, with their patterns in slots
// 384 to 415 and 416 to 447. Their pixels arrive unconverted, since they refer directly to the
// palette entries from 96 that the sets bring along.
TEST_F(SpriteLoadersTest, CommonMagicBringsItsColoursIntoTheSpriteEntries) {
  entries_[0x4012] = Bank(32, 96, 97, true);
  entries_[0x401A] = Patterns(128, 11);
  entries_[0x4013] = Bank(32, 98, 99, true);
  entries_[0x401B] = Patterns(128, 21);
  Install();
  // Two guards for the palette copy: it must replace the colours but keep an entry's flags, and it
  // must end at entry 111, leaving 112 alone.
  BasePalette[96].flags = 0x33;
  BasePalette[112] = {1, 2, 3, 4};
  LoadNormalMagic();
  EXPECT_EQ(Exits, 0);
  EXPECT_EQ(BankPixel(656), 97);
  EXPECT_EQ(BankPixel(688), 99);
  EXPECT_EQ(BankPixel(719, 4095), 98);
  EXPECT_EQ(SheetCell(384, 0, 63), 11);
  EXPECT_EQ(SheetCell(416, 0, 63), 21);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Of(BasePalette[96 + k]), (Rgb3{10 + k, 20, 30})) << k;
  EXPECT_EQ(BasePalette[96].flags, 0x33);
  EXPECT_EQ(Of(BasePalette[112]), (Rgb3{1, 2, 3}));
  EXPECT_EQ(Of(WorkPalette[111]), (Rgb3{25, 20, 30}));
}

TEST_F(SpriteLoadersTest, EffectSetsFollowTheTableOfTheMagicsAnimation) {
  // Every magic has animation 0 until the magic table exists.
  InstallEffectTable({{.key = 0, .chips = 0x4020, .patterns = 0x4028}});
  entries_[0x4020] = Bank(32, 100, 101, true);
  entries_[0x4028] = Patterns(128, 40);
  Install();
  LoadEffectSprite(7);
  EXPECT_EQ(BankPixel(720), 101);
  EXPECT_EQ(SheetCell(448, 0, 63), 40);
  EXPECT_EQ(SheetCell(479, 3, 63), 40);
  EXPECT_TRUE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kPaletteChanged);
  EXPECT_EQ(Of(BasePalette[96]), (Rgb3{10, 20, 30}));

  // Clears the traces of the first load, so that the checks below can show that the second loader
  // neither sets the flag nor touches the palette.
  CurrentState.SetU32(GS::kSystemFlags, 0);
  BasePalette[96] = {};
  LoadEffectSprite2(7);
  // Read without its colours, the set's chips start 64 bytes into the bank.
  EXPECT_EQ(BankPixel(608), 10);
  EXPECT_EQ(BankPixel(608, 64), 101);
  EXPECT_EQ(SheetCell(336, 0, 63), 40);
  EXPECT_EQ(SheetCell(351, 3, 63), 40);
  EXPECT_EQ(SheetCell(352, 0, 0), 0xEEEE) << "sixteen slots";
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), 0u);
  EXPECT_EQ(Of(BasePalette[96]), (Rgb3{0, 0, 0})) << "no colours";

  // An animation without a set loads nothing.
  InstallEffectTable({{.key = 0, .chips = 0xFFFF, .patterns = 0xFFFF}});
  // The first load left 101 here. With the fill put back, one check at the end covers both the row
  // of 0xFFFF entries and the table without rows.
  std::memset(ChipBanks + 720 * 4096, 0xEE, 4096);
  LoadEffectSprite(7);
  InstallEffectTable({});
  LoadEffectSprite(7);
  EXPECT_EQ(BankPixel(720), 0xEE);
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), 0u);
  EXPECT_EQ(Exits, 0);
}

// The entry holds eight patterns but the set has room for one slot of four, so slot 449 must stay
// untouched. Unit 730 and slot 449 are where a track banner is loaded, so an extra set that ran
// over would damage a banner. The conversion lowers these pixels by 112.
TEST_F(SpriteLoadersTest, TheMapsExtraSetTakesTenUnitsAndOneSlot) {
  entries_[0x2217] = Bank(10, 130, 131);  // 130 becomes 18, 131 19
  entries_[0x221C] = Patterns(8, 50);
  Install();
  LoadExtraSprite(2);
  EXPECT_EQ(BankPixel(720), 19);
  EXPECT_EQ(BankPixel(729, 4095), 18);
  EXPECT_EQ(BankPixel(730), 0xEE);
  EXPECT_EQ(SheetCell(448, 3, 63), 50);
  EXPECT_EQ(SheetCell(449, 0, 63), 0xEEEE);
  LoadExtraSprite(9);
  LoadExtraSprite(-1);
  EXPECT_EQ(Exits, 0) << "a set the table does not have loads nothing";
}

// One way for a load to fail: the loader to call, the entry that is spoiled for it and the log
// lines expected. The loader is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct FatalCase {
  const char* what;
  void (*load)();
  int32_t missing;
  std::vector<std::string> traces;
};

TEST_F(SpriteLoadersTest, ASetThatCannotBeReadEndsTheProcessNamingItsEntry) {
  InstallBannerTable({{.key = 5, .chips = 0x2300, .patterns = 0x2301}});
  const FatalCase cases[] = {
      {"shadow chips", LoadShadow, 0x2000, {"Ld Shadow:\n"}},
      {"shadow patterns", LoadShadow, 0x2001, {"Ld Shadow:\n"}},
      {"a member's patterns", LoadPartySprites, 0x2014, {}},
      {"common magic A", LoadNormalMagic, 0x4012, {"Ld Normal Magic:\n", "Load MagicErr : \n"}},
      {"common magic B", LoadNormalMagic, 0x4013, {"Ld Normal Magic:\n", "Load MagicErr2 : \n"}},
      {"extra set 0", [] { LoadExtraSprite(0); }, 0x220E, {}},
      {"a banner's patterns", [] { StartTrackBanner(5); }, 0x2301, {}},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All entries are rebuilt for each case, so just one of them is bad at a time and the message
    // can name no other.
    entries_ = {{0x2000, Bank(16, 20, 20)},       {0x2001, Patterns(4, 1)},
                {0x2002, Bank(64, 20, 20)},       {0x2014, Patterns(4, 1)},
                {0x4012, Bank(32, 20, 20, true)}, {0x401A, Patterns(4, 1)},
                {0x4013, Bank(32, 20, 20, true)}, {0x401B, Patterns(4, 1)},
                {0x220E, Bank(10, 20, 20)},       {0x2213, Patterns(4, 1)},
                {0x2300, Bank(4, 20, 20)},        {0x2301, Patterns(4, 1)}};
    // The entry is present but its five bytes do not yield a sprite set, so this tests a failed
    // read and not a missing entry.
    entries_[c.missing] = {0x05, 0x00, 0x01, 'a', 0x80};
    Install();
    CurrentState.SetI32(GS::PartySlot(0), 0);
    TrackBannerCountdown = 0;
    Exits = 0;
    // Removes the log of the case before, whose lines would otherwise be able to mix with this
    // one's.
    std::filesystem::remove(At("ZR3TXT.LOG"));
    StartLog();
    testing::internal::CaptureStderr();
    c.load();
    const std::string err = testing::internal::GetCapturedStderr();
    CloseDebugLog();
    // Exactly one call, even though the hook returns: a loader must not go on to report a second
    // failure for the same load.
    EXPECT_EQ(Exits, 1);
    EXPECT_EQ(ExitStatus, kSpriteLoadFailed);
    char entry[16];
    std::snprintf(entry, sizeof entry, "0x%04X", static_cast<unsigned>(c.missing));
    EXPECT_NE(err.find(std::string("the sprites of data entry ") + entry), std::string::npos)
        << err;
    EXPECT_EQ(Traces({"Ld ", "Load "}), c.traces);
    // In the banner case the chips are good and the patterns are not, so the countdown may start
    // no sooner than both have been read.
    EXPECT_EQ(TrackBannerCountdown, 0u) << "no banner without its sprites";
  }
}

// A banner takes the four units 730 to 733 and the one slot 449, directly after the ten units and
// one slot of the map's extra set, so the two can be loaded together.
TEST_F(SpriteLoadersTest, ABannerLoadsForATrackThatHasOneUnlessBannersAreOff) {
  InstallBannerTable({{.key = 5, .chips = 0x2300, .patterns = 0x2301},
                      {.key = 129, .chips = 0x2300, .patterns = 0}});
  entries_[0x2300] = Bank(4, 140, 16);  // 140 becomes 28; 16 stays transparent
  entries_[0x2301] = Patterns(4, 60);
  Install();
  StartTrackBanner(5);
  EXPECT_EQ(TrackBannerCountdown, kBannerFrames);
  EXPECT_EQ(BankPixel(730), 16);
  EXPECT_EQ(BankPixel(733, 4095), 28);
  EXPECT_EQ(BankPixel(734), 0xEE);
  EXPECT_EQ(SheetCell(449, 3, 63), 60);
  EXPECT_EQ(SheetCell(450, 0, 63), 0xEEEE);
  EXPECT_EQ(ClassOfBank(730), ChipClass::kSeeThrough);

  // A track without a banner ends the one shown; so do tracks the table cannot hold.
  for (int32_t track : {4, 129, 130, -1, 199}) {
    // A running countdown is set up first, since from 0 it could not be seen whether the call
    // ended anything.
    TrackBannerCountdown = 100;
    StartTrackBanner(track);
    EXPECT_EQ(TrackBannerCountdown, 0u) << track;
  }
  // Banners switched off: a running one keeps running and no new one starts.
  CurrentState.SetU32(GS::kEngineSwitches, EngineSwitch::kNoTrackBanner);
  // The value must still be 100 afterwards: 0 would mean that the running banner was ended, and
  // the full count that a new one was started.
  TrackBannerCountdown = 100;
  std::memset(ChipBanks + 730 * 4096, 0xEE, 4096);
  StartTrackBanner(5);
  EXPECT_EQ(TrackBannerCountdown, 100u);
  EXPECT_EQ(BankPixel(730), 0xEE);
  EXPECT_EQ(Exits, 0);
}

// A list of {slot, count, entry} records in a block of exactly its size.
std::vector<uint8_t> SpriteList(uint16_t offset,
                                const std::vector<std::array<uint16_t, 3>>& records) {
  // A record is three little-endian 16-bit values, six bytes. The block ends right after the last
  // record, so a list without an end record leaves a loader nothing but the block's size to stop
  // it.
  std::vector<uint8_t> block(offset + 6 * records.size(), 0xAB);
  for (size_t i = 0; i < records.size(); ++i) {
    for (int k = 0; k < 3; ++k) StoreLe16(&block[offset + 6 * i + 2 * k], records[i][k]);
  }
  return block;
}

// A record that cannot be loaded is passed over and the ones after it still count; the end is a
// record whose slot is 0xFFFF or the end of the block. The count is in pattern slots for one list
// and in bank units for the other.
TEST_F(SpriteLoadersTest, ListsLoadEachRecordTheyCanAndStopAtTheirEnd) {
  entries_[0x3000] = Patterns(8, 70);
  entries_[0x3001] = Patterns(4, 80);
  entries_[0x3002] = Bank(3, 150, 151);
  entries_[0x3003] = Bank(1, 152, 153);
  Install();
  const std::vector<uint8_t> patterns =
      SpriteList(10, {{100, 2, 0x3000},
                      {479, 2, 0x3000},  // past the sheet's last slot: skipped
                      {5, 1, 0x3777},    // no such entry: skipped
                      {478, 1, 0x3001},
                      {0xFFFF, 0, 0},
                      {200, 1, 0x3001}});  // after the end
  SetScriptBase(patterns);
  // The offset is counted from the script base, and the ten filler bytes before the list must not
  // be read as records.
  ChipSetListOffset = 10;
  LoadChipSetList();
  EXPECT_EQ(SheetCell(100, 0, 63), 70);
  EXPECT_EQ(SheetCell(101, 3, 63), 70);
  // Slot 479 is the last, so a count of two would run past the sheet. The record is dropped as a
  // whole: the part that would fit is not loaded either.
  EXPECT_EQ(SheetCell(479, 0, 0), 0xEEEE);
  EXPECT_EQ(SheetCell(5, 0, 0), 0xEEEE);
  EXPECT_EQ(SheetCell(478, 0, 0), 81);
  EXPECT_EQ(SheetCell(200, 0, 0), 0xEEEE);

  const std::vector<uint8_t> banks =
      SpriteList(0, {{500, 3, 0x3002}, {750, 3, 0x3002}, {751, 1, 0x3003}});  // no end record
  SetScriptBase(banks);
  ChipBankListOffset = 0;
  LoadChipBankList();
  EXPECT_EQ(BankPixel(500), 151) << "not converted";
  EXPECT_EQ(BankPixel(502, 4095), 150);
  // 750 + 3 is 753, one more than the 752 units there are, so nothing of this record is loaded.
  // The next one, 751 + 1, ends exactly at the limit and is accepted.
  EXPECT_EQ(BankPixel(750), 0xEE);
  EXPECT_EQ(BankPixel(751), 153);
  EXPECT_EQ(Exits, 0) << "list entries are not required";

  ChipBankListOffset = 0xFFFF;  // past the block: nothing
  LoadChipBankList();
  // Both -1 and 0xFFFF stand for no entry, and having nothing to load counts as success. A
  // readable entry with a unit outside 0 to 751 is a failure.
  EXPECT_TRUE(LoadChipBank(-1, 0, 64, false));
  EXPECT_TRUE(LoadChipBank(0xFFFF, 0, 64, false));
  EXPECT_FALSE(LoadChipBank(0x3003, 752, 1, false));
  EXPECT_FALSE(LoadChipBank(0x3003, -1, 1, false));
}

}  // namespace
}  // namespace zr3
