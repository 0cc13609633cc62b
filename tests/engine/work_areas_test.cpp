/*
 * Checks the memory blocks that AllocWorkAreas hands out: their sizes, their zeroed contents, the
 * log lines they cause and the named pointers into them. kAreas is the shared expectation, and its
 * rows must stay in allocation order, because one test replays them to rebuild the log and another
 * indexes them by WorkArea value. Piece and MemoryLine build the expected log bytes, while the
 * fixture reads the real ones back from a temporary directory. A log is closed before it is read,
 * so its end line takes part in the comparison.
 */
#include "engine/work_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;

struct Area {
  const char* label;
  // Label logged on release. It differs from the allocation label in two rows, CharPat/ChrPat and
  // BuffWork/lpbtBuff, so one field cannot serve both.
  const char* free_label;
  uint32_t size;
};

const Area kAreas[] = {
    {"Chip         : ", "Chip         : ", 4325376},
    {"CharPat      : ", "ChrPat       : ", 245760},
    {"MenuWindow   : ", "MenuWindow   : ", 9216},
    {"MapPat       : ", "MapPat       : ", 49152},
    {"MapAnime     : ", "MapAnime     : ", 4096},
    {"Map          : ", "Map          : ", 1236480},
    {"DispWork     : ", "DispWork     : ", 13616},
    {"Overlay      : ", "Overlay      : ", 258048},
    {"BuffWork     : ", "lpbtBuff     : ", 2191376},
    {"LibHeader    : ", "LibHeader    : ", 65536},
    {"Scenario     : ", "Scenario     : ", 94208},
    {"MaskDispWork : ", "MaskDispWork : ", 851},
    {"MapTable     : ", "MapTable     : ", 27648},
    {"MouseCursor  : ", "MouseCursor  : ", 186624},
    {"TownName     : ", "TownName     : ", 8192},
    {"ItemMessage  : ", "ItemMessage  : ", 40960},
    {"MagicMessage : ", "MagicMessage : ", 16384},
    {"MonsMessage  : ", "MonsMessage  : ", 16384},
    {"OvlChipWork  : ", "OvlChipWork  : ", 16896},
    {"MiniFont     : ", "MiniFont     : ", 4096},
};

// CP932 "メモリ確保" and "メモリ開放".
const std::string kAllocated = "\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB";
const std::string kReleased = "\x83\x81\x83\x82\x83\x8A\x8AJ\x95\xFA";

// The log holds a zero byte after each piece of text, so the expected bytes need one too;
// std::string keeps it as an ordinary character.
std::string Piece(const std::string& text) {
  return text + '\0';
}

// The total is the running sum after the event, the size that of the block itself. The second area
// therefore logs 4325376 + 245760 = 4571136 as its total.
std::string MemoryLine(const std::string& what, uint32_t total, uint32_t size) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "[%8u][%8u]\n", total, size);
  return Piece(what + numbers);
}

class WorkAreasTest : public TempDirTest {
  SavedGlobal<uint8_t> saved_log_enabled_{LogEnabled};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // OpenDebugLog takes no path, while LogBytes reads from the temporary directory, so that has
    // to be the current directory before a log is opened.
    fs::current_path(dir_);
  }

  std::string LogBytes() {
    std::ifstream in(At("ZR3TXT.LOG"), std::ios::binary);
    std::string all(std::istreambuf_iterator<char>(in), {});
    const size_t body = all.find(Piece(kAreas[0].label));  // past the header
    return body == std::string::npos ? std::string() : all.substr(body);
  }
};

TEST_F(WorkAreasTest, AllocationAndReleaseLogEveryAreaInOrder) {
  LogEnabled = 1;
  OpenDebugLog();
  ASSERT_TRUE(AllocWorkAreas());
  FreeWorkAreas();
  CloseDebugLog();

  std::string expected;
  uint32_t total = 0;
  for (const Area& a : kAreas) {
    total += a.size;
    expected += Piece(a.label) + MemoryLine(kAllocated, total, a.size);
  }
  EXPECT_EQ(total, 8810899u);
  // Areas are released in the order they were allocated, not in reverse: the first release line
  // shows 8810899 - 4325376 = 4485523 still held.
  for (const Area& a : kAreas) {
    total -= a.size;
    expected += Piece(a.free_label) + MemoryLine(kReleased, total, a.size);
  }
  expected += Piece(";--- End of debug log ------------------------------\n");
  EXPECT_EQ(LogBytes(), expected);
  EXPECT_EQ(MemTotal, 0u);
  EXPECT_EQ(LoaderStaging, nullptr);
}

