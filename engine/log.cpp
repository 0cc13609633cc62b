#include "engine/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "engine/file.h"
#include "engine/path.h"
#include "platform/system.h"

namespace zr3 {

uint8_t LogEnabled = 0;

namespace {

// Never destroyed: work areas freed by static destructors at exit still call DebugPrint.
File& LogFile() {
  static File* file = new File;
  return *file;
}

std::mutex& LogMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// CP932 bytes of the header and end lines:
// "ゾテ３ for Win\nデバッグ用出力ファイル\n\n", "起動ディレクトリ[", "ユーザー名[".
constexpr char kHeader[] =
    "\x83]\x83"
    "e\x82R for Win\n\x83"
    "f\x83o\x83"
    "b\x83O\x97p\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\n\n";
constexpr char kDirectoryLabel[] =
    "\x8BN\x93\xAE\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A[";
constexpr char kUserLabel[] = "\x83\x86\x81[\x83U\x81[\x96\xBC[";
constexpr char kEndLine[] = ";--- End of debug log ------------------------------\n";

// One piece with its zero byte, then a flush; pieces from different threads never interleave.
void WritePiece(const char* text, size_t length) {
  std::lock_guard<std::mutex> lock(LogMutex());
  LogFile().Write(text, static_cast<uint32_t>(length + 1));
  LogFile().Flush();
}

void WritePiece(const std::string& text) {
  WritePiece(text.c_str(), text.size());
}

// "ZR3TXT.LOG", with up to three characters of LOG_ID in place of "TXT". A value that could
// name a file outside the current directory is ignored.
std::string LogFileName() {
  std::string name = "ZR3TXT.LOG";
  const std::optional<std::string> id = platform::GetEnvironment("LOG_ID");
  if (!id) return name;
  const std::string part = id->substr(0, 3);
  if (part.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
      part.find("..") != std::string::npos) {
    return name;
  }
  // The original copied the value over "TXT" with its terminator, so a short value ends the name.
  if (part.size() < 3) return "ZR3" + part;
  return "ZR3" + part + ".LOG";
}

}  // namespace

void OpenDebugLog() {
  if (!LogEnabled) return;
  const std::optional<std::string> path = MakePath(LogFileName(), "./");
  if (!path || !LogFile().OpenWrite(*path)) return;
  WritePiece(kHeader, std::strlen(kHeader));
  WritePiece(kDirectoryLabel + ProgramDirectory() + "]\n");
  const std::optional<std::string> user = platform::GetEnvironment("LOGNAME");
  WritePiece(kUserLabel + user.value_or("") + "]\n\n");
}

void CloseDebugLog() {
  if (!LogEnabled) return;
  WritePiece(kEndLine, std::strlen(kEndLine));
  std::lock_guard<std::mutex> lock(LogMutex());
  LogFile().Close();
}

void DebugPrint(const char* text) {
  if (!LogEnabled || text == nullptr) return;
  WritePiece(text, std::strlen(text));
}

void DebugPrintInt(int value) {
  if (!LogEnabled) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DebugPrint(text);
}

}  // namespace zr3
