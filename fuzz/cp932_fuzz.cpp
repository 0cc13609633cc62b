// Input: bytes read both as CP932 and as UTF-8. A text that converts one way converts back
// and then converts to the same bytes again: CP932 spells some characters twice, and a few
// characters (the yen sign, the overline) become ASCII bytes that read back as ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto utf8 = platform::Cp932ToUtf8(bytes)) {
    const auto again = platform::Utf8ToCp932(*utf8);
    if (!again || platform::Cp932ToUtf8(*again) != utf8) std::abort();
  }
  if (const auto cp932 = platform::Utf8ToCp932(bytes)) {
    const auto back = platform::Cp932ToUtf8(*cp932);
    if (!back || platform::Utf8ToCp932(*back) != cp932) std::abort();
  }
  if (size >= 2) platform::Cp932CodePoint(static_cast<uint16_t>(data[0] << 8 | data[1]));
  return 0;
}
