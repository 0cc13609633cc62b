/*
 * Builds small archives in a temporary directory, runs the resource loaders on them and compares
 * the global work areas and palettes with values worked out here. A test edits content_, calls
 * Install to write the archive and read its index again, then calls a single loader, or
 * LoadResources for the whole start-up chain. An edit to content_ has no effect until the next
 * Install. Damaged, oversized and out-of-range input must make a loader return false, and some
 * tests also check that memory filled beforehand was left alone.
 */
#include "engine/loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/log_traces.h"
#include "tests/support/palette_values.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using tools::Bytes;

// The conversion of loaded pixel values to the game's palette layout, written out from the
// layout: 0..15 and 64..127 stay; 16 stays (kept) or becomes 208; 17..59 move to 209..251;
// 60..63 become the shade codes 14, 13, 11, 12; 128..255 move down to 16..143.
uint8_t Converted(uint8_t v, bool sixteen_kept) {
  if (v == 16) return sixteen_kept ? 16 : 208;
  if (v >= 17 && v <= 59) return static_cast<uint8_t>(v + 192);
  const uint8_t shade[4] = {14, 13, 11, 12};
  if (v >= 60 && v <= 63) return shade[v - 60];
  // The moved values land on some that stay: 176 gives 64, and so does 64 itself, so the result
  // alone doesn't tell which value was loaded.
  if (v >= 128) return static_cast<uint8_t>(v - 112);
  return v;
}

// Every value 0..255 in turn.
Bytes AllValues(size_t n) {
  Bytes b(n);
  // The cast wraps past 255, so byte i holds i mod 256 and each full block starting at a multiple
  // of 256 runs through 0..255 again.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

// A palette stream whose entry i is (i, 255 - i, i / 2) with flags i ^ 0x5A.
tools::PictureData DistinctPicture(uint32_t width, uint32_t height) {
  tools::PictureData p = tools::PlainPicture(width, height, 0);
  // Entries are four bytes long with the flags last. Only the flags are written here; the colours
  // stay as PlainPicture made them.
  for (int i = 0; i < 256; ++i) p.palette[4 * i + 3] = static_cast<uint8_t>(i ^ 0x5A);
  p.pixels = AllValues(size_t{width} * height);
  return p;
}

// The expected form of entry i of DistinctPicture's palette. Entry 100 is (100, 155, 50) with
// flags 0x3E; red alone already tells any two entries apart.
platform::PaletteEntry DistinctEntry(int i) {
  return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2),
          static_cast<uint8_t>(i ^ 0x5A)};
}

// Compares the flags as well as the colour, so a loader that copies three bytes of an entry and
// drops the fourth fails.
bool SameEntry(const platform::PaletteEntry& a, const platform::PaletteEntry& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
}

// Copies the first n bytes of a work area so that gtest can compare and print them. The area must
// hold at least n bytes.
Bytes AreaBytes(const uint8_t* p, size_t n) {
  return Bytes(p, p + n);
}

// Archive 9 in a program directory of the test's own; the log goes to that directory too.
class LoadersTest : public TempDirTest {
  // Tests of LoadScenario write the map number into CurrentState, which is shared by the whole
  // test program.
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // The base class goes first because dir_ is used right after it. The work areas must exist
  // before any loader runs, since the loaders write straight into them; if the allocation fails,
  // gtest skips the test body.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::current_path(dir_);
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(AllocWorkAreas());
    content_ = tools::MinimalStartUpContent();
  }
  // Ends the log and the work areas before the base class finishes with the directory that holds
  // the log file.
  void TearDown() override {
    CloseDebugLog();
    LogEnabled = 0;
    FreeWorkAreas();
    TempDirTest::TearDown();
  }

  // Writes the content (with entries replaced by id where given) and reads the archive tables
  // anew.
  void Install(const std::map<int32_t, Bytes>& replaced = {}) {
    // Built from content_ on each call, so a replacement given to an earlier Install doesn't carry
    // over to the next archive.
    std::vector<Bytes> entries = tools::StartUpEntries(content_);
    for (const auto& [id, bytes] : replaced) {
      const size_t index = EntryIndexOf(id);
      // An id past the start-up entries lengthens the list; the entries in between stay empty.
      if (index >= entries.size()) entries.resize(index + 1);
      entries[index] = bytes;
    }
    ASSERT_TRUE(tools::WriteStartUpData(dir_, entries));
    // Several tests install one archive after another, so the index of the previous one has to be
    // dropped before the new one is read.
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }

  // LogEnabled has to be set before the log is opened, or OpenDebugLog creates no file.
  void StartLog() {
    LogEnabled = 1;
    OpenDebugLog();
  }

  // The trace pieces of the loaders written to the log, in order.
  std::vector<std::string> Traces() { return LogTraces(At("ZR3TXT.LOG"), {"Load"}); }

  // What the next Install writes. SetUp fills it with the minimal content and tests replace single
  // fields.
  tools::StartUpContent content_;
};

