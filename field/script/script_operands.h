// How the operands of every opcode are laid out, so that an opcode whose handler is not built
// yet can still be passed over, and the sizes of the inline texts that follow some opcodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ui/text_extent.h"
#include "field/script/script.h"

namespace zr3 {

// One letter per operand, in order:
//   b byte, a actor selector (a byte), w word (also targets and offsets into the block),
//   k expression token, e expression, m message text (ends at control code 0),
//   l zero-terminated line (walked by characters), z caption (ends at its first zero), c choice list (texts separated by 0x01, ended by 0x00),
//   s switch table (word n, n pairs of case word and target, then the default target),
//   f flag-bits selector (a byte s; when s is 0 a second byte follows).
// Null marks an empty slot.
struct ScriptOperandRow {
  uint8_t opcode;
  const char* layout;
};
// clang-format off
inline constexpr ScriptOperandRow kScriptOperandRows[] = {
    // Flow, messages and prompts.
    {1, "ew"}, {2, "w"}, {3, "es"}, {4, "e"}, {5, "we"}, {6, "w"}, {7, "w"}, {8, "k"}, {9, ""},
    {10, "k"}, {11, "k"}, {14, "w"}, {15, "m"}, {16, ""}, {17, ""}, {18, "b"}, {19, "b"},
    {20, "bwbb"}, {21, "l"}, {23, "b"}, {33, "w"}, {40, ""}, {43, ""}, {49, ""}, {50, "b"},
    {54, "k"}, {59, "bbbbc"}, {79, ""}, {95, "w"}, {103, "bb"}, {107, "bbe"}, {110, "bbe"},
    {111, "z"}, {120, ""}, {133, "bbbbc"}, {143, ""},
    // Map hooks.
    {12, ""}, {13, ""}, {26, ""},
    // Field characters, camera, routes and map cells.
    {22, "ab"}, {29, "ab"}, {30, "b"}, {31, "ab"}, {32, "b"}, {34, "ab"}, {35, "bbb"},
    {36, "abbbb"}, {37, "abbbb"}, {38, "a"}, {39, "bbbbb"}, {46, "awb"}, {47, "abbbbbb"},
    {51, "aa"}, {52, "ab"}, {53, "ab"}, {56, "wb"}, {57, "b"}, {73, "bbbbbbbbb"}, {75, "b"},
    {82, "aa"}, {92, "aee"}, {93, "aee"}, {94, "ab"}, {96, "bb"}, {97, "bb"}, {98, ""},
    {99, "wwww"}, {100, "ww"}, {101, "awbw"}, {108, ""}, {109, ""}, {112, "b"}, {113, "bbbbb"},
    {115, "bb"}, {117, "bbbbbb"}, {118, "a"}, {119, "bbbbb"}, {121, "bbb"}, {122, "bbb"},
    {124, "a"}, {125, "ab"}, {127, "ab"}, {128, "ab"}, {131, "b"}, {132, "bb"}, {135, ""},
    {136, "wbw"}, {137, "wb"}, {138, "b"},
    // Party, items and money (76: slot, member word, a byte, HP and MP words, eight stat bytes,
    // two words, a word not read, the kind, four equipment words).
    {45, ""}, {55, "b"}, {58, ""}, {60, "w"}, {61, "w"}, {62, "b"}, {63, "w"}, {64, "w"},
    {65, "w"}, {67, "w"}, {68, "w"}, {69, ""}, {71, ""}, {72, "b"},
    {76, "bwbwwwwbbbbbbbbwwwwwwww"}, {77, "bb"}, {78, "bb"}, {81, "bbb"}, {83, "bb"},
    {134, "bwwww"}, {139, "b"}, {141, "bb"}, {142, "bb"},
    // Screen, sound and system (colours are three bytes).
    {24, "bb"}, {25, "bb"}, {27, "w"}, {28, ""}, {41, ""}, {42, ""}, {44, "w"}, {66, "wbb"},
    {70, "w"}, {74, ""}, {84, "f"}, {85, "f"}, {86, ""}, {90, "b"}, {102, "b"}, {104, "w"},
    {105, "bbb"}, {106, ""}, {114, "b"}, {116, "wb"}, {126, "bbbb"}, {129, ""}, {130, "bbb"},
    {140, ""},
    // Battle start and scripted effects; formation walks.
    {48, "kwb"}, {80, "b"}, {91, "kkwb"}, {123, "b"}, {87, "b"}, {88, ""}, {89, "b"},
    // Battle set-up.
    {144, "bwb"}, {145, "w"}, {146, "b"}, {147, "bbb"}, {148, "w"}, {151, "bbw"}, {152, "bb"},
    {153, "b"}, {154, "bww"},
};
// clang-format on

inline constexpr std::array<const char*, kScriptOpSlots> kScriptOperandLayouts = [] {
  std::array<const char*, kScriptOpSlots> t{};
  for (const ScriptOperandRow& row : kScriptOperandRows) t[row.opcode] = row.layout;
  return t;
}();

// Consumes the operands of opcode as its handler reads them: tokens are read and expressions
// evaluated (with their assignments), texts and tables passed over.
void SkipScriptOperands(ScriptContext& ctx, uint8_t opcode);

// Size, terminator included, of the choice list at the start of text; text.size() + 1 when the
// terminator is missing. The other inline texts measure with engine/ui/text_extent.h.
size_t ChoiceListSize(std::span<const uint8_t> text);

// The handler of an opcode that is not built yet: reports it once and passes its operands over.
void ReportUnfilledOpcode(uint8_t opcode);
template <uint8_t Opcode>
void UnfilledOp(ScriptContext& ctx) {
  ReportUnfilledOpcode(Opcode);
  SkipScriptOperands(ctx, Opcode);
}

}  // namespace zr3
