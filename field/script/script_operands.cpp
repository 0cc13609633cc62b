#include "field/script/script_operands.h"

#include <bitset>
#include <cstdio>

namespace zr3 {

namespace {

// Opcodes 1-148 and 151-154 have handlers, each listed once.
constexpr bool EveryHandlerListedOnce() {
  std::array<int, kScriptOpSlots> seen{};
  for (const ScriptOperandRow& row : kScriptOperandRows) ++seen[row.opcode];
  for (size_t op = 0; op < kScriptOpSlots; ++op) {
    const bool filled = (op >= 1 && op <= 148) || (op >= 151 && op <= 154);
    if (seen[op] != (filled ? 1 : 0)) return false;
  }
  return true;
}
static_assert(EveryHandlerListedOnce());

std::bitset<kScriptOpSlots> UnfilledReported;

bool IsLeadByte(uint8_t c) {
  return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}

void SkipSwitchTable(ScriptContext& ctx) {
  const uint16_t cases = ScrReadWord(ctx);
  ScrSkip(ctx, 4u * cases + 2);
}

void SkipOperand(ScriptContext& ctx, char kind) {
  switch (kind) {
    case 'b':
    case 'a':
      ScrReadByte(ctx);
      break;
    case 'w':
      ScrReadWord(ctx);
      break;
    case 'k':
      ScrReadToken(ctx);
      break;
    case 'e':
      ScrEvalExpr(ctx, 0);
      break;
    case 'm':
      ScrSkip(ctx, MessageTextSize(ScrRest(ctx)));
      break;
    case 'l':
      ScrSkip(ctx, LineTextSize(ScrRest(ctx)));
      break;
    case 'c':
      ScrSkip(ctx, ChoiceListSize(ScrRest(ctx)));
      break;
    case 's':
      SkipSwitchTable(ctx);
      break;
    case 'f':
      if (ScrReadByte(ctx) == 0) ScrReadByte(ctx);
      break;
    default:
      break;
  }
}

}  // namespace

void SkipScriptOperands(ScriptContext& ctx, uint8_t opcode) {
  const char* layout = opcode < kScriptOpSlots ? kScriptOperandLayouts[opcode] : nullptr;
  if (layout == nullptr) StopScript(ScriptFault::EmptySlot, ctx);
  for (; *layout != '\0'; ++layout) SkipOperand(ctx, *layout);
}

// The message window reads a character at a time: a lead byte takes its trail byte, except in
// the half-width mode that 0x7C starts (0x40, 0xA2 and 0xA3 choose the other modes).
size_t MessageTextSize(std::span<const uint8_t> text) {
  bool half_width = false;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t c = text[i];
    if (c == 0) return i + 1;
    if (c == 0x7C) {
      half_width = true;
    } else if (c == 0x40 || c == 0xA2 || c == 0xA3) {
      half_width = false;
    } else if (c >= 0x20 && !half_width && IsLeadByte(c)) {
      ++i;
    }
    ++i;
  }
  return text.size() + 1;
}

// The terminator of a line is found by characters: a zero in trail position does not end it.
size_t LineTextSize(std::span<const uint8_t> text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == 0) return i + 1;
    i += IsLeadByte(text[i]) ? 2 : 1;
  }
  return text.size() + 1;
}

// The first byte of each text is text whatever it is; then 0x01 starts the next text and 0x00
// ends the list.
size_t ChoiceListSize(std::span<const uint8_t> text) {
  size_t i = 0;
  while (i < text.size()) {
    ++i;
    while (i < text.size() && text[i] > 0x01) ++i;
    if (i >= text.size()) break;
    if (text[i++] == 0x00) return i;
  }
  return text.size() + 1;
}

void ReportUnfilledOpcode(uint8_t opcode) {
  if (UnfilledReported[opcode]) return;
  UnfilledReported[opcode] = true;
  std::fprintf(stderr, "zr3: script opcode %u is not built yet; its operands are passed over\n",
               opcode);
}

}  // namespace zr3
