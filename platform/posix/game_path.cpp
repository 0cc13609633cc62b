// Game names ("SAVEDATA\ZR3SD000.DAT") to host paths under the program directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <vector>

#include "platform/files.h"
#include "platform/system.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return b[i] == '\0';
}

// Splits on either separator (both are separators to the game's file system). Empty pieces
// between doubled separators are dropped; nullopt for a name that is not plainly relative.
std::optional<std::vector<std::string>> SplitGameName(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) return std::nullopt;
  if (name.find('\0') != std::string::npos) return std::nullopt;
  bool drive_letter = name.size() >= 2 && name[1] == ':' &&
                      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (drive_letter) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string part = name.substr(start, end - start);
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The entry of dir that part names: itself when it exists with that spelling, else the
// case-insensitive match that sorts first (so the choice does not depend on directory order).
std::optional<std::string> FindEntry(const std::string& dir, const std::string& part) {
  struct stat st;
  if (lstat((dir + part).c_str(), &st) == 0) return part;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(handle)) {
    if (EqualsIgnoringCase(part, entry->d_name) && (!best || *best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  closedir(handle);
  return best;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// Whether path, when it is a symbolic link, leads to something inside real_base (a dangling
// link leads nowhere that can be checked).
bool StaysInside(const std::string& path, const std::string& real_base) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  const std::string target = RealPath(path);
  if (target.empty()) return false;
  return target == real_base || (target.compare(0, real_base.size(), real_base) == 0 &&
                                 (real_base.back() == '/' || target[real_base.size()] == '/'));
}

}  // namespace

std::optional<std::string> MapGamePath(const std::string& name, const std::string& base) {
  auto parts = SplitGameName(name);
  if (!parts || parts->empty()) return std::nullopt;
  std::string path = base.empty() ? ProgramDirectory() : base;
  if (path.back() != '/') path += '/';
  std::string real_base = RealPath(path);
  if (real_base.empty()) real_base = path;
  bool matching = true;  // once a component is missing, nothing below it can exist
  for (size_t i = 0; i < parts->size(); ++i) {
    const std::string& part = (*parts)[i];
    std::optional<std::string> found = matching ? FindEntry(path, part) : std::nullopt;
    if (!found) matching = false;
    path += found ? *found : part;
    if (found && !StaysInside(path, real_base)) return std::nullopt;
    if (i + 1 < parts->size()) path += '/';
  }
  return path;
}

std::optional<std::string> MapOwnDirectory(const std::string& name, const std::string& base,
                                           std::string* refusal) {
  auto parts = SplitGameName(name);
  if (!parts || parts->size() != 1) {
    *refusal = "is not a plain name";
    return std::nullopt;
  }
  std::string path = base.empty() ? ProgramDirectory() : base;
  if (path.back() != '/') path += '/';
  const std::optional<std::string> found = FindEntry(path, parts->front());
  path += found ? *found : parts->front();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (st.st_uid != geteuid()) {
    *refusal = "is a link that another user owns";
    return std::nullopt;
  }
  const std::string target = RealPath(path);
  if (target.empty()) {
    *refusal = "is a link that leads nowhere";
    return std::nullopt;
  }
  return target;
}

}  // namespace platform
