// The config store: typed values in memory, mirrored to a text file of one value per line,
//   <key> TAB <name> TAB <none|dword|binary|string> TAB <bytes in hex>
// Keys and names compare without regard to ASCII case; the file keeps their first spelling.
#include "platform/config_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/posix/posix_util.h"
#include "platform/system.h"

namespace platform {
namespace {

struct Entry {
  std::string key;
  std::string name;
  StoredValue value;
};

struct Store {
  std::mutex mutex;
  std::optional<std::string> forced_path;  // set by SetConfigFile
  std::optional<std::string> loaded_path;  // what values mirror; "" is memory only
  std::map<std::string, Entry> values;     // by folded key and name
};

Store& TheStore() {
  static Store store;
  return store;
}

constexpr const char* kTypeNames[] = {"none", "dword", "binary", "string"};

std::string Folded(const std::string& key, const std::string& name) {
  std::string folded = key + '\t' + name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Characters that would break the one-line-per-value file.
bool Storable(const std::string& text) {
  return text.find_first_of("\t\n\r", 0, 4) == std::string::npos;
}

std::string DefaultConfigPath() {
  std::optional<std::string> base = GetEnvironment("XDG_CONFIG_HOME");
  if (!base || base->empty() || (*base)[0] != '/') {
    std::optional<std::string> home = GetEnvironment("HOME");
    if (!home || home->empty()) return {};
    base = *home + "/.config";
  }
  return *base + "/zr3/config.txt";
}

std::string DesiredPath(const Store& store) {
  if (store.forced_path) return *store.forced_path;
  if (IsHeadless()) return {};
  return DefaultConfigPath();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::optional<Entry> ParseLine(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  if (fields.size() != 4) return std::nullopt;
  Entry entry{fields[0], fields[1], {}};
  bool known = false;
  for (size_t t = 0; t < std::size(kTypeNames); ++t) {
    if (fields[2] == kTypeNames[t]) {
      entry.value.type = static_cast<ValueType>(t);
      known = true;
    }
  }
  auto bytes = ParseHex(fields[3]);
  if (!known || !bytes) return std::nullopt;
  entry.value.bytes = std::move(*bytes);
  return entry;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = posix::OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno != ENOENT) {
      std::fprintf(stderr, "zr3: cannot read settings file %s: %s\n", path.c_str(),
                   std::strerror(errno));
    }
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

void Load(Store& store, const std::string& path) {
  store.values.clear();
  store.loaded_path = path;
  if (path.empty()) return;
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return;
  size_t line_number = 0;
  for (size_t start = 0; start < text->size();) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::optional<Entry> entry = ParseLine(line);
    if (!entry) {
      std::fprintf(stderr, "zr3: %s line %zu: damaged setting skipped\n", path.c_str(),
                   line_number);
      continue;
    }
    store.values[Folded(entry->key, entry->name)] = std::move(*entry);
  }
}

std::string Serialise(const Store& store) {
  std::string text = "# zr3 settings: key, name, type, bytes in hex (tab separated)\n";
  static const char kHex[] = "0123456789abcdef";
  for (const auto& [folded, entry] : store.values) {
    text += entry.key + '\t' + entry.name + '\t';
    text += kTypeNames[static_cast<size_t>(entry.value.type)];
    text += '\t';
    for (uint8_t b : entry.value.bytes) {
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
    text += '\n';
  }
  return text;
}

bool Save(const Store& store) {
  const std::string& path = *store.loaded_path;
  size_t slash = path.find_last_of('/');
  bool ok = (slash == std::string::npos || slash == 0 ||
             posix::CreateDirectories(path.substr(0, slash))) &&
            posix::ReplaceFileContents(path, Serialise(store));
  if (!ok) std::fprintf(stderr, "zr3: cannot write settings file %s\n", path.c_str());
  return ok;
}

void EnsureLoaded(Store& store) {
  std::string path = DesiredPath(store);
  if (store.loaded_path != path) Load(store, path);
}

}  // namespace

void SetConfigFile(const std::string& path) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  if (path.empty()) {
    store.forced_path.reset();
  } else {
    store.forced_path = path;
  }
  store.loaded_path.reset();  // read the file afresh at the next access
}

std::optional<StoredValue> ReadValue(const std::string& key, const std::string& name) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureLoaded(store);
  auto it = store.values.find(Folded(key, name));
  if (it == store.values.end()) return std::nullopt;
  return it->second.value;
}

bool WriteValue(const std::string& key, const std::string& name, const StoredValue& value) {
  if (!Storable(key) || !Storable(name) ||
      static_cast<size_t>(value.type) >= std::size(kTypeNames)) {
    return false;
  }
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureLoaded(store);
  Entry& entry = store.values[Folded(key, name)];
  if (entry.key.empty() && entry.name.empty()) {
    entry.key = key;
    entry.name = name;
  }
  entry.value = value;
  return store.loaded_path->empty() || Save(store);
}

}  // namespace platform
