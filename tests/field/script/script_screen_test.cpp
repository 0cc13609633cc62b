/*
 * Runs screen, timer, suspend, music and sound opcodes on the headless platform and checks the
 * palettes, uploads, presents, player calls and sound buffers they leave behind. The base fixture
 * starts the backend, the work areas and drawing over a temporary directory, fills a known palette
 * and clears the platform's records last, so a test sees just its own effects. The music fixture
 * adds a player that records its calls, and the sound fixture opens the device over short effects.
 * RunBytes serves instructions whose exact length matters: a marker instruction placed behind them
 * proves where they ended.
 */
#include "field/script/script_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/map/place_names.h"
#include "field/menus/camp_menu.h"
#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/palette_values.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/short_effects.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;
using GS = GameState;
using platform::SoundBufferPlaying;
using platform::SoundBufferVolume;
using platform::headless::AdvanceClock;
using platform::headless::PaletteUploads;

constexpr uint16_t kOut = 0x2CC;  // a scratch variable in an unused region
// Byte variables name a flag; flag 23 lives in event-flag byte 2.
constexpr int32_t kByteVariable = 23;
// 23 / 8 = 2 in whole numbers. An opcode given variable 23 reads that entire byte as its value, so
// the tests write it with SetU8.
constexpr size_t kByteVariableOffset = GS::kEventFlags + 2;
constexpr Rgb3 kBase20 = {200, 100, 57};

void SetBase(int i, Rgb3 c) {
  BasePalette[i].red = static_cast<uint8_t>(c.r);
  BasePalette[i].green = static_cast<uint8_t>(c.g);
  BasePalette[i].blue = static_cast<uint8_t>(c.b);
}

// Entry i of the last upload.
Rgb3 LastUploaded(int i) {
  // An upload covers entries from rec.first on, hence the subtraction. At least one upload must
  // have been recorded, and at() throws for an entry the upload did not cover.
  const platform::headless::PaletteRecord& rec = PaletteUploads().back();
  return Of(rec.entries.at(static_cast<size_t>(i - rec.first)));
}

class ScriptScreenTest : public TempDirTest {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  SavedEngineGlobals saved_engine_;
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<uint8_t> saved_close_camp_{CloseCampMenu};  // the suspend asks the camp to end

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Files written by an opcode land in the temporary directory, which the suspend test counts
    // on.
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    Settings.Flip = 1;
    HardwareFlag = 1;
    ASSERT_TRUE(InitDraw());
    // Gives entries 1 to 254 differing colours, for example {100, 155, 188} for entry 100, so an
    // entry that was changed or swapped is noticeable. Entries 0 and 255 are left alone.
    for (int i = 1; i < 255; ++i) SetBase(i, {i, 255 - i, (i * 7) % 256});
    SetBase(20, kBase20);
    // Has to follow the base colours, since the work palette is taken from them.
    ResetWorkPalette();
    CurrentState = GameState{};
    // Comes last, so that uploads and presents made during set-up are not counted by a test.
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  void RunBlock(const ScriptAssembler& as) {
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    RunScriptAt(0);
  }
  void RunOne(uint8_t opcode, std::vector<tools::Arg> args = {}) {
    ScriptAssembler as;
    as.Op(opcode, std::move(args));
    as.End();
    RunBlock(as);
  }
  // Raw instruction bytes, then kOut := 7 to show where the instruction ended.
  void RunBytes(std::vector<uint8_t> bytes) {
    // The marker sits directly behind the instruction. If the interpreter takes too few or too
    // many bytes, it does not start on the marker and kOut misses its 7.
    const std::vector<uint8_t> mark =
        ScriptAssembler::Encode("Expr", {Expr().Ref32(kOut).Imm(7).Op(ExprOp::Set)});
    bytes.insert(bytes.end(), mark.begin(), mark.end());
    // The zero byte ends the script.
    bytes.push_back(0);
    block_ = std::make_unique<ScriptBlock>(bytes);
    SetScriptBase(block_->Span());
    // Clears a 7 left by an earlier run, which would otherwise pass for this one's.
    CurrentState.SetU32(kOut, 0);
    RunScriptAt(0);
  }

  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(ScriptScreenTest, TintsTakeTheirColourInBlueRedGreenOrderAndTheResetUndoesThem) {
  RunBytes({130, 0x00, 0xFF, 0x00});  // pure red
  EXPECT_EQ(CurrentState.U32(kOut), 7u);
  // 200 + 55 x 8 / 10, 100 - 100 x 8 / 10, 57 - 57 x 8 / 10 (toward zero).
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{244, 20, 12}));
  EXPECT_EQ(PaletteCountdown, 6u);
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kPaletteChanged, 0u);

  platform::headless::ClearRecords();
  // Any level other than 16 will do here; it shows that the reset puts the level back as well as
  // the colours.
  PaletteLevel = 3;
  RunOne(129);
  EXPECT_EQ(Of(WorkPalette[20]), kBase20);
  EXPECT_EQ(PaletteLevel, 16);
  // The pending countdown is dropped, because the reset uploads the palette at once.
  EXPECT_EQ(PaletteCountdown, 0u);
  ASSERT_EQ(PaletteUploads().size(), 1u);
  EXPECT_EQ(LastUploaded(20), kBase20);
}

