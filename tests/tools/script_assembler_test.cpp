/*
 * Pins the exact bytes that the script assembler emits and the listing that the disassembler
 * prints for them. The assembler cases build instructions one at a time through Encode, or as a
 * block through Op, Put, Bind and Finish, where labels stand in for offsets until Finish. Expr and
 * EncodeScriptText are checked alone as well, since their bytes become operands inside
 * instructions. The disassembler cases run the other way, from bytes to text, partly on blocks the
 * assembler has just built. Refused input is expected to throw std::invalid_argument, while
 * undecodable bytes give an empty result or a closing line in the listing.
 */
#include "tools/script_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/script_disassembler.h"

namespace zr3::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// Goto takes bytes 0 to 2 and Call bytes 3 to 5, so the forward label resolves to 6, where End
// stands, and the backward one to 0. Both offsets are stored low byte first.
TEST(ScriptAssembler, LabelsAreFixedUpForwardAndBackward) {
  ScriptAssembler as;
  const Label top = as.Here();
  const Label ahead = as.NewLabel();
  as.Op("Goto", {ahead});
  as.Op("Call", {top});
  as.Bind(ahead);
  as.End();
  EXPECT_EQ(as.Finish(), (Bytes{2, 0x06, 0x00, 7, 0x00, 0x00, 0}));
}

// A label must be bound exactly once before Finish. Here returns a label that is already bound, so
// binding it again is refused, as is binding a default Label that no assembler handed out.
TEST(ScriptAssembler, LabelMisuseIsRefused) {
  ScriptAssembler as;
  const Label never = as.NewLabel();
  as.Op("Goto", {never});
  EXPECT_THROW(as.Finish(), std::invalid_argument);
  EXPECT_THROW(as.Bind(Label{}), std::invalid_argument);
  const Label twice = as.Here();
  EXPECT_THROW(as.Bind(twice), std::invalid_argument);

  // The Goto takes 3 bytes and the zeros 0x10000, so the label lands at 0x10003, which does not
  // fit the two-byte offset field.
  ScriptAssembler far;
  const Label end = far.NewLabel();
  far.Op("Goto", {end});
  far.Zeros(0x10000);
  far.Bind(end);
  EXPECT_THROW(far.Finish(), std::invalid_argument);

  // Encode works without an assembler instance, so there is no later Finish that could fill in a
  // label.
  EXPECT_THROW(ScriptAssembler::Encode("Goto", {Label{0}}), std::invalid_argument);
}

// Each case checks a fragment of the message as well as the throw, so an operand refused for a
// different reason still fails the test. Operand numbers in the messages count from 1.
TEST(ScriptAssembler, OperandsAreCheckedAgainstTheOpcodeTable) {
  const auto fails_with = [](const char* opcode, std::vector<Arg> args, const std::string& what) {
    try {
      ScriptAssembler::Encode(opcode, std::move(args));
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
      return;
    }
    // Reached when Encode returned normally, because the catch block leaves the lambda.
    ADD_FAILURE() << opcode << " was accepted";
  };
  fails_with("ChangeMap", {1, 2, 3}, "ChangeMap), operand 4: missing");
  fails_with("ChangeMap", {1, 2, 3, 4, 5}, "1 operands too many");
  fails_with("ChangeMap", {256, 2, 3, 4}, "256 is outside 0..255");
  fails_with("ChangeMap", {1, 0x10000, 3, 4}, "operand 2: 65536 is outside 0..65535");
  fails_with("ChangeMap", {1, Text{"x"}, 3, 4}, "a number is expected");
  // An expression operand has to finish with an ending operator, whereas the Wait operand below is
  // a single token and refuses even a trailing End.
  fails_with("Expr", {Expr().Imm(5)}, "no end operator");
  fails_with("Wait", {Expr().Imm(1).Imm(2)}, "one operand token");
  fails_with("Wait", {Expr().Imm(1).End()}, "one operand token");
  // A zero first byte announces a second one; OperandForms shows the accepted pair 0, 0x04.
  fails_with("ClearSystemBits", {0}, "second byte");
  fails_with("Choice", {1, 2, 3, 4, Choices{}}, "needs a text");
  fails_with("Choice", {1, 2, 3, 4, Choices{{"a", ""}}}, "empty");
  // The {nl} code encodes to 0x01, the byte that separates the lines of a choice, so inside a line
  // it would split the text.
  fails_with("Choice", {1, 2, 3, 4, Choices{{"a{nl}b"}}}, "0x00 or 0x01");
  fails_with("Bogus", {}, "no opcode is named Bogus");
  EXPECT_THROW(ScriptAssembler::Encode(149), std::invalid_argument);
  EXPECT_THROW(ScriptAssembler::Encode(0), std::invalid_argument);
}