// In the order LoadResources runs them. The damage test takes the first steps_run pieces of this
// list as its expected log.
const std::vector<std::string> kAllSteps = {
    "LoadFrame\n",    "LoadMouse\n",   "LoadMenu\n",     "LoadTownName\n",    "LoadItemMes\n",
    "LoadMagicMes\n", "LoadMonsMes\n", "LoadMiniFont\n", "LoadBgmLoopTime\n",
};

TEST_F(LoadersTest, StartUpResourcesLoadFromTheMinimalArchiveWithTheirTraces) {
  content_.town_names = tools::PlaceTable({{"town", 3, 4}});
  content_.item_texts = tools::OffsetTextTable({"item", "texts"});
  content_.magic_texts = tools::OffsetTextTable({"magic"});
  content_.monster_texts = tools::OffsetTextTable({"monster"});
  content_.bgm_loop_time = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0};
  // A filler other than zero, so the zeros expected after the twelve stored bytes must have been
  // written by the loader.
  BgmLoopTime.fill(0xEE);
  Install();
  StartLog();
  ASSERT_TRUE(LoadResources());
  EXPECT_EQ(Traces(), kAllSteps);
  EXPECT_EQ(AreaBytes(TownName, content_.town_names.size()), content_.town_names);
  EXPECT_EQ(AreaBytes(ItemMessage, content_.item_texts.size()), content_.item_texts);
  EXPECT_EQ(AreaBytes(MagicMessage, content_.magic_texts.size()), content_.magic_texts);
  EXPECT_EQ(AreaBytes(MonsMessage, content_.monster_texts.size()), content_.monster_texts);
  // Records past the entry read as zeros.
  Bytes loop(kBgmLoopTimeBytes, 0);
  std::copy(content_.bgm_loop_time.begin(), content_.bgm_loop_time.end(), loop.begin());
  EXPECT_EQ(Bytes(BgmLoopTime.begin(), BgmLoopTime.end()), loop);
}

// Which start-up step reads each entry; a damaged entry stops start-up at its own step.
struct StepCase {
  int32_t id;
  size_t steps_run;  // steps traced, the failing one last
};
// The icon sheet and the menu picture share step 3 because LoadMenu reads both. The mini font has
// 8: the log then holds eight pieces, from LoadFrame to LoadMiniFont.
const StepCase kSteps[] = {
    {kFrameEntry, 1},    {kMouseCursorEntry, 2}, {kIconSheetEntry, 3},    {kMenuPictureEntry, 3},
    {kTownNameEntry, 4}, {kItemMessageEntry, 5}, {kMagicMessageEntry, 6}, {kMonsMessageEntry, 7},
    {kMiniFontEntry, 8}, {kBgmLoopTimeEntry, 9},
};