TEST_F(ScriptScreenTest, TheLevelTintScalesTheColourByAByteVariable) {
  struct Case {
    uint8_t level;
    Rgb3 entry;
  };
  // The colour is scaled by level / 255, so 51 is one fifth: 100, 200 and 50 become 20, 40 and 10.
  // The operand 0x32C864 holds red in its lowest byte.
  const Case cases[] = {{255, {100, 200, 50}}, {51, {20, 40, 10}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    CurrentState.SetU8(kByteVariableOffset, c.level);
    CurrentState.SetU32(GS::kSystemFlags, 0);
    ResetWorkPalette();
    RunOne(126, {0x32C864, kByteVariable});  // red 100, green 200, blue 50
    // 16 and 207 are the ends of the tinted range, and 15 and 208 below are their untouched
    // neighbours. Entries with different base colours end up the same, so the tint replaces them
    // instead of mixing.
    for (int i : {16, 20, 100, 207})
      EXPECT_EQ(Of(WorkPalette[i]), c.entry) << int{c.level} << " " << i;
    EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));
    EXPECT_EQ(Of(WorkPalette[208]), Of(BasePalette[208]));
    EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), SystemFlag::kPaletteChanged);
  }
}

TEST_F(ScriptScreenTest, FlashesRunTheirPaletteSteps) {
  // Opcode 41 ends on a white screen but leaves the work palette alone, and that is what lets
  // opcode 42 bring the colours back in another nine uploads.
  RunOne(41);
  ASSERT_EQ(PaletteUploads().size(), 9u);
  EXPECT_EQ(LastUploaded(20), (Rgb3{255, 255, 255}));
  EXPECT_EQ(Of(WorkPalette[20]), kBase20);

  platform::headless::ClearRecords();
  RunOne(42);
  ASSERT_EQ(PaletteUploads().size(), 9u);
  EXPECT_EQ(LastUploaded(20), kBase20);

  platform::headless::ClearRecords();
  RunBytes({105, 0xFF, 0x00, 0x00});  // pure blue
  ASSERT_EQ(PaletteUploads().size(), 4u);
  // The second of the four uploads is halfway to the flash colour. The bytes are again blue, red,
  // green, so 0xFF comes first for blue.
  const platform::headless::PaletteRecord& half = PaletteUploads()[1];
  // 200 - 200 / 2, 100 - 100 / 2, 57 + 198 / 2.
  EXPECT_EQ(Of(half.entries.at(static_cast<size_t>(20 - half.first))), (Rgb3{100, 50, 156}));
  EXPECT_EQ(LastUploaded(20), kBase20);
  EXPECT_EQ(CurrentState.U32(kOut), 7u);
}

TEST_F(ScriptScreenTest, ScriptWipesUseThePatternsFrom8AndTheWipeInClearsTheViewMode) {
  RunOne(24, {0x10, 6});  // the black fill
  EXPECT_EQ(ViewMode, 0x10u);
  EXPECT_EQ(LastUploaded(20), (Rgb3{0, 0, 0}));
  // The same operands as the wipe out. The view mode drops from 0x10 to 0 and the base colours
  // return.
  RunOne(25, {0x10, 6});
  EXPECT_EQ(ViewMode, 0u);
  EXPECT_EQ(LastUploaded(20), kBase20);
}