// Values up to 0x5F are their own token. From 0x60 on, the byte would collide with operators such
// as End (0x60), so the value follows a 0xC0 prefix as a little-endian word.
TEST(ScriptAssembler, ExpressionTokens) {
  EXPECT_EQ(Expr().Imm(0x5F).Bytes(), (Bytes{0x5F}));
  EXPECT_EQ(Expr().Imm(0x60).Bytes(), (Bytes{0xC0, 0x60, 0x00}));
  EXPECT_EQ(Expr().Imm(0xFFFF).Bytes(), (Bytes{0xC0, 0xFF, 0xFF}));
  EXPECT_THROW(Expr().Imm(0x10000), std::invalid_argument);
  EXPECT_EQ(Expr().Var8(0x0728).Bytes(), (Bytes{0x80, 0x07, 0x28}));  // big-endian
  // The 32-bit form sets bit 15 of the address: 0x0010 becomes 0x8010. That is why addresses from
  // 0x8000 up are refused below.
  EXPECT_EQ(Expr().Var32(0x0010).Bytes(), (Bytes{0x80, 0x80, 0x10}));
  // References use the 0xC0 prefix with the address low byte first, the reverse of the variable
  // reads above. Ref32 again sets bit 15, so 0x0104 is stored as 04 81.
  EXPECT_EQ(Expr().Ref8(0x0104).Bytes(), (Bytes{0xC0, 0x04, 0x01}));
  EXPECT_EQ(Expr().Ref32(0x0104).Bytes(), (Bytes{0xC0, 0x04, 0x81}));
  EXPECT_THROW(Expr().Var8(0x8000), std::invalid_argument);
  EXPECT_EQ(Expr().Flag(100).Bytes(), (Bytes{0xC0, 100, 0, 0x61}));
  EXPECT_EQ(Expr().Imm(1).Op(ExprOp::Drop).End().Bytes(), (Bytes{1, 0x7C, 0x60}));

  // Two operands alone do not end an expression. Each operator is applied to a copy, so the shared
  // prefix stays unchanged from one check to the next.
  Expr assignment = Expr().Ref8(1).Imm(2);
  EXPECT_FALSE(assignment.Ended());
  for (ExprOp op : {ExprOp::Set, ExprOp::OrSet, ExprOp::End}) {
    EXPECT_TRUE(Expr(assignment).Op(op).Ended());
  }
  EXPECT_FALSE(Expr(assignment).Op(ExprOp::Call).Ended());
  // A call embeds a whole encoded instruction after operator 0x7B: 50 is the opcode of Random and
  // 6 its operand.
  EXPECT_EQ(Expr().Imm(1).Call(ScriptAssembler::Encode("Random", {6})).Bytes(),
            (Bytes{1, 0x7B, 50, 6}));
}

