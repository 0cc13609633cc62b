// zr3: options, backend choice, then the program's own entry.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_main.h"
#include "field/game/save_files.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace {

constexpr const char* kUsage =
    "usage: zr3 [--data DIR] [--save-dir DIR] [--headless] [--input FILE] [--record-frames DIR]\n"
    "           [--fullscreen] [--help] [ARGS...]\n"
    "  --data DIR           the game's data directory (default: the current directory)\n"
    "  --save-dir DIR       where saves, the debug log and screenshots go (default:\n"
    "                       $XDG_DATA_HOME/zr3/<data directory's name>-<hash>)\n"
    "  --headless           no window and no sound: virtual clock, input from --input\n"
    "  --input FILE         headless input script\n"
    "  --record-frames DIR  headless: write every presented frame as an indexed PNG into DIR\n"
    "  --fullscreen         desktop full screen\n"
    "  --help               print this text\n"
    "Every other argument is passed to the game; joined with single spaces they form its\n"
    "command line (/LOG, /SOUND_OFF, /NO_HARD).\n";

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

struct Options {
  platform::BackendOptions backend;
  std::string command_line;  // the game's own arguments, joined with single spaces
  std::string save_dir;      // empty: the per-user default
  bool help = false;
};

// Fills options from argv; on a bad option returns false with a one-line reason in *error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (arg == "--help") {
      options->help = true;
      return true;
    } else if (arg == "--data") {
      if (!value(&options->backend.data_dir)) return false;
    } else if (arg == "--save-dir") {
      if (!value(&options->save_dir)) return false;
      if (options->save_dir.empty()) {
        *error = "--save-dir needs a directory";
        return false;
      }
    } else if (arg == "--input") {
      if (!value(&options->backend.input_script)) return false;
    } else if (arg == "--record-frames") {
      if (!value(&options->backend.record_frames_dir)) return false;
    } else if (arg == "--headless") {
      options->backend.headless = true;
    } else if (arg == "--fullscreen") {
      options->backend.fullscreen = true;
    } else if (arg.starts_with("--")) {
      *error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    } else {
      if (!options->command_line.empty()) options->command_line += ' ';
      options->command_line += arg;
    }
  }
  if (!options->backend.headless &&
      (!options->backend.input_script.empty() || !options->backend.record_frames_dir.empty())) {
    *error = "--input and --record-frames need --headless";
    return false;
  }
  return true;
}

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "zr3: %s\n", message.c_str());
  return status;
}

// The player's files go to the chosen directory, else to the per-user one; saves found in the
// data directory are copied there the first time. Without a usable place they stay in the data
// directory, as before.
void ChooseUserDirectory(const std::string& chosen) {
  const std::string dir =
      chosen.empty() ? platform::DefaultUserDirectory(platform::ProgramDirectory()) : chosen;
  if (dir.empty() || !platform::CreatePrivateDirectory(dir)) {
    std::fprintf(stderr, "zr3: cannot make the directory for saves %s; they stay in %s\n",
                 dir.empty() ? "(no HOME or XDG_DATA_HOME)" : dir.c_str(),
                 platform::ProgramDirectory().c_str());
    return;
  }
  platform::SetUserDirectory(dir);
  zr3::CopyOldSaves(platform::ProgramDirectory());
}

}  // namespace

int main(int argc, char** argv) {
  zr3::InstallGameHooks();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) return Fail(kExitUsage, error);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  const std::string& data_dir = options.backend.data_dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(data_dir, ec)) {
    return Fail(kExitUsage, "no such data directory: " + data_dir);
  }
  platform::SetProgramDirectory(data_dir);
  ChooseUserDirectory(options.save_dir);
  // Another zr3 already saves there: leave it alone, and tell a caller that this one did not run.
  if (!platform::AcquireSingleInstance(platform::UserDirectory())) {
    std::fprintf(stderr, "zr3: another zr3 is already running with the saves in %s\n",
                 platform::UserDirectory().c_str());
    return kExitFailure;
  }
  zr3::RemoveLeftoverSaveTemporaries();
  // Only tests read the records of past presents and the sound output; a long headless run
  // keeps none.
  options.backend.kept_presents = 0;
  options.backend.kept_audio_ms = 0;
  if (!platform::StartBackend(options.backend, &error)) return Fail(kExitFailure, error);
  // A headless run without a script has nothing to do: an empty script quits at once.
  if (options.backend.headless && options.backend.input_script.empty() &&
      !platform::headless::LoadInputScript("", &error)) {
    platform::StopBackend();
    return Fail(kExitFailure, error);
  }
  const int status = zr3::RunGame(options.command_line);
  platform::StopBackend();
  platform::ReleaseSingleInstance();
  return status;
}
