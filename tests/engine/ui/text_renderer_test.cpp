#include "engine/ui/text_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "platform/glyphs.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

constexpr uint8_t kPaper = 7;  // background that no text colour uses

// An 8-bit buffer whose rows are padded beyond their width, allocated to its exact size.
struct Canvas {
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 120;
  static constexpr int kPitch = 416;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPitch * kHeight, kPaper);

  Pen At(int x, int y) { return Pen{pixels.data(), kPitch, kWidth, kHeight, x, y}; }
  uint8_t Pixel(int x, int y) const { return pixels[y * kPitch + x]; }
  bool PaddingUntouched() const {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = kWidth; x < kPitch; ++x) {
        if (Pixel(x, y) != kPaper) return false;
      }
    }
    return true;
  }
  bool Blank() const {
    for (uint8_t p : pixels) {
      if (p != kPaper) return false;
    }
    return true;
  }
};

// A text in a buffer of exactly its own size, so reading past it is caught.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Sjis(const char* utf8) {
  const SjisLiteral* found = nullptr;
  for (const SjisLiteral* literal : AllSjisLiterals()) {
    if (std::string(literal->utf8()) == utf8) found = literal;
  }
  if (found == nullptr) ADD_FAILURE() << "no literal " << utf8;
  return found ? std::string(found->c_str(), found->size()) : std::string();
}

// Literals used below (they join the round-trip test's list).
const SjisLiteral kShortName("アレン");
const SjisLiteral kLongName("アレクサンドリア帝国の騎士団長");
const SjisLiteral kA("あ");
const SjisLiteral kI("い");
const SjisLiteral kKatakanaA("ア");
const SjisLiteral kKanji("漢字");
const SjisLiteral kKan("漢");

class TextTest : public testing::Test {
  SavedFonts saved_fonts_;

 protected:
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    ASSERT_TRUE(GothicFont.Init(GothicFaceName.c_str()));
    GothicFont.SetStaticGlyphs(KanaPreloadText.bytes());
    ASSERT_TRUE(BuildHalfWidthFont());
    renderer_.SetFont(&GothicFont);
  }

  // Packs text with its arguments and draws it at (x, y) of canvas.
  Pen Draw(Canvas& canvas, int x, int y, const std::string& text, std::vector<TextArg> args = {}) {
    std::vector<uint8_t> packed(text.size() + 1 + 8 * args.size());
    const std::vector<uint8_t> source = Bytes(text + std::string(1, '\0'));
    const PackedText p = PackText(packed.data(), packed.size(), source.data(), args.data(),
                                  static_cast<uint32_t>(args.size()));
    return renderer_.DrawText(canvas.At(x, y), p);
  }
  // The canvas of one text drawn at (8, 8) of a fresh canvas.
  Canvas Drawn(const std::string& text, std::vector<TextArg> args = {}) {
    Canvas canvas;
    Draw(canvas, 8, 8, text, std::move(args));
    return canvas;
  }

  // A text with its arguments that must draw exactly what another text draws.
  struct Alike {
    std::string text;
    std::vector<TextArg> args;
    std::string same_as;
    std::vector<TextArg> same_args = {};
  };
  void ExpectDrawnAlike(std::initializer_list<Alike> cases) {
    for (const Alike& c : cases) {
      EXPECT_EQ(Drawn(c.text, c.args).pixels, Drawn(c.same_as, c.same_args).pixels) << c.text;
    }
  }

  TextRenderer renderer_;
};

TEST_F(TextTest, SaveListLineLaysOutLevelNameAndDate) {
  for (const SjisLiteral* name : {&kShortName, &kLongName}) {
    const TextArg args[] = {7, StringArg(name->bytes()), 1999, 3, 5, 9, 4};
    const Canvas line =
        Drawn("L%.%d2 %$16%s  %d4-%d2-%d2 %d2:%d2 ", std::vector<TextArg>(args, args + 7));

    Canvas expected;
    Draw(expected, 8, 8, "L 7 ");
    Draw(expected, 8 + 32, 8, std::string(name->c_str()));
    Draw(expected, 8 + 32 + 128, 8, "  1999- 3- 5  9: 4 ");
    EXPECT_EQ(line.pixels, expected.pixels) << name->utf8();
  }
}

