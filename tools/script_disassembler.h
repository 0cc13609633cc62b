// Readable listings of event-script bytes, decoded with the fixture assembler's opcode table:
// what tests print when a script does not do what they expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zr3::tools {

struct DecodedInstruction {
  size_t size;       // opcode byte and operands
  std::string text;  // "If [b[0x0728] 3 == end] @0x0012"
};

// The instruction at offset (opcode 0 is "End", one byte); nullopt when the opcode has no
// handler or its operands run past the block.
std::optional<DecodedInstruction> DecodeInstruction(std::span<const uint8_t> block, size_t offset);

// One line per instruction, "0x0012  Goto @0x0040", from start up to end or the block's end;
// a byte that does not decode ends the listing with a line saying so.
std::string Disassemble(std::span<const uint8_t> block, size_t start = 0, size_t end = SIZE_MAX);

}  // namespace zr3::tools
