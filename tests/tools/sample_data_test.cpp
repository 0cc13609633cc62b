// The sample data set that the build generates: start-up runs on it, and its texts are the
// Japanese ones written for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/loaders.h"
#include "engine/work_areas.h"
#include "field/actors/sprite_loaders.h"
#include "field/view/track_banner.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "sound/sound_effects.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

const std::string kDataDir = std::string(ZR3_BINARY_DIR) + "/data/";

std::string ReadFile(const std::string& name) {
  std::ifstream in(kDataDir + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A zero-terminated CP932 text inside an area, as UTF-8.
std::string TextAt(const uint8_t* area, uint16_t offset) {
  return platform::Cp932ToUtf8(reinterpret_cast<const char*>(area + offset)).value_or("?");
}

class SampleDataTest : public ::testing::Test {
  SavedContentTables saved_tables_;
  SavedDirectories saved_directories_;

 protected:
  void SetUp() override {
    platform::SetProgramDirectory(kDataDir);
    ASSERT_TRUE(AllocWorkAreas());
    LoadArchiveIndexes();
  }
  void TearDown() override { FreeWorkAreas(); }
};

TEST_F(SampleDataTest, StartUpLoadsEveryEntry) {
  // 0, 1, 2 and 6 hold the maps and the characters, 3 the battle, 4 the magic sprite sets.
  for (int archive : {0, 1, 2, 3, 4, 6}) EXPECT_GT(ArchiveOffsetCount[archive], 1) << archive;
  EXPECT_EQ(ArchiveOffsetCount[5], kSeCount + 1);
  EXPECT_TRUE(LoadResources());
  EXPECT_TRUE(LoadWorldBlockTable());
  EXPECT_TRUE(LoadWorldMapPicture());
  EXPECT_TRUE(LoadWorldMapTable());
  const uint8_t size[8] = {0x80, 2, 0, 0, 0xE0, 1, 0, 0};  // 640 x 480
  EXPECT_EQ(std::memcmp(ScreenPicture, size, 8), 0);
}

TEST_F(SampleDataTest, TextsAreTheJapaneseOnesInCp932) {
  ASSERT_TRUE(LoadResources());
  EXPECT_EQ(TextAt(TownName, U16(TownName)), "はじまりの村");
  EXPECT_EQ(U16(TownName + 2), 12);  // its world map cell
  EXPECT_EQ(U16(TownName + 4), 24);
  EXPECT_EQ(TextAt(TownName, U16(TownName + 6 * 5)), "花の野原");  // the meadow's own name
  EXPECT_EQ(TextAt(ItemMessage, U16(ItemMessage + 2 * 51)), "木の剣：練習用の軽い剣。");
  EXPECT_EQ(TextAt(ItemMessage, U16(ItemMessage + 2 * 350)), "やくそう：体力を少し回復する。");
  EXPECT_EQ(TextAt(MagicMessage, U16(MagicMessage + 2 * 31)), "いやし：味方一人の体力を回復する。");
}

// The lists show the description of the item under the cursor: every item of the table has one,
// which begins with its name.
TEST_F(SampleDataTest, EveryItemHasADescriptionThatNamesIt) {
  ASSERT_TRUE(LoadResources());
  ASSERT_TRUE(LoadItemTable());
  int described = 0;
  for (int32_t id = 1; id < kItemCount; ++id) {
    if (GetItemData(id).id != id || GetItemCategory(id) == kCategoryNone) continue;
    const std::string name = platform::Cp932ToUtf8(GetItemName(id)).value_or("?");
    EXPECT_TRUE(TextAt(ItemMessage, U16(ItemMessage + 2 * (50 + id))).starts_with(name + "："))
        << id << " " << name;
    ++described;
  }
  EXPECT_GE(described, 27);  // the sample table holds 27 items besides the empty ones
  EXPECT_EQ(TextAt(ItemMessage, U16(ItemMessage + 2 * (50 + 181))),
            "青い宝石：いやしの力を秘めた宝石。\x01装備の下の宝石欄にはめると、\x01"
            "「魔法・技」でいやしの魔法が使える。");
}

TEST_F(SampleDataTest, TheItemTablesLoadWithTheirJapaneseNames) {
  ASSERT_TRUE(LoadItemTable());
  ASSERT_TRUE(LoadEquipCategoryTable());
  EXPECT_EQ(platform::Cp932ToUtf8(GetItemName(300)), "やくそう");
  EXPECT_EQ(GetItemPrice(300), 10);
  EXPECT_EQ(EquipSlotForCategory(3, 11), 3);
}

TEST_F(SampleDataTest, TheSpriteSetTablesLoad) {
  EXPECT_TRUE(LoadEffectSpriteTable());
  EXPECT_TRUE(LoadTrackBannerTable());
}

TEST_F(SampleDataTest, TheMagicMoveAndNameTablesLoadAndMonsterLinesHaveTheirLayout) {
  ASSERT_TRUE(LoadMagicTable());
  ASSERT_TRUE(LoadMoveTables());
  ASSERT_TRUE(LoadCharacterNameTable());
  EXPECT_EQ(platform::Cp932ToUtf8(GetMagicName(31)), "いやし");
  EXPECT_EQ(GemMoves(181)[0], 31);
  EXPECT_EQ(platform::Cp932ToUtf8(GetCharacterName(0)), "アルト");
  ASSERT_TRUE(LoadResources());
  // Monster 1: byte 0, level 1, element 2, byte 3, then a line of 24 bytes.
  const uint8_t* entry = MonsMessage + U16(MonsMessage + 2);
  EXPECT_EQ(entry[0], 0);
  EXPECT_EQ(entry[1], 1);
  EXPECT_EQ(entry[2], 2);
  EXPECT_EQ(entry[3], 3);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(entry + 4)), 24u);
}

