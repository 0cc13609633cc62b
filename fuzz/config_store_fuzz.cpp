// Input: the bytes of a settings file, optionally followed by a 0xFF byte and one value to
// write as "key TAB name TAB bytes". Loads the file, writes the value and loads the file
// afresh: a stored value reads back equal, every value read before the write (other than the
// written one) still reads the same, and a refused write leaves the file's bytes as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/dir_name.h"
#include "platform/config_store.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path dir;
  fs::path file;
  Setup() {
    // A memory file system where there is one: every write is synchronised to disk.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / zr3::fuzz::DirName("zr3_fuzz_config_");
    fs::create_directories(dir);
    file = dir / "config.txt";
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Seen {
  std::string key;
  std::string name;
  std::optional<platform::StoredValue> value;
};

bool Same(const std::optional<platform::StoredValue>& a,
          const std::optional<platform::StoredValue>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->type == b->type && a->bytes == b->bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\xFF');
  const std::string text(input.substr(0, cut));
  std::vector<std::string_view> write = {"K", "N", ""};
  if (cut != std::string_view::npos) write = Split(input.substr(cut + 1), '\t');
  write.resize(3);
  const std::string key(write[0]);
  const std::string name(write[1]);
  const platform::StoredValue value{platform::ValueType::Binary,
                                    std::vector<uint8_t>(write[2].begin(), write[2].end())};

  std::ofstream(setup.file, std::ios::binary | std::ios::trunc) << text;
  platform::SetConfigFile(setup.file.string());
  std::vector<Seen> before;
  for (std::string_view line : Split(text, '\n')) {
    if (before.size() == 64) break;
    const std::vector<std::string_view> fields = Split(line, '\t');
    if (fields.size() < 2) continue;
    Seen seen{std::string(fields[0]), std::string(fields[1]), std::nullopt};
    seen.value = platform::ReadValue(seen.key, seen.name);
    before.push_back(std::move(seen));
  }

  const bool stored = platform::WriteValue(key, name, value);
  if (!stored && ReadFile(setup.file) != text) std::abort();  // a refused write changed the file

  platform::SetConfigFile(setup.file.string());  // a fresh load
  if (stored && !Same(platform::ReadValue(key, name), value)) std::abort();
  const std::string written = Folded(key + '\t' + name);
  for (const Seen& seen : before) {
    if (Folded(seen.key + '\t' + seen.name) == written) continue;
    if (!Same(platform::ReadValue(seen.key, seen.name), seen.value)) std::abort();
  }
  return 0;
}
