/*
 * Exercises saving and loading of the whole game state as a scrambled file of fixed size, one for
 * each page and entry. The fixture gives every test a program directory of its own and a new game
 * in CurrentState. Files are written by the code under test or planted by WriteImage, and read by
 * the loader or by ReadImage, which goes around it, so that the two sides can be checked apart.
 * SaveWriteCheck is the shared fault hook: the writer calls it at its steps, and a false result
 * makes that step fail. It has to be null again before a write that should run normally.
 */
#include "field/game/save_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/control_code.h"
#include "field/game/new_game.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using GS = GameState;

// The view points into the state object itself, so it must not outlive it.
StateBytes Span(GameState& s) {
  return StateBytes(s.Bytes(), GS::kSize);
}
ConstStateBytes Span(const GameState& s) {
  return ConstStateBytes(s.Bytes(), GS::kSize);
}

TEST(SaveFileName, PageTensUnitsAndEntryCharacter) {
  // The extension comes from LOG_ID when that is set, so a value in the tester's environment would
  // change every name below.
  unsetenv("LOG_ID");
  EXPECT_EQ(MakeSaveFileName(7, 3), "SAVEDATA\\ZR3SD073.DAT");
  EXPECT_EQ(MakeSaveFileName(0, 0), "SAVEDATA\\ZR3SD000.DAT");
  EXPECT_EQ(MakeSaveFileName(19, 9), "SAVEDATA\\ZR3SD199.DAT");
  EXPECT_EQ(MakeSaveFileName(0, kLatestCopyEntry), "SAVEDATA\\ZR3SD00_.DAT");
  EXPECT_EQ(MakeSaveFileName(kSuspendPage, kSuspendEntry), "SAVEDATA\\ZR3SD200.DAT");
  // Nothing else names a save file.
  for (auto [page, entry] : {std::pair{20, 1}, {21, 0}, {-1, 0}, {0, 10}, {0, 46}, {20, 47}}) {
    EXPECT_EQ(MakeSaveFileName(page, static_cast<uint8_t>(entry)), "") << page << " " << entry;
  }
}

TEST(SaveFileName, LogIdLettersAndDigitsReplaceTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"ABC", "SAVEDATA\\ZR3SD073.ABC"},    {"A", "SAVEDATA\\ZR3SD073.A"},
      {"x1yz", "SAVEDATA\\ZR3SD073.x1y"},   {"", "SAVEDATA\\ZR3SD073."},
      {"..", "SAVEDATA\\ZR3SD073.DAT"},     {"A/B", "SAVEDATA\\ZR3SD073.DAT"},
      {"A\\", "SAVEDATA\\ZR3SD073.DAT"},    {"AB.", "SAVEDATA\\ZR3SD073.DAT"},
      {"AB/../x", "SAVEDATA\\ZR3SD073.DAT"}};
  // At most three characters are taken, so x1yz gives x1y. A value with a dot, slash or backslash
  // gives DAT instead, which keeps path characters out of the name, while a value that is set but
  // empty leaves a bare dot.
  for (const auto& [id, name] : cases) {
    setenv("LOG_ID", id, 1);
    EXPECT_EQ(MakeSaveFileName(7, 3), name) << id;
  }
  unsetenv("LOG_ID");
}

// Fixed output bytes pin the file format. If scrambling and unscrambling changed together, a round
// trip would still succeed, but existing save files would no longer load. The last four bytes are
// checked too, so a stream that drifts anywhere along the record is likely to show.
TEST(Scrambler, MatchesTheKnownKeyStream) {
  GameState zeros;
  GameState counting;
  for (size_t i = 0; i < GS::kSize; ++i) counting.SetU8(i, static_cast<uint8_t>(i));
  struct Case {
    const GameState* plain;
    uint8_t head[8];
    uint8_t tail[4];
  };
  const Case cases[] = {
      {&zeros, {0x55, 0x72, 0xCE, 0xD5, 0xA4, 0x57, 0x3E, 0xEA}, {0x56, 0xD0, 0x39, 0x16}},
      {&counting, {0x55, 0x7D, 0xC8, 0xD8, 0xA0, 0x4C, 0x30, 0xED}, {0xBA, 0x6D, 0x8B, 0xF9}}};
  for (const Case& c : cases) {
    GameState out;
    ScrambleState(Span(out), Span(*c.plain));
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(out.U8(i), c.head[i]) << i;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out.U8(GS::kSize - 4 + i), c.tail[i]) << i;
  }
}