TEST_F(WorkAreasTest, SubAreasLieAtTheirOffsetsAndEveryAreaStartsZeroed) {
  ASSERT_TRUE(AllocWorkAreas());
  for (int k = 0; k < kWorkAreaCount; ++k) {
    const MemBlock& block = WorkAreaBlock(static_cast<WorkArea>(k));
    ASSERT_EQ(block.Size(), kAreas[k].size);
    EXPECT_TRUE(std::all_of(block.Pointer(), block.Pointer() + block.Size(), [](uint8_t b) {
      return b == 0;
    })) << kAreas[k].label;
  }
  // These sums check the far ends. 0x420000 is 4325376, the whole size of Chip, so the icon sheet
  // ends exactly with its block. ScreenPicture, MenuPicture and LoaderStaging follow one another
  // without a gap.
  EXPECT_EQ(IconSheet + 256 * 256, Chip + 0x420000);
  EXPECT_EQ(ChipBanks, Chip + 0xE0000);
  EXPECT_EQ(MapCache + 2 * kMapPlaneBytes, Map + 0x12DE00);
  EXPECT_EQ(AttributePlane, Map + 0xAC800);
  EXPECT_EQ(DispWorkTables[7] + kDispWorkTableBytes, DispWork + 0x3530);
  EXPECT_EQ(ScreenPicture + kScreenPictureBytes, MenuPicture);
  EXPECT_EQ(MenuPicture + kMenuPictureBytes, LoaderStaging);
  EXPECT_EQ(LoaderStaging + kLoaderStagingBytes, BuffWork + 0x217010);
  EXPECT_EQ(GameViewSave + kGameViewSaveBytes, BuffWork + 0x8B000);
  FreeWorkAreas();
}

TEST_F(WorkAreasTest, EverySubAreaStartsAtItsOwnOffset) {
  ASSERT_TRUE(AllocWorkAreas());
  // Must come after the allocation, because the rows copy the pointers as they stand at this
  // moment.
  const struct {
    const char* name;
    const uint8_t* pointer;
    const uint8_t* base;
    size_t offset;
  } cases[] = {
      {"map chip set", MapChipSet, Chip, 0},
      {"pattern chips", PatternChips, Chip, 0x80000},
      {"cell scratch chips", CellScratchChips, Chip, 0xC0000},
      {"chip banks", ChipBanks, Chip, 0xE0000},
      {"composite chip cache", CompositeChipCache, Chip, 0x3D0000},
      {"icon sheet", IconSheet, Chip, 0x410000},
      {"plane 0", MapPlanes[0], Map, 0},
      {"plane 1", MapPlanes[1], Map, 0x2B200},
      {"plane 2", MapPlanes[2], Map, 0x56400},
      {"plane 3", MapPlanes[3], Map, 0x81600},
      {"attribute plane", AttributePlane, Map, 0xAC800},
      {"map cache", MapCache, Map, 0xD7A00},
      {"display table 0", DispWorkTables[0], DispWork, 0},
      {"display table 1", DispWorkTables[1], DispWork, 0x6A6},
      {"display table 7", DispWorkTables[7], DispWork, 7 * 0x6A6},
      {"general scratch", BuffScratch, BuffWork, 0},
      {"minigame pictures", MinigameBuff, BuffWork, 0x20000},
      {"effect scratch", EffectBuff, BuffWork, 0x30000},
      {"play-view save", GameViewSave, BuffWork, 0x40000},
      {"magic effect scratch", MagicEffectBuff, BuffWork, 0x8B000},
      {"frame cache", FrameCache, BuffWork, 0x121000},
      {"screen picture", ScreenPicture, BuffWork, 0x16C000},
      {"menu picture", MenuPicture, BuffWork, 0x1B7008},
      {"loader staging", LoaderStaging, BuffWork, 0x1D7010},
  };
  for (const auto& c : cases) {
    // Without this, a null pointer minus a null base would give 0 and the rows with offset 0 would
    // pass.
    ASSERT_NE(c.base, nullptr) << c.name;
    EXPECT_EQ(c.pointer - c.base, static_cast<ptrdiff_t>(c.offset)) << c.name;
  }
  FreeWorkAreas();
}

TEST_F(WorkAreasTest, MemBlockRefusesASecondAllocAndIgnoresAFreeOfNothing) {
  LogEnabled = 1;
  OpenDebugLog();
  MemBlock block;
  block.Free();  // never allocated: no log line
  uint8_t* first = block.Alloc(100);
  ASSERT_NE(first, nullptr);
  // A block in use keeps its pointer and size, and the refused 200 bytes are not added to
  // MemTotal.
  EXPECT_EQ(block.Alloc(200), nullptr);
  EXPECT_EQ(block.Pointer(), first);
  EXPECT_EQ(block.Size(), 100u);
  EXPECT_EQ(MemTotal, 100u);
  block.Free();
  block.Free();
  EXPECT_EQ(MemTotal, 0u);
  CloseDebugLog();

  std::ifstream in(At("ZR3TXT.LOG"), std::ios::binary);
  const std::string all(std::istreambuf_iterator<char>(in), {});
  const std::string lines = MemoryLine(kAllocated, 100, 100) + MemoryLine(kReleased, 0, 100) +
                            Piece(";--- End of debug log ------------------------------\n");
  // Keeps the subtraction below from wrapping when the log is too short. A line logged by the
  // refused Alloc or the second Free would land inside the compared tail and break the match.
  ASSERT_GE(all.size(), lines.size());
  EXPECT_EQ(all.substr(all.size() - lines.size()), lines);
}

}  // namespace
}  // namespace zr3
