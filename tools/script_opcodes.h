// The event-script language as the fixture assembler and the disassembler see it: every
// opcode's name and operand kinds, the expression operators and the control codes of texts.
// Written apart from the interpreter's own table, so that tests can hold the two against each
// other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zr3::tools {

enum class OperandKind : uint8_t {
  Byte,
  Word,
  Target,    // u16 jump or call target in the block
  Offset,    // u16 offset of data in the block
  Actor,     // actor selector byte, 255 the current object
  Colour,    // three bytes: blue, red, green
  Token,     // one expression token (1 or 3 bytes)
  Expr,      // postfix tokens up to an end or assignment operator
  Message,   // message text up to control code 0
  Line,      // zero-terminated line
  Caption,   // zero-terminated caption, lines split by 0x01
  Choices,   // texts split by 0x01, ended by 0x00
  Switch,    // u16 n, n x (u16 case, u16 target), u16 default target
  FlagBits,  // byte s; when s is 0 a second byte follows
};

struct OpcodeInfo {
  uint8_t opcode;
  std::string_view name;
  std::span<const OperandKind> operands;
};

// Null for the empty slots (0, 149, 150, 155 and above), and for unknown names.
const OpcodeInfo* FindOpcode(uint8_t opcode);
const OpcodeInfo* FindOpcode(std::string_view name);
// Every opcode that has a handler, in opcode order.
std::span<const OpcodeInfo> AllOpcodes();

// Expression operators: the token byte is 0x60 + the operator.
enum class ExprOp : uint8_t {
  End = 0,
  Flag = 1,  // pushes flag x
  Eq = 2,
  Ne = 3,
  Lt = 4,
  Gt = 5,
  Not = 6,
  BothTrue = 7,  // (y AND x) = 1
  And = 8,
  Or = 9,
  Add = 10,
  Sub = 11,
  Neg = 12,
  Xor = 13,
  Mul = 14,
  Div = 15,
  Mod = 16,
  Local32 = 17,  // pushes the 32-bit local variable x of the current object
  Set = 18,
  MulSet = 19,
  DivInto = 20,  // variable := value / variable
  ModInto = 21,  // variable := value mod variable
  AddSet = 22,
  SubSet = 23,
  AndSet = 24,
  XorSet = 25,
  OrSet = 26,
  Call = 27,  // runs the instruction that follows and pushes its value
  Drop = 28,  // 28 to 31 discard the top value
};
std::string_view ExprOpName(uint8_t op);
bool EndsExpression(uint8_t op);

// Control codes of texts as the assembler writes them between braces ("{page}"); a code
// without a name is written {xNN}.
std::string ControlCodeName(uint8_t code);  // empty when the code has no name
// The code of a name, or -1.
int ControlCodeOf(std::string_view name);

}  // namespace zr3::tools
