/*
 * Assembles script instructions, expressions, texts and data records into one block of bytes whose
 * internal references are 16-bit offsets from its start. Emit checks each instruction's arguments
 * against the operand kinds that FindOpcode reports, while Expr builds expression bytes separately
 * and tracks whether they are complete. A reference to a label is written as a zero word and noted
 * in fixups_; Bind stores the label's position, and Finish fills in the words, so a label may be
 * used before it is bound. Input that breaks a rule ends in Fail, which throws
 * std::invalid_argument.
 */
#include "tools/script_assembler.h"

#include <stdexcept>
#include <string_view>

#include "platform/text_encoding.h"

namespace zr3::tools {

namespace {

// The first byte of a token tells its kind: below 0x60 it is the value itself, 0x60..0x7F is
// operator 0..31, and 0x80 and 0xC0 announce a two-byte word.
constexpr uint8_t kOperatorBase = 0x60;
constexpr uint8_t kVariableToken = 0x80;
constexpr uint8_t kImmediate16Token = 0xC0;
// Bit 15 of a variable word marks a 32-bit variable, which is why offsets must stop at 0x7FFF.
constexpr uint16_t kWideVariable = 0x8000;
constexpr uint16_t kLastOffset = 0x7FFF;

[[noreturn]] void Fail(const std::string& what) {
  throw std::invalid_argument("script assembler: " + what);
}

uint8_t Low(uint32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint8_t High(uint32_t v) {
  return static_cast<uint8_t>(v >> 8 & 0xFF);
}

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(Low(v));
  out.push_back(High(v));
}

uint16_t CheckedOffset(uint16_t offset) {
  if (offset > kLastOffset) Fail("a game-state offset is 0..0x7FFF");
  return offset;
}

uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  Fail(std::string("bad hexadecimal digit '") + c + "'");
}

int ControlCodeOfMarkup(std::string_view name) {
  // A three-character name starting with x is read as hexadecimal and never looked up, so {x1F}
  // gives 0x1F and {xyz} fails on its digits.
  if (name.size() == 3 && name[0] == 'x') return HexDigit(name[1]) << 4 | HexDigit(name[2]);
  const int code = ControlCodeOf(name);
  if (code < 0) Fail("unknown text code {" + std::string(name) + "}");
  return code;
}

void AppendCp932(std::vector<uint8_t>& out, const std::string& utf8) {
  if (utf8.empty()) return;
  const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
  if (!cp932) Fail("the text \"" + utf8 + "\" has no CP932 form");
  out.insert(out.end(), cp932->begin(), cp932->end());
}

// Where an operand goes wrong: "opcode 20 (ChangeMap), operand 2".
struct Site {
  const OpcodeInfo& info;
  // Counts arguments from 0; Describe prints it from 1.
  size_t operand;
  std::string Describe() const {
    return "opcode " + std::to_string(info.opcode) + " (" + std::string(info.name) + "), operand " +
           std::to_string(operand + 1);
  }
};

int64_t Number(const Arg& arg, const Site& site, int64_t last) {
  const int64_t* n = std::get_if<int64_t>(&arg);
  if (n == nullptr) Fail(site.Describe() + ": a number is expected");
  // The range is checked before the callers narrow the value, so 256 for a byte is an error and
  // does not turn into 0.
  if (*n < 0 || *n > last) {
    Fail(site.Describe() + ": " + std::to_string(*n) + " is outside 0.." + std::to_string(last));
  }
  return *n;
}

template <typename T>
const T& Get(const Arg& arg, const Site& site, const char* what) {
  const T* v = std::get_if<T>(&arg);
  if (v == nullptr) Fail(site.Describe() + ": " + what + " is expected");
  return *v;
}

void AppendChoices(std::vector<uint8_t>& out, const Choices& choices, const Site& site) {
  if (choices.utf8.empty()) Fail(site.Describe() + ": a choice list needs a text");
  for (size_t i = 0; i < choices.utf8.size(); ++i) {
    const std::vector<uint8_t> text = EncodeScriptText(choices.utf8[i]);
    for (uint8_t b : text) {
      // 0x01 separates the choices and 0x00 ends the list, so either inside a text would split or
      // cut it. A line break encodes as 0x01 and is therefore refused too.
      if (b <= 0x01) Fail(site.Describe() + ": a choice holds no byte 0x00 or 0x01");
    }
    if (text.empty()) Fail(site.Describe() + ": a choice text is empty");
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(i + 1 < choices.utf8.size() ? 0x01 : 0x00);
  }
}

uint8_t OpcodeNamed(std::string_view name) {
  const OpcodeInfo* info = FindOpcode(name);
  if (info == nullptr) Fail("no opcode is named " + std::string(name));
  return info->opcode;
}

Arg ArgOf(const BlockRef& ref) {
  if (const Label* label = std::get_if<Label>(&ref)) return *label;
  return int64_t{std::get<uint16_t>(ref)};
}

}  // namespace

