/*
 * Wraps one platform handle together with the path it was opened under. Both are set when an open
 * succeeds and cleared by Close, so a non-null handle_ is the open state that the other operations
 * test.
 */
#include "engine/file.h"

#include "engine/shell.h"

namespace zr3 {

// Seconds are rounded down to even: 37 becomes 36, and 60 is first held to 59 and becomes 58.
bool ToDosTime(std::time_t time, FileDosTime* out) {
  // The log and screenshot writers run on the main thread only, so the shared result of
  // std::localtime is not raced.
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) return false;
  const int year = local->tm_year + 1900;
  // A DOS date keeps the year in seven bits counted from 1980, so 1980 + 127 = 2107 is the last.
  // The test precedes every write to out.
  if (year < 1980 || year > 2107) return false;
  out->year = static_cast<uint16_t>(year);
  out->month = static_cast<uint16_t>(local->tm_mon + 1);
  out->day = static_cast<uint16_t>(local->tm_mday);
  out->hour = static_cast<uint16_t>(local->tm_hour);
  out->minute = static_cast<uint16_t>(local->tm_min);
  // tm_sec is 60 on a leap second; a DOS time ends at 58.
  out->second = static_cast<uint16_t>((local->tm_sec > 59 ? 59 : local->tm_sec) / 2 * 2);
  return true;
}

bool File::OpenRead(const std::string& path) {
  if (IsOpen()) return false;
  handle_ = platform::OpenForReading(path);
  if (!handle_) return false;
  path_ = path;
  return true;
}

bool File::OpenWrite(const std::string& path) {
  if (IsOpen()) return false;
  for (int attempt = 0; attempt < kWriteOpenAttempts; ++attempt) {
    // Messages are pumped before the second and third attempts, not before the first.
    if (attempt > 0) PumpMessages();
    handle_ = platform::OpenForWriting(path);
    if (handle_) {
      path_ = path;
      return true;
    }
  }
  return false;
}

bool File::OpenNewBeside(const std::string& path) {
  if (IsOpen()) return false;
  std::string created;
  handle_ = platform::CreateFileBeside(path, &created);
  if (!handle_) return false;
  // Keeps the name actually created, so Path and GetDosTime refer to the new file rather than to
  // path.
  path_ = created;
  return true;
}

uint32_t File::Read(void* buffer, uint32_t count) {
  if (!IsOpen()) return 0;
  const long n = handle_->Read(buffer, count);
  // A negative result becomes 0, so a caller cannot tell an error from the end of the file.
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

uint32_t File::Write(const void* buffer, uint32_t count) {
  if (!IsOpen()) return 0;
  const long n = handle_->Write(buffer, count);
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

bool File::Seek(uint32_t position) {
  return IsOpen() && handle_->Seek(position, platform::FileHandle::Origin::Begin);
}

bool File::Flush() {
  return IsOpen() && handle_->Flush();
}

void File::Close() {
  handle_.reset();
  path_.clear();
}

int64_t File::Size() {
  return IsOpen() ? handle_->Size() : -1;
}

bool File::GetDosTime(FileDosTime* out) {
  if (!IsOpen()) return false;
  // The time is looked up by name, not through the handle.
  const std::optional<std::time_t> time = platform::ModificationTime(path_);
  return time && ToDosTime(*time, out);
}

}  // namespace zr3