TEST_F(ScriptScreenTest, ThePanelsAreDrawnToBothPagesInTheFieldOnly) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    GameMode = mode;
    platform::headless::ClearRecords();
    RunOne(74);
    // Two presents, one for each page, in mode 1; modes 0 and 2 present nothing.
    EXPECT_EQ(platform::headless::Presents().size(), mode == 1 ? 2u : 0u) << mode;
  }
}

// One place, "Port"; place 9 lies past the table.
TEST_F(ScriptScreenTest, ThePlaceNameOpcodeOpensTheBoxForItsFrames) {
  std::memset(TownName, 0, WorkAreaSize(WorkArea::TownName));
  // The table begins with offsets: place 0's text lies at 0x20. The copy of five bytes includes
  // the terminator.
  TownName[0] = 0x20;
  std::memcpy(TownName + 0x20, "Port", 5);
  RunOne(102, {0});
  EXPECT_TRUE(IsWindowOpen(&PlaceNameBox));
  // The padding fits (16 - length) / 2 spaces: 6 before four letters and 8 for an empty name,
  // which is what place 9 gives below.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "      Port");
  EXPECT_EQ(PlaceNameCountdown, 180u);
  RunOne(102, {9});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "        ");
  // The box was opened in a shared window list and has to be gone before the next test.
  CloseAllWindows();
}

TEST_F(ScriptScreenTest, BitOpcodesTakeTheHighByteOfTheSystemFlagsOrASecondByte) {
  struct Case {
    // A first byte other than 0 is a mask for bits 8 to 15 of the system flags, and the
    // instruction ends there. A first byte of 0 means another byte follows, a mask for the engine
    // switches.
    std::vector<uint8_t> bytes;
    uint32_t flags, switches;  // from 0x0000F00F and 0x0000000F
  };
  // Opcode 84 clears and 85 sets: 0xF00F without 0x1000 is 0xE00F, and 0x0F with 0x30 is 0x3F. A
  // mask of two zeros changes nothing but still takes both bytes.
  const Case cases[] = {
      {{84, 0x10}, 0xE00F, 0x0F},       {{84, 0x00, 0x04}, 0xF00F, 0x0B},
      {{84, 0xFF}, 0x000F, 0x0F},       {{85, 0x01}, 0xF10F, 0x0F},
      {{85, 0x0F}, 0xFF0F, 0x0F},       {{85, 0x00, 0x30}, 0xF00F, 0x3F},
      {{85, 0x00, 0x00}, 0xF00F, 0x0F}, {{84, 0x01}, 0xF00F, 0x0F},
  };
  for (const Case& c : cases) {
    CurrentState.SetU32(GS::kSystemFlags, 0xF00F);
    CurrentState.SetU32(GS::kEngineSwitches, 0x0F);
    RunBytes(c.bytes);
    EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), c.flags) << int{c.bytes[1]};
    EXPECT_EQ(CurrentState.U32(GS::kEngineSwitches), c.switches) << int{c.bytes[1]};
    EXPECT_EQ(CurrentState.U32(kOut), 7u) << "instruction of " << c.bytes.size() << " bytes";
  }
}

TEST_F(ScriptScreenTest, TimerGRunsSixteenMillisecondsAUnit) {
  const uint32_t t0 = platform::headless::VirtualNow();
  RunOne(44, {10});
  // 10 units are 160 ms. Running the script has moved the clock already, so the step is worked out
  // from t0 and stops one short of the end.
  AdvanceClock(t0 + 159 - platform::headless::VirtualNow());
  EXPECT_FALSE(TimerGExpired());
  AdvanceClock(2);  // each clock read moves the virtual clock on by one
  EXPECT_TRUE(TimerGExpired());
}

TEST_F(ScriptScreenTest, SuspendWritesTheSnapshotAndTheFileAndCampExitIsRequested) {
  RamSnapshotValid = 0;
  CurrentState.SetU32(GS::kGold, 1234);
  RunOne(86);
  EXPECT_EQ(RamSnapshotValid, 1);
  // The reason for entry is 1 in the snapshot and still 0 in the live state, so play goes on
  // unmarked after a suspend.
  EXPECT_EQ(RamSnapshot.U32(GS::kEntryReason), 1u);
  EXPECT_EQ(RamSnapshot.U32(GS::kGold), 1234u);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), 0u);
  size_t files = 0;
  // The search is recursive, so the count does not depend on which subdirectory the file goes to.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 1u);

  CloseCampMenu = 0;
  RunOne(106);
  EXPECT_EQ(CloseCampMenu, 1);
}