Expr& Expr::Operand(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  ++tokens_;
  ++operands_;
  // An operand after an end operator leaves the expression open again, so another end operator is
  // needed.
  ended_ = false;
  return *this;
}

Expr& Expr::Imm(uint32_t v) {
  // Values up to 0x5F fit in one byte. 0x60 would read as operator 0, so it takes the long form C0
  // 60 00.
  if (v < kOperatorBase) return Operand({static_cast<uint8_t>(v)});
  if (v > 0xFFFF) Fail("an immediate is 0..0xFFFF");
  return Imm16(static_cast<uint16_t>(v));
}

Expr& Expr::Imm16(uint16_t v) {
  return Operand({kImmediate16Token, Low(v), High(v)});
}

// Variable words are big-endian.
Expr& Expr::Var8(uint16_t offset) {
  CheckedOffset(offset);
  // Offset 0x0123 becomes 80 01 23, high byte first, unlike the words of immediates.
  return Operand({kVariableToken, High(offset), Low(offset)});
}

Expr& Expr::Var32(uint16_t offset) {
  // With the wide bit set, offset 0x0123 becomes 80 81 23.
  const uint16_t word = CheckedOffset(offset) | kWideVariable;
  return Operand({kVariableToken, High(word), Low(word)});
}

Expr& Expr::Ref8(uint16_t offset) {
  // Passes the offset itself as a value rather than the variable's content. Being an immediate it
  // is little-endian: 0x0123 becomes C0 23 01.
  return Imm16(CheckedOffset(offset));
}

Expr& Expr::Ref32(uint16_t offset) {
  return Imm16(CheckedOffset(offset) | kWideVariable);
}

Expr& Expr::Flag(uint32_t n) {
  return Imm(n).Op(ExprOp::Flag);
}

Expr& Expr::Op(ExprOp op) {
  const uint8_t number = static_cast<uint8_t>(op);
  // A larger number would leave 0x60..0x7F and be taken for a variable token.
  if (number >= 32) Fail("an operator is 0..31");
  bytes_.push_back(static_cast<uint8_t>(kOperatorBase + number));
  ++tokens_;
  ended_ = EndsExpression(number);
  return *this;
}

// The instruction's bytes follow the Call operator directly and are not examined. They usually
// come from ScriptAssembler::Encode, as in the traveller's HasItem test, and so hold no labels.
Expr& Expr::Call(std::span<const uint8_t> instruction) {
  Op(ExprOp::Call);
  bytes_.insert(bytes_.end(), instruction.begin(), instruction.end());
  return *this;
}

Expr& Expr::Raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  tokens_ += 2;  // never a single token
  const uint8_t last = bytes_.empty() ? 0 : bytes_.back();
  // Raw bytes are not parsed; the last one alone decides whether the expression has ended, so it
  // should be a whole token and not part of an operand.
  ended_ = last >= kOperatorBase && last < kVariableToken && EndsExpression(last - kOperatorBase);
  return *this;
}

