// Writer of cut-scene scripts for fixtures and the sample data, in the text form
// ("MoveTo(0,4,0,0,100,50)" a line) and the binary form ("BI", then a u32 opcode and its
// operands a record: numbers as u32, names as a u32 length, the bytes and a zero).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zr3::tools {

using CutsceneOperand = std::variant<int32_t, std::string>;

// Which forms a command is written to. The forms differ in a few commands: "Device" has four
// operands in text and two in binary, "LoadBat" has a name format in text and an archive-digit
// name with a step in binary, and "Matome" and "LoadBat2" exist in text only.
enum class CutsceneForm { Both, TextOnly, BinaryOnly };

class CutsceneScriptWriter {
 public:
  // Appends a command by its text name with its operands in order.
  CutsceneScriptWriter& Add(std::string_view name, std::vector<CutsceneOperand> operands,
                            CutsceneForm form = CutsceneForm::Both);
  // "Device": n, label, dir, value in text; n, dir in binary.
  CutsceneScriptWriter& Device(int32_t n, std::string_view label, std::string_view dir,
                               int32_t value);
  // Text written as it is into the text form (comments, odd spacing, damaged lines).
  CutsceneScriptWriter& Raw(std::string_view text);

  std::string Text() const;
  // nullopt when a command written to the binary form has no opcode.
  std::optional<std::vector<uint8_t>> Binary() const;

  // The binary opcode of a command name; 0 for the text-only ones and unknown names.
  static int Opcode(std::string_view name);

 private:
  struct Command {
    std::string name;
    std::vector<CutsceneOperand> operands;
    CutsceneForm form;
    std::string raw;
  };
  std::vector<Command> commands_;
};

}  // namespace zr3::tools
