// File: the game's one file abstraction, a thin object around one platform file handle.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/files.h"

namespace zr3 {

// Last-write time split into fields; laid out like the original's seven-word time record.
struct FileDosTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day_of_week = 0;  // left untouched by GetDosTime
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;  // always even
};

// Converts a time to local DOS date and time fields (two-second steps). False when the local
// conversion fails or the year lies outside what a DOS date holds (1980..2107); out is then
// left as it was.
bool ToDosTime(std::time_t time, FileDosTime* out);

class File {
 public:
  // Bounded number of create attempts of OpenWrite; messages are pumped between attempts.
  static constexpr int kWriteOpenAttempts = 3;

  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Host paths (see MakePath). False when this object already holds an open file.
  bool OpenRead(const std::string& path);
  bool OpenWrite(const std::string& path);
  // A new file of this object's own beside path (see platform::CreateFileBeside), for writing
  // and then renaming over path; Path() names it.
  bool OpenNewBeside(const std::string& path);
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return handle_ != nullptr; }

  // Bytes transferred by one call; 0 on failure. Never retried.
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  bool Seek(uint32_t position);
  bool Flush();
  void Close();
  // Size of the open file; -1 when none is open.
  int64_t Size();

  bool GetDosTime(FileDosTime* out);

 private:
  std::unique_ptr<platform::FileHandle> handle_;
  std::string path_;
};

}  // namespace zr3
