// The text renderer: CP932 text with escapes, control bytes and kana switches, drawn into 8-bit
// pixel buffers from a Font, the built-in 8 x 16 half-width font and the 8 x 8 MiniFont.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "engine/ui/font.h"

namespace zr3 {

class SjisLiteral;

// A position in an 8-bit pixel buffer (pixel (x, y) at bits + y * pitch + x). Drawing clips
// to width x height wherever the pen stands, so a pen may run past the buffer's edges.
struct Pen {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;

  Pen At(int32_t px, int32_t py) const {
    Pen pen = *this;
    pen.x = px;
    pen.y = py;
    return pen;
  }
  Pen Right(int32_t dx) const { return At(x + dx, y); }
  bool operator==(const Pen&) const = default;
};
// A pen at (x, y) of the 640 x 480 surface locked with LockSurface; it draws nothing while no
// surface is locked.
Pen LockedPen(int32_t x, int32_t y);

// What an argument word stands for. An escape takes only its own kind: a pointer escape given
// a number, or a number escape given a pointer, draws nothing and reads nothing.
enum class TextArgKind : uint8_t { Number, Text, Byte, Word, Dword, Packed };

// An argument of a packed text: a number (any integer converts to one) or a pointer made by
// StringArg or ValueArg, which records what the pointer may be read as.
struct TextArg {
  uint64_t word = 0;
  TextArgKind kind = TextArgKind::Number;

  constexpr TextArg() = default;
  template <std::integral T>
  constexpr TextArg(T number) : word(static_cast<uint64_t>(number)) {}
  constexpr TextArg(uint64_t w, TextArgKind k) : word(w), kind(k) {}
};

struct PackedText;

// %s: a zero-terminated text, drawn as a plain text (escapes inside it find no arguments).
TextArg StringArg(const uint8_t* text);
TextArg StringArg(const char* text);
// %s: a packed text, drawn with its own arguments. The text must outlive the drawing, so a
// temporary is refused.
TextArg StringArg(const PackedText& text);
TextArg StringArg(const PackedText&& text) = delete;
// %B, %W, %L and %D: a value of 8, 16 or 32 bits read through its pointer. An escape reads no
// more bytes than the value has (%B any of them, %W a 16- or 32-bit value, %L and %D a 32-bit
// value).
template <std::integral T>
TextArg ValueArg(const T* value) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "an 8, 16 or 32-bit value");
  constexpr TextArgKind kind = sizeof(T) == 1   ? TextArgKind::Byte
                               : sizeof(T) == 2 ? TextArgKind::Word
                                                : TextArgKind::Dword;
  return {reinterpret_cast<uintptr_t>(value), kind};
}

constexpr uint32_t kMaxTextArgs = 16;

// A text and the argument words of its escapes: the CP932 bytes, a terminating zero, then
// arg_count 64-bit little-endian words without alignment, whose kinds travel with the text.
// A plain string is a packed text without arguments; escapes never read more words than were
// packed.
struct PackedText {
  const uint8_t* bytes = nullptr;
  uint32_t arg_count = 0;
  std::array<TextArgKind, kMaxTextArgs> kinds{};

  PackedText() = default;
  PackedText(const uint8_t* text) : bytes(text) {}
  PackedText(const char* text) : bytes(reinterpret_cast<const uint8_t*>(text)) {}
  PackedText(const SjisLiteral& text);
};

// Copies text (up to its terminator; a lead byte without its trail ends it) and count
// arguments (at most kMaxTextArgs) into destination, which holds capacity bytes. When they do
// not fit, the text is cut at a character boundary, and the words are dropped only when even
// an empty text would not leave room for them. Returns the packed text in destination (empty
// when capacity is 0).
PackedText PackText(uint8_t* destination, size_t capacity, const uint8_t* text, const TextArg* args,
                    uint32_t count);

bool IsSjisLeadByte(uint8_t byte);

