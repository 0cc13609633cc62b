#include "engine/ui/sjis.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text_renderer.h"
#include "platform/text_encoding.h"

namespace zr3 {
namespace {

TEST(SjisLiterals, EveryLiteralRoundTripsThroughCp932) {
  ASSERT_TRUE(ConvertSjisLiterals());
  ASSERT_GE(AllSjisLiterals().size(), 6u);
  for (const SjisLiteral* literal : AllSjisLiterals()) {
    ASSERT_TRUE(literal->valid()) << literal->utf8();
    const std::string cp932(literal->c_str(), literal->size());
    EXPECT_EQ(platform::Cp932ToUtf8(cp932), literal->utf8());
  }
}

// A literal that lives in a function leaves the registry at its end: converting every literal
// afterwards reads only live ones (AddressSanitizer would catch a read of the ended one).
TEST(SjisLiterals, ALiteralThatEndsLeavesTheRegistry) {
  const size_t before = AllSjisLiterals().size();
  {
    const SjisLiteral local("ようこそ");
    ASSERT_EQ(AllSjisLiterals().size(), before + 1);
    EXPECT_TRUE(local.valid());
  }
  EXPECT_EQ(AllSjisLiterals().size(), before);
  EXPECT_TRUE(ConvertSjisLiterals());
}

TEST(SjisLiterals, KanaTablesAndPreloadTextAreTwoByteCharacters) {
  struct Case {
    const SjisLiteral& text;
    size_t characters;
  };
  for (const Case& c :
       {Case{KatakanaTable, 61}, Case{HiraganaTable, 61}, Case{KanaPreloadText, 165}}) {
    ASSERT_EQ(c.text.size(), 2 * c.characters) << c.text.utf8();
    for (size_t i = 0; i < c.text.size(); i += 2) EXPECT_TRUE(IsSjisLeadByte(c.text.bytes()[i]));
  }
  EXPECT_STREQ(GothicFaceName.c_str(),
               "\x82l\x82r \x83S\x83V\x83"
               "b\x83N");
  // Byte 0xB1 (half-width ア) stands for あ and ア; 0xB0 is the long-vowel mark in both.
  EXPECT_EQ(std::string(HiraganaTable.c_str() + 2 * (0xB1 - 0xA1), 2), "\x82\xA0");
  EXPECT_EQ(std::string(KatakanaTable.c_str() + 2 * (0xB1 - 0xA1), 2), "\x83\x41");
  EXPECT_EQ(std::string(HiraganaTable.c_str() + 2 * (0xB0 - 0xA1), 2), "\x81\x5B");
  EXPECT_EQ(std::string(KatakanaTable.c_str() + 2 * (0xDD - 0xA1), 2), "\x83\x93");
}

}  // namespace
}  // namespace zr3
