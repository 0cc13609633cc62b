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
    case 'z':
      ScrSkip(ctx, CaptionTextSize(ScrRest(ctx)));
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