TEST_F(TextTest, NumberEscapesMatchTheirDigits) {
  const uint8_t byte = 200;
  const uint16_t word = 65535;
  const int32_t dword = 123456789;
  struct Case {
    const char* format;
    TextArg arg;
    const char* shown;
  };
  const Case cases[] = {
      {"%b", 1234, "234"},
      {"%w", 0, "0"},
      {"%.%w", 0, "    0"},
      {"%.%b", 105, "105"},
      {"%.%d3", 5, "  5"},
      {"%l", 0xFFFFFFFF00000000ull | 4000000000u, "294967296"},  // low 32 bits, signed
      {"%d0", 99, "0"},
      {"%d/", 99, "0"},
      {"%.%dz", 7, "         7"},  // a digit count past 10 is 10
      {"%B", ValueArg(&byte), "200"},
      {"%W", ValueArg(&word), "65535"},
      {"%.%L", ValueArg(&dword), " 123456789"},
      {"%D4", ValueArg(&dword), "6789"},
      {"%B", ValueArg(static_cast<const uint8_t*>(nullptr)), ""},  // a null pointer draws nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn(c.format, {c.arg}).pixels, Drawn(c.shown).pixels) << c.format;
  }
}

TEST_F(TextTest, EscapesGivenArgumentsOfAnotherKindDrawAndReadNothing) {
  // Each value in an allocation of its own size: reading past it is caught by the sanitizer.
  const auto byte = std::make_unique<uint8_t>(200);
  const auto word = std::make_unique<uint16_t>(0x1234);
  const auto dword = std::make_unique<uint32_t>(0x00ABCDEF);
  const uint64_t address = reinterpret_cast<uintptr_t>(kKanji.bytes());
  struct Case {
    const char* format;
    TextArg arg;
    const char* shown;
  };
  const Case cases[] = {
      {"%sA", address, "A"},  // a number is never read as a pointer
      {"%BA", address, "A"},
      {"%WA", address, "A"},
      {"%LA", address, "A"},
      {"%D3A", address, "A"},
      {"%bA", StringArg(kKanji.bytes()), "A"},  // nor a pointer drawn as a number
      {"%wA", ValueArg(byte.get()), "A"},
      {"%lA", ValueArg(dword.get()), "A"},
      {"%d4A", ValueArg(word.get()), "A"},
      {"%cA", StringArg("B"), "A"},
      {"%sA", ValueArg(byte.get()), "A"},  // a value is not a text
      {"%BA", StringArg(kKanji.bytes()), "A"},
      {"%WA", ValueArg(byte.get()), "A"},  // wider than the value
      {"%LA", ValueArg(word.get()), "A"},
      {"%D5A", ValueArg(word.get()), "A"},
      {"%BA", ValueArg(dword.get()), "239A"},  // narrower: its first bytes
      {"%WA", ValueArg(dword.get()), "52719A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn(c.format, {c.arg}).pixels, Drawn(c.shown).pixels) << c.format;
  }
  // The words after the mismatch still go to their own escapes.
  EXPECT_EQ(Drawn("%s%d2%s", {7, 42, StringArg("Z")}).pixels, Drawn("42Z").pixels);
}

TEST_F(TextTest, EscapesWithoutPackedArgumentsDrawZeroOrNothing) {
  const TextArg kanji = StringArg(kKanji.bytes());
  ExpectDrawnAlike({
      {"A%d3%s%BB%wC", {5}, "A5B0C"},
      {"%xA%", {}, "A"},  // unknown letter; a final percent sign
      {"%dzA", {}, "0A"},
      {"A%d", {}, "A"},
      {"%$99999999999%sA", {kanji}, "%$80%sA", {kanji}},
  });
}

// A string field is at most 80 columns (the screen's width): wider fields are cut to 80.
TEST_F(TextTest, StringFieldWidthStopsAtEightyColumns) {
  struct Case {
    const char* text;
    int end_x;  // the pen after the field and a half-width "A", from x = 8
  };
  const Case cases[] = {
      {"%$1%sA", 8 + 8 * 1 + 8},    {"%$79%sA", 8 + 8 * 79 + 8},
      {"%$80%sA", 8 + 8 * 80 + 8},  {"%$81%sA", 8 + 8 * 80 + 8},
      {"%$800%sA", 8 + 8 * 80 + 8}, {"%$99999999999%sA", 8 + 8 * 80 + 8},
      {"%$%sA", 8 + 16 + 16 + 8},  // no digits: no field; the pen follows the two kanji
  };
  for (const Case& c : cases) {
    Canvas canvas;
    EXPECT_EQ(Draw(canvas, 8, 8, c.text, {StringArg(kKanji.bytes())}).x, c.end_x) << c.text;
  }
}

TEST_F(TextTest, PercentEscapeDrawsAHalfWidthPercentSign) {
  Canvas expected;
  Pen pen = renderer_.DrawHalfGlyph(expected.At(8, 8), 'A', 245);
  pen = renderer_.DrawHalfGlyph(pen, '%', 245);
  renderer_.DrawHalfGlyph(pen, 'B', 245);
  EXPECT_EQ(Drawn("A%%B").pixels, expected.pixels);
}

TEST_F(TextTest, CharacterEscapeDrawsAsIfItsBytesStoodInTheText) {
  ExpectDrawnAlike({
      {"%c", {0xA082}, Sjis("あ")},
      {"%cA", {0x11}, std::string("\x11") + "A"},  // a colour byte
      {"%cA", {0x01}, std::string("\x01") + "A"},  // a new line
      {"%c\xB1", {0xA2}, Sjis("ア")},              // a kana switch
      {"%cA", {0x82}, "A"},                        // a lead byte alone
  });
}

TEST_F(TextTest, KanaBytesFollowTheSwitches) {
  ExpectDrawnAlike({
      {"\xB1", {}, Sjis("あ")},
      {"\xA2\xB1", {}, Sjis("ア")},
      {"\xA2\xA3\xB1", {}, Sjis("あ")},
      {std::string("\xDE\xDF\xA0") + "A", {}, "A"},  // drawn as nothing
  });
  Canvas half;
  renderer_.DrawHalfGlyph(half.At(8, 8), 0xB1, 245);
  EXPECT_EQ(Drawn("|\xB1").pixels, half.pixels);
  Canvas canvas;
  EXPECT_EQ(Draw(canvas, 8, 8,
                 "\xB1"
                 "A")
                .x,
            8 + 16 + 8);
}

TEST_F(TextTest, NewLinesStepByTheLineHeightOfTheSize) {
  struct Case {
    const char* size_byte;  // set by the text or, when empty, before it
    uint32_t size;
    int line_height;
  };
  for (const Case& c : {Case{"", 0, 20}, Case{"", 1, 28}, Case{"", 2, 36}, Case{"\x0E", 3, 16}}) {
    renderer_.SetFontSize(c.size);
    Canvas two_lines;
    const Pen end = Draw(two_lines, 8, 8, std::string(c.size_byte) + "X\x01\x01" + Sjis("あ"));
    EXPECT_EQ(end.y, 8 + 2 * c.line_height) << c.size;

    renderer_.SetFontSize(c.size);
    Canvas expected;
    Draw(expected, 8, 8, std::string(c.size_byte) + "X");
    Draw(expected, 8, 8 + 2 * c.line_height, Sjis("あ"));
    EXPECT_EQ(two_lines.pixels, expected.pixels) << c.size;
  }
}

TEST_F(TextTest, ControlBytesSetColoursSizesAndNewLinesAndTheOthersDoNothing) {
  // The fake 'A' inks column 1 of all its 16 rows; the renderer draws in 250 (flat) until told.
  struct Colour {
    std::string text;
    uint8_t top, bottom;  // rows 0 and 15 of the glyph
  };
  const Colour colours[] = {{"\x10"
                             "A",
                             240, 240},
                            {"\x1F"
                             "A",
                             255, 255},
                            {"\x15"
                             "A",
                             245, 222},
                            {"\x02\x03\x09\x0C\x0D\x0F"
                             "A",
                             250, 250}};
  for (const Colour& c : colours) {
    renderer_.SetColor(250 - 224);
    Canvas canvas;
    const Pen end = Draw(canvas, 8, 8, c.text);
    EXPECT_EQ(canvas.Pixel(9, 8), c.top) << int{c.text[0]};
    EXPECT_EQ(canvas.Pixel(9, 23), c.bottom) << int{c.text[0]};
    EXPECT_EQ(end.x, 16) << int{c.text[0]};
    EXPECT_EQ(end.y, 8) << int{c.text[0]};
  }
  EXPECT_EQ(renderer_.GetFontSize(), 0u) << "0x0C is no size code here";

  ExpectDrawnAlike(
      {{"X\x0A"
        "Y",
        {},
        "X\x01"
        "Y"}});
  renderer_.SetFontSize(3);
  const Canvas reset = Drawn(
      "\x0B"
      "X\x01"
      "Y");
  EXPECT_EQ(renderer_.GetFontSize(), 0u);
  EXPECT_EQ(reset.pixels, Drawn("X\x01"
                                "Y")
                              .pixels);
}

TEST_F(TextTest, ANewLineMovesBelowANestedTextThatSpannedLines) {
  struct Case {
    const char* nested;
    int lines;  // where the parent's new line puts "C", in lines below the start
  };
  for (const Case& c : {Case{"A\x01\x01"
                             "B",
                             3},
                        Case{"A\x01", 1},  // the nested text already stands at a line start
                        Case{"A\x01\x01", 2}, Case{"", 1}}) {
    Canvas canvas;
    const Pen end = Draw(canvas, 8, 8,
                         "%s\x01"
                         "C",
                         {StringArg(c.nested)});
    EXPECT_EQ(end.y, 8 + c.lines * 20) << c.nested;
    EXPECT_EQ(end.x, 8 + 8) << c.nested;
  }
}

TEST_F(TextTest, APackedNestedTextTakesItsOwnArgumentsAndAPlainOneNone) {
  const TextArg inner[] = {7, StringArg("AB")};
  const std::vector<uint8_t> format = Bytes(std::string("L%.%d2 %s") + '\0');
  std::vector<uint8_t> packed(format.size() + 8 * 2);
  const PackedText nested = PackText(packed.data(), packed.size(), format.data(), inner, 2);
  ExpectDrawnAlike({
      // The nested padding switch stays inside; the parent's next word goes to its own escape.
      {"[%s]%d3", {StringArg(nested), 5}, "[L 7 AB]5"},
      {"[%s]%d3", {StringArg("L%d2"), 5}, "[L0]5"},
  });
}

TEST_F(TextTest, NestedTextIsDrawnAtSize0AndTheParentKeepsItsSize) {
  renderer_.SetFontSize(1);
  Canvas nested;
  Draw(nested, 8, 8, "%s" + Sjis("あ"), {StringArg(kI.bytes())});
  EXPECT_EQ(GothicFont.SelectedSize(), 1u);
  EXPECT_EQ(renderer_.GetFontSize(), 1u);

  Canvas expected;
  renderer_.SetFontSize(0);
  Draw(expected, 8, 8, Sjis("い"));
  renderer_.SetFontSize(1);
  Draw(expected, 8 + 16, 8, Sjis("あ"));
  EXPECT_EQ(nested.pixels, expected.pixels);
}

TEST_F(TextTest, GradientColoursFollowTheRowsOfEachGlyphKind) {
  const uint8_t steps[3][16] = {
      {245, 245, 229, 229, 245, 245, 228, 228, 227, 227, 226, 226, 224, 224, 222, 222},
      {225, 225, 244, 244, 244, 244, 225, 225, 225, 225, 223, 223, 223, 223, 219, 219},
      {243, 243, 221, 221, 221, 221, 243, 243, 243, 243, 214, 214, 214, 214, 210, 210},
  };
  struct Case {
    uint32_t size;
    const char* text;
    int rows;
  };
  for (const Case& c : {Case{0, "\x82\xA0", 16}, Case{1, "\x82\xA0", 24}, Case{2, "\x8A\xBF", 32},
                        Case{3, "\x8A\xBF", 12}, Case{0, "A", 16}}) {
    renderer_.SetFontSize(c.size);
    renderer_.SetColor(250 - 224);
    const Canvas flat = Drawn(c.text);
    for (int colour = 245; colour >= 243; --colour) {
      renderer_.SetFontSize(c.size);
      renderer_.SetColor(colour - 224);
      const Canvas shaded = Drawn(c.text);
      int inked = 0;
      for (int y = 0; y < Canvas::kHeight; ++y) {
        for (int x = 0; x < Canvas::kWidth; ++x) {
          if (flat.Pixel(x, y) == kPaper) {
            EXPECT_EQ(shaded.Pixel(x, y), kPaper);
            continue;
          }
          ++inked;
          EXPECT_EQ(shaded.Pixel(x, y), steps[245 - colour][16 * (y - 8) / c.rows])
              << "size " << c.size << " row " << y - 8;
        }
      }
      EXPECT_GT(inked, c.rows);
    }
  }
}

class MiniFontTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // Glyph 'A': a frame of colour 5 around transparent pixels; every other glyph transparent.
    mini_.assign(4096, 16);
    uint8_t* glyph = &mini_[('A' - 0x20) * 64];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) glyph[r * 8 + c] = (r == 0 || r == 7 || c == 0) ? 5 : 16;
    }
    MiniFont = mini_.data();
  }
  void TearDown() override { MiniFont = nullptr; }
  std::vector<uint8_t> mini_;
};

