// The zr3 executable, run as a separate process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "platform/system.h"
#include "tests/support/game_data.h"
#include "tests/support/program_run.h"
#include "tests/support/saved_environment.h"
#include "tests/support/temp_dir.h"
#include "tools/content_tables.h"

// Each test starts the built zr3 program as a child process and judges it from outside, by its
// exit status, its two output streams, its log, its recorded frames and the files it leaves
// behind. The fixture lays out game data in a directory of the test's own; Run then completes the
// arguments, spawns the program, waits for it to end and returns a RunResult. The child inherits
// this process's environment, so a variable must be set before the run that should see it. Runs
// within one test share the same directory, and several tests build on what an earlier run left
// there.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The status also stays -1, with both texts empty, when the program could not be started, so a
// test that expects 0 or 1 fails then too.
struct RunResult {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out;
  std::string err;
};

// Reads the bytes unchanged up to the end of the file. A file that cannot be opened yields an
// empty string rather than an error, so check that it exists where the difference matters.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the entries of the directory itself and does not descend into subdirectories. A directory
// that does not exist counts as 0.
int CountFiles(const fs::path& dir) {
  if (!fs::exists(dir)) return 0;
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Tests compare this with the last piece of the log, so a run that stops before closing its log,
// or that still traces something afterwards, fails.
constexpr const char* kLogEndLine = ";--- End of debug log ------------------------------\n";

// The shut-down's trace: each release, then the work areas in their order.
std::vector<std::string> ShutDownTrace() {
  std::vector<std::string> trace = {"\n<FreeResources>\n",     "IME release OK\n",
                                    "BGM release OK\n",        "DirectSound release OK\n",
                                    "DirectDraw release OK\n", "DirectInput release OK\n"};
  // The blanks belong to the expected text: each name is padded to 13 characters before its colon,
  // as in "Chip" with nine blanks or "MagicMessage" with one.
  for (const char* area :
       {"Chip         : ", "ChrPat       : ", "MenuWindow   : ", "MapPat       : ",
        "MapAnime     : ", "Map          : ", "DispWork     : ", "Overlay      : ",
        "lpbtBuff     : ", "LibHeader    : ", "Scenario     : ", "MaskDispWork : ",
        "MapTable     : ", "MouseCursor  : ", "TownName     : ", "ItemMessage  : ",
        "MagicMessage : ", "MonsMessage  : ", "OvlChipWork  : ", "MiniFont     : "}) {
    trace.push_back(area);
  }
  trace.push_back(kLogEndLine);
  return trace;
}

// Keys from start, then a last line far later, so that the script's closing quit comes only
// after what the keys started.
std::string KeysThenWait(const std::vector<std::string>& keys, uint32_t start) {
  // The closing line releases a key that the script need not have pressed, so it serves only to
  // mark a time. The keys must all fall before 60000 for it to be the last line.
  return zr3::testing::Keys(keys, start) + "60000 key-up f1\n";
}

class Zr3Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = work_ / "data";
    fs::create_directory(data_);
    // The data path has no trailing slash, so it is added here. A failed assertion in SetUp makes
    // gtest skip the test body, so no program is started on half-written data.
    ASSERT_TRUE(zr3::testing::WriteGameData(data_.string() + "/"));
    // The instance lock of every zr3 started here lives in the test's own directory.
    run_ = work_ / "run";
    fs::create_directory(run_);
    // The XDG base directory specification wants the runtime directory open to its owner alone,
    // mode 0700, whatever the umask gave the new directory.
    fs::permissions(run_, fs::perms::owner_all);
    // The variables are set in the test process itself, not just for the child, because some tests
    // also call the platform functions directly and must arrive at the same places as the program.
    setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
    // Nothing a run here writes reaches the user's own directories.
    setenv("XDG_DATA_HOME", (work_ / "share").c_str(), 1);
  }
  // Call this after Run has returned, when the child has exited and its log is complete. The tests
  // that read the log start the program with /LOG.
  std::vector<std::string> LogPieces() const {
    return zr3::testing::LogPieces((work_ / "ZR3TXT.LOG").string());
  }

  // Each call overwrites the same input.txt, so a test can hold only one script at a time. The
  // temporary stream is closed at the end of its statement, which puts the text in the file before
  // a run reads it.
  fs::path Script(const std::string& text) {
    const fs::path path = work_ / "input.txt";
    std::ofstream(path) << text;
    return path;
  }

  RunResult Run(const std::vector<std::string>& args) {
    return RunWithoutSaveDir(WithSaveDir(args));
  }

  // The player's files (saves, the log, the lock) go to the test's directory unless the
  // arguments choose a place or ask for the default one ("--save-dir" "").
  std::vector<std::string> WithSaveDir(const std::vector<std::string>& args) const {
    std::vector<std::string> with = args;
    auto chosen = std::find(with.begin(), with.end(), "--save-dir");
    if (chosen == with.end()) {
      // The pair goes in front, not at the end: with {"--headless", "--data"} a pair added at the
      // end would turn "--save-dir" into the value of "--data", and the case of a missing value
      // would be lost.
      with.insert(with.begin(), {"--save-dir", work_.string()});
    } else if (chosen + 1 != with.end() && (chosen + 1)->empty()) {
      // Removes the option and its empty value together, so {"--save-dir", "", "--headless"}
      // becomes {"--headless"}. The test against end() before it keeps a closing "--save-dir" from
      // being read past; such a list is passed on unchanged.
      with.erase(chosen, chosen + 2);
    }
    return with;
  }

  // Runs the program with just these arguments and returns once it has ended. It writes to fixed
  // file names in the test's directory, so runs must follow one another and not overlap.
  RunResult RunWithoutSaveDir(const std::vector<std::string>& args) {
    std::vector<std::string> argv_strings = {ZR3_BINARY_DIR "/zr3"};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    // These pointers refer into argv_strings, which must not grow or change from here until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // Output goes to files because the parent does nothing but wait: a pipe that nobody reads
    // could fill up and block the child for good.
    const fs::path out = work_ / "stdout.txt";
    const fs::path err = work_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The debug log goes to the current directory.
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncating matters when a test runs the program twice: a second run that prints nothing must
    // leave an empty file, not the first run's message.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and takes argv[0] as a path
    // without searching PATH. Passing environ hands over the variables set by the fixture.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    if (spawned != 0) {
      // An ASSERT macro returns without a value and would not compile in this function, so the
      // failure is recorded and the default result returned.
      ADD_FAILURE() << "cannot start " << argv[0];
      return result;
    }
    int status = 0;
    // There is no time limit, so a run has to end by itself: through a quit line, through the end
    // of its script, or by refusing to start.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
  }

  TempDir temp_dir_;
  // The members are constructed before SetUp runs, so these two objects come into being while the
  // variables still have their earlier values.
  zr3::SavedVariable runtime_dir_{"XDG_RUNTIME_DIR"};
  zr3::SavedVariable data_home_{"XDG_DATA_HOME"};
  // Members are initialized in the order of their declaration, so temp_dir_ must stay above this
  // line. For a path with a trailing slash, parent_path only drops the slash: "/tmp/a/" gives
  // "/tmp/a".
  const fs::path work_ = fs::path(temp_dir_.path()).parent_path();
  fs::path data_;
  fs::path run_;
};