TEST(Scrambler, UnscramblingGivesTheImageBackAndEachFileStartsAfresh) {
  GameState plain;
  uint32_t x = 12345;
  for (size_t i = 0; i < GS::kSize; ++i) {
    x = x * 1664525u + 1013904223u;
    // The seed is fixed, so each run tests the same image. The top byte is used because the low
    // bits of such a generator repeat after short periods.
    plain.SetU8(i, static_cast<uint8_t>(x >> 24));
  }
  GameState first, second, back;
  ScrambleState(Span(first), Span(plain));
  // A second run over the same image must give the same bytes, which fails if the key stream
  // carries on from the previous call.
  ScrambleState(Span(second), Span(plain));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, plain);
  UnscrambleState(Span(back), Span(first));
  EXPECT_EQ(back, plain);
}

// A program directory of the test's own, with a new game's state as the live record.
class SaveFilesTest : public TempDirTest {
  // Built before SetUp replaces the live record and destroyed after TearDown, so the earlier state
  // comes back when the test ends.
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    unsetenv("LOG_ID");
    platform::SetProgramDirectory(dir_);
    InitNewGame();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, possibly with the fault hook still set; clearing it
    // here keeps it from reaching the next test.
    SaveWriteCheck = nullptr;
    TempDirTest::TearDown();
  }

  static std::string FileName(int32_t page, uint8_t entry) {
    std::string name = MakeSaveFileName(page, entry);
    // Index 8 is the backslash after the eight letters of SAVEDATA; the host's file functions need
    // a slash there. The page and entry must be a pair that has a file name, since an empty name
    // has no index 8.
    name[8] = '/';
    return name;
  }

  // A save file holding image, scrambled.
  void WriteImage(int32_t page, uint8_t entry, const GameState& image) {
    GameState scrambled;
    ScrambleState(Span(scrambled), Span(image));
    WriteBytes(FileName(page, entry),
               std::string(reinterpret_cast<const char*>(scrambled.Bytes()), GS::kSize));
  }
  void WriteBytes(const std::string& name, const std::string& bytes) { WriteText(name, bytes); }

  // The image in a save file, unscrambled without the loader.
  GameState ReadImage(int32_t page, uint8_t entry) {
    const std::string bytes = ReadText(FileName(page, entry));
    GameState scrambled, image;
    // The size is checked before the copy, which would otherwise run past the end of the record.
    // ADD_FAILURE is used because an ASSERT cannot return from a function that has a result.
    if (bytes.size() != GS::kSize) {
      ADD_FAILURE() << FileName(page, entry) << " holds " << bytes.size() << " bytes";
      return image;
    }
    std::copy(bytes.begin(), bytes.end(), scrambled.Bytes());
    UnscrambleState(Span(image), Span(scrambled));
    return image;
  }

  // A state that differs from the new game in many places.
  static GameState MarkedState(uint32_t gold) {
    // Built on the live record, so two calls with the same gold give equal states only while the
    // rest of CurrentState is unchanged. Tests that compare against a fresh MarkedState rely on
    // this.
    GameState s = CurrentState;
    s.SetU32(GS::kGold, gold);
    s.SetFlag(4000);
    s.SetI32(GS::Actor(3) + GS::kActorX, 321);
    s.SetU32(GS::Member(5) + BattleChar::kExp, 777);
    s.SetF64(GS::Spline(2) + SplineWork::kXs, 1.5);
    s.SetU8(GS::kMonsterDefeatCounts + 255, 100);
    return s;
  }
};

TEST_F(SaveFilesTest, AWrittenStateLoadsBackByteForByte) {
  ASSERT_FALSE(fs::exists(At("SAVEDATA")));  // created by the first save
  const GameState saved = MarkedState(4242);
  ASSERT_TRUE(WriteStateFile(saved, 7, 3));
  EXPECT_EQ(fs::file_size(At("SAVEDATA/ZR3SD073.DAT")), GS::kSize);
  // Read without the loader first, so that a fault in writing can be told from a fault in loading.
  EXPECT_EQ(ReadImage(7, 3), saved);
  GameState loaded;
  FileDosTime date;
  ASSERT_TRUE(LoadSaveImage(&loaded, &date, 7, 3));
  EXPECT_EQ(loaded, saved);
  // DOS file dates count their years from 1980, so a smaller year cannot be a converted date.
  EXPECT_GE(date.year, 1980);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(At("SAVEDATA")), fs::directory_iterator()), 1);
}