TEST_F(MiniFontTest, MiniGlyphsDrawEightRowsInTheTextColour) {
  struct Case {
    const char* text;
    uint32_t size;
    int top;
  };
  for (const Case& c : {Case{"@A", 0, 8}, Case{"A", 3, 10}}) {
    renderer_.SetFontSize(c.size);
    renderer_.SetColor(0x11);  // 241, flat
    Canvas canvas;
    const Pen end = Draw(canvas, 8, 8, c.text);
    EXPECT_EQ(end.x, 16) << c.text;
    for (int y = 0; y < Canvas::kHeight; ++y) {
      for (int x = 0; x < Canvas::kWidth; ++x) {
        const int r = y - c.top, col = x - 8;
        const bool ink = r >= 0 && r < 8 && col >= 0 && col < 8 && (r == 0 || r == 7 || col == 0);
        EXPECT_EQ(canvas.Pixel(x, y), ink ? 241 : kPaper) << c.text << " " << x << "," << y;
      }
    }
  }
  renderer_.SetFontSize(0);
  renderer_.SetColor(21);  // 245: mini rows take every other gradient step
  Canvas canvas;
  Draw(canvas, 8, 8, "@A");
  EXPECT_EQ(canvas.Pixel(8, 8), 245);
  EXPECT_EQ(canvas.Pixel(8, 9), 229);
  EXPECT_EQ(canvas.Pixel(8, 15), 222);
}

