/*
 * The tests check how a game's backslash-separated, loosely cased file name becomes a real path
 * under a base directory, or nothing when it could lead outside. Names are matched component by
 * component against what is on disk, then symbolic links are judged by where they lead. The last
 * tests cover the program and user directories; the program directory is the base when the caller
 * gives none. Directory strings end in a slash, so a relative path can be appended directly.
 */
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace {

class GamePath : public TempDirTest {
 protected:
  // The two files differing only in case show that an exact spelling wins over a folded match,
  // while readme.TXT can be reached by folding alone. This needs a case-sensitive file system.
  void SetUp() override {
    TempDirTest::SetUp();
    WriteText("SaveData/zr3sd000.dat", "x");
    WriteText("Mixed/File.TXT", "a");
    WriteText("Mixed/file.txt", "b");
    WriteText("Mixed/readme.TXT", "c");
  }
};

TEST_F(GamePath, MatchesEachComponentIgnoringCaseAndKeepsMissingSpelling) {
  // For SAVEDATA\ZR3SD073.DAT the folder is found as SaveData, but the file does not exist and
  // keeps the caller's spelling, ready to be created. With BMP the folder is missing too, so the
  // whole name stays as given. Doubled separators count as one.
  struct Case {
    const char* name;
    const char* expected;  // relative to the base
  } cases[] = {
      {"SAVEDATA\\ZR3SD000.DAT", "SaveData/zr3sd000.dat"},
      {"savedata\\Zr3Sd000.Dat", "SaveData/zr3sd000.dat"},
      {"SaveData/ZR3SD000.DAT", "SaveData/zr3sd000.dat"},
      {"SAVEDATA\\\\ZR3SD000.DAT", "SaveData/zr3sd000.dat"},
      {"SAVEDATA\\ZR3SD073.DAT", "SaveData/ZR3SD073.DAT"},
      {"BMP\\ZR3_01-02-03-04-00.BMP", "BMP/ZR3_01-02-03-04-00.BMP"},
      {"SAVEDATA", "SaveData"},
      {"Mixed\\File.TXT", "Mixed/File.TXT"},
      {"mixed\\file.txt", "Mixed/file.txt"},
      {"MIXED\\README.txt", "Mixed/readme.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MapGamePath(c.name, dir_), std::optional<std::string>(dir_ + c.expected))
        << c.name;
  }
}

TEST_F(GamePath, RefusesNamesThatAreNotPlainlyInsideTheBase) {
  // Dot components are refused by their presence, not by where they end up: SAVEDATA/../x would
  // still be inside the base. The last name is built with a length so that the text after its NUL
  // is part of it.
  const std::string refused[] = {
      "",
      "\\",
      "\\SAVEDATA\\ZR3SD000.DAT",
      "/etc/passwd",
      "C:\\ZR3\\SAVEDATA",
      "c:SAVEDATA",
      "..\\secret",
      "SAVEDATA\\..\\..\\secret",
      "SAVEDATA/../x",
      ".\\SAVEDATA",
      "SAVEDATA\\.",
      "SAVEDATA\\ZR3SD073./..",  // a hostile three-letter extension
      std::string("SAVEDATA\\ZR3\0/../x", 19),
  };
  for (const std::string& name : refused) {
    EXPECT_EQ(platform::MapGamePath(name, dir_), std::nullopt) << name;
  }
}

TEST_F(GamePath, LinksMayOnlyLeadInsideTheBase) {
  // The base is a subfolder here, so that the temporary directory has room for files outside it.
  const std::string base = At("base/");
  WriteText("base/SaveData/ZR3SD000.DAT", "x");
  WriteText("outside/secret", "x");
  // A relative link target is resolved from the folder holding the link, so this one leads to
  // base/SaveData and the next one out of the base.
  std::filesystem::create_directory_symlink("SaveData", At("base/Inside"));
  std::filesystem::create_directory_symlink("../outside", At("base/Outside"));
  std::filesystem::create_directory_symlink(dir_ + "base", At("base/Itself"));
  std::filesystem::create_symlink("../../outside/secret", At("base/SaveData/Secret.lnk"));
  std::filesystem::create_symlink("ZR3SD000.DAT", At("base/SaveData/Copy.lnk"));
  std::filesystem::create_symlink("nowhere", At("base/SaveData/Dangling"));
  // An accepted path keeps the link's own name, Inside/ZR3SD000.DAT, instead of the target's.
  // Itself shows that a link to the base directory counts as inside.
  struct Case {
    const char* name;
    const char* expected;  // relative to the base; nullptr when refused
  } cases[] = {
      {"INSIDE\\ZR3SD000.DAT", "Inside/ZR3SD000.DAT"},
      {"Inside\\new.dat", "Inside/new.dat"},
      {"SaveData\\copy.lnk", "SaveData/Copy.lnk"},
      {"Itself\\SaveData", "Itself/SaveData"},
      {"OUTSIDE\\secret", nullptr},
      {"Outside\\new.dat", nullptr},  // would be created outside
      {"Outside", nullptr},
      {"SaveData\\Secret.lnk", nullptr},
      {"SaveData\\Dangling", nullptr},  // a write would create its target, wherever it is
  };
  for (const Case& c : cases) {
    const std::optional<std::string> expected =
        c.expected ? std::optional<std::string>(base + c.expected) : std::nullopt;
    EXPECT_EQ(platform::MapGamePath(c.name, base), expected) << c.name;
  }
}

// Asking for the program directory fixes an unset one at the working directory; the read the
// tests' leftover check makes leaves it unset.
TEST_F(GamePath, TheDirectoriesAsSetAreReadWithoutFixingThem) {
  platform::detail::ForgetHostDirectories();
  // The working directory is what an unset program directory falls back to, so it is moved to a
  // known place first.
  std::filesystem::current_path(dir_);
  EXPECT_EQ(platform::detail::ProgramDirectoryAsSet(), "");
  // The repeat shows that the first read did not set anything.
  EXPECT_EQ(platform::detail::ProgramDirectoryAsSet(), "");
  // With no user directory set, this call answers with the program directory and thereby fixes it,
  // as the next check sees; the user directory itself stays unset.
  EXPECT_EQ(platform::UserDirectory(), dir_);
  EXPECT_EQ(platform::detail::ProgramDirectoryAsSet(), dir_);
  EXPECT_EQ(platform::detail::UserDirectoryAsSet(), "");
  // The setter adds the closing slash.
  platform::SetUserDirectory(dir_ + "SaveData");
  EXPECT_EQ(platform::detail::UserDirectoryAsSet(), dir_ + "SaveData/");
}

TEST_F(GamePath, DefaultBaseIsTheProgramDirectory) {
  // The path goes into SaveData and back out, so once resolved it is dir_ itself.
  platform::SetProgramDirectory(dir_ + "SaveData/..");  // resolved to the real, absolute path
  EXPECT_EQ(platform::ProgramDirectory(), dir_);
  EXPECT_EQ(platform::MapGamePath("savedata\\ZR3SD000.DAT"), dir_ + "SaveData/zr3sd000.dat");
}

}  // namespace