TEST_F(SaveFilesTest, SavesGoToTheExistingSaveDirectoryWhateverItsCase) {
  fs::create_directories(At("savedata"));
  ASSERT_TRUE(WriteStateFile(MarkedState(1), 0, 0));
  EXPECT_TRUE(fs::exists(At("savedata/ZR3SD000.DAT")));
  // On a case-sensitive file system a second directory would split the saves between two places.
  EXPECT_FALSE(fs::exists(At("SAVEDATA")));
}

// Each write step either fails (a full or broken disk) or the process dies there.
SaveWriteStep FaultStep;
// The exit status of a child that the hook ended, distinct from the 0 of a normal end.
constexpr int kKilled = 7;

TEST_F(SaveFilesTest, AFailedWriteStepKeepsThePreviousSaveAndLeavesNoTemporaryFile) {
  const GameState before = MarkedState(100);
  ASSERT_TRUE(WriteStateFile(before, 2, 5));
  // Done is left out because by then the new file has already replaced the old one. As every
  // failure must keep the old save, each round can start from the same file.
  for (SaveWriteStep step :
       {SaveWriteStep::Open, SaveWriteStep::Write, SaveWriteStep::Flush, SaveWriteStep::Rename}) {
    FaultStep = step;
    SaveWriteCheck = [](SaveWriteStep s) { return s != FaultStep; };
    EXPECT_FALSE(WriteStateFile(MarkedState(200), 2, 5)) << static_cast<int>(step);
    SaveWriteCheck = nullptr;
    EXPECT_EQ(ReadImage(2, 5), before) << static_cast<int>(step);
    EXPECT_EQ(std::distance(fs::directory_iterator(At("SAVEDATA")), fs::directory_iterator()), 1);
  }
}

// A create that fails is tried again, pumping window messages between the attempts: a passing
// failure costs no save, a lasting one gives up, and a quit request meanwhile ends the program.
int OpenAttempts = 0;

TEST_F(SaveFilesTest, AFailedCreateIsTriedAgainWithMessagesPumpedBetween) {
  OpenAttempts = 0;
  // Only Open steps are counted: the first attempt makes the counter 1 and fails, the second makes
  // it 2 and passes.
  SaveWriteCheck = [](SaveWriteStep s) { return s != SaveWriteStep::Open || ++OpenAttempts > 1; };
  EXPECT_TRUE(WriteStateFile(MarkedState(7), 2, 2));
  EXPECT_EQ(ReadImage(2, 2), MarkedState(7));

  OpenAttempts = 0;
  SaveWriteCheck = [](SaveWriteStep s) {
    if (s == SaveWriteStep::Open) ++OpenAttempts;
    return s != SaveWriteStep::Open;
  };
  EXPECT_FALSE(WriteStateFile(MarkedState(8), 2, 2));
  EXPECT_GT(OpenAttempts, 1);
  EXPECT_EQ(ReadImage(2, 2), MarkedState(7));

  // The quit request comes through the backend's message queue, so the backend has to run. The
  // script places the quit at time 0, and moving the clock by 1 makes it due before the write
  // begins.
  ASSERT_TRUE(StartHeadless());
  std::string error;
  ASSERT_TRUE(platform::headless::LoadInputScript("0 quit\n", &error)) << error;
  platform::headless::AdvanceClock(1);
  int code = 0;
  try {
    // The hook still refuses every create, so the writer pumps messages between attempts, meets
    // the quit there and leaves by a thrown ControlCode instead of a false result.
    WriteStateFile(MarkedState(9), 2, 2);
  } catch (const ControlCode& c) {
    code = c.code;
  }
  platform::StopBackend();
  SaveWriteCheck = nullptr;
  EXPECT_EQ(code, kQuitProgram);
  EXPECT_EQ(ReadImage(2, 2), MarkedState(7));
  // Leaving by an exception must not leave a temporary file behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(At("SAVEDATA")), fs::directory_iterator()), 1);
}