TEST_F(TextTest, DrawingClipsToTheBuffer) {
  // Pieces past every edge are cut; what is visible matches the same text drawn in full.
  const std::string text = Sjis("漢字") + "ABC" + Sjis("あ");
  Canvas clipped;
  Draw(clipped, -12, -6, text);
  Draw(clipped, Canvas::kWidth - 20, Canvas::kHeight - 10, text);
  std::string long_line;
  for (int i = 0; i < 60; ++i) long_line += Sjis("漢字");
  Draw(clipped, 300, 50, long_line);
  EXPECT_TRUE(clipped.PaddingUntouched());

  Canvas full;
  Draw(full, 100, 50, text);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const int fx = x + 100 + 12, fy = y + 50 + 6;
      ASSERT_EQ(clipped.Pixel(x, y), full.Pixel(fx, fy)) << x << "," << y;
    }
  }
  EXPECT_FALSE(clipped.Blank());
}

TEST_F(TextTest, HostileTextsStayInsideTheirBuffers) {
  const std::string texts[] = {"A\x82",         "%",  "%d",   "%D", "%dz",
                               "%s%B%W%L%D3%c", "%$", "\x82", "%c", "|\x82"};
  for (const std::string& text : texts) {
    const std::vector<uint8_t> bytes = Bytes(text + std::string(1, '\0'));
    Canvas canvas;
    renderer_.DrawText(canvas.At(8, 8), bytes.data());
    EXPECT_TRUE(canvas.PaddingUntouched());

    const uint8_t* cursor = bytes.data() + text.size() - 1;
    renderer_.DrawChar(canvas.At(8, 8), &cursor);
    EXPECT_LT(cursor, bytes.data() + bytes.size() - 1);

    std::vector<uint8_t> packed(bytes.size() + 8);
    const TextArg arg = 5;
    const PackedText p = PackText(packed.data(), packed.size(), bytes.data(), &arg, 1);
    EXPECT_EQ(p.arg_count, 1u);
  }
  // A lone lead byte ends the text: "A\x82" packs as "A".
  std::vector<uint8_t> packed(16, 0xEE);
  const std::vector<uint8_t> lone = Bytes(std::string("A\x82\0", 3));
  PackText(packed.data(), packed.size(), lone.data(), nullptr, 0);
  EXPECT_EQ(packed[0], 'A');
  EXPECT_EQ(packed[1], 0);
  EXPECT_EQ(packed[2], 0xEE);
}