// Plain text is gathered into a run and converted in one go, because a UTF-8 character can span
// several bytes; braces and line breaks are ASCII and never occur inside one. "A{x05}\nB" becomes
// 41 05 01 42. No terminator is added here: the callers write their own.
std::vector<uint8_t> EncodeScriptText(const std::string& utf8) {
  std::vector<uint8_t> out;
  std::string run;
  for (size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    // Tested before the single brace, or "{{" would be taken as the start of a code.
    if (c == '{' && i + 1 < utf8.size() && utf8[i + 1] == '{') {
      run += '{';
      i += 2;
    } else if (c == '{') {
      const size_t close = utf8.find('}', i);
      if (close == std::string::npos) Fail("unclosed { in \"" + utf8 + "\"");
      // The text before the code has to be written first to keep the order.
      AppendCp932(out, run);
      run.clear();
      out.push_back(static_cast<uint8_t>(
          ControlCodeOfMarkup(std::string_view(utf8).substr(i + 1, close - i - 1))));
      i = close + 1;
    } else if (c == '\n') {
      AppendCp932(out, run);
      run.clear();
      out.push_back(0x01);
      ++i;
    } else {
      run += c;
      ++i;
    }
  }
  AppendCp932(out, run);
  return out;
}

Label ScriptAssembler::NewLabel() {
  // A label is an index into labels_, and -1 means not yet bound. It is meaningful only to the
  // assembler that made it.
  labels_.push_back(-1);
  return Label{static_cast<int>(labels_.size() - 1)};
}

void ScriptAssembler::Bind(Label label) {
  if (label.id < 0 || static_cast<size_t>(label.id) >= labels_.size()) Fail("unknown label");
  // Offset 0 is a valid position, so bound means 0 or more.
  if (labels_[label.id] >= 0) Fail("label " + std::to_string(label.id) + " bound twice");
  labels_[label.id] = static_cast<int64_t>(bytes_.size());
}

Label ScriptAssembler::Here() {
  const Label label = NewLabel();
  Bind(label);
  return label;
}

void ScriptAssembler::Op(uint8_t opcode, std::vector<Arg> args) {
  Emit(opcode, args, bytes_, &fixups_);
}

void ScriptAssembler::Op(std::string_view name, std::vector<Arg> args) {
  Op(OpcodeNamed(name), std::move(args));
}

std::vector<uint8_t> ScriptAssembler::Encode(uint8_t opcode, std::vector<Arg> args) {
  std::vector<uint8_t> out;
  // With no fixup list a label cannot be resolved later, so Emit refuses labels here.
  ScriptAssembler().Emit(opcode, args, out, nullptr);
  return out;
}

std::vector<uint8_t> ScriptAssembler::Encode(std::string_view name, std::vector<Arg> args) {
  return Encode(OpcodeNamed(name), std::move(args));
}