// The message promises an earlier save only where there is one.
TEST_F(SaveFilesTest, AFailedWriteSaysThePreviousFileIsKeptOnlyWhenThereIsOne) {
  // Failing at Write rather than Open avoids the repeated attempts and gives the message for a
  // failed write.
  SaveWriteCheck = [](SaveWriteStep s) { return s != SaveWriteStep::Write; };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteStateFile(MarkedState(1), 2, 6));
  const std::string first = testing::internal::GetCapturedStderr();
  SaveWriteCheck = nullptr;
  EXPECT_NE(first.find("(write failed)"), std::string::npos) << first;
  EXPECT_EQ(first.find("previous file"), std::string::npos) << first;

  ASSERT_TRUE(WriteStateFile(MarkedState(2), 2, 6));
  SaveWriteCheck = [](SaveWriteStep s) { return s != SaveWriteStep::Write; };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteStateFile(MarkedState(3), 2, 6));
  const std::string second = testing::internal::GetCapturedStderr();
  SaveWriteCheck = nullptr;
  EXPECT_NE(second.find("; the previous file is kept"), std::string::npos) << second;
}

TEST_F(SaveFilesTest, AKillAtAnyWriteStepLeavesTheOldOrTheNewSaveWhole) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's directory
  const GameState before = MarkedState(100);
  const GameState after = MarkedState(200);
  ASSERT_TRUE(WriteStateFile(before, 2, 5));
  // The order matters: Done must come last, because a process that dies there has already put the
  // new save in place, and the earlier rounds expect the old one.
  for (SaveWriteStep step : {SaveWriteStep::Open, SaveWriteStep::Write, SaveWriteStep::Flush,
                             SaveWriteStep::Rename, SaveWriteStep::Done}) {
    FaultStep = step;
    SaveWriteCheck = [](SaveWriteStep s) {
      // _exit runs no destructors and no exit handlers, so the writer gets no chance to tidy up,
      // just as in a real kill.
      if (s == FaultStep) _exit(kKilled);
      return true;
    };
    // The write runs in a forked child. Its memory is lost with it, but its changes to the disk
    // stay, and the parent then loads what is there.
    EXPECT_EXIT(WriteStateFile(after, 2, 5), testing::ExitedWithCode(kKilled), "");
    SaveWriteCheck = nullptr;
    GameState loaded;
    ASSERT_TRUE(LoadSaveImage(&loaded, nullptr, 2, 5)) << static_cast<int>(step);
    EXPECT_EQ(loaded, step == SaveWriteStep::Done ? after : before) << static_cast<int>(step);
  }
  // The next save replaces whatever a killed one left behind, and the next start removes the
  // killed writes' temporary files.
  ASSERT_TRUE(WriteStateFile(after, 2, 5));
  EXPECT_EQ(ReadImage(2, 5), after);
  std::ofstream(At("SAVEDATA/ZR3SD025.DAT.new")) << "an older program's temporary";
  // A file that is not a save temporary has to survive the clean-up.
  std::ofstream(At("SAVEDATA/notes.txt")) << "not ours";
  RemoveLeftoverSaveTemporaries();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(At("SAVEDATA"))) {
    left.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order. After sorting, the upper-case Z comes before the
  // lower-case n.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ZR3SD025.DAT", "notes.txt"}));
}

// Three writers of one slot at once: each write has a temporary file of its own, so none fails
// and the slot always holds one whole image.
TEST_F(SaveFilesTest, WritersAtTheSameTimeNeverShareATemporaryFile) {
  constexpr int kWriters = 3;
  constexpr int kWrites = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      // The child reports its failed writes as its exit status; at most 40, they fit the eight
      // bits that a status keeps.
      for (int i = 0; i < kWrites; ++i) failures += WriteStateFile(MarkedState(w), 4, 1) ? 0 : 1;
      // Leaving through _exit keeps the child from returning into the test runner and from running
      // the fixture's TearDown on the directory that the others still use.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const GameState image = ReadImage(4, 1);
  // Any writer may come last, so each of the three images is right, but a mixture of them is not.
  EXPECT_TRUE(image == MarkedState(0) || image == MarkedState(1) || image == MarkedState(2));
  EXPECT_EQ(std::distance(fs::directory_iterator(At("SAVEDATA")), fs::directory_iterator()), 1);
}