TEST_F(TextTest, PackTextKeepsToItsCapacityAndTheArgumentWordsAre64Bit) {
  const std::vector<uint8_t> text = Bytes(Sjis("漢字") + "%b" + std::string(1, '\0'));
  const TextArg arg = 0x0123456789ABCDEFull;
  std::vector<uint8_t> room(1 + 8 + 5);  // five text bytes: the two kanji and the "%"
  const PackedText p = PackText(room.data(), room.size(), text.data(), &arg, 1);
  ASSERT_EQ(p.arg_count, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.data())), Sjis("漢字") + "%");
  uint64_t stored = 0;
  for (int b = 7; b >= 0; --b) stored = stored << 8 | room[6 + b];
  EXPECT_EQ(stored, arg.word);

  std::vector<uint8_t> tiny(4);
  EXPECT_EQ(PackText(tiny.data(), tiny.size(), text.data(), &arg, 1).arg_count, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tiny.data())), "\x8A\xBF");
  EXPECT_EQ(PackText(nullptr, 0, text.data(), &arg, 1).bytes, nullptr);

  const std::vector<TextArg> many(kMaxTextArgs + 1, TextArg(1));
  std::vector<uint8_t> big(8 * many.size() + 8);
  EXPECT_EQ(PackText(big.data(), big.size(), text.data(), many.data(), kMaxTextArgs + 1).arg_count,
            kMaxTextArgs);
}

