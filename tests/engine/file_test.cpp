/*
 * Checks the File wrapper against real files in a temporary directory, and the conversion of file
 * times to DOS dates. One File object is often reopened within a test, because the rules under
 * test are about its state: an open object refuses another open until it is closed. The time tests
 * build their input in local time and compare the separate fields.
 */
#include "engine/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;

class FileTest : public TempDirTest {
 protected:
  std::string PathOf(const char* name) const { return At(name); }
};

// std::tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime decides whether
// summer time applies, so the fields hold in any time zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(FileTest, WritesSeeksAndReadsBack) {
  File file;
  ASSERT_TRUE(file.OpenWrite(PathOf("data.bin")));
  EXPECT_EQ(file.Write("0123456789", 10), 10u);
  EXPECT_TRUE(file.Flush());
  file.Close();

  ASSERT_TRUE(file.OpenRead(PathOf("data.bin")));
  char buffer[8] = {};
  ASSERT_TRUE(file.Seek(6));
  EXPECT_EQ(file.Read(buffer, 8), 4u);  // short at the end of the file
  EXPECT_EQ(std::string(buffer, 4), "6789");
  // At the end of the file a further read gives 0 bytes rather than an error value.
  EXPECT_EQ(file.Read(buffer, 8), 0u);
  EXPECT_EQ(file.Write("x", 1), 0u);  // opened for reading only
}

TEST_F(FileTest, OpenCloseStateRules) {
  File file;
  EXPECT_FALSE(file.OpenRead(PathOf("missing.bin")));
  EXPECT_FALSE(file.IsOpen());
  file.Close();  // closing a closed object does nothing

  ASSERT_TRUE(file.OpenWrite(PathOf("a.bin")));
  EXPECT_EQ(file.Write("a", 1), 1u);
  EXPECT_FALSE(file.OpenWrite(PathOf("b.bin")));  // already open: the open file is kept
  EXPECT_FALSE(file.OpenRead(PathOf("a.bin")));
  EXPECT_EQ(file.Write("b", 1), 1u);
  file.Close();
  // The refused open must not have created its file either.
  EXPECT_FALSE(fs::exists(At("b.bin")));
  // Both bytes went to the first file, one of them after the refused opens.
  EXPECT_EQ(fs::file_size(At("a.bin")), 2u);

  ASSERT_TRUE(file.OpenRead(PathOf("a.bin")));  // allowed again after Close
  EXPECT_EQ(file.Read(nullptr, 0), 0u);
}

TEST_F(FileTest, OpenWriteGivesUpAfterItsAttempts) {
  File file;
  EXPECT_FALSE(file.OpenWrite(PathOf("no_such_dir/file.bin")));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, DosTimeKeepsTwoSecondSteps) {
  File file;
  ASSERT_TRUE(file.OpenWrite(PathOf("t.bin")));
  file.Close();
  // The odd second matters: DOS times store seconds halved, so 59 becomes 29 and reads back as 58.
  const std::time_t when = LocalTime(2024, 5, 6, 13, 45, 59);
  // Set after Close and before reopening, since writing would replace the time again.
  fs::last_write_time(
      At("t.bin"), std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
  ASSERT_TRUE(file.OpenRead(PathOf("t.bin")));
  FileDosTime t;
  // A value no weekday has, so any write to the field would be seen.
  t.day_of_week = 77;
  ASSERT_TRUE(file.GetDosTime(&t));
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.day, 6);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.day_of_week, 77);  // left untouched
}

TEST_F(FileTest, DosTimeFailsOutsideWhatADosDateHolds) {
  FileDosTime t;
  // A marker year that no successful conversion can produce.
  t.year = 1;
  EXPECT_FALSE(ToDosTime(LocalTime(1979, 12, 31, 23, 59, 58), &t));
  EXPECT_EQ(t.year, 1);  // unchanged on failure
  EXPECT_TRUE(ToDosTime(LocalTime(1980, 1, 1, 0, 0, 1), &t));
  EXPECT_EQ(t.second, 0);
  // Seven bits of year: 2107 is the last a DOS date holds.
  EXPECT_TRUE(ToDosTime(LocalTime(2107, 12, 31, 23, 59, 59), &t));
  EXPECT_EQ(t.year, 2107);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.second, 58);
  EXPECT_FALSE(ToDosTime(LocalTime(2108, 1, 1, 0, 0, 0), &t));
  EXPECT_EQ(t.year, 2107);
  File closed;
  // Without an open file there is no time to read, so the call fails.
  EXPECT_FALSE(closed.GetDosTime(&t));
}

}  // namespace
}  // namespace zr3