TEST_F(LoadersTest, AMissingOrDamagedEntryStopsStartUpAtItsStep) {
  const Bytes zero_length = {0x00, 0x00, 0x03, 'a', 'b', 'c', 0x00};
  const Bytes too_long = {0x08, 0x00, 0x03, 'a', 'b', 'c', 0x00};
  const Bytes bad_offset = {0x06, 0x00, 0x01, 'a', 0x80, 0x05, 0x00};
  for (const StepCase& c : kSteps) {
    // Ten entries with four kinds of damage give 40 archives. The empty one is an entry with no
    // stream at all; the others have a stream that can't be unpacked.
    for (const Bytes& damaged : {Bytes{}, zero_length, too_long, bad_offset}) {
      SCOPED_TRACE(testing::Message()
                   << "entry 0x" << std::hex << c.id << " size " << damaged.size());
      Install({{c.id, damaged}});
      // Each case needs a log of its own, or the pieces of the case before could be counted again.
      fs::remove(At("ZR3TXT.LOG"));
      StartLog();
      EXPECT_FALSE(LoadResources());
      CloseDebugLog();
      EXPECT_EQ(Traces(),
                std::vector<std::string>(kAllSteps.begin(), kAllSteps.begin() + c.steps_run));
    }
  }
}

TEST_F(LoadersTest, APictureEntryWithoutItsPictureStreamIsDamaged) {
  // The palette is the one a working frame uses, so the failure can only come from the picture
  // stream that should follow it.
  const Bytes palette_only = tools::StreamEntry(content_.frames[0].palette);
  for (int32_t id : {kFrameEntry, kMenuPictureEntry}) {
    SCOPED_TRACE(id);
    Install({{id, palette_only}});
    EXPECT_FALSE(LoadResources());
  }
}

TEST_F(LoadersTest, FramePaletteTakesWholeEntriesByRangeAndPixelsMoveToMatch) {
  content_.frames[2] = DistinctPicture(16, 16);
  Install();
  // Visible filler: entries outside the copied ranges must turn black with flags 0, not merely
  // stay as they were.
  BasePalette.fill({1, 2, 3, 4});
  ASSERT_TRUE(LoadFrame(2));
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    platform::PaletteEntry expected{};  // black, flags 0
    if (i <= 9 || (i >= 64 && i <= 87) || i == 255) expected = DistinctEntry(i);
    // The upper range comes from entries 16..62 of the stream: 208 takes 16 and 254 takes 62. It
    // is the same shift of 192 that the pixels 16..59 get, so they keep their colours.
    if (i >= 208 && i <= 254) expected = DistinctEntry(i - 192);
    EXPECT_TRUE(SameEntry(BasePalette[i], expected));
    EXPECT_EQ(Of(WorkPalette[i]), Of(expected));
  }
  EXPECT_EQ(Of(BasePalette[246]), Of(DistinctEntry(54)));
  EXPECT_EQ(Of(BasePalette[254]), Of(DistinctEntry(62)));
  // The picture area starts with width and height as two 32-bit numbers; the pixels follow from
  // byte 8.
  const uint32_t header[2] = {16, 16};
  EXPECT_EQ(std::memcmp(ScreenPicture, header, 8), 0);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(ScreenPicture[8 + v], Converted(static_cast<uint8_t>(v), false)) << v;
  }
}

TEST_F(LoadersTest, FrameNumbersOutsideZeroToThreeLoadNothing) {
  Install();
  BasePalette.fill({1, 2, 3, 4});
  // Covers the eight header bytes and the first eight pixels, so a refused load that still wrote a
  // picture would show.
  std::memset(ScreenPicture, 0x77, 16);
  // 0x7FFFFFFF would overflow an int if a positive entry id were added to it, so the number has to
  // be checked before it is used.
  for (int k : {-1, 4, 0x7FFFFFFF}) EXPECT_FALSE(LoadFrame(k)) << k;
  EXPECT_EQ(Of(BasePalette[100]), (Rgb3{1, 2, 3}));
  EXPECT_EQ(ScreenPicture[8], 0x77);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(LoadFrame(k)) << k;
}

