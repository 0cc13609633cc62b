// Input: an argument count n (the first byte, modulo 17), n arguments of nine bytes (a kind
// chooser and a 64-bit little-endian word), a pen position (two signed bytes), then the text.
// The text is packed with its arguments and drawn into a canvas of exactly its own size by a
// plain and a caption renderer. Pointer arguments point at values of exactly their own size;
// a kind chooser of 5 passes the address of a value as a number, one of 6 a packed text with
// arguments of its own. The sanitizers watch every read and write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "engine/work_areas.h"
#include "platform/glyphs.h"

namespace {

using zr3::TextArg;

struct Setup {
  std::unique_ptr<uint8_t> byte = std::make_unique<uint8_t>(200);
  std::unique_ptr<uint16_t> word = std::make_unique<uint16_t>(54321);
  std::unique_ptr<uint32_t> dword = std::make_unique<uint32_t>(123456789);
  // A packed text with arguments of its own, for %s.
  std::array<uint8_t, 40> nested_bytes{};
  zr3::PackedText nested;
  zr3::TextRenderer plain;
  zr3::LargeTextRenderer caption;
  Setup() {
    platform::UseFakeGlyphs(true);
    if (!zr3::AllocWorkAreas() || !zr3::GothicFont.Init(zr3::GothicFaceName.c_str()) ||
        !zr3::BuildHalfWidthFont()) {
      std::abort();
    }
    zr3::GothicFont.SetStaticGlyphs(zr3::KanaPreloadText.bytes());
    plain.SetFont(&zr3::GothicFont);
    caption.SetFont(&zr3::GothicFont);
    const TextArg inner[] = {7, zr3::StringArg("AB"), zr3::ValueArg(word.get())};
    nested = zr3::PackText(nested_bytes.data(), nested_bytes.size(),
                           reinterpret_cast<const uint8_t*>("L%.%d2 %s%W"), inner, 3);
  }
};

TextArg MakeArg(const Setup& setup, uint8_t chooser, uint64_t word, const uint8_t* text) {
  switch (chooser % 7) {
    case 1:
      return zr3::StringArg(text);
    case 2:
      return zr3::ValueArg(setup.byte.get());
    case 3:
      return zr3::ValueArg(setup.word.get());
    case 4:
      return zr3::ValueArg(setup.dword.get());
    case 5:
      return reinterpret_cast<uintptr_t>(setup.byte.get());
    case 6:
      return zr3::StringArg(setup.nested);
    default:
      return word;
  }
}

constexpr int kWidth = 200;
constexpr int kHeight = 60;
constexpr int kPitch = 208;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1) return 0;
  const uint32_t count = data[0] % (zr3::kMaxTextArgs + 1);
  size_t at = 1;
  if (size < at + 9 * count + 2) return 0;
  const uint8_t* args_at = data + at;
  at += 9 * count;
  const int x = static_cast<int8_t>(data[at]);
  const int y = static_cast<int8_t>(data[at + 1]);
  at += 2;
  std::vector<uint8_t> text(data + at, data + size);
  text.push_back(0);

  std::vector<TextArg> args;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t word = 0;
    for (int b = 8; b >= 1; --b) word = word << 8 | args_at[9 * i + b];
    args.push_back(MakeArg(setup, args_at[9 * i], word, text.data()));
  }
  std::vector<uint8_t> packed(text.size() + 8 * count);
  const zr3::PackedText p =
      zr3::PackText(packed.data(), packed.size(), text.data(), args.data(), count);

  std::vector<uint8_t> canvas(kPitch * kHeight);
  const zr3::Pen pen{canvas.data(), kPitch, kWidth, kHeight, x, y};
  setup.plain.SetFontSize(0);
  setup.plain.DrawText(pen, p);
  setup.caption.DrawTextBand(pen, packed.data(), static_cast<uint32_t>(y & 31));
  setup.plain.SetFontSize(0);
  return 0;
}