TEST(FormatNumber, DigitRulesAndCapacity) {
  struct Case {
    int32_t value;
    int32_t digits;
    bool unpadded;
    const char* text;
  };
  for (const Case& c :
       {Case{1234, 3, true, "234"}, Case{5, 3, false, "  5"}, Case{105, 3, false, "105"},
        Case{0, 5, false, "    0"}, Case{0, 5, true, "0"}, Case{42, 0, false, "0"},
        Case{42, -3, true, "0"}, Case{7, 99, false, "         7"}, Case{-42, 4, true, "42"},
        Case{INT32_MIN, 10, true, "2147483648"}}) {
    char buffer[12];
    FormatNumber(buffer, sizeof buffer, c.value, c.digits, c.unpadded);
    EXPECT_STREQ(buffer, c.text) << c.value << " " << c.digits;
  }
  char two[2] = {'x', 'x'};
  FormatNumber(two, sizeof two, 0, 0, true);  // "0" needs both bytes of a 0-digit buffer
  EXPECT_STREQ(two, "0");
  FormatNumber(two, sizeof two, 123, 3, true);
  EXPECT_EQ(two[1], 0);
}

class CaptionTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    caption_.SetFont(&GothicFont);
  }
  LargeTextRenderer caption_;
};

TEST_F(CaptionTest, EachBandDrawsItsEightRowsOfTheGlow) {
  const std::vector<uint8_t> text = Bytes(Sjis("漢") + std::string(1, '\0'));
  Canvas band0;
  caption_.DrawTextBand(band0.At(8, 8), text.data(), 0);
  EXPECT_TRUE(band0.Blank());  // the glyph's top row lands on row 8

  for (uint32_t band : {4u, 8u, 20u, 28u}) {
    Canvas canvas;
    caption_.DrawTextBand(canvas.At(8, 8), text.data(), band);
    int inked = 0;
    for (int y = 0; y < Canvas::kHeight; ++y) {
      for (int x = 0; x < Canvas::kWidth; ++x) {
        if (canvas.Pixel(x, y) == kPaper) continue;
        ++inked;
        EXPECT_GE(y, 8 + static_cast<int>(band));
        EXPECT_LT(y, 8 + static_cast<int>(band) + 8);
        EXPECT_LT(x, 8 + 48);
        const uint8_t v = canvas.Pixel(x, y);
        EXPECT_TRUE(v == 255 || (v >= 117 && v <= 127)) << int(v);
      }
    }
    EXPECT_GT(inked, 0) << band;
  }
  // Column 1 of every glyph row is inked by the fake rasteriser: at the glyph's top-left the
  // sum is 3 + the pixel below (1) + the pixel to the right (0 or 1), on the band's row 0.
  Canvas band8;
  caption_.DrawTextBand(band8.At(8, 8), text.data(), 8);
  EXPECT_TRUE(band8.Pixel(8 + 1, 8 + 8) == 126 || band8.Pixel(8 + 1, 8 + 8) == 127);
  EXPECT_EQ(caption_.GetFontSize(), 1u);
}