// The decimal text of value in at most digits characters (clamped to 0..10; 0 or less gives
// "0"), its lowest digits when longer. Unpadded: only significant digits; padded: exactly
// digits characters, blanks in place of leading zeros. Negative values show their magnitude.
// Writes at most capacity bytes, the terminating zero included.
void FormatNumber(char* buffer, size_t capacity, int32_t value, int32_t digits, bool unpadded);

// Palette index of row step 0..15 of a glyph drawn in colour: 245, 244 and 243 have gradients.
uint8_t GradientColour(uint32_t colour, int step);

// The built-in half-width font: 16 rows of one byte for every byte value (blank outside
// 0x20..0xDF). Built on first use, or at start-up by BuildHalfWidthFont, from the Gothic face.
const uint8_t* HalfWidthGlyph(uint8_t character);
bool BuildHalfWidthFont();

class TextRenderer {
 public:
  TextRenderer() = default;
  virtual ~TextRenderer() = default;

  void SetFont(Font* font);
  void SetFontSize(uint32_t size);  // 0..3; other values are ignored
  uint32_t GetFontSize() const { return size_; }
  void SetColor(uint32_t code) { colour_ = code + 224; }
  uint32_t Colour() const { return colour_; }
  void SetKanaMode(uint32_t mode) { kana_mode_ = mode; }
  uint32_t KanaMode() const { return kana_mode_; }

  // Draws a whole packed text; returns the pen after it. Colour and size stay as the text set
  // them.
  virtual Pen DrawText(Pen pen, PackedText text);
  // The same for a text without escapes: a percent sign is drawn as a character.
  Pen DrawPlainText(Pen pen, const uint8_t* text);
  // The full-width glyph of the two bytes at pair.
  virtual Pen DrawWideGlyph(Pen pen, const uint8_t* pair, uint32_t colour);

  // Draws the character at *cursor; for a two-byte character the cursor moves to the trail
  // byte (the caller steps past it). A lead byte followed by the zero byte draws nothing and
  // leaves the cursor on the lead byte.
  Pen DrawChar(Pen pen, const uint8_t** cursor);
  Pen DrawControl(Pen pen, uint8_t code);
  Pen DrawHalfGlyph(Pen pen, uint8_t character, uint32_t colour);

 protected:
  uint32_t colour_ = 245;
  uint32_t kana_mode_ = 0;  // 0 hiragana, 1 katakana, 2 half-width, 3 mini font
  uint8_t unpadded_ = 1;
  uint32_t string_width_ = 0;  // 8-pixel columns of the next %s; 0 none
  Pen line_start_;
  const uint8_t* next_arg_ = nullptr;
  uint32_t args_left_ = 0;
  const TextArgKind* next_kind_ = nullptr;
  Font* font_ = nullptr;
  uint32_t size_ = 0;

 private:
  Pen DrawTextWith(Pen pen, PackedText text, bool escapes);
  // False when the text ends inside the escape; the cursor is left on the escape's last byte.
  bool DrawEscape(Pen* pen, const uint8_t** cursor);
  bool NextArg(TextArg* arg);
  Pen DrawNumber(Pen pen, int32_t value, int32_t digits);
  Pen DrawArgString(Pen pen, PackedText text);
};

// Caption text: full-width glyphs at size 1 with a glow, drawn in eight-row bands.
class LargeTextRenderer : public TextRenderer {
 public:
  LargeTextRenderer() { size_ = 2; }

  Pen DrawWideGlyph(Pen pen, const uint8_t* pair, uint32_t colour) override;
  // Draws text at size 1, only the rows band .. band + 7 of its glyphs; returns the byte after
  // the text's terminator.
  virtual const uint8_t* DrawTextBand(Pen pen, const uint8_t* text, uint32_t band);

 protected:
  uint32_t band_ = 0;
};

extern TextRenderer ScreenText;        // text outside windows, in GothicFont
extern LargeTextRenderer CaptionText;  // full-screen captions, in MinchoFont

// Start-up: the program's literals, both fonts with the resident kana, the two global
// renderers and the half-width font. False when a font could not be set up.
bool InitFonts();

}  // namespace zr3
