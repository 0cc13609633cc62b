/*
 * Collects commands in call order and renders that one list on demand as text or as binary. Each
 * command carries the form it belongs to, and each renderer passes over those meant only for the
 * other, so the outputs can differ where the formats do. Rendering leaves the list unchanged.
 */
#include "tools/cutscene_script_writer.h"

#include "tools/archive_writer.h"

namespace zr3::tools {

namespace {

// The position gives the opcode, counted from 1: "Play" is 1 and "LoadBat" 21. A name inserted or
// moved renumbers the ones after it in the binary form.
constexpr const char* kOpcodeNames[] = {
    "Play",     "Seek",     "Last",      "St",       "Device",  "Object",  "View",
    "Loop",     "Delete",   "Mode",      "ColorKey", "MoveTo",  "MoveTo2", "PowerTo",
    "PowerTo2", "NumberTo", "NumberTo2", "ClipTo",   "ClipTo2", "Load",    "LoadBat",
};

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  // PutU32 takes a position to write at, so the four bytes are made first.
  bytes.resize(bytes.size() + 4);
  PutU32(bytes, bytes.size() - 4, value);
}

}  // namespace

int CutsceneScriptWriter::Opcode(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kOpcodeNames)); ++i) {
    if (name == kOpcodeNames[i]) return i + 1;
  }
  return 0;
}

CutsceneScriptWriter& CutsceneScriptWriter::Add(std::string_view name,
                                                std::vector<CutsceneOperand> operands,
                                                CutsceneForm form) {
  commands_.push_back({std::string(name), std::move(operands), form, {}});
  return *this;
}

CutsceneScriptWriter& CutsceneScriptWriter::Device(int32_t n, std::string_view label,
                                                   std::string_view dir, int32_t value) {
  Add("Device", {n, std::string(label), std::string(dir), value}, CutsceneForm::TextOnly);
  return Add("Device", {n, std::string(dir)}, CutsceneForm::BinaryOnly);
}

CutsceneScriptWriter& CutsceneScriptWriter::Raw(std::string_view text) {
  // The empty name is what tells Text() to copy the raw string.
  commands_.push_back({{}, {}, CutsceneForm::TextOnly, std::string(text)});
  return *this;
}

std::string CutsceneScriptWriter::Text() const {
  std::string text;
  for (const Command& command : commands_) {
    if (command.form == CutsceneForm::BinaryOnly) continue;
    if (command.name.empty()) {
      text += command.raw;
      continue;
    }
    text += command.name + "(";
    for (size_t i = 0; i < command.operands.size(); ++i) {
      if (i > 0) text += ", ";
      const CutsceneOperand& operand = command.operands[i];
      text += std::holds_alternative<int32_t>(operand) ? std::to_string(std::get<int32_t>(operand))
                                                       : std::get<std::string>(operand);
    }
    // Only named commands get a line end; raw text has to bring its own.
    text += ")\r\n";
  }
  return text;
}

std::optional<std::vector<uint8_t>> CutsceneScriptWriter::Binary() const {
  std::vector<uint8_t> bytes = {'B', 'I'};
  for (const Command& command : commands_) {
    if (command.form == CutsceneForm::TextOnly) continue;
    const int opcode = Opcode(command.name);
    // One command without an opcode discards the whole script, not just its own record.
    if (opcode == 0) return std::nullopt;
    AppendU32(bytes, static_cast<uint32_t>(opcode));
    // Operands carry no mark of their kind, so a reader has to know from the opcode which are
    // numbers.
    for (const CutsceneOperand& operand : command.operands) {
      if (std::holds_alternative<int32_t>(operand)) {
        AppendU32(bytes, static_cast<uint32_t>(std::get<int32_t>(operand)));
        continue;
      }
      const std::string& name = std::get<std::string>(operand);
      // The length leaves out the closing zero: "ab" is stored as 2, the two letters and a zero, 7
      // bytes in all.
      AppendU32(bytes, static_cast<uint32_t>(name.size()));
      bytes.insert(bytes.end(), name.begin(), name.end());
      bytes.push_back(0);
    }
  }
  return bytes;
}

}  // namespace zr3::tools
