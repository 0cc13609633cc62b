/*
 * Checks the path helpers: DirectoryPart keeps everything up to and including the last slash or
 * backslash, and MakePath joins a relative name to such a directory or yields nothing when the
 * name is refused.
 */
#include "engine/path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

TEST(ProgramDirectory, IsCutAfterTheLastSeparator) {
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"/games/zr3/ZR3.EXE", "/games/zr3/"},
      {"C:\\GAMES\\ZR3\\ZR3.EXE", "C:\\GAMES\\ZR3\\"},
      {"/data/", "/data/"},
      {"ZR3.EXE", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
  // Constructed before SetProgramDirectory, so that the directory in force until then is the one
  // saved.
  const SavedDirectories saved_directories;
  platform::SetProgramDirectory("/games/zr3/");
  EXPECT_EQ(ProgramDirectory(), "/games/zr3/");
}

TEST(MakePath, JoinsWithoutLimitAndRefusesNamesThatLeaveTheDirectory) {
  const std::string deep = "/tmp/" + std::string(300, 'd') + "/";
  EXPECT_EQ(MakePath("ZR3_DT09.DAT", deep), deep + "ZR3_DT09.DAT");
  EXPECT_EQ(MakePath("SAVEDATA\\ZR3SD000.DAT", "/games/"), "/games/SAVEDATA/ZR3SD000.DAT");
  EXPECT_FALSE(MakePath("..\\secret", "/games/"));
  EXPECT_FALSE(MakePath("/etc/passwd", "/games/"));
  EXPECT_FALSE(MakePath("", "/games/"));
}

}  // namespace
}  // namespace zr3