// Characters go through CP932, so the hiragana takes two bytes and the half-width katakana one. A
// newline and {nl} give the same byte, {x7F} inserts a raw byte and a doubled brace stands for one
// literal brace.
TEST(ScriptAssembler, TextsBecomeCp932WithControlCodes) {
  EXPECT_EQ(EncodeScriptText("あA"), (Bytes{0x82, 0xA0, 'A'}));
  EXPECT_EQ(EncodeScriptText("ｱ"), (Bytes{0xB1}));
  EXPECT_EQ(EncodeScriptText("a\nb{page}{size3}{colour31}{x7F}{{"),
            (Bytes{'a', 1, 'b', 2, 14, 31, 0x7F, '{'}));
  EXPECT_EQ(EncodeScriptText("{nl}{home}{clear}{clearnext}{item}{gold}{r}{amount}{wait}"),
            (Bytes{1, 3, 4, 5, 6, 7, 8, 9, 13}));
  EXPECT_EQ(EncodeScriptText("{colour15}"), (Bytes{15}));
  // 14 and 32 lie just outside the accepted colours 15 to 31; a colour is stored as its own
  // number, and byte 14 is already what {size3} produces.
  for (const char* bad : {"{colour14}", "{colour32}", "{colour1x}", "{colour}", "{nosuch}"}) {
    EXPECT_THROW(EncodeScriptText(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(EncodeScriptText("{page"), std::invalid_argument);
  EXPECT_THROW(EncodeScriptText("{xG0}"), std::invalid_argument);
  EXPECT_THROW(EncodeScriptText("😀"), std::invalid_argument);
}

TEST(ScriptAssembler, OperandForms) {
  // Colours are written blue, red, green: pure red is 0x00, 0xFF, 0x00.
  EXPECT_EQ(ScriptAssembler::Encode("FlashColour", {0x0000FF}), (Bytes{105, 0x00, 0xFF, 0x00}));
  // The number is 0xBBGGRR: blue 0x12, green 0x34 and red 0x56 come out in the order 12 56 34.
  EXPECT_EQ(ScriptAssembler::Encode("Tint", {0x123456}), (Bytes{130, 0x12, 0x56, 0x34}));
  EXPECT_EQ(ScriptAssembler::Encode("ClearSystemBits", {0x01}), (Bytes{84, 0x01}));
  EXPECT_EQ(ScriptAssembler::Encode("ClearSystemBits", {0, 0x04}), (Bytes{84, 0x00, 0x04}));
  // The lines of a choice are joined by 0x01 and closed by 0x00, which is why neither byte may
  // occur in a line's text.
  EXPECT_EQ(ScriptAssembler::Encode("Choice", {1, 2, 3, 4, Choices{{"A", "BC"}}}),
            (Bytes{59, 1, 2, 3, 4, 'A', 0x01, 'B', 'C', 0x00}));
  EXPECT_EQ(ScriptAssembler::Encode("Message", {Text{"A{page}"}}), (Bytes{15, 'A', 2, 0}));
  EXPECT_EQ(ScriptAssembler::Encode("Wait", {Expr().Var8(0x10)}), (Bytes{8, 0x80, 0x00, 0x10}));
  // A plain number given for an expression operand is encoded like Imm, so 0x60 takes the wide
  // form here too.
  EXPECT_EQ(ScriptAssembler::Encode("Wait", {0x60}), (Bytes{8, 0xC0, 0x60, 0x00}));
  // After the expression (1, 0x60) come four little-endian words: 1 and 1 for the case count and
  // the case value, 0x10 for its target and 0x20 for the default.
  EXPECT_EQ(ScriptAssembler::Encode(
                "Switch", {Expr().Imm(1).End(), Cases{{{1, uint16_t{0x10}}}, uint16_t{0x20}}}),
            (Bytes{3, 1, 0x60, 1, 0, 1, 0, 0x10, 0, 0x20, 0}));
  EXPECT_EQ(ScriptAssembler::Encode("SetBattleActor", {6, 0x1234, 0}),
            (Bytes{144, 6, 0x34, 0x12, 0}));
  EXPECT_EQ(ScriptAssembler::Encode("ShowHex", {1, 2, Expr().Imm(3).End()}).front(), 107);
}

// Size is read after each Put, so the differences give the record sizes: 0x20, 0x20, 0x12 and 0x12
// bytes. The frame label, bound at 0x64, has to be patched into two different records.
TEST(ScriptAssembler, BlockRecordsHaveTheirSizesAndLabels) {
  ScriptAssembler as;
  const Label frame = as.NewLabel();
  MapScriptHeader header;
  header.chips = 0x1000;
  header.frame_script = frame;
  header.actor_count = 7;
  as.Put(header);
  EXPECT_EQ(as.Size(), 0x20u);
  as.Put(EntranceRecord{});
  EXPECT_EQ(as.Size(), 0x40u);
  as.Put(NpcPlacement{});
  EXPECT_EQ(as.Size(), 0x52u);
  as.Put(EventArea{.script = frame});
  EXPECT_EQ(as.Size(), 0x64u);
  as.Bind(frame);
  as.End();
  const Bytes block = as.Finish();
  EXPECT_EQ(block[0x00], 0x00);
  EXPECT_EQ(block[0x01], 0x10);
  EXPECT_EQ(block[0x0E], 0x64);  // frame script offset
  EXPECT_EQ(block[0x12], 7);     // actor count
  // The event area starts at 0x52, so its script field lies 0x10 bytes into the record.
  EXPECT_EQ(block[0x62], 0x64);  // the event area's script

  ScriptAssembler battle;
  battle.Put(BattleDataHeader{.music = 9});
  EXPECT_EQ(battle.Size(), 0x0Au);
  MonsterRecord monster;
  monster.max_hp = 0x01020304;
  monster.behaviour = 0xBEEF;
  monster.body_height = 0x55;
  monster.experience = 0x4242;
  monster.reward_r = 0xCAFEF00D;
  battle.Put(monster);
  const Bytes b = battle.Finish();
  // The header takes 10 bytes and the monster record 56. The checks below sample single bytes of
  // multi-byte fields, which fixes both field offsets and low-byte-first order.
  ASSERT_EQ(b.size(), 0x0Au + 56);
  const uint8_t* m = b.data() + 0x0A;
  EXPECT_EQ(m[0x04], 0x04);
  EXPECT_EQ(m[0x07], 0x01);
  EXPECT_EQ(m[0x24], 0xEF);
  EXPECT_EQ(m[0x27], 0x55);
  EXPECT_EQ(m[0x2A], 0x42);
  EXPECT_EQ(m[0x34], 0x0D);
  EXPECT_EQ(m[0x37], 0xCA);
}

// The offsets follow from the encoded sizes: If takes 9 bytes (opcode, 3 for the variable, 3
// single-byte tokens, 2 for the label), so Message starts at 0x0009. Ref32 is listed as the
// immediate 0x8104, because both have the same encoding.
TEST(ScriptDisassembler, ListsInstructionsReadably) {
  ScriptAssembler as;
  const Label done = as.NewLabel();
  as.Op("If", {Expr().Var8(0x0728).Imm(3).Op(ExprOp::Eq).End(), done});
  as.Op("Message", {Text{"あ{page}"}});
  as.Op("ActorPattern", {255, 2});
  as.Op("Expr", {Expr().Ref32(0x104).Imm16(500).Op(ExprOp::AddSet)});
  as.Op("SetSystemBits", {0, 0x10});
  as.Bind(done);
  as.End();
  EXPECT_EQ(Disassemble(as.Finish()),
            "0x0000  If [b[0x0728] 3 == end] @0x001C\n"
            "0x0009  Message \"あ{page}\"\n"
            "0x000E  ActorPattern self 2\n"
            "0x0011  Expr [#0x8104 #0x01F4 +=]\n"
            "0x0019  SetSystemBits switches 0x10\n"
            "0x001C  End\n");
}

// SkipWord takes three bytes, then 149 (0x95) ends the listing, and the zero after it is not
// listed. DecodeInstruction gives no value for a cut-off operand, a text without its terminator or
// an offset past the end.
TEST(ScriptDisassembler, StopsAtBytesThatDoNotDecode) {
  const Bytes bytes = {6, 1, 0, 149, 0};
  EXPECT_EQ(Disassemble(bytes),
            "0x0000  SkipWord 1\n0x0003  byte 0x95: no instruction decodes here\n");
  EXPECT_FALSE(DecodeInstruction(Bytes{6, 1}, 0).has_value());
  EXPECT_FALSE(DecodeInstruction(Bytes{15, 'a'}, 0).has_value());
  EXPECT_FALSE(DecodeInstruction(Bytes{6}, 5).has_value());
}

}  // namespace
}  // namespace zr3::tools
