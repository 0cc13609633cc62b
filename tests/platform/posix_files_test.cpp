/*
 * These tests run the file layer against a real temporary directory, first through open handles
 * (write, seek, read, size) and then through calls that take whole paths (times, folders, rename,
 * delete, replacing contents). Failure is always expected as a return value: a null handle, -1,
 * false or an empty optional. Where a test writes through a handle, an inner block closes it
 * before the file is read back.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::FileHandle;
using Origin = platform::FileHandle::Origin;

class Files : public TempDirTest {};

TEST_F(Files, WriteSeekReadRoundTrip) {
  std::vector<uint8_t> data(100000);  // larger than one pipe or page buffer
  // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so data shifted by a
  // smaller distance would not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  {
    auto out = platform::OpenForWriting(At("a.bin"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write(data.data(), data.size()), static_cast<long>(data.size()));
    EXPECT_EQ(out->Tell(), static_cast<int64_t>(data.size()));
    EXPECT_TRUE(out->Flush());
  }
  auto in = platform::OpenForReading(At("a.bin"));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Size(), static_cast<int64_t>(data.size()));

  std::vector<uint8_t> back(data.size());
  EXPECT_EQ(in->Read(back.data(), back.size()), static_cast<long>(back.size()));
  EXPECT_EQ(back, data);
  // The end of the file is a count of 0, distinct from the -1 of a failed call.
  EXPECT_EQ(in->Read(back.data(), 1), 0);  // at the end

  uint8_t four[4];
  ASSERT_TRUE(in->Seek(1000, Origin::Begin));
  EXPECT_EQ(in->Read(four, 4), 4);
  EXPECT_EQ(std::memcmp(four, &data[1000], 4), 0);
  // The read left the position at 1004, so going back 8 gives 996.
  ASSERT_TRUE(in->Seek(-8, Origin::Current));
  EXPECT_EQ(in->Tell(), 996);
  // Two bytes remain from here, so a request for four returns 2 and the second of them is the
  // file's last byte.
  ASSERT_TRUE(in->Seek(-2, Origin::End));
  EXPECT_EQ(in->Read(four, 4), 2);  // a short count at the end
  EXPECT_EQ(four[1], data.back());
  EXPECT_FALSE(in->Seek(-1, Origin::Begin));
}

TEST_F(Files, OpenForWritingTruncatesAndReadingRefusesMissingFilesAndDirectories) {
  WriteText("old.dat", "a longer old content");
  {
    // The old text is 20 bytes and the new one 3, so a missing truncation would leave a visible
    // tail.
    auto out = platform::OpenForWriting(At("old.dat"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("new", 3), 3);
  }
  EXPECT_EQ(ReadText("old.dat"), "new");
  EXPECT_EQ(platform::OpenForReading(At("missing.dat")), nullptr);
  // POSIX lets open() succeed on a directory for reading, so this refusal needs a check of the
  // file type.
  EXPECT_EQ(platform::OpenForReading(dir_), nullptr);
  EXPECT_EQ(platform::OpenForWriting(At("no/such/dir.dat")), nullptr);

  auto in = platform::OpenForReading(At("old.dat"));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Write("x", 1), -1);  // opened for reading only
}

// A FIFO where a file should be would hold open() until a writer came; it and a device are
// refused at once, naming the path.
TEST_F(Files, OnlyRegularFilesOpenAndOthersAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(At("pipe.dat").c_str(), 0600), 0);
  // /dev/null would open at once and read as an empty file, so only its type can get it refused;
  // the FIFO is the one that could hang.
  for (const std::string& path : {At("pipe.dat"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::OpenForReading(path), nullptr);
    EXPECT_EQ(platform::ReadWholeFile(path), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path + " is not a regular file"),
              std::string::npos);
  }
  testing::internal::CaptureStderr();
  // A blocking open for writing would wait on a FIFO until a reader came.
  EXPECT_EQ(platform::OpenForWriting(At("pipe.dat")), nullptr) << "no reader: refused at once";
  testing::internal::GetCapturedStderr();
}

TEST_F(Files, ModificationTimeAndDirectoryOperations) {
  WriteText("a.dat", "a");
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("a.dat").c_str(), times, 0), 0);
  EXPECT_EQ(platform::ModificationTime(At("a.dat")), std::optional<std::time_t>(1000000000));
  EXPECT_EQ(platform::ModificationTime(At("missing")), std::nullopt);

  EXPECT_TRUE(platform::CreateDirectory(At("BMP")));
  EXPECT_TRUE(platform::CreateDirectory(At("BMP")));  // already there is fine
  // A folder already there counts as success, but a plain file under that name does not.
  EXPECT_FALSE(platform::CreateDirectory(At("a.dat")));
  EXPECT_FALSE(platform::CreateDirectory(At("no/parent")));

  WriteText("b.dat", "b");
  EXPECT_TRUE(platform::RenameFile(At("b.dat"), At("a.dat")));  // replaces
  EXPECT_EQ(ReadText("a.dat"), "b");
  EXPECT_FALSE(platform::FileExists(At("b.dat")));
  // The rename above moved b.dat away, so there is no source left.
  EXPECT_FALSE(platform::RenameFile(At("b.dat"), At("c.dat")));

  EXPECT_TRUE(platform::FileExists(At("a.dat")));
  EXPECT_TRUE(platform::DeleteFile(At("a.dat")));
  EXPECT_FALSE(platform::FileExists(At("a.dat")));
  EXPECT_FALSE(platform::DeleteFile(At("a.dat")));

  EXPECT_TRUE(platform::FreeSpace(dir_).has_value());
  EXPECT_EQ(platform::FreeSpace(At("missing/")), std::nullopt);
}

TEST_F(Files, ReplacedContentsAreWholeOrNotThere) {
  const uint8_t first[] = {1, 2, 3};
  const uint8_t second[] = {4, 5};
  ASSERT_TRUE(platform::ReplaceFileContents(At("shot.bin"), first));
  // The second content is shorter, so a leftover third byte would show if the file were
  // overwritten in place.
  ASSERT_TRUE(platform::ReplaceFileContents(At("shot.bin"), second));
  EXPECT_EQ(ReadText("shot.bin"), "\x04\x05");
  // The rename onto a folder fails: the folder stays and no temporary file is left.
  ASSERT_TRUE(std::filesystem::create_directories(At("folder/inside")));
  EXPECT_FALSE(platform::ReplaceFileContents(At("folder"), first));
  EXPECT_TRUE(std::filesystem::is_directory(At("folder/inside")));
  EXPECT_FALSE(platform::ReplaceFileContents(At("no_such_dir/shot.bin"), first));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before the comparison. The
  // exact list also shows that neither failed replacement left a temporary file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "shot.bin"}));
}

}  // namespace