// ---- Music

class ScriptMusicTest : public ScriptScreenTest {
 protected:
  void SetUp() override {
    ScriptScreenTest::SetUp();
    // The global now points into this fixture, so TearDown has to put the null player back before
    // the object goes away.
    CurrentBgm = &player_;
    BgmMode = 1;
    // Must come after the base SetUp, which clears CurrentState.
    CurrentState.SetU32(GS::kSystemFlags, 0x02);  // music on
  }
  void TearDown() override {
    CurrentBgm = &NullBgmPlayer;
    ScriptScreenTest::TearDown();
  }
  // Forgets earlier calls first, so the list returned belongs to this one opcode.
  std::vector<std::string> CallsOf(uint8_t opcode, std::vector<tools::Arg> args = {}) {
    player_.calls.clear();
    RunOne(opcode, std::move(args));
    return player_.calls;
  }

  RecordingBgm player_;
};

using Calls = std::vector<std::string>;

TEST_F(ScriptMusicTest, AChangeFadesOnlyAnotherTrackButAlwaysWaitsAndAsks) {
  player_.SetTrack(5);
  // Track 5 is already playing, so there is no fade, but the wait and the request to play are
  // still made.
  EXPECT_EQ(CallsOf(27, {5}), (Calls{"wait", "play 5"}));
  EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), 5u);
  EXPECT_EQ(CallsOf(27, {7}), (Calls{"fade -1 1000", "wait", "play 7"}));
  EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), 7u);

  // The track is a 16-bit value with its low byte first, so 42 and 0 mean track 42.
  MapScriptBuffer()[4] = 42;  // the map header's music track
  MapScriptBuffer()[5] = 0;
  EXPECT_EQ(CallsOf(140), (Calls{"fade -1 1000", "wait", "play 42"}));
  EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), 42u);

  // Opcode 70 starts track 9 with neither fade nor wait, although track 42 was current.
  EXPECT_EQ(CallsOf(70, {9}), (Calls{"play 9"}));
  EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), 9u);
}

TEST_F(ScriptMusicTest, StopsFadesEndsAndTheFadeLevel) {
  EXPECT_EQ(CallsOf(90, {0}), (Calls{"stop"}));
  EXPECT_EQ(CallsOf(90, {1}), (Calls{"fade -1 100"}));
  // The operand counts tenths of a second: 255 gives 25500 ms. Zero is a plain stop, not a fade of
  // no length.
  EXPECT_EQ(CallsOf(90, {255}), (Calls{"fade -1 25500"}));

  CurrentState.SetU8(kByteVariableOffset, 200);
  EXPECT_EQ(CallsOf(114, {kByteVariable}), (Calls{"level 200"}));
  BgmMode = 3;  // only the WAV stream player dims
  EXPECT_EQ(CallsOf(114, {kByteVariable}), Calls{});
  BgmMode = 1;

  ScriptAssembler as;
  // Opcode 28 answers whether the music has ended: 0 while the player is playing, 1 once it is
  // idle.
  as.Op("Expr", {Expr().Ref32(kOut).Call(ScriptAssembler::Encode(28)).Op(ExprOp::Set)});
  as.End();
  player_.state = kBgmPlaying;
  RunBlock(as);
  EXPECT_EQ(CurrentState.U32(kOut), 0u);
  player_.state = kBgmIdle;
  RunBlock(as);
  EXPECT_EQ(CurrentState.U32(kOut), 1u);
}

// ---- Sound effects

constexpr int kEffectMs = 50;

class ScriptSoundTest : public ScriptScreenTest {
 protected:
  void SetUp() override {
    ScriptScreenTest::SetUp();
    Settings.SE = 1;
    Settings.SEVolume = 9;
    // The settings are written before the sound is opened over the short files in the temporary
    // directory.
    OpenSoundOverShortEffects(dir_, kEffectMs);
  }
  // The effects' buffers go with the device, which goes with the backend.
  void TearDown() override {
    ShutDownSound();
    ScriptScreenTest::TearDown();
  }
  SavedSoundGlobals saved_sound_;