TEST_F(Zr3Binary, HeadlessRunEndsWithItsScriptsQuit) {
  const fs::path frames = work_ / "frames";
  fs::create_directory(frames);
  const fs::path script = Script(
      "# the display goes away and comes back\n50 lose-display\n80 regain-display\n"
      "100 quit\n");
  // The bare word "extra" is no option, yet the run is expected to end with status 0 and no
  // message, unlike the unknown option "--bogus" among the bad invocations.
  const RunResult r = Run({"--headless", "--data", data_.string(), "--input", script.string(),
                           "--record-frames", frames.string(), "/LOG", "extra"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_GE(CountFiles(frames), 2) << "the frame is shown at the start and after the regain";
}

// With no quit line in the script, reaching its end has to close the program; otherwise Run would
// never return.
TEST_F(Zr3Binary, AnEmptyInputScriptQuitsAtOnce) {
  const RunResult r = Run({"--headless", "--data", data_.string(), "--input", Script("").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Only names of six digits and ".png" count as frames: 999999.png goes, while the five-digit
// 12345.png and notes.txt stay.
TEST_F(Zr3Binary, RecordedFramesReplaceThoseOfAnEarlierRunAndNothingElse) {
  const fs::path frames = work_ / "frames";
  fs::create_directory(frames);
  std::ofstream(frames / "999999.png") << "an earlier run";
  std::ofstream(frames / "notes.txt") << "mine";
  std::ofstream(frames / "12345.png") << "not a frame name";
  const RunResult r = Run({"--headless", "--data", data_.string(), "--input",
                           Script("100 quit\n").string(), "--record-frames", frames.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(frames / "999999.png"));
  EXPECT_TRUE(fs::exists(frames / "notes.txt"));
  EXPECT_TRUE(fs::exists(frames / "12345.png"));
  EXPECT_TRUE(fs::exists(frames / "000000.png"));
  // Characters 1 to 3 of "an earlier run" are "n e", so the new frame must not hold the old file's
  // text. On an empty file substr throws, which gtest reports as a failure.
  EXPECT_NE(ReadFile(frames / "000000.png").substr(1, 3), "n e") << "this run's first frame";
}

// The trace of a whole run: start-up, the title with its music, "終了" chosen from the title
// menu (the music fades out), the shut-down in its order and the log's end line.
TEST_F(Zr3Binary, AStartUpAndAQuitFromTheTitleMenuTraceEveryStepInOrder) {
  // Time 10000 lies after the logo, since the expected trace has the game's music start before the
  // fade-out; the test that quits at 300 is still in the logo.
  const fs::path script = Script(KeysThenWait({"down", "down", "down", "return"}, 10000));
  const RunResult r =
      Run({"--headless", "--data", data_.string(), "--input", script.string(), "/LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The strings must match what the program writes, spelling included. "InitWave\n" stands twice
  // on purpose, once after the logo's music and once after the game's.
  std::vector<std::string> expected = {"InitDraw\n",
                                       "DrawOk\n",
                                       "InitInput\n",
                                       "Direct Input OK\n",
                                       "InitEtc\n",
                                       "InitOk\n",
                                       "LoadResources\n",
                                       "LoadFrame\n",
                                       "LoadMouse\n",
                                       "LoadMenu\n",
                                       "LoadTownName\n",
                                       "LoadItemMes\n",
                                       "LoadMagicMes\n",
                                       "LoadMonsMes\n",
                                       "LoadMiniFont\n",
                                       "LoadBgmLoopTime\n",
                                       "InitDirectSoud\n",
                                       "InitMidiStream\n",
                                       "InitJoyStick\n",
                                       "InitBgm for LOGO\n",
                                       "InitWave\n",
                                       "LogoStart\n",
                                       "ZR3_DT10.DAT",
                                       "InitBgm for GAME\n",
                                       "InitWave\n",
                                       "LoadSE\n",
                                       "WavePlayOk\n",
                                       "WaveFadeOutStart\n",
                                       "WaveFadeOutWaitStart\n",
                                       "WaveFadeOutWaitEnd\n"};
  const std::vector<std::string> shut_down = ShutDownTrace();
  expected.insert(expected.end(), shut_down.begin(), shut_down.end());
  const std::vector<std::string> pieces = LogPieces();
  EXPECT_EQ(zr3::testing::MissingInOrder(pieces, expected), "");
  EXPECT_EQ(pieces.back(), kLogEndLine);
}

TEST_F(Zr3Binary, ClosingTheWindowDuringTheLogoShutsDownInOrder) {
  const RunResult r = Run(
      {"--headless", "--data", data_.string(), "--input", Script("300 quit\n").string(), "/LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> pieces = LogPieces();
  // Other pieces may lie between the expected ones: the full trace has "InitWave\n" between these
  // two. A match in order therefore cannot show that a step was left out, which is why the count
  // below checks that the game's music never started.
  std::vector<std::string> expected = {"InitBgm for LOGO\n", "LogoStart\n"};
  const std::vector<std::string> shut_down = ShutDownTrace();
  expected.insert(expected.end(), shut_down.begin(), shut_down.end());
  EXPECT_EQ(zr3::testing::MissingInOrder(pieces, expected), "");
  EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "InitBgm for GAME\n"), 0);
  EXPECT_EQ(pieces.back(), kLogEndLine);
}

TEST_F(Zr3Binary, ADamagedStartUpEntryEndsStartUpNamingTheEntry) {
  zr3::tools::StartUpContent content = zr3::tools::MinimalStartUpContent();
  // Three bytes take the place of the mouse cursor entry in otherwise minimal content. The error
  // names it as 0x9001, which is 9 * 0x1000 + 1 for archive 9, entry 1.
  content.more[zr3::kMouseCursorEntry] = {1, 2, 3};
  ASSERT_TRUE(zr3::tools::WriteStartUpData(data_.string() + "/", content));
  // The bad-entry screen waits for a click before start-up ends.
  const fs::path script = Script("2000 mouse-down left\n2040 mouse-up left\n60000 key-up f1\n");
  const RunResult r =
      Run({"--headless", "--data", data_.string(), "--input", script.string(), "/LOG"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zr3: data entry 0x9001 (archive 9, entry 1): bad length of its first block\n");
  const std::vector<std::string> pieces = LogPieces();
  EXPECT_EQ(zr3::testing::MissingInOrder(pieces, {"LoadMouse\n", "\n<FreeResources>\n"}), "");
  // In a full start-up "LoadMenu\n" follows "LoadMouse\n", so its absence shows that loading
  // stopped at the damaged entry.
  EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "LoadMenu\n"), 0);
  EXPECT_EQ(pieces.back(), kLogEndLine);
}

// Archive 9 cut short or replaced by a FIFO: the bad-entry box waits for a click that never
// comes; the run that ends there never finished starting and says so by its exit status.
TEST_F(Zr3Binary, ADamagedStartUpArchiveLeftUnansweredExitsAsAFailure) {
  const fs::path archive = data_ / "ZR3_DT09.DAT";
  // The functions are plain pointers, which lambdas without captures convert to. The FIFO case
  // comes last, so no later pass has to write game data over a FIFO.
  const struct {
    const char* damage;
    void (*make)(const fs::path&);
    const char* says;
  } kCases[] = {
      {"cut to 300 bytes", [](const fs::path& p) { fs::resize_file(p, 300); },
       "(archive 9, entry "},
      {"a FIFO",
       [](const fs::path& p) {
         // mkfifo fails if the name already exists, so the archive is removed first. Opening a
         // FIFO for reading normally blocks until a writer comes, so this case also shows that
         // start-up does not hang there.
         fs::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       "ZR3_DT09.DAT is not a regular file"},
  };
  const fs::path script = Script("3000 key-up f1\n");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.damage);
    // Each pass starts from whole data again, so the damage of one case does not carry over to the
    // next.
    ASSERT_TRUE(zr3::testing::WriteGameData(data_.string() + "/"));
    // resize_file would lengthen a shorter file with zeros, so the archive must be larger than 300
    // bytes for the case to be a cut at all.
    ASSERT_GT(fs::file_size(archive), 300u);
    c.make(archive);
    const RunResult r =
        Run({"--headless", "--data", data_.string(), "--input", script.string(), "/LOG"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    const std::vector<std::string> pieces = LogPieces();
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "LogoStart\n"), 0);
    // back() needs at least one piece, so the test stops here if the log is empty.
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back(), kLogEndLine);
  }
}

TEST_F(Zr3Binary, HelpPrintsUsageToStdout) {
  const RunResult r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--record-frames DIR"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(Zr3Binary, BadInvocationsFailWithOneLineOnStderr) {
  const std::string data = data_.string();
  const std::string missing = (work_ / "missing").string();
  const std::string malformed = Script("100 no-such-verb\n").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--data", missing},
      {"--headless", "--data"},
      {"--headless", "--data", data, "--bogus"},
      {"--headless", "--data", data, "--input", missing},
      {"--headless", "--data", data, "--input", malformed},
      {"--data", data, "--input", malformed},  // a script needs --headless
  };
  for (const auto& args : cases) {
    std::string command;
    for (const std::string& a : args) command += " " + a;
    const RunResult r = Run(args);
    // A run killed by a signal has status -1 and would pass this line; the single line beginning
    // with "zr3: " shows that the program itself refused the arguments.
    EXPECT_NE(r.status, 0) << command;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("zr3: ")) << command << ": " << r.err;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_FALSE(fs::exists(work_ / "zr3.lock"))
        << command << ": the lock is removed on every exit";
  }
}

TEST_F(Zr3Binary, AMissingOrDamagedTableEndsStartUpNamingItsFileAndLine) {
  const fs::path script = Script("100 quit\n");
  const std::vector<std::string> args = {"--headless", "--data", data_.string(), "--input",
                                         script.string()};
  std::ofstream(data_ / "tables" / "items.txt") << "columns id name flags price target category "
                                                   "stats*6 extra*2\n\n5 \"x\" 0 0 0 0\n";
  RunResult r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zr3: tables/items.txt line 3: 6 values where the table has 14\n");
  EXPECT_FALSE(fs::exists(work_ / "zr3.lock")) << "the instance lock is removed";

  // This replaces the broken items table with a sound one and writes no equipment categories, so
  // start-up gets past the first error and meets the next.
  ASSERT_TRUE(zr3::tools::WriteItemTables(data_.string() + "/", zr3::tools::SampleItems(), {}));
  r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zr3: tables/equip_categories.txt: 0 rows where the table needs 21\n");

  // The categories table still has no rows, so the expected message also shows that the items
  // table is reported first.
  fs::remove(data_ / "tables" / "items.txt");
  r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "zr3: content table tables/items.txt in " + data_.string() + "/: cannot read it\n");
}

TEST_F(Zr3Binary, SecondInstanceOnTheSameSavesLeavesAtOnce) {
  // The test process plays the first instance by holding the lock itself, so the child meets a
  // lock whose owner is still running.
  ASSERT_TRUE(platform::AcquireSingleInstance(work_.string()));
  const fs::path frames = work_ / "frames";
  fs::create_directory(frames);
  const fs::path script = Script("100 quit\n");
  const RunResult r = Run({"--headless", "--data", data_.string(), "--input", script.string(),
                           "--record-frames", frames.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(CountFiles(frames), 0) << "the second instance showed nothing";
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("zr3: another zr3 is already running")) << r.err;
  EXPECT_TRUE(fs::exists(work_ / "zr3.lock")) << "the second instance left the first one's lock";
  platform::ReleaseSingleInstance();

  // With the lock free again the same run shows its frame, and removes its lock at exit.
  const RunResult again = Run({"--headless", "--data", data_.string(), "--input", script.string(),
                               "--record-frames", frames.string()});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_GE(CountFiles(frames), 1);
  EXPECT_FALSE(fs::exists(work_ / "zr3.lock"));
}

// By default the player's files live in a private per-user directory; the saves of the data
// directory are copied there once and stay where they were, and a copy of the game with another
// runtime directory still meets the lock next to the saves.
TEST_F(Zr3Binary, SavesLiveInThePrivateUserDirectoryAndOldSavesAreCopiedOnce) {
  fs::create_directories(data_ / "SAVEDATA");
  std::ofstream(data_ / "SAVEDATA" / "ZR3SD000.DAT") << "old save";
  std::ofstream(data_ / "SAVEDATA" / "ZR3SD001.DAT.new") << "a killed write";
  const fs::path script = Script("100 quit\n");
  const std::vector<std::string> args = {"--save-dir",   "",        "--headless",   "--data",
                                         data_.string(), "--input", script.string()};
  RunResult r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // Computed here with the same environment and data path as the child had, so both arrive at the
  // same directory.
  const fs::path user = fs::path(platform::DefaultUserDirectory(data_.string())).parent_path();
  // This must hold before going on, because the test later writes into this directory: it has to
  // lie two levels below the test's own share directory and not in the user's home.
  ASSERT_EQ(user.parent_path().parent_path(), work_ / "share");
  // The mask leaves only the nine read, write and execute bits, which must be exactly 0700.
  EXPECT_EQ(fs::status(user).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(user / "SAVEDATA" / "ZR3SD000.DAT"), "old save");
  EXPECT_FALSE(fs::exists(user / "SAVEDATA" / "ZR3SD001.DAT.new"));
  EXPECT_EQ(ReadFile(data_ / "SAVEDATA" / "ZR3SD000.DAT"), "old save") << "never moved";
  // The count is 1 although the old directory holds two files, because the unfinished ".new" file
  // is not taken for a save.
  EXPECT_EQ(r.err, "zr3: copied 1 save files from " + (data_ / "SAVEDATA").string() + " to " +
                       (user / "SAVEDATA").string() + " (the old ones stay)\n");

  // Once is enough: a later save of the old place is not copied over the player's own.
  std::ofstream(data_ / "SAVEDATA" / "ZR3SD000.DAT") << "older save";
  std::ofstream(user / "SAVEDATA" / "ZR3SD002.DAT.Ab12Cd") << "a killed write";
  r = Run(args);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(user / "SAVEDATA" / "ZR3SD000.DAT"), "old save");
  EXPECT_FALSE(fs::exists(user / "SAVEDATA" / "ZR3SD002.DAT.Ab12Cd")) << "leftover removed";

  ASSERT_TRUE(platform::AcquireSingleInstance(user.string()));
  const fs::path other_run = work_ / "other-run";
  fs::create_directory(other_run);
  fs::permissions(other_run, fs::perms::owner_all);
  // The lock was taken under the first runtime directory and only the child sees the second, so a
  // lock kept in the runtime directory alone would not stop this run.
  setenv("XDG_RUNTIME_DIR", other_run.c_str(), 1);
  r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("zr3: another zr3 is already running")) << r.err;
  platform::ReleaseSingleInstance();
}

}  // namespace