void ScriptAssembler::Emit(uint8_t opcode, std::vector<Arg>& args, std::vector<uint8_t>& out,
                           std::vector<Fixup>* fixups) const {
  const OpcodeInfo* info = FindOpcode(opcode);
  if (info == nullptr) Fail("opcode " + std::to_string(opcode) + " has no handler");
  // The opcode is written before its arguments are checked, so a failure in Op leaves part of an
  // instruction in bytes_.
  out.push_back(opcode);
  size_t next = 0;
  auto place = [&](const Arg& arg, const Site& site) {
    if (const Label* label = std::get_if<Label>(&arg)) {
      if (fixups == nullptr) Fail(site.Describe() + ": a lone instruction takes no label");
      if (label->id < 0 || static_cast<size_t>(label->id) >= labels_.size()) {
        Fail(site.Describe() + ": unknown label");
      }
      // The position is taken before the placeholder word is written, so it points at the word's
      // low byte.
      fixups->push_back({out.size(), label->id});
      PutWord(out, 0);
    } else {
      PutWord(out, static_cast<uint16_t>(Number(arg, site, 0xFFFF)));
    }
  };
  for (const OperandKind kind : info->operands) {
    const Site site{*info, next};
    // next counts arguments, not operand kinds, since one kind can use up two of them.
    if (next >= args.size()) Fail(site.Describe() + ": missing");
    const Arg& arg = args[next++];
    switch (kind) {
      case OperandKind::Byte:
      case OperandKind::Actor:
        out.push_back(static_cast<uint8_t>(Number(arg, site, 0xFF)));
        break;
      case OperandKind::Word:
        PutWord(out, static_cast<uint16_t>(Number(arg, site, 0xFFFF)));
        break;
      case OperandKind::Target:
      case OperandKind::Offset:
        place(arg, site);
        break;
      case OperandKind::Colour: {
        const uint32_t rgb = static_cast<uint32_t>(Number(arg, site, 0xFFFFFF));
        // The byte order is high, low, middle: 0x112233 is written as 11 33 22.
        out.insert(out.end(), {Low(rgb >> 16), Low(rgb), Low(rgb >> 8)});
        break;
      }
      case OperandKind::Token: {
        Expr token;
        if (std::holds_alternative<int64_t>(arg)) {
          // Imm picks the short or long form, so 5 takes one byte and 0x60 takes three.
          token.Imm(static_cast<uint32_t>(Number(arg, site, 0xFFFF)));
        } else {
          token = Get<Expr>(arg, site, "a number or a one-token Expr");
          if (!token.IsSingleToken()) Fail(site.Describe() + ": a token is one operand token");
        }
        out.insert(out.end(), token.Bytes().begin(), token.Bytes().end());
        break;
      }
      case OperandKind::Expr: {
        const Expr& expr = Get<Expr>(arg, site, "an Expr");
        // No length is written with the expression, so its end operator is what marks where it
        // stops.
        if (!expr.Ended()) Fail(site.Describe() + ": the expression has no end operator");
        out.insert(out.end(), expr.Bytes().begin(), expr.Bytes().end());
        break;
      }
      case OperandKind::Message:
      case OperandKind::Line:
      case OperandKind::Caption: {
        const std::vector<uint8_t> text = EncodeScriptText(Get<Text>(arg, site, "a Text").utf8);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0x00);
        break;
      }
      case OperandKind::Choices:
        AppendChoices(out, Get<Choices>(arg, site, "Choices"), site);
        break;
      case OperandKind::Switch: {
        const Cases& cases = Get<Cases>(arg, site, "Cases");
        if (cases.cases.size() > 0xFFFF) Fail(site.Describe() + ": too many cases");
        // The count covers the cases but not the final fallback target. Two cases take 2 + 2 * 4 +
        // 2 = 12 bytes.
        PutWord(out, static_cast<uint16_t>(cases.cases.size()));
        for (const auto& [match, target] : cases.cases) {
          PutWord(out, match);
          place(ArgOf(target), site);
        }
        place(ArgOf(cases.otherwise), site);
        break;
      }
      case OperandKind::FlagBits: {
        const uint8_t selector = static_cast<uint8_t>(Number(arg, site, 0xFF));
        out.push_back(selector);
        // Only selector 0 has a second byte, which comes from the next argument; with another
        // selector, an extra argument is reported as one too many.
        if (selector == 0) {
          const Site second{*info, next};
          if (next >= args.size()) Fail(second.Describe() + ": selector 0 takes a second byte");
          out.push_back(static_cast<uint8_t>(Number(args[next++], second, 0xFF)));
        }
        break;
      }
    }
  }
  if (next != args.size()) {
    Fail("opcode " + std::to_string(opcode) + " (" + std::string(info->name) +
         "): " + std::to_string(args.size() - next) + " operands too many");
  }
}

void ScriptAssembler::Byte(uint8_t v) {
  bytes_.push_back(v);
}

void ScriptAssembler::Word(uint16_t v) {
  PutWord(bytes_, v);
}

void ScriptAssembler::Word(Label label) {
  if (label.id < 0 || static_cast<size_t>(label.id) >= labels_.size()) Fail("unknown label");
  fixups_.push_back({bytes_.size(), label.id});
  PutWord(bytes_, 0);
}

void ScriptAssembler::Word(const BlockRef& ref) {
  if (const Label* label = std::get_if<Label>(&ref)) {
    Word(*label);
  } else {
    Word(std::get<uint16_t>(ref));
  }
}

void ScriptAssembler::Dword(uint32_t v) {
  // The low word goes first, so 0x11223344 is written as 44 33 22 11.
  Word(static_cast<uint16_t>(v));
  Word(static_cast<uint16_t>(v >> 16));
}

