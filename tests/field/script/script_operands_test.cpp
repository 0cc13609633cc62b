#include "field/script/script_operands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "field/script/script.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/script_assembler.h"
#include "tools/script_disassembler.h"
#include "tools/script_opcodes.h"

namespace zr3 {
namespace {

using tools::Arg;
using tools::Expr;
using tools::ExprOp;
using tools::OperandKind;
using tools::ScriptAssembler;

constexpr uint8_t kSentinel = 0;
constexpr uint16_t kOut = 0x2CC;

// Operands of every kind in a short form (form 0) and a long one (form 1).
void AppendSample(std::vector<Arg>& args, OperandKind kind, int form) {
  const bool long_form = form == 1;
  switch (kind) {
    case OperandKind::Byte:
      args.push_back(long_form ? 255 : 7);
      break;
    case OperandKind::Actor:
      args.push_back(long_form ? 3 : 255);
      break;
    case OperandKind::Word:
      args.push_back(long_form ? 0 : 0x1234);
      break;
    case OperandKind::Target:
    case OperandKind::Offset:
      args.push_back(long_form ? 0xFFFF : 0x10);
      break;
    case OperandKind::Colour:
      args.push_back(long_form ? 0xFFFFFF : 0x0000FF);
      break;
    case OperandKind::Token:
      if (long_form) {
        args.push_back(Expr().Var32(0x10));
      } else {
        args.push_back(5);
      }
      break;
    case OperandKind::Expr:
      if (long_form) {
        args.push_back(Expr()
                           .Ref32(kOut)
                           .Var8(0x10)
                           .Call(ScriptAssembler::Encode("SkipWord", {7}))
                           .Op(ExprOp::Drop)
                           .Op(ExprOp::Set));
      } else {
        args.push_back(Expr().Imm(5).End());
      }
      break;
    case OperandKind::Message:
      // After the half-width switch a lead byte stands alone, so 0x81 0x00 ends the text.
      args.push_back(tools::Text{long_form ? "こんにちは{nl}{page}{item}ｱ|{x81}" : "A"});
      break;
    case OperandKind::Line:
      args.push_back(tools::Text{long_form ? "{colour20}長い名前です" : "名前"});
      break;
    case OperandKind::Caption:
      args.push_back(tools::Text{long_form ? "一行目\n二行目" : "一行"});
      break;
    case OperandKind::Choices:
      args.push_back(long_form ? tools::Choices{{"はい", "いいえ", "どちらでも"}}
                               : tools::Choices{{"はい"}});
      break;
    case OperandKind::Switch:
      args.push_back(long_form
                         ? tools::Cases{{{1, uint16_t{0x10}}, {2, uint16_t{0x20}}}, uint16_t{0x30}}
                         : tools::Cases{{}, uint16_t{0x30}});
      break;
    case OperandKind::FlagBits:
      args.push_back(long_form ? 0 : 1);
      if (long_form) args.push_back(4);
      break;
  }
}

// The size the interpreter's operand table gives the instruction at the start of bytes.
std::optional<size_t> InterpreterSize(const std::vector<uint8_t>& bytes) {
  const ScriptBlock block(bytes);
  ScriptContext ctx{1, 0, block.Span()};
  // The block goes when this returns: nothing may keep pointing into it.
  const SavedGlobal<std::span<const uint8_t>> saved_base(ScriptBase);
  const SavedGlobal<GameState> saved_state(CurrentState);
  SetScriptBase(block.Span());
  // A fault throws out of the skipper; a runner would catch it, here it fails the comparison.
  try {
    SkipScriptOperands(ctx, bytes[0]);
  } catch (...) {
    return std::nullopt;
  }
  return ctx.pc;
}

TEST(ScriptOperands, BothTablesNameTheSameOpcodes) {
  for (int op = 0; op < 256; ++op) {
    const bool interpreter = op < static_cast<int>(kScriptOpSlots) && kScriptOperandLayouts[op];
    EXPECT_EQ(tools::FindOpcode(static_cast<uint8_t>(op)) != nullptr, interpreter) << op;
    EXPECT_EQ(op < static_cast<int>(kScriptOpSlots) && ScriptOpTable[op] != nullptr, interpreter)
        << op;
  }
}

TEST(ScriptOperands, EveryOpcodeConsumesWhatTheAssemblerWrites) {
  for (const tools::OpcodeInfo& info : tools::AllOpcodes()) {
    for (int form : {0, 1}) {
      std::vector<Arg> args;
      for (OperandKind kind : info.operands) AppendSample(args, kind, form);
      std::vector<uint8_t> bytes = ScriptAssembler::Encode(info.opcode, args);
      const size_t size = bytes.size();
      bytes.push_back(kSentinel);
      SCOPED_TRACE(tools::Disassemble(bytes));
      EXPECT_EQ(InterpreterSize(bytes), size) << info.name << " form " << form;
      const std::optional<tools::DecodedInstruction> decoded = tools::DecodeInstruction(bytes, 0);
      ASSERT_TRUE(decoded.has_value()) << info.name;
      EXPECT_EQ(decoded->size, size) << info.name << " form " << form;
    }
  }
}

// Forms the assembler does not write, laid out by hand.
TEST(ScriptOperands, HandWrittenFormsHaveTheSameSizeInBothTables) {
  const std::vector<std::vector<uint8_t>> instructions = {
      // The first byte of each choice is text, even 0x01 or 0x00.
      {59, 1, 2, 3, 4, 0x01, 'a', 0x01, 0x00, 0x00},
      // A zero in trail position does not end a line.
      {21, 0x82, 0x00, 'b', 0x00},
      // A caption ends at its first zero, a lead byte before it or not.
      {111, 'a', 0x01, 0x9F, 0x00},
      {111, 0x82, 0x00},
      // Kana switches 0x40, 0xA2, 0xA3 end the half-width mode of messages.
      {15, 0x7C, 0x40, 0x81, 0x00, 0x00},
      {15, 0x7C, 0xA2, 0x81, 0x00, 0x00},
      {15, 0x7C, 0xA3, 0x81, 0x00, 0x00},
      // An inserted name or amount (codes 6-9) is drawn as a text of its own, which leaves the
      // renderer out of the half-width mode: the lead byte after it takes its trail.
      {15, 0x7C, 0x06, 0x81, 0x00, 0x00},
      {15, 0x7C, 0x07, 0x81, 0x00, 0x00},
      {15, 0x7C, 0x08, 0x81, 0x00, 0x00},
      {15, 0x7C, 0x09, 0x81, 0x00, 0x00},
      // Other control codes keep the half-width mode: 0x81 stands alone.
      {15, 0x7C, 0x05, 0x81, 0x00},
      {15, 0x7C, 0x0A, 0x81, 0x00},
      // A control code does not start a two-byte character.
      {15, 0x81, 0x40, 0x02, 0x00},
      // Tokens in all four ranges.
      {8, 0x5F},
      {8, 0x7F},
      {8, 0xBF, 0x00, 0x10},
      {8, 0xFF, 0x00, 0x10},
  };
  for (std::vector<uint8_t> bytes : instructions) {
    const std::optional<tools::DecodedInstruction> decoded = tools::DecodeInstruction(bytes, 0);
    ASSERT_TRUE(decoded.has_value()) << tools::Disassemble(bytes);
    EXPECT_EQ(decoded->size, bytes.size()) << decoded->text;
    bytes.push_back(kSentinel);
    EXPECT_EQ(InterpreterSize(bytes), bytes.size() - 1) << decoded->text;
  }
}

TEST(ScriptOperands, InlineTextSizes) {
  const std::vector<uint8_t> cut_pair = {'a', 0x82};
  const std::vector<uint8_t> no_end = {'a', 'b'};
  EXPECT_EQ(MessageTextSize(cut_pair), 3u);
  EXPECT_EQ(LineTextSize(cut_pair), 3u);
  EXPECT_EQ(CaptionTextSize(cut_pair), 3u);
  EXPECT_EQ(CaptionTextSize(std::vector<uint8_t>{0x82, 0x00, 0x00}), 2u);
  EXPECT_EQ(ChoiceListSize(no_end), 3u);
  EXPECT_EQ(ChoiceListSize({}), 1u);
  const std::vector<uint8_t> empty_message = {0x00};
  EXPECT_EQ(MessageTextSize(empty_message), 1u);
  const std::vector<uint8_t> single_choice = {0x00, 0x00};
  EXPECT_EQ(ChoiceListSize(single_choice), 2u);
}

}  // namespace
}  // namespace zr3
