/*
 * Runs the debug log from opening to closing in a directory of its own and reads the file back
 * byte by byte. LogEnabled must be set before OpenDebugLog, which writes the header; DebugPrint
 * and DebugPrintInt then add pieces until CloseDebugLog writes the last one. LOG_ID chooses the
 * file name and LOGNAME appears in the header.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/system.h"
#include "tests/support/saved_environment.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;

// Runs the test inside a fresh directory of its own: the log is written to the current one.
class DebugLogTest : public TempDirTest {
  SavedGlobal<uint8_t> saved_log_enabled_{LogEnabled};
  SavedVariable saved_log_id_{"LOG_ID"};
  SavedVariable saved_log_name_{"LOGNAME"};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    LogEnabled = 0;  // as the program starts without "/LOG"
    fs::current_path(dir_);
    ::unsetenv("LOG_ID");
    ::setenv("LOGNAME", "tester", 1);
    // Only text for the header line; the directory need not exist.
    platform::SetProgramDirectory("/games/zr3/");
    platform::SetUserDirectory(dir_);  // the log goes to the player's own directory
  }
  void TearDown() override {
    platform::SetUserDirectory("");
    TempDirTest::TearDown();
  }

  static std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the zero bytes and line ends as written. A file that can't be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::string Piece(const std::string& text) { return text + '\0'; }
};

// CP932 bytes of the header lines.
const std::string kTitle =
    "\x83]\x83"
    "e\x82R for Win\n\x83"
    "f\x83o\x83"
    "b\x83O\x97p\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\n\n";
// The literals are split because a hex escape takes in every hex digit after it: an "f" right
// behind "\x83" would become part of the number.
const std::string kDirectory =
    "\x8BN\x93\xAE\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A[";
const std::string kUser = "\x83\x86\x81[\x83U\x81[\x96\xBC[";

TEST_F(DebugLogTest, WritesEveryPieceWithItsZeroByte) {
  LogEnabled = 1;
  OpenDebugLog();
  DebugPrint("InitDraw\n");
  DebugPrintInt(-42);
  CloseDebugLog();
  DebugPrint("after close\n");  // goes nowhere
  const std::string expected = Piece(kTitle) + Piece(kDirectory + "/games/zr3/]\n") +
                               Piece(kUser + "tester]\n\n") + Piece("InitDraw\n") + Piece("-42") +
                               Piece(";--- End of debug log ------------------------------\n");
  EXPECT_EQ(ReadFile("ZR3TXT.LOG"), expected);
}

TEST_F(DebugLogTest, EachPieceReachesTheFileAtOnce) {
  LogEnabled = 1;
  ::unsetenv("LOGNAME");
  OpenDebugLog();
  DebugPrint("LoadResources\n");
  // Read while the log is still open, so the text is there only if each print reaches the file by
  // itself.
  const std::string seen = ReadFile("ZR3TXT.LOG");
  EXPECT_NE(seen.find(Piece(kUser + "]\n\n") + Piece("LoadResources\n")), std::string::npos);
  CloseDebugLog();
}

TEST_F(DebugLogTest, WithoutTheOptionNothingIsWritten) {
  OpenDebugLog();
  DebugPrint("InitDraw\n");
  CloseDebugLog();
  // Even the file must not be created.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(DebugLogTest, LogIdNamesTheFileUnlessItCouldLeaveTheDirectory) {
  // Three characters of the id are used, and an id shorter than that gets no ".LOG". A slash, a
  // backslash or ".." makes the name fall back to TXT.
  const struct {
    const char* id;
    const char* name;
  } cases[] = {
      {"ABC", "ZR3ABC.LOG"},  {"ABCDEF", "ZR3ABC.LOG"},
      {"ab", "ZR3ab"},        {"", "ZR3"},
      {"../x", "ZR3TXT.LOG"}, {"a/b", "ZR3TXT.LOG"},
      {"a\\b", "ZR3TXT.LOG"}, {"..", "ZR3TXT.LOG"},
      {"x..", "ZR3TXT.LOG"},
  };
  LogEnabled = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ::setenv("LOG_ID", c.id, 1);
    OpenDebugLog();
    CloseDebugLog();
    EXPECT_TRUE(fs::exists(At(c.name)));
    // One file exactly, so nothing was written under a second name; removing it lets the next case
    // count from zero.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    fs::remove(At(c.name));
  }
}

}  // namespace
}  // namespace zr3