// A save directory that is a link: the player's own is followed, another user's turns saving off
// with one plain line.
TEST_F(SaveFilesTest, ASaveDirectoryLinkOfThePlayerIsFollowed) {
  fs::create_directories(At("elsewhere"));
  fs::create_directory_symlink(At("elsewhere"), At("SAVEDATA"));
  ASSERT_TRUE(WriteStateFile(MarkedState(5), 1, 1));
  EXPECT_EQ(fs::file_size(At("elsewhere/ZR3SD011.DAT")), GS::kSize);
  GameState loaded;
  ASSERT_TRUE(LoadSaveImage(&loaded, nullptr, 1, 1));
  EXPECT_EQ(loaded, MarkedState(5));

  if (geteuid() != 0) return;  // only root can give a link away
  // lchown changes the owner of the link itself, not of the directory it points to. The new owner
  // need only differ from the current user, who is root here.
  ASSERT_EQ(lchown(At("SAVEDATA").c_str(), 4242, 4242), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteStateFile(MarkedState(6), 1, 1));
  EXPECT_FALSE(LoadSaveImage(&loaded, nullptr, 1, 1));
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("SAVEDATA is a link that another user owns; saving and loading are off"),
            std::string::npos)
      << message;
}

TEST_F(SaveFilesTest, FilesOfAnyOtherSizeAreRefused) {
  GameState scrambled;
  // The temporary state lives until the end of this statement, which is long enough for the view
  // that Span makes of it.
  ScrambleState(Span(scrambled), Span(MarkedState(5)));
  const std::string whole(reinterpret_cast<const char*>(scrambled.Bytes()), GS::kSize);
  // The sizes are 0, 28783, 28785 and 57568 bytes: empty, one short, one over and two whole
  // images.
  for (const std::string& bytes :
       {std::string(), whole.substr(0, GS::kSize - 1), whole + 'x', whole + whole}) {
    WriteBytes(FileName(1, 1), bytes);
    const GameState live = CurrentState;
    EXPECT_FALSE(LoadSaveSlot(1, 1)) << bytes.size();
    EXPECT_EQ(CurrentState, live);
  }
  // The same bytes at the right size do load, so the refusals above came from the size alone.
  WriteBytes(FileName(1, 1), whole);
  EXPECT_TRUE(LoadSaveSlot(1, 1));
  EXPECT_FALSE(LoadSaveSlot(1, 2));  // missing
}

TEST_F(SaveFilesTest, ImagesWhoseIndexesLeaveTheirTablesAreRefusedAndTheLastGoodValuesLoad) {
  struct Case {
    const char* field;
    size_t off;
    int width;
    int64_t good;  // the last value that is accepted
    int64_t bad;
  };
  // Each row sits on the edge of a range. A count may equal its table's size, as with 128 actors,
  // while an index must stay below it. Followers and party slots also accept -1. For place names
  // 8192 / 6 is 1365, so 1364 is the last good value; for entrances (0xF000 - 0x20) / 32 is 1919,
  // so 1918 is.
  const Case cases[] = {
      {"actor count", GS::kActorCount, 4, 128, 129},
      {"follower", GS::kFollower, 4, 127, 128},
      {"follower", GS::kFollower, 4, -1, -2},
      {"party slot", GS::PartySlot(5), 4, 23, 24},
      {"party slot", GS::PartySlot(1), 4, -1, -2},
      {"shown member", GS::kShownMember, 4, 23, 24},
      {"sprite set", GS::kSpriteSet, 4, 8, 9},
      {"place name", GS::kPlaceName, 4, 8192 / 6 - 1, 8192 / 6},
      {"entrance", GS::kEntrance, 4, (0xF000 - 0x20) / 32 - 1, (0xF000 - 0x20) / 32},
      {"equipment", GS::EquipSlot(3, 23), 2, 499, 500},
      {"gem", GS::GemSlot(2, 3), 4, 499, 500},
      {"curve points", GS::Spline(15) + SplineWork::kCount, 4, 16, 17},
      {"curve points", GS::Spline(0) + SplineWork::kCount, 4, 0, -1},
      {"actor link", GS::Member(23) + BattleChar::kActorLink, 4, 127, 128},
  };
  for (const Case& c : cases) {
    for (int64_t value : {c.good, c.bad}) {
      GameState image = MarkedState(9);
      if (c.width == 2) {
        image.SetU16(c.off, static_cast<uint16_t>(value));
      } else {
        image.SetI32(c.off, static_cast<int32_t>(value));
      }
      WriteImage(4, 4, image);
      // The live record goes back to a plain new game, which lacks the marks in image, so the two
      // can be equal afterwards only if the load really replaced it.
      InitNewGame();
      const GameState live = CurrentState;
      const bool loaded = LoadSaveSlot(4, 4);
      EXPECT_EQ(loaded, value == c.good) << c.field << " " << value;
      EXPECT_EQ(CurrentState == image, loaded) << c.field << " " << value;
      if (!loaded) {
        EXPECT_EQ(CurrentState, live) << c.field;
      }
    }
  }
}

