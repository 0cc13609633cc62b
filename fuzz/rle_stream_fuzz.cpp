// RLE animation streams. Input: byte 0 the object's param (its first frame and whether the stream
// is held in memory or read from its file), byte 1 the frames to step and seek to, the rest the
// stream's data. The picture keeps its size, and the record decoder never leaves it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "cutscene/rle_stream.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr size_t kHeader = 2;

struct Setup {
  Setup() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "zr3-rle-stream-fuzz";
    std::filesystem::create_directories(dir);
    directory = dir.string() + "/";
    platform::SetProgramDirectory(directory);
  }
  std::string directory;
};

void CheckSize(const zr3::RleStream& stream) {
  if (stream.IsOpen() &&
      stream.pixels().size() != static_cast<size_t>(stream.width()) * stream.height()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  const uint32_t param = data[0];
  const uint8_t moves = data[1];
  const std::span<const uint8_t> stream_data(data + kHeader, size - kHeader);

  // The record decoder alone, on a picture of 37 pixels.
  uint8_t picture[37] = {};
  zr3::DecodeRleRecord(stream_data, picture);

  zr3::RleStream stream;
  if (param % 10 == 1) {
    stream.OpenData(stream_data, param / 10, "fuzz");
  } else {
    {
      const std::unique_ptr<platform::FileHandle> out =
          platform::OpenForWriting(setup.directory + "fuzz.rle");
      if (!out || out->Write(stream_data.data(), stream_data.size()) !=
                      static_cast<long>(stream_data.size())) {
        std::abort();
      }
    }
    stream.Open(setup.directory + "fuzz.rle", param);
  }
  CheckSize(stream);
  stream.Seek(0);
  for (int k = 0; k < 4; ++k) {
    stream.Step((moves >> (2 * k) & 3) * 5 + k * 3);
    CheckSize(stream);
  }
  stream.Seek(moves % 7);
  stream.Step(30);
  stream.Seek(-1);
  CheckSize(stream);
  return 0;
}