TEST_F(LoadersTest, PicturesLargerThanTheirDestinationAreRefused) {
  // Sizes in the header only; the few stored pixels keep the streams small.
  auto with_size = [](uint32_t width, uint32_t height) {
    // Four stored pixels are enough even for the accepted sizes: a stream shorter than width x
    // height is no error.
    tools::PictureData p = tools::PlainPicture(4, 1, 17);
    p.width = width;
    p.height = height;
    return tools::PictureEntry(p);
  };
  // The limit is on the number of pixels, not on either side: 307200 x 1 is as good as 640 x 480.
  // In 32 bits 0x10000 x 0x10000 would wrap to 0 and seem to fit, so that case needs a wider
  // product. For the world map 820 x 576 is 472320 pixels, while 1024 x 512 is 524288 and too
  // many.
  const struct {
    int32_t id;
    uint32_t width, height;
    bool accepted;
  } cases[] = {
      {kFrameEntry, 640, 480, true},           {kFrameEntry, 640, 481, false},
      {kFrameEntry, 307200, 1, true},          {kFrameEntry, 0x10000, 0x10000, false},
      {kMenuPictureEntry, 512, 256, true},     {kMenuPictureEntry, 512, 257, false},
      {kWorldMapPictureEntry, 820, 576, true}, {kWorldMapPictureEntry, 1024, 512, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.id << std::dec << ": " << c.width << " x " << c.height);
    Install({{c.id, with_size(c.width, c.height)}});
    bool loaded = false;
    if (c.id == kFrameEntry) loaded = LoadFrame(0);
    if (c.id == kMenuPictureEntry) loaded = LoadMenu();
    if (c.id == kWorldMapPictureEntry) loaded = LoadWorldMapPicture();
    EXPECT_EQ(loaded, c.accepted);
  }
}

TEST_F(LoadersTest, SheetsKeepSixteenTransparentAndPicturesMakeItOpaque) {
  // Fills the whole pointer area, the two background slots included, so the end of the converted
  // part can be checked below.
  content_.pointer_sheet = AllValues(WorkAreaSize(WorkArea::MouseCursor));
  content_.icon_sheet = AllValues(kIconSheetBytes);
  content_.mini_font = AllValues(kMiniFontBytes);
  content_.menu = DistinctPicture(256, 2);
  Install();
  ASSERT_TRUE(LoadResources());
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const uint8_t kept = Converted(static_cast<uint8_t>(v), true);
    EXPECT_EQ(MouseCursor[v], kept);
    // The last 256 bytes of the shapes, as the next two checks take the last 256 of the icon sheet
    // and of the font: a conversion that stops early is caught there.
    EXPECT_EQ(MouseCursor[kMouseSheetBytes - 256 + v], kept);
    EXPECT_EQ(IconSheet[0xFF00 + v], kept);
    EXPECT_EQ(MiniFont[0xF00 + v], kept);
    // The menu is 256 wide, so 8 + 256 skips the header and the first row.
    EXPECT_EQ(MenuPicture[8 + 256 + v], Converted(static_cast<uint8_t>(v), false));
  }
  // The pointer's two background slots after the shapes are not converted.
  EXPECT_EQ(MouseCursor[kMouseSheetBytes + 17], 17);
}

TEST_F(LoadersTest, WindowSkinsAreTheFirstNineIconsOfEachGroupThreeByThree) {
  // Icon n's pixel (x, y) holds 64 + (7n + x + 3y) mod 64, a value the conversion keeps.
  auto icon_pixel = [](int n, int x, int y) {
    // 7 and 64 have no common factor and the icons used are numbered 0 to 56, so no two of them
    // agree at the same pixel and a swapped icon can't pass.
    return static_cast<uint8_t>(64 + (7 * n + x + 3 * y) % 64);
  };
  for (int n = 0; n < 256; ++n) {
    // An icon is stored as 16 rows of 16 bytes, so icon n starts at n * 256.
    for (int p = 0; p < 256; ++p) content_.icon_sheet[n * 256 + p] = icon_pixel(n, p % 16, p / 16);
  }
  Install();
  ASSERT_TRUE(LoadMenu());
  for (int k = 0; k < 4; ++k) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        // Skin k starts at icon 16 * k and takes three rows of three. For k = 1 at x = 20, y = 40
        // this gives 16 + 2 * 3 + 1 = 23, and the pixel inside that icon is (4, 8).
        const int icon = 16 * k + (y / 16) * 3 + x / 16;
        // A skin is 48 * 48 = 2304 bytes, stored row by row across all nine icons.
        ASSERT_EQ(MenuWindow[k * 2304 + y * 48 + x], icon_pixel(icon, x % 16, y % 16))
            << "skin " << k << " at " << x << ", " << y;
      }
    }
  }
}

