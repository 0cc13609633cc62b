// Writes the seed corpora of the decoder and the archive reader: <dir>/decompress/ and
// <dir>/archive/. Their output is kept in fuzz/corpus/; run it again when the formats change:
//   build-fuzz/fuzz/zr3_fuzz_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/stream_encoder.h"

namespace {

namespace fs = std::filesystem;
using zr3::tools::BlockKind;
using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t size, int seed) {
  Bytes data(size);
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = (state >> 16) % 4 == 0 ? static_cast<uint8_t>(state >> 24)
                                     : static_cast<uint8_t>(i / 9 % 11);
  }
  return data;
}

bool Write(const fs::path& path, const Bytes& bytes) {
  return zr3::tools::WriteFileBytes(path.string(), bytes);
}

// The archive reader's input: the archive chooser (5 picks archive 5, 7 archive 9), then the
// archive.
Bytes ArchiveInput(uint8_t chooser, const Bytes& archive) {
  Bytes input = {chooser};
  input.insert(input.end(), archive.begin(), archive.end());
  return input;
}

// The decoder's input: capacity / 4 as a u16, then the stream.
Bytes DecoderInput(size_t capacity, const Bytes& stream) {
  Bytes input = {static_cast<uint8_t>((capacity + 3) / 4),
                 static_cast<uint8_t>((capacity + 3) / 4 >> 8)};
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path decoder = fs::path(argv[1]) / "decompress";
  const fs::path archive = fs::path(argv[1]) / "archive";
  fs::create_directories(decoder);
  fs::create_directories(archive);

  bool ok = Write(decoder / "example_byte_token",
                  DecoderInput(3, {0x06, 0x00, 0x03, 'a', 'b', 'c', 0x00}));
  ok = ok && Write(decoder / "example_bit_flag",
                   DecoderInput(4, {0x09, 0x00, 0x00, 0x72, 0x61, 0x01, 0x00, 0x00, 0x00, 0x00}));
  std::vector<Bytes> entries = {Bytes{'R', 'I', 'F', 'F'}};
  int n = 0;
  for (BlockKind kind : {BlockKind::ByteToken, BlockKind::BitFlag, BlockKind::Alternating}) {
    for (size_t size : {40, 700, 3000}) {
      const Bytes data = Sample(size, n);
      const Bytes stream = zr3::tools::Compress(data, kind, 512);
      ok = ok && Write(decoder / ("stream_" + std::to_string(n++)), DecoderInput(size, stream));
      if (size < 3000) entries.push_back(stream);
    }
  }
  Bytes two_streams = zr3::tools::Compress(Sample(1024, 99), BlockKind::BitFlag);
  const Bytes picture = zr3::tools::Compress(Sample(2000, 98), BlockKind::Alternating, 600);
  two_streams.insert(two_streams.end(), picture.begin(), picture.end());
  entries.push_back(two_streams);
  ok = ok && Write(archive / "archive", ArchiveInput(5, zr3::tools::BuildArchive(entries)));
  ok = ok && Write(archive / "empty_table", ArchiveInput(0, zr3::tools::BuildArchive({})));
  // Entries past 4 KB: a long stream and raw bytes, in archive 9.
  const Bytes long_stream = zr3::tools::Compress(Sample(9000, 97), BlockKind::ByteToken);
  ok = ok && Write(archive / "large_entries",
                   ArchiveInput(7, zr3::tools::BuildArchive({long_stream, Sample(5000, 96)})));
  if (!ok) std::fprintf(stderr, "cannot write the seed corpus under %s\n", argv[1]);
  return ok ? 0 : 1;
}
