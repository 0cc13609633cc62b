// Input: byte 0 chooses the form, the rest is a save file. Form 0 writes the rest as it is
// (any size); form 1 takes it for a game-state image, cut or padded with zeros to the file's
// size, and writes it scrambled, so that the checks of a loaded image see the fuzzed fields.
// The file is slot 0 of page 0 in the save directory of the target's own; it is read, loaded
// and checked, and a loaded image must be one the checks call sound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/work_areas.h"
#include "field/game/save_files.h"
#include "fuzz/data_dir.h"
#include "state/game_state.h"
#include "tools/archive_writer.h"

namespace {

using zr3::GameState;

struct Setup {
  zr3::fuzz::DataDir dir{"save_file"};
  std::string file;
  Setup() {
    if (!zr3::AllocWorkAreas()) std::abort();
    std::string name = zr3::MakeSaveFileName(0, 0);  // "SAVEDATA\ZR3SD000.DAT"
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::create_directories(dir.path() + "SAVEDATA");
    file = dir.path() + name;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  static GameState image;
  std::vector<uint8_t> stored;
  if (data[0] % 2 == 0) {
    stored.assign(body, body + length);
  } else {
    image = GameState{};
    std::copy_n(body, std::min(length, GameState::kSize), image.Bytes());
    stored.resize(GameState::kSize);
    zr3::ScrambleState(zr3::StateBytes(stored.data(), GameState::kSize),
                       zr3::ConstStateBytes(image.Bytes(), GameState::kSize));
    // The checks on their own, on the image as it would load.
    zr3::IsSoundSaveImage(image);
  }
  Check(zr3::tools::WriteFileBytes(setup.file, stored));

  static uint8_t buffer[GameState::kSize];
  zr3::FileDosTime date{};
  const bool read = zr3::ReadSaveFile(zr3::StateBytes(buffer, GameState::kSize), &date, 0, 0);
  Check(read == (stored.size() == GameState::kSize));

  static GameState loaded;
  if (zr3::LoadSaveImage(&loaded, &date, 0, 0)) Check(zr3::IsSoundSaveImage(loaded));
  return 0;
}