// The glow of a glyph pixel: 3 x the pixel plus its four neighbours (0..7); a sum above 1 is
// drawn, on row r of the slice, in 122 + (sum - r) while that is at most 127, else in 255.
uint8_t GlowShade(int sum, int r) {
  if (sum <= 1) return kPaper;
  return sum - r <= 5 ? static_cast<uint8_t>(122 + sum - r) : 255;
}

TEST_F(CaptionTest, GlowShadesEachPixelByItsNeighbourSumAndItsRowInTheSlice) {
  // The plain 24-pixel glyph the glow is made from, one bit a pixel, three bytes a row.
  GothicFont.SelectSize(1);
  const uint8_t* plain = GothicFont.GetGlyphPlain(0x8ABF);
  const std::vector<uint8_t> glyph(plain, plain + 24 * 3);
  GothicFont.SelectSize(0);
  auto ink = [&](int row, int col) {
    if (row < 0 || row >= 24 || col < 0 || col >= 24) return 0;
    return (glyph[row * 3 + col / 8] >> (7 - col % 8)) & 1;
  };
  // The glyph's top row lands on output row 8: slice row r of a band shows glyph row band + r - 8.
  auto sum_at = [&](int row, int col) {
    return 3 * ink(row, col) + ink(row - 1, col) + ink(row + 1, col) + ink(row, col - 1) +
           ink(row, col + 1);
  };
  const std::vector<uint8_t> text = Bytes(Sjis("漢") + std::string(1, '\0'));
  int sums_of_two = 0, shades_of_127 = 0, whites = 0;
  for (int band : {0, 3, 8, 16, 24, 32}) {
    Canvas canvas;
    caption_.DrawTextBand(canvas.At(8, 8), text.data(), static_cast<uint32_t>(band));
    for (int y = 0; y < Canvas::kHeight; ++y) {
      for (int x = 0; x < Canvas::kWidth; ++x) {
        const int r = y - 8 - band, col = x - 8;
        uint8_t want = kPaper;
        if (r >= 0 && r < 8 && col >= 0 && col < 48) {
          const int sum = sum_at(band + r - 8, col);
          want = GlowShade(sum, r);
          sums_of_two += sum == 2;
          shades_of_127 += sum > 1 && sum - r == 5;
          whites += want == 255;
        }
        ASSERT_EQ(canvas.Pixel(x, y), want) << "band " << band << " at " << x << ", " << y;
      }
    }
  }
  // The glyph reaches every edge of the rule.
  EXPECT_GT(sums_of_two, 0);
  EXPECT_GT(shades_of_127, 0);
  EXPECT_GT(whites, 0);
}

TEST_F(CaptionTest, BandsWalkASequenceOfTextsAndHalfWidthCharactersAreNotBanded) {
  const std::vector<uint8_t> lines = Bytes(std::string("AB\0\x82\0C\0", 7));
  Canvas canvas;
  const uint8_t* next = caption_.DrawTextBand(canvas.At(8, 8), lines.data(), 8);
  EXPECT_EQ(next, lines.data() + 3);
  next = caption_.DrawTextBand(canvas.At(8, 8), next, 8);
  EXPECT_EQ(next, lines.data() + 5);
  next = caption_.DrawTextBand(canvas.At(8, 8), next, 8);
  EXPECT_EQ(next, lines.data() + 7);

  Canvas half;
  caption_.DrawTextBand(half.At(8, 8), lines.data(), 30);
  Canvas expected;
  Draw(expected, 8, 8, "AB");  // the same 8 x 16 glyphs, whole
  EXPECT_EQ(half.pixels, expected.pixels);
}

}  // namespace
}  // namespace zr3
