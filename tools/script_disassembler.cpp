/*
 * Turns event-script bytes into listing text by recursive descent over one Reader, whose position
 * the decoders advance as they read. DecodeInstructionText reads an opcode, finds its row in the
 * opcode table and decodes the operands in the order given there; a call operator inside an
 * expression leads back into it. Missing bytes, an unknown opcode and too deep nesting throw
 * Truncated, which DecodeInstruction catches and turns into nullopt. Disassemble repeats that
 * call, moving on by the size it returns.
 */
#include "tools/script_disassembler.h"

#include <algorithm>
#include <cstdio>

#include "engine/ui/text_extent.h"
#include "platform/text_encoding.h"
#include "tools/script_opcodes.h"

namespace zr3::tools {

namespace {

// Thrown when the bytes run out before an instruction does.
struct Truncated {};

// Expressions that call instructions that hold expressions, deeper than any fixture goes.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  Reader(std::span<const uint8_t> block, size_t pos) : block_(block), pos_(pos) {}

  uint8_t Byte() {
    if (pos_ >= block_.size()) throw Truncated{};
    return block_[pos_++];
  }
  uint16_t Word() {
    // The low byte needs its own statement because C++ leaves the evaluation order of the operands
    // of | open; bytes 28 07 give 0x0728.
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::span<const uint8_t> Take(size_t n) {
    // Comparing with the bytes left avoids a sum that could wrap. The subtraction needs pos_
    // within the block, which holds because the opcode is read first and Byte throws on a start
    // past the end.
    if (n > block_.size() - pos_) throw Truncated{};
    const std::span<const uint8_t> bytes = block_.subspan(pos_, n);
    pos_ += n;
    return bytes;
  }
  std::span<const uint8_t> Rest() const { return block_.subspan(pos_); }
  size_t Pos() const { return pos_; }

 private:
  std::span<const uint8_t> block_;
  size_t pos_;
};

// One number through a short format ("@0x%04X").
std::string Format(const char* format, unsigned v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

bool IsLead(uint8_t c) {
  return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}

std::string RawByte(uint8_t c) {
  return Format("{x%02X}", c);
}

// Text bytes (terminator excluded) with the assembler's markup.
std::string ShowText(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t c = bytes[i];
    if (c < 0x20) {
      const std::string name = ControlCodeName(c);
      out += name.empty() ? RawByte(c) : "{" + name + "}";
      ++i;
      continue;
    }
    if (c == '{') {
      out += "{{";
      ++i;
      continue;
    }
    // A lead byte at the very end is taken alone, so the copy stays inside the span.
    const size_t n = IsLead(c) && i + 1 < bytes.size() ? 2 : 1;
    const std::string cp932(bytes.begin() + i, bytes.begin() + i + n);
    const std::optional<std::string> utf8 = platform::Cp932ToUtf8(cp932);
    if (utf8) {
      out += *utf8;
    } else {
      for (char b : cp932) out += RawByte(static_cast<uint8_t>(b));
    }
    i += n;
  }
  return out;
}

// The inline texts are measured as the interpreter measures them; a text without its zero is
// cut short.
size_t InlineTextSize(OperandKind kind, std::span<const uint8_t> text) {
  const size_t size = kind == OperandKind::Message ? MessageTextSize(text)
                      : kind == OperandKind::Line  ? LineTextSize(text)
                                                   : CaptionTextSize(text);
  if (size > text.size()) throw Truncated{};
  return size;
}

std::string DecodeInstructionText(Reader& r, int depth);

std::string DecodeExpr(Reader& r, int depth) {
  std::string out = "[";
  for (;;) {
    const uint8_t b = r.Byte();
    if (out.size() > 1) out += ' ';
    // The first byte picks the token: below 0x60 the number itself, 0x60 to 0x7F an operator, 0x80
    // to 0xBF a variable, 0xC0 and above a 16-bit number.
    if (b < 0x60) {
      out += std::to_string(b);
    } else if (b < 0x80) {
      const uint8_t op = b - 0x60;
      out += ExprOpName(op);
      if (op == static_cast<uint8_t>(ExprOp::Call)) {
        // The called instruction lies inline, so it must be decoded to find where the next token
        // starts.
        out += "{" + DecodeInstructionText(r, depth + 1) + "}";
      }
      if (EndsExpression(op)) break;
    } else if (b < 0xC0) {
      const uint8_t high = r.Byte();
      // The variable word has its high byte first, unlike Word, and its top bit selects the form:
      // 80 07 28 gives b[0x0728], 80 87 28 gives d[0x0728].
      const unsigned word = high << 8 | r.Byte();
      out += Format(word & 0x8000 ? "d[0x%04X]" : "b[0x%04X]", word & 0x7FFF);
    } else {
      out += Format("#0x%04X", r.Word());
    }
  }
  return out + "]";
}

// Reads exactly one token, so there is no loop and no brackets, and a call operator takes no
// instruction with it; byte 62 gives "op ==".
std::string DecodeToken(Reader& r) {
  const uint8_t b = r.Byte();
  if (b < 0x60) return std::to_string(b);
  if (b < 0x80) return "op " + std::string(ExprOpName(b - 0x60));
  if (b < 0xC0) {
    const uint8_t high = r.Byte();
    const unsigned word = high << 8 | r.Byte();
    return Format(word & 0x8000 ? "d[0x%04X]" : "b[0x%04X]", word & 0x7FFF);
  }
  return Format("#0x%04X", r.Word());
}

std::string DecodeChoices(Reader& r) {
  std::string out = "[";
  for (;;) {
    const std::span<const uint8_t> rest = r.Rest();
    size_t n = 1;  // the first byte is text whatever it is
    if (rest.empty()) throw Truncated{};
    while (n < rest.size() && rest[n] > 0x01) ++n;
    // No separator was found before the block ran out. Bytes 41 01 42 00 give ["A", "B"], while a
    // leading 01 is shown as {nl}.
    if (n >= rest.size()) throw Truncated{};
    out += "\"" + ShowText(r.Take(n)) + "\"";
    if (r.Byte() == 0x00) return out + "]";
    out += ", ";
  }
}

std::string DecodeSwitch(Reader& r) {
  const uint16_t n = r.Word();
  std::string out = "{";
  for (uint16_t i = 0; i < n; ++i) {
    // Read ahead of the target in its own statement, since the operands of + below may be
    // evaluated in either order.
    const uint16_t match = r.Word();
    out += std::to_string(match) + ": " + Format("@0x%04X", r.Word()) + ", ";
  }
  return out + "else " + Format("@0x%04X", r.Word()) + "}";
}

std::string DecodeOperand(Reader& r, OperandKind kind, int depth) {
  switch (kind) {
    case OperandKind::Byte:
      return std::to_string(r.Byte());
    case OperandKind::Word:
      return std::to_string(r.Word());
    case OperandKind::Target:
    case OperandKind::Offset:
      return Format("@0x%04X", r.Word());
    case OperandKind::Actor: {
      const uint8_t a = r.Byte();
      return a == 255 ? "self" : "actor " + std::to_string(a);
    }
    case OperandKind::Colour: {
      const uint8_t blue = r.Byte();
      const uint8_t red = r.Byte();
      const uint8_t green = r.Byte();
      // The stored order is blue, red, green, the printed one blue, green, red: bytes 10 20 30
      // give 0x103020.
      return Format("colour 0x%06X", blue << 16 | green << 8 | red);
    }
    case OperandKind::Token:
      return DecodeToken(r);
    case OperandKind::Expr:
      return DecodeExpr(r, depth);
    case OperandKind::Message:
    case OperandKind::Line:
    case OperandKind::Caption: {
      const size_t size = InlineTextSize(kind, r.Rest());
      const std::span<const uint8_t> text = r.Take(size);
      return "\"" + ShowText(text.first(size - 1)) + "\"";
    }
    case OperandKind::Choices:
      return DecodeChoices(r);
    case OperandKind::Switch:
      return DecodeSwitch(r);
    case OperandKind::FlagBits: {
      const uint8_t selector = r.Byte();
      // A nonzero selector is the whole operand and becomes the high byte, so byte 12 prints
      // system 0x1200.
      if (selector != 0) return Format("system 0x%04X", selector << 8);
      return Format("switches 0x%02X", r.Byte());
    }
  }
  return {};
}

std::string DecodeInstructionText(Reader& r, int depth) {
  // Each nested call adds one level; the limit bounds the stack on bytes that keep nesting.
  if (depth > kMaxDepth) throw Truncated{};
  const uint8_t opcode = r.Byte();
  if (opcode == 0) return "End";
  const OpcodeInfo* info = FindOpcode(opcode);
  if (info == nullptr) throw Truncated{};
  std::string text(info->name);
  for (const OperandKind kind : info->operands) text += " " + DecodeOperand(r, kind, depth);
  return text;
}

}  // namespace

std::optional<DecodedInstruction> DecodeInstruction(std::span<const uint8_t> block, size_t offset) {
  Reader r(block, offset);
  try {
    std::string text = DecodeInstructionText(r, 0);
    return DecodedInstruction{r.Pos() - offset, std::move(text)};
  } catch (const Truncated&) {
    return std::nullopt;
  }
}

std::string Disassemble(std::span<const uint8_t> block, size_t start, size_t end) {
  std::string out;
  // The limit applies to where an instruction starts; one that starts before end is printed whole
  // even if it runs past it.
  const size_t stop = std::min(end, block.size());
  for (size_t pc = start; pc < stop;) {
    const std::optional<DecodedInstruction> d = DecodeInstruction(block, pc);
    if (!d) {
      out += Format("0x%04X  ", static_cast<unsigned>(pc)) + Format("byte 0x%02X", block[pc]) +
             ": no instruction decodes here\n";
      // The length of an undecodable instruction is unknown, so there is no next start to go on
      // from.
      break;
    }
    out += Format("0x%04X  ", static_cast<unsigned>(pc)) + d->text + "\n";
    pc += d->size;
  }
  return out;
}

}  // namespace zr3::tools