// A new game's members start at level 1 with 20 HP, 20 MP and the stats 4, 4, 3, 4, 3, 3; every
// character's curves give those values at level 1 and never fall from a level to the next, so no
// level-up lowers a value.
TEST_F(SampleDataTest, EveryCharactersCurvesStartAtANewGamesValuesAndNeverFall) {
  ASSERT_TRUE(LoadGrowthTables());
  constexpr uint16_t kNewGame[kGrowthStats] = {20, 20, 4, 4, 3, 4, 3, 3};
  for (int32_t id = 0; id < kGrowthCharacters; ++id) {
    for (int32_t k = 0; k < kGrowthStats; ++k) {
      const GrowthCurve* curve = GetGrowthCurve(id, k);
      ASSERT_NE(curve, nullptr) << id << " " << k;
      EXPECT_EQ((*curve)[1], kNewGame[k]) << "character " << id << ", curve " << k;
      for (size_t level = 1; level < kMaxLevel; ++level) {
        EXPECT_GE((*curve)[level + 1], (*curve)[level]) << id << " " << k << " " << level;
      }
    }
  }
}

TEST_F(SampleDataTest, SaysItIsMadeUpAndHasTheTitleTune) {
  EXPECT_NE(ReadFile("README.txt").find("made up for the zr3 project"), std::string::npos);
  const std::string tune = ReadFile("MIDI_GM/ZR3GM001.MID");
  ASSERT_GT(tune.size(), 22u);
  EXPECT_EQ(tune.substr(0, 4), "MThd");
  EXPECT_EQ(tune.substr(14, 4), "MTrk");
  const uint32_t track = static_cast<uint8_t>(tune[18]) << 24 |
                         static_cast<uint8_t>(tune[19]) << 16 |
                         static_cast<uint8_t>(tune[20]) << 8 | static_cast<uint8_t>(tune[21]);
  EXPECT_EQ(tune.size(), 22u + track);
  EXPECT_EQ(tune.substr(tune.size() - 3), std::string("\xFF\x2F\x00", 3));  // end of track
}

// Every sound effect plays: each of the 229 entries of archive 5 is a PCM WAV image.
TEST_F(SampleDataTest, EverySoundEffectIsAWavImage) {
  for (int n = 0; n < kSeCount; ++n) {
    std::vector<uint8_t> image(EntrySize(SeArchiveIds[n]).value_or(0));
    ASSERT_EQ(ReadEntryRaw(image, SeArchiveIds[n]), image.size()) << n;
    const std::optional<WavImage> wav = ParseWav(image);
    ASSERT_TRUE(wav.has_value()) << n;
    EXPECT_GT(wav->data.size(), 1000u) << n;
  }
}

// The WAV stream player's title track: the tune's eight bars at 96 beats a minute (20 s), in the
// player's 44.1 kHz 16-bit stereo, not silent.
TEST_F(SampleDataTest, TheTitleTuneIsAlsoAWavFileForTheWavPlayer) {
  const std::string file = ReadFile("WAVEDVD/ZR3WV001.WAV");
  const std::vector<uint8_t> image(file.begin(), file.end());
  const std::optional<WavImage> wav = ParseWav(image);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->format.rate, 44100u);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_EQ(wav->format.bits, 16);
  EXPECT_EQ(wav->data.size(), 20u * 44100 * 4);
  int16_t loudest = 0;
  for (size_t i = 0; i + 1 < wav->data.size(); i += 2) {
    const auto s = static_cast<int16_t>(wav->data[i] | wav->data[i + 1] << 8);
    loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(s)));
  }
  EXPECT_GT(loudest, 4000);
}

}  // namespace
}  // namespace zr3
