// The config store: typed values in memory, mirrored to a text file of one value per line,
//   <key> TAB <name> TAB <none|dword|binary|string> TAB <bytes in hex>
//   <key> TAB <name> TAB text TAB <a string value as it reads, '\' escapes for the rest>
// Strings are written as text, so that a person can read and change a path; hex strings of
// older files still read.
// Keys and names compare without regard to ASCII case; the file keeps their first spelling.
// Every write reads the file afresh under a lock on its directory, so values that another
// process stored meanwhile are kept, and replaces it whole.
#include "platform/config_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/posix/posix_util.h"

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

// A key that starts a line with '#' would read back as a comment.
bool StorableKey(const std::string& key) {
  return Storable(key) && (key.empty() || key[0] != '#');
}

// text with control bytes shown as '?', for messages.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string DesiredPath(const Store& store) {
  if (store.forced_path) return *store.forced_path;
  if (IsHeadless()) return {};
  const std::string dir = posix::UserConfigDirectory();
  return dir.empty() ? dir : dir + "/config.txt";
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

constexpr char kTextType[] = "text";

// A string value as text: printable bytes (and those of UTF-8 or CP932 characters) as they are,
// the backslash and control bytes as \\ and \xHH.
std::string EscapedText(const std::vector<uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    if (b == '\\') {
      text += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      text += "\\x";
      text += kHex[b >> 4];
      text += kHex[b & 15];
    } else {
      text += static_cast<char>(b);
    }
  }
  return text;
}

std::optional<std::vector<uint8_t>> UnescapedText(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(static_cast<uint8_t>(text[i]));
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes.push_back('\\');
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      bytes.push_back(static_cast<uint8_t>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
      i += 3;
    } else {
      return std::nullopt;
    }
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
  if (fields[2] == kTextType) {
    auto bytes = UnescapedText(fields[3]);
    if (!bytes) return std::nullopt;
    entry.value = {ValueType::String, std::move(*bytes)};
    return entry;
  }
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

// What reading the file found. A file that is not Missing or Whole must not be replaced:
// values it holds could not be read and would be lost.
struct FileState {
  enum Kind { Missing, Whole, Unreadable, Damaged } kind = Missing;
  std::string problem;  // for the message, "cannot be read: ..." and the like
  mode_t mode = 0;      // permission bits of a file that exists
};

FileState Unreadable(const std::string& problem) {
  return {FileState::Unreadable, problem, 0};
}

// Reads the whole file into *text. The file is opened without blocking, so a FIFO or device
// in its place cannot hang the program; only a regular file is read.
FileState ReadConfigFile(const std::string& path, std::string* text) {
  int fd = posix::OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return Unreadable(std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat st;
  FileState state{FileState::Whole, {}, 0};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    state = Unreadable("is not a regular file");
  } else {
    state.mode = st.st_mode & 07777;
  }
  char buffer[4096];
  while (state.kind == FileState::Whole) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) state = Unreadable(std::string("cannot be read: ") + std::strerror(errno));
    if (n <= 0) break;
    if (static_cast<size_t>(n) > kMaxConfigFileBytes - text->size()) {
      state = Unreadable("is larger than " + std::to_string(kMaxConfigFileBytes) + " bytes");
    } else {
      text->append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  if (state.kind != FileState::Whole) text->clear();
  return state;
}

// One line however many: the first few line numbers, then how many more.
void ReportDamagedLines(const std::string& path, const std::vector<size_t>& lines) {
  constexpr size_t kNamed = 5;
  std::string named;
  for (size_t i = 0; i < lines.size() && i < kNamed; ++i) {
    named += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  }
  if (lines.size() > kNamed) named += " and " + std::to_string(lines.size() - kNamed) + " more";
  std::fprintf(stderr, "zr3: settings file %s: damaged settings skipped on line%s %s\n",
               path.c_str(), lines.size() == 1 ? "" : "s", named.c_str());
}

// Fills store.values from the file at path (none for ""). With report, every problem is told
// on stderr.
FileState Load(Store& store, const std::string& path, bool report) {
  store.values.clear();
  store.loaded_path = path;
  if (path.empty()) return {};
  std::string text;
  FileState state = ReadConfigFile(path, &text);
  if (state.kind == FileState::Unreadable && report) {
    std::fprintf(stderr, "zr3: settings file %s %s\n", path.c_str(), state.problem.c_str());
  }
  size_t line_number = 0;
  std::vector<size_t> damaged;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::optional<Entry> entry = ParseLine(line);
    if (!entry) {
      damaged.push_back(line_number);
      if (state.kind == FileState::Whole) {
        state = {FileState::Damaged, "has a damaged setting on line " + std::to_string(line_number),
                 state.mode};
      }
      continue;
    }
    store.values[Folded(entry->key, entry->name)] = std::move(*entry);
  }
  if (report && !damaged.empty()) ReportDamagedLines(path, damaged);
  return state;
}