TEST_F(SaveFilesTest, FreeSpaceMustHoldOneWholeFile) {
  EXPECT_FALSE(EnoughSpaceForSave(28783));
  EXPECT_TRUE(EnoughSpaceForSave(28784));
  EXPECT_TRUE(EnoughSpaceForSave(5ull << 30));  // more than 4 GB
  EXPECT_FALSE(EnoughSpaceForSave(0));
  // An unknown amount of free space counts as too little.
  EXPECT_FALSE(EnoughSpaceForSave(std::nullopt));
  EXPECT_TRUE(SaveDiskFreeSpace().has_value());
}

TEST_F(SaveFilesTest, SuspendDataIsWrittenWithEntryReasonOneAndTheSnapshotTaken) {
  CurrentState = MarkedState(55);
  CurrentState.SetU32(GS::kEntryReason, kAfterRetreat);
  RamSnapshotValid = 0;
  ASSERT_TRUE(WriteSuspendData(true));
  // The live record already carries the marks, and marking it again changes nothing. The entry
  // reason is set apart, since the file and snapshot get kImageEntry while the live record goes to
  // kFreshEntry.
  GameState expected = MarkedState(55);
  expected.SetU32(GS::kEntryReason, kImageEntry);
  EXPECT_EQ(ReadImage(kSuspendPage, kSuspendEntry), expected);
  EXPECT_EQ(RamSnapshot, expected);
  EXPECT_EQ(RamSnapshotValid, 1);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kFreshEntry);

  // Without the file only the snapshot changes.
  CurrentState.SetU32(GS::kGold, 66);
  ASSERT_TRUE(WriteSuspendData(false));
  EXPECT_EQ(RamSnapshot.U32(GS::kGold), 66u);
  // The file still holds the earlier image, without the gold of 66 that only the snapshot
  // received.
  EXPECT_EQ(ReadImage(kSuspendPage, kSuspendEntry), expected);

  DeleteSuspendData();
  EXPECT_FALSE(fs::exists(At(FileName(kSuspendPage, kSuspendEntry))));
  DeleteSuspendData();  // nothing to delete
}

TEST_F(SaveFilesTest, ASuspendFileThatCannotBeWrittenIsReportedAndTheSnapshotStillTaken) {
  SaveWriteCheck = [](SaveWriteStep s) { return s != SaveWriteStep::Open; };
  CurrentState.SetU32(GS::kGold, 77);
  EXPECT_FALSE(WriteSuspendData(true));
  SaveWriteCheck = nullptr;
  // The false result speaks for the file alone; the snapshot and the reset entry reason do not
  // depend on it.
  EXPECT_EQ(RamSnapshot.U32(GS::kGold), 77u);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kFreshEntry);
}

TEST_F(SaveFilesTest, ALoadedSlotKeepsItsEntryReasonWhileTheSnapshotHasOne) {
  GameState image = MarkedState(31);
  image.SetU32(GS::kEntryReason, kAfterVictory);
  WriteImage(3, 9, image);
  ASSERT_TRUE(LoadSaveSlot(3, 9));
  EXPECT_EQ(CurrentState, image);
  EXPECT_EQ(StagingState, image);
  // Only the snapshot's entry reason is rewritten; the live and staging records keep kAfterVictory
  // from the file.
  EXPECT_EQ(RamSnapshot.U32(GS::kEntryReason), kImageEntry);
  EXPECT_EQ(RamSnapshotValid, 1);
}

