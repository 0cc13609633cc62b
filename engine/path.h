// Paths of game files: the program directory and MakePath.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr3 {

// The directory part of a path: everything up to and including its last separator ('/' or
// '\\'); empty when there is none.
std::string DirectoryPart(std::string_view path);

// The directory that holds the game's data (the data directory given at start-up), with its
// trailing separator. Every archive and content-table path starts here.
std::string ProgramDirectory();

// Where the player's own files go (saves, the debug log, screenshots), with its trailing
// separator: the per-user directory chosen at start-up, else the program directory.
std::string UserDirectory();

// Host path of directory followed by the game name (backslashes allowed, matched without regard
// to case). nullopt when the name is empty, absolute or would leave the directory. No length
// limit.
std::optional<std::string> MakePath(std::string_view name, const std::string& directory);

}  // namespace zr3