std::string Serialise(const Store& store) {
  std::string text =
      "# zr3 settings: key, name, type, then the bytes in hex or, for text, the text (tab "
      "separated)\n";
  static const char kHex[] = "0123456789abcdef";
  for (const auto& [folded, entry] : store.values) {
    text += entry.key + '\t' + entry.name + '\t';
    if (entry.value.type == ValueType::String) {
      text += std::string(kTextType) + '\t' + EscapedText(entry.value.bytes) + '\n';
      continue;
    }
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

void EnsureLoaded(Store& store) {
  std::string path = DesiredPath(store);
  if (store.loaded_path != path) Load(store, path, true);
}

void Apply(Store& store, const std::string& key, const std::vector<NamedValue>& values) {
  for (const NamedValue& named : values) {
    Entry& entry = store.values[Folded(key, named.name)];
    if (entry.key.empty() && entry.name.empty()) {
      entry.key = key;
      entry.name = named.name;
    }
    entry.value = named.value;
  }
}

// An exclusive lock on a directory, held by every writer of the settings file in it, so that
// a writer can tell the temporary files of crashed writers from those of live ones.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir)
      : fd_(posix::OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {
    int rc = -1;
    if (fd_ >= 0) {
      do {
        rc = flock(fd_, LOCK_EX);
      } while (rc != 0 && errno == EINTR);
    }
    held_ = rc == 0;
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// A file with damaged lines is copied whole to a side file that no earlier copy holds, so that
// nothing a person wrote there is lost when the settings are saved without those lines.
bool KeepDamagedFile(const std::string& path, const FileState& state) {
  std::string text;
  if (ReadConfigFile(path, &text).kind != FileState::Whole) return false;
  for (int n = 0; n < 100; ++n) {
    const std::string side = path + ".damaged" + (n == 0 ? "" : "-" + std::to_string(n));
    struct stat st;
    if (lstat(side.c_str(), &st) == 0) continue;
    if (!posix::ReplaceFileContents(side, text, state.mode)) break;
    std::fprintf(stderr,
                 "zr3: settings file %s %s; it is kept as %s and the settings are saved without "
                 "the damaged lines\n",
                 path.c_str(), state.problem.c_str(), side.c_str());
    return true;
  }
  std::fprintf(stderr,
               "zr3: settings file %s %s; no copy of it can be kept, so nothing was saved\n",
               path.c_str(), state.problem.c_str());
  return false;
}

bool SaveToFile(Store& store, const std::string& path, const std::string& key,
                const std::vector<NamedValue>& values) {
  const std::string dir = posix::ParentDirectory(path);
  if (!posix::CreateDirectories(dir, 0700)) {
    std::fprintf(stderr, "zr3: cannot write settings file %s: no directory %s\n", path.c_str(),
                 dir.c_str());
    return false;
  }
  DirectoryLock lock(dir);
  if (lock.held()) posix::RemoveStaleTemporaries(path);
  const FileState state = Load(store, path, false);
  if (state.kind == FileState::Damaged && !KeepDamagedFile(path, state)) return false;
  if (state.kind == FileState::Unreadable) {
    std::fprintf(stderr, "zr3: settings file %s %s; it is left as it is and nothing was saved\n",
                 path.c_str(), state.problem.c_str());
    return false;
  }
  Apply(store, key, values);
  const std::string text = Serialise(store);
  if (text.size() > kMaxConfigFileBytes) {
    std::fprintf(stderr, "zr3: settings file %s would grow past %zu bytes; nothing was saved\n",
                 path.c_str(), kMaxConfigFileBytes);
    return false;
  }
  std::optional<mode_t> mode;
  if (state.kind != FileState::Missing) mode = state.mode;
  if (!posix::ReplaceFileContents(path, text, mode)) {
    std::fprintf(stderr, "zr3: cannot write settings file %s\n", path.c_str());
    return false;
  }
  return true;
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

bool WriteValues(const std::string& key, const std::vector<NamedValue>& values) {
  for (const NamedValue& named : values) {
    if (!StorableKey(key) || !Storable(named.name) ||
        static_cast<size_t>(named.value.type) >= std::size(kTypeNames)) {
      std::fprintf(stderr,
                   "zr3: setting \"%s\" \"%s\" cannot be stored: the settings file cannot "
                   "hold a tab, line break or NUL, a key starting with # or an unknown type\n",
                   Printable(key).c_str(), Printable(named.name).c_str());
      return false;
    }
  }
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  const std::string path = DesiredPath(store);
  if (path.empty()) {
    EnsureLoaded(store);
    Apply(store, key, values);
    return true;
  }
  if (SaveToFile(store, path, key, values)) return true;
  store.loaded_path.reset();  // memory may hold what was not saved: read the file again
  return false;
}

bool WriteValue(const std::string& key, const std::string& name, const StoredValue& value) {
  return WriteValues(key, {NamedValue{name, value}});
}

}  // namespace platform