void ScriptAssembler::Bytes(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ScriptAssembler::Zeros(size_t n) {
  bytes_.insert(bytes_.end(), n, 0);
}

void ScriptAssembler::TextData(const std::string& utf8) {
  Bytes(EncodeScriptText(utf8));
  Byte(0);
}

// Sixteen words, 32 bytes. The order of the calls is the layout, and a field given as a label is
// filled in by Finish.
void ScriptAssembler::Put(const MapScriptHeader& h) {
  Word(h.chips);
  Word(h.patterns);
  Word(h.music);
  Word(h.use_script);
  Word(h.unused);
  Word(h.entry_script);
  Word(h.start_script);
  Word(h.frame_script);
  Word(h.placements);
  Word(h.actor_count);
  Word(h.actor_scripts);
  Word(h.talk_scripts);
  Word(h.event_areas);
  Word(h.event_area_count);
  Word(h.place_name);
  Word(h.speaker_names);
}

void ScriptAssembler::Put(const EntranceRecord& e) {
  // Fourteen plain words, then two more, make 32 bytes; the list's order is the record's layout.
  for (uint16_t v : {e.leader_x, e.leader_y, e.leader_z, e.leader_pattern, e.first_block,
                     e.fifth_block, e.block_x, e.block_y, e.camera_x, e.camera_y, e.camera_min_x,
                     e.camera_max_x, e.camera_min_y, e.camera_max_y}) {
    Word(v);
  }
  Word(e.chip_banks);
  Word(e.chip_sets);
}

void ScriptAssembler::Put(const NpcPlacement& p) {
  // Nine words, 18 bytes a placement.
  for (uint16_t v : {p.block_x, p.block_y, p.cell_x, p.cell_y, p.z, p.sprite_base, p.pattern,
                     p.tile_bank, p.flags}) {
    Word(v);
  }
}

void ScriptAssembler::Put(const EventArea& a) {
  for (uint16_t v : {a.block_x, a.block_y, a.cell_x, a.cell_y, a.z, a.flags, a.width, a.height}) {
    Word(v);
  }
  // Written apart from the eight plain words before it, because it may be a label; the record is
  // 18 bytes.
  Word(a.script);
}

void ScriptAssembler::Put(const BattleDataHeader& h) {
  Word(h.music);
  Word(h.event_script);
  Word(h.setup_script);
  Word(h.name_table);
  Word(h.unused);
}

void ScriptAssembler::Put(const MonsterRecord& m) {
  // The four 32-bit values, eleven words, four single bytes and the experience word put the moves
  // at byte 44 of the record.
  for (uint32_t v : {m.hp, m.max_hp, m.mp, m.max_mp}) Dword(v);
  for (uint16_t v : {m.name_index, m.level, m.attack, m.defence, m.luck, m.speed, m.magic_power,
                     m.magic_defence, m.kind, m.monster_id, m.behaviour}) {
    Word(v);
  }
  for (uint8_t v : {m.size_class, m.body_height, m.element_class, m.unused}) Byte(v);
  Word(m.experience);
  Bytes(m.moves);
  Dword(m.element_mask);
  Dword(m.reward_r);
}

std::vector<uint8_t> ScriptAssembler::Finish() const {
  // The words are filled in on a copy, so the assembler is unchanged and can go on being used and
  // finished again.
  std::vector<uint8_t> out = bytes_;
  for (const Fixup& f : fixups_) {
    const int64_t at = labels_[f.label];
    // Only labels that are referred to need a position; one that is never used may stay unbound.
    if (at < 0) Fail("label " + std::to_string(f.label) + " is used but never bound");
    // The limit applies to the label's position, not to the block's size, because the reference is
    // a 16-bit word. A label at 0x0123 is written as 23 01.
    if (at > 0xFFFF) Fail("label " + std::to_string(f.label) + " lies past offset 0xFFFF");
    out[f.at] = Low(static_cast<uint32_t>(at));
    out[f.at + 1] = High(static_cast<uint32_t>(at));
  }
  return out;
}

}  // namespace zr3::tools
