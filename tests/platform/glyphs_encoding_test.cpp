/*
 * Checks conversion between UTF-8 and CP932 in both directions, and the lookup of one CP932 code's
 * Unicode code point. Input that cannot be converted has to give an empty optional, not a
 * substitute character.
 */
#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

TEST(Cp932, ConvertsBothWaysIncludingTheNecAndIbmRows) {
  struct Case {
    const char* utf8;
    const char* cp932;
  };
  // The single-byte 0xB1 sits in a literal of its own because a hex escape would otherwise swallow
  // the following A as another digit.
  for (const Case& c : {Case{"あ", "\x82\xA0"}, Case{"Ⅲ", "\x87\x56"}, Case{"纊", "\xFA\x5C"},
                        Case{"～－", "\x81\x60\x81\x7C"},
                        Case{"ｱA\\",
                             "\xB1"
                             "A\\"},
                        Case{"ゾルテア Ⅲ", "\x83\x5D\x83\x8B\x83\x65\x83\x41\x20\x87\x56"}}) {
    EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
  }
  // Tested in this direction only: two codes decode to this character, and encoding picks 0xFA5C,
  // as the table above shows.
  EXPECT_EQ(platform::Cp932ToUtf8("\xED\x40"), "纊");  // the NEC-selected copy of the IBM row
}

TEST(Cp932, RefusesWhatHasNoCounterpart) {
  EXPECT_EQ(platform::Utf8ToCp932("😀"), std::nullopt);
  EXPECT_EQ(platform::Utf8ToCp932("\xE3\x81"), std::nullopt);  // cut-short UTF-8
  EXPECT_EQ(platform::Cp932ToUtf8("\x82"), std::nullopt);      // a lone lead byte
  EXPECT_EQ(platform::Cp932ToUtf8("\x82\x20"), std::nullopt);
}

TEST(Cp932, CodePointsOfSingleCharacters) {
  struct Case {
    uint16_t code;
    std::optional<char32_t> point;
  };
  // 0x81 is a lead byte alone, 0x8220 has a trail byte below 0x40, and 0x4142 is two single-byte
  // characters, not one code.
  for (const Case& c : {Case{0x41, U'A'}, Case{0xB1, U'\uFF71'}, Case{0x82A0, U'\u3042'},
                        Case{0x8160, U'\uFF5E'}, Case{0x81, std::nullopt}, Case{0x80, std::nullopt},
                        Case{0x8220, std::nullopt}, Case{0x4142, std::nullopt}}) {
    EXPECT_EQ(platform::Cp932CodePoint(c.code), c.point) << std::hex << c.code;
  }
}

}  // namespace