TEST_F(SaveFilesTest, StartUpTakesOnlyTheOptionsOfTheLatestSave) {
  GameState latest = MarkedState(999);
  latest.SetU32(GS::kSystemFlags, 0x80C4);
  WriteImage(0, kLatestCopyEntry, latest);
  // The new game with nothing but the flags replaced, so gold or any other mark taken over from
  // the latest save fails the comparison.
  GameState expected = CurrentState;
  expected.SetU32(GS::kSystemFlags, 0x80C4);
  TakeSavedSystemFlags();
  EXPECT_EQ(CurrentState, expected);
}

bool Agree() {
  return true;
}
bool Decline() {
  return false;
}
int Asked = 0;
// Counts its calls, so a test can tell that the question was never put.
bool CountAndDecline() {
  ++Asked;
  return false;
}

TEST_F(SaveFilesTest, ContinueResumesTheSuspendFileOnlyWhenThePlayerAgrees) {
  WriteImage(kSuspendPage, kSuspendEntry, MarkedState(1));
  WriteImage(0, kLatestCopyEntry, MarkedState(2));

  ContinueGame(Agree);
  EXPECT_EQ(CurrentState, MarkedState(1));
  EXPECT_EQ(RamSnapshotValid, 1);

  InitNewGame();
  // Declining passes over the suspend file and loads the latest copy, whose gold of 2 tells the
  // two apart.
  ContinueGame(Decline);
  EXPECT_EQ(CurrentState, MarkedState(2));
  EXPECT_EQ(RamSnapshot.U32(GS::kGold), 2u);
}

TEST_F(SaveFilesTest, ContinueWithNothingToLoadStartsANewGameWithThePlayersOptions) {
  // Taken before earlier_game overwrites the live record; of that game only the system flags may
  // survive.
  GameState expected = CurrentState;  // a new game
  expected.SetU32(GS::kSystemFlags, 0x85);
  auto earlier_game = [] {
    CurrentState = MarkedState(3);
    CurrentState.SetU32(GS::kSystemFlags, 0x85);
    RamSnapshotValid = 1;
  };

  // A declined suspend file never becomes the game, even with no latest save to fall back on.
  WriteImage(kSuspendPage, kSuspendEntry, MarkedState(1));
  earlier_game();
  ContinueGame(Decline);
  EXPECT_EQ(CurrentState, expected);
  EXPECT_EQ(RamSnapshotValid, 0);

  fs::remove(At(FileName(kSuspendPage, kSuspendEntry)));
  earlier_game();
  Asked = 0;
  ContinueGame(CountAndDecline);
  EXPECT_EQ(Asked, 0);  // no suspend file, no question
  EXPECT_EQ(CurrentState, expected);
}

TEST_F(SaveFilesTest, TheLoadListRecordsTheChosenSlotAndStagesIt) {
  GameState image = MarkedState(8);
  image.SetU32(GS::kEntryReason, kImageEntry);
  WriteImage(6, 2, image);
  // Choosing a slot fills the staging record only. The live game keeps its own values, such as its
  // gold, apart from the page and entry noted as last used.
  const GameState live = CurrentState;
  ASSERT_TRUE(LoadGameFromSlot(6, 2));
  EXPECT_EQ(StagingState, image);
  EXPECT_EQ(CurrentState.U32(GS::kLastSavePage), 6u);
  EXPECT_EQ(CurrentState.U32(GS::kLastSaveEntry), 2u);
  EXPECT_EQ(CurrentState.U32(GS::kGold), live.U32(GS::kGold));

  // The commit makes the staged image live and writes it to the suspend file as well.
  CommitStagedGame();
  EXPECT_EQ(CurrentState, image);  // EntryReason 1 kept
  EXPECT_EQ(ReadImage(kSuspendPage, kSuspendEntry), image);
  EXPECT_FALSE(LoadGameFromSlot(6, 3));
}

}  // namespace
}  // namespace zr3