  // Counts the duplicate voices that sound right now, so a voice that has finished no longer
  // counts.
  static int SoundingDuplicates() {
    int count = 0;
    for (platform::SoundBufferId voice : DupEfcWork) count += SoundBufferPlaying(voice);
    return count;
  }
};

TEST_F(ScriptSoundTest, PlayFlagsChooseLoopingDuplicatesLoadingAndTheAttenuation) {
  // The test needs effect 1 in a buffer of its own from the start.
  ASSERT_NE(SeBuffers[1], 0u);
  // No flags and no variable: once, full volume.
  RunOne(66, {1, 0, 0});
  EXPECT_TRUE(SoundBufferPlaying(SeBuffers[1]));
  EXPECT_EQ(SoundBufferVolume(SeBuffers[1]), 0);
  EXPECT_EQ(SePlayFlags[1], 0u);
  // Flag 4 refuses a second voice while effect 1 still sounds. The same call without it, next,
  // starts one duplicate.
  RunOne(66, {1, 4, 0});  // no duplicate while it sounds
  EXPECT_EQ(SoundingDuplicates(), 0);
  RunOne(66, {1, 0, 0});
  EXPECT_EQ(SoundingDuplicates(), 1);
  // 20 ms past the length of an effect played once, so it must have ended.
  AdvanceClock(kEffectMs + 20);
  EXPECT_FALSE(SoundBufferPlaying(SeBuffers[1]));

  // Looping at the attenuation of the byte variable (128: -20 dB at level 9).
  CurrentState.SetU8(kByteVariableOffset, 128);
  RunOne(66, {1, 1, kByteVariable});
  EXPECT_EQ(SePlayFlags[1], 1u);
  EXPECT_EQ(SoundBufferVolume(SeBuffers[1]), -2000);
  // Three lengths later a single play would be over, so the sound can go on just because flag 1
  // made it loop.
  AdvanceClock(3 * kEffectMs);
  EXPECT_TRUE(SoundBufferPlaying(SeBuffers[1]));
  RunOne(104, {1});
  EXPECT_FALSE(SoundBufferPlaying(SeBuffers[1]));

  // Effect 76 loops of itself; a script can play it once.
  RunOne(66, {76, 0, 0});
  EXPECT_EQ(SePlayFlags[76], 0u);
}

TEST_F(ScriptSoundTest, LoadOnlyFillsACacheSlotSilentlyAndTheVolumeOpcodeAttenuates) {
  // Finds the first effect that was not loaded at start, since such an effect goes through the
  // cache.
  int cached = 0;
  while (SeLoadFlags[static_cast<size_t>(cached)] != 0) ++cached;
  RunOne(66, {cached, 2, 0});
  ASSERT_EQ(SeCacheIds[0], cached);
  EXPECT_FALSE(SoundBufferPlaying(SeCacheBuffers[0]));

  RunOne(66, {1, 0, 0});
  CurrentState.SetU8(kByteVariableOffset, 255);
  RunOne(116, {1, kByteVariable});
  // Both attenuations in these tests fit 4000 x value / 256, cut: 128 gives 2000 and 255 gives
  // 3984 hundredths of a decibel.
  EXPECT_EQ(SoundBufferVolume(SeBuffers[1]), -3984);
}

TEST_F(ScriptSoundTest, EffectNumbersOutsideTheTableChangeNothing) {
  // A copy of the whole flag array, so a write to any effect's entry would show at the end.
  const std::array<uint32_t, kSeCount> flags = SePlayFlags;
  // The effect number takes two bytes, low byte first, so 0xE5, 0x00 is 229. The marker checks
  // that a refused instruction is still passed over in full.
  RunBytes({66, 0xE5, 0x00, 0x01, 0x00});  // effect 229, looping
  EXPECT_EQ(CurrentState.U32(kOut), 7u);
  RunBytes({66, 0xFF, 0xFF, 0x01, 0x00});
  RunBytes({104, 0xFF, 0xFF});
  RunBytes({116, 0xE5, 0x00, kByteVariable});
  EXPECT_EQ(CurrentState.U32(kOut), 7u);
  EXPECT_EQ(SePlayFlags, flags);
}

}  // namespace
}  // namespace zr3
