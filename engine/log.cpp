#include "engine/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "engine/file.h"
#include "engine/path.h"
#include "platform/system.h"
#include "platform/text_encoding.h"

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

// Game texts are CP932; converted once.
const std::string& GameText(const char* utf8) {
  return *new std::string(platform::Utf8ToCp932(utf8).value_or(utf8));
}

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
// name a file outside the user directory is ignored.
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
  const std::optional<std::string> path = MakePath(LogFileName(), UserDirectory());
  if (!path || !LogFile().OpenWrite(*path)) return;
  static const std::string& title = GameText("ゾテ３ for Win\nデバッグ用出力ファイル\n\n");
  static const std::string& directory = GameText("起動ディレクトリ[");
  static const std::string& user = GameText("ユーザー名[");
  WritePiece(title);
  WritePiece(directory + ProgramDirectory() + "]\n");
  WritePiece(user + platform::GetEnvironment("LOGNAME").value_or("") + "]\n\n");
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
