/*
 * Converts text between UTF-8 and CP932 with iconv, and single CP932 codes to Unicode code points
 * by way of UTF-32LE. The public functions pick one of three converters and leave the work to
 * Convert, which gives the whole result or nullopt. Each converter is opened on first use and
 * deliberately never destroyed, so it stays usable while other static objects are torn down at
 * exit.
 */
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// One conversion direction, opened once; iconv descriptors carry state, so calls are serialised.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view input) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    // Puts the descriptor back in its initial state, which an earlier call that failed midway may
    // have left changed.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string output(input.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char* out = output.data();
    size_t out_left = output.size();
    while (in_left > 0) {
      if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
        if (errno != E2BIG) return std::nullopt;  // unmappable, malformed or cut short
        // The resize may move the buffer, so the write position is kept as an offset and out is
        // rebuilt from it.
        const size_t used = output.size() - out_left;
        output.resize(output.size() * 2);
        out = output.data() + used;
        out_left = output.size() - used;
      }
    }
    if (iconv(cd_, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

Converter& ToCp932() {
  static Converter* converter = new Converter("CP932", "UTF-8");
  return *converter;
}

Converter& FromCp932() {
  static Converter* converter = new Converter("UTF-8", "CP932");
  return *converter;
}

Converter& Cp932ToUtf32() {
  static Converter* converter = new Converter("UTF-32LE", "CP932");
  return *converter;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Convert(utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return FromCp932().Convert(cp932);
}

std::optional<char32_t> Cp932CodePoint(uint16_t code) {
  char bytes[2];
  size_t length = 0;
  if (code >= 0x100) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code & 0xFF);
  const std::optional<std::string> utf32 = Cp932ToUtf32().Convert({bytes, length});
  // One character makes exactly four bytes. Code 0x4142 would convert as the two letters "AB",
  // eight bytes, and is refused here.
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  char32_t point = 0;
  for (int i = 3; i >= 0; --i) point = point << 8 | static_cast<uint8_t>((*utf32)[i]);
  return point;
}

}  // namespace platform
