#include "engine/path.h"

#include "platform/files.h"
#include "platform/system.h"

namespace zr3 {

std::string DirectoryPart(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return {};
  return std::string(path.substr(0, cut + 1));
}

std::string ProgramDirectory() {
  return DirectoryPart(platform::ProgramDirectory());
}

std::string UserDirectory() {
  return DirectoryPart(platform::UserDirectory());
}

std::optional<std::string> MakePath(std::string_view name, const std::string& directory) {
  // An empty base would mean the program directory to the mapper; the game's rule is that an
  // empty directory leaves the name relative to the current directory.
  return platform::MapGamePath(std::string(name), directory.empty() ? "./" : directory);
}

}  // namespace zr3