// Each destination's size bounds its entry: an entry of exactly that size loads, one byte more
// is refused.
TEST_F(LoadersTest, EveryLoaderStopsAtItsDestinationsCapacity) {
  // The last two capacities are those of the map and event parts of Scenario, not of the whole
  // area: a longer block would run into the part behind it or past the end.
  const struct {
    int32_t id;
    size_t capacity;
    std::function<bool()> load;
  } cases[] = {
      {kTownNameEntry, 0x2000, LoadResources},
      {kItemMessageEntry, 0xA000, LoadResources},
      {kMagicMessageEntry, 0x4000, LoadResources},
      {kMonsMessageEntry, 0x4000, LoadResources},
      {kMiniFontEntry, 0x1000, LoadResources},
      {kMouseCursorEntry, 0x2D900, LoadResources},
      {kIconSheetEntry, 0x10000, LoadResources},
      {kBgmLoopTimeEntry, 1136, LoadResources},
      {kWorldBlockTableEntry, 0x6C00, LoadWorldBlockTable},
      {kShopTableEntry, 0x20000, LoadShopTable},
      {kWorldMapTableEntry, 0x20000, LoadWorldMapTable},
      {kKeyItemTextsEntry, 0x20000, LoadKeyItemTexts},
      {0x9020, 0x4000, [] { return LoadEventEntry(0x9020); }},
      {0x9022, 0xF000,
       [] {
         // LoadScenario takes no argument; it reads the entry named by the current map number.
         CurrentState.SetU32(GameState::kMapNumber, 0x9022);
         return LoadScenario();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry 0x" << std::hex << c.id);
    // Only this entry differs from the minimal content, so when LoadResources fails below, the
    // extra byte is the cause.
    Install({{c.id, tools::StreamEntry(Bytes(c.capacity, 0x41))}});
    EXPECT_TRUE(c.load());
    Install({{c.id, tools::StreamEntry(Bytes(c.capacity + 1, 0x41))}});
    EXPECT_FALSE(c.load());
  }
}

TEST_F(LoadersTest, TablesGoToTheirPlaces) {
  const Bytes table = {1, 2, 3, 4, 5};
  Install({{kWorldBlockTableEntry, tools::StreamEntry(table)},
           {kShopTableEntry, tools::StreamEntry(Bytes{6, 6})},
           {kWorldMapTableEntry, tools::StreamEntry(Bytes{7, 7})},
           {kKeyItemTextsEntry, tools::StreamEntry(Bytes{8, 8})},
           {0x9021, tools::StreamEntry(table)}});
  ASSERT_TRUE(LoadWorldBlockTable());
  EXPECT_EQ(AreaBytes(MapTable, 5), table);
  ASSERT_TRUE(LoadEventEntry(0x9021));
  EXPECT_EQ(AreaBytes(Scenario + 0x13000, 5), table);
  // Nothing earlier in this test loads into Scenario, so a value other than 0 would mean a write
  // below the event part.
  EXPECT_EQ(Scenario[0x12FFF], 0);
  // All three tables go to BuffWork, each load replacing the one before, so only the latest table
  // can be read there.
  const struct {
    std::function<bool()> load;
    uint8_t value;
  } to_buff[] = {{LoadShopTable, 6}, {LoadWorldMapTable, 7}, {LoadKeyItemTexts, 8}};
  for (const auto& c : to_buff) {
    ASSERT_TRUE(c.load());
    EXPECT_EQ(AreaBytes(BuffWork, 2), (Bytes{c.value, c.value}));
  }
}

TEST_F(LoadersTest, ScriptBuffersDivideScenario) {
  // The parts don't touch everywhere: battle data ends at 0x12000 and the event script starts at
  // 0x13000.
  const struct {
    std::span<uint8_t> buffer;
    size_t offset;
    size_t size;
  } cases[] = {{MapScriptBuffer(), 0, 0xF000},
               {BattleDataBuffer(), 0xF000, 0x3000},
               {EventScriptBuffer(), 0x13000, 0x4000}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.buffer.data(), Scenario + c.offset);
    EXPECT_EQ(c.buffer.size(), c.size);
  }
  const Bytes block = {9, 8, 7};
  Install({{0x9023, tools::StreamEntry(block)}});
  CurrentState.SetU32(GameState::kMapNumber, 0x9023);
  ASSERT_TRUE(LoadScenario());
  EXPECT_EQ(AreaBytes(Scenario, 3), block);
}

TEST_F(LoadersTest, WorldMapColoursGoToSixteenUpAndItsPixelsFollow) {
  tools::PictureData map = DistinctPicture(820, 576);
  content_.more[kWorldMapPictureEntry] = tools::PictureEntry(map);
  Install();
  // The flags hold the entry number, so the check below can tell whether each entry kept its own.
  for (int i = 0; i < 256; ++i) BasePalette[i] = {9, 9, 9, static_cast<uint8_t>(i)};
  ASSERT_TRUE(LoadWorldMapPicture());
  for (int i = 16; i <= 63; ++i) {
    SCOPED_TRACE(i);
    // Entries 16..63 take colours 128..175 of the stream, the same shift of 112 that the pixels
    // from 128 up get.
    EXPECT_EQ(Of(BasePalette[i]), Of(DistinctEntry(i + 112)));
    EXPECT_EQ(BasePalette[i].flags, i);  // the flags byte is left as it was
  }
  EXPECT_EQ(Of(BasePalette[15]), (Rgb3{9, 9, 9}));
  EXPECT_EQ(Of(BasePalette[64]), (Rgb3{9, 9, 9}));
  // The colour tables were rebuilt from the new colours: the fixed gradients are in.
  EXPECT_EQ(Of(BasePalette[120]), (Rgb3{176, 176, 176}));
  EXPECT_EQ(Of(WorkPalette[40]), Of(BasePalette[40]));
  for (int v = 0; v < 256; ++v) {
    // Unlike Converted, this leaves all values below 128 as they are, 16..63 included.
    const uint8_t expected = v >= 128 ? static_cast<uint8_t>(v - 112) : static_cast<uint8_t>(v);
    EXPECT_EQ(Chip[8 + v], expected) << v;
  }
  // The last of the 820 x 576 pixels holds 255 and becomes 143, so the whole map was converted.
  EXPECT_EQ(Chip[8 + kWorldMapPixels - 1], static_cast<uint8_t>((kWorldMapPixels - 1) % 256 - 112));
}

TEST_F(LoadersTest, ADamagedWorldMapLeavesThePaletteAlone) {
  Install({{kWorldMapPictureEntry, {0x00, 0x00, 0x00}}});
  BasePalette.fill({5, 6, 7, 8});
  EXPECT_FALSE(LoadWorldMapPicture());
  // Entry 16 is the first map colour and 120 belongs to the rebuilt gradients; both must wait
  // until the picture has been read.
  EXPECT_EQ(Of(BasePalette[16]), (Rgb3{5, 6, 7}));
  EXPECT_EQ(Of(BasePalette[120]), (Rgb3{5, 6, 7}));
}

TEST_F(LoadersTest, ResetLoaderCachesForgetsEveryLoadedId) {
  LoadedChipSet = 0x3001;
  LoadedPatternId = 0x3002;
  // Ids and ages that differ from the reset values, so each field has to be written by the reset.
  for (MapCacheSlot& slot : MapCacheSlots) slot = {0x2005, 77};
  ResetLoaderCaches();
  EXPECT_EQ(LoadedChipSet, -1);
  EXPECT_EQ(LoadedPatternId, -1);
  for (const MapCacheSlot& slot : MapCacheSlots) {
    EXPECT_EQ(slot.id, -1);
    EXPECT_EQ(slot.age, 0);
  }
}

}  // namespace
}  // namespace zr3
