// Fixture assembler of event-script blocks: instructions checked against the opcode table,
// labels with forward fix-ups, postfix expressions, texts from UTF-8, and the records of map
// script and battle data blocks. Misuse (a wrong operand, an unbound label, a text without a
// CP932 form) throws std::invalid_argument naming what is wrong.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tools/script_opcodes.h"

namespace zr3::tools {

struct Label {
  int id = -1;
};

// A postfix expression, token by token. Offsets are game-state offsets (0..0x7FFF).
class Expr {
 public:
  Expr& Imm(uint32_t v);  // one byte below 0x60, else the 16-bit form (v up to 0xFFFF)
  Expr& Imm16(uint16_t v);
  Expr& Var8(uint16_t offset);
  Expr& Var32(uint16_t offset);
  Expr& Ref8(uint16_t offset);   // the reference an assignment pops
  Expr& Ref32(uint16_t offset);  // the same for a 32-bit variable
  Expr& Flag(uint32_t n);        // pushes flag n
  Expr& Op(ExprOp op);
  Expr& End() { return Op(ExprOp::End); }
  // Operator 27 and the instruction it runs (Assembler::Encode).
  Expr& Call(std::span<const uint8_t> instruction);
  Expr& Raw(std::initializer_list<uint8_t> bytes);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // True when the last token written ends an expression.
  bool Ended() const { return ended_; }
  // True when the expression is exactly one operand token.
  bool IsSingleToken() const { return tokens_ == 1 && operands_ == 1; }

 private:
  Expr& Operand(std::initializer_list<uint8_t> bytes);

  std::vector<uint8_t> bytes_;
  int tokens_ = 0;
  int operands_ = 0;
  bool ended_ = false;
};

// A text in UTF-8. Control codes stand between braces: {nl} (or a line feed), {page}, {home},
// {clear}, {clearnext}, {item}, {gold}, {r}, {amount}, {size0}..{size3}, {wait}, {colour15}..
// {colour31}, and {xNN} for any byte; "{{" is a brace. The terminator is added.
struct Text {
  std::string utf8;
};
struct Choices {
  std::vector<std::string> utf8;
};
// A place in the block: an offset or a label.
using BlockRef = std::variant<uint16_t, Label>;

struct Cases {
  std::vector<std::pair<uint16_t, BlockRef>> cases;
  BlockRef otherwise;
};

// Numbers for bytes, words, actors, colours (0xBBGGRR, red lowest), flag-bit selectors and
// numeric targets; a Label for targets and offsets; an Expr for expressions and tokens (a number
// is also a token).
using Arg = std::variant<int64_t, Label, Expr, Text, Choices, Cases>;

// CP932 bytes of a text with its markup, without the terminator.
std::vector<uint8_t> EncodeScriptText(const std::string& utf8);

// Records of map script blocks and battle data blocks. Fields that name places in the block take
// a number or a label.

struct MapScriptHeader {
  uint16_t chips = 0;     // archive entry of the map chips
  uint16_t patterns = 0;  // archive entry of the map patterns
  uint16_t music = 0;
  BlockRef use_script = uint16_t{0};
  uint16_t unused = 0;
  BlockRef entry_script = uint16_t{0};
  BlockRef start_script = uint16_t{0};
  BlockRef frame_script = uint16_t{0};
  BlockRef placements = uint16_t{0};
  uint16_t actor_count = 0;
  BlockRef actor_scripts = uint16_t{0};
  BlockRef talk_scripts = uint16_t{0};
  BlockRef event_areas = uint16_t{0};
  uint16_t event_area_count = 0;
  uint16_t place_name = 0;
  BlockRef speaker_names = uint16_t{0};
};  // the entrance records follow at 0x20

struct EntranceRecord {
  uint16_t leader_x = 0, leader_y = 0, leader_z = 0, leader_pattern = 0;
  uint16_t first_block = 0, fifth_block = 0, block_x = 0, block_y = 0;
  uint16_t camera_x = 0, camera_y = 0;
  uint16_t camera_min_x = 0, camera_max_x = 0, camera_min_y = 0, camera_max_y = 0;
  BlockRef chip_banks = uint16_t{0};
  BlockRef chip_sets = uint16_t{0};
};

// Also the object record of battle data blocks.
struct NpcPlacement {
  uint16_t block_x = 0, block_y = 0, cell_x = 0, cell_y = 0, z = 0;
  uint16_t sprite_base = 0, pattern = 0, tile_bank = 0, flags = 0;
};

struct EventArea {
  uint16_t block_x = 0, block_y = 0, cell_x = 0, cell_y = 0, z = 0;
  uint16_t flags = 0, width = 0, height = 0;
  BlockRef script = uint16_t{0};
};

struct BattleDataHeader {
  uint16_t music = 0;
  BlockRef event_script = uint16_t{0};
  BlockRef setup_script = uint16_t{0};
  BlockRef name_table = uint16_t{0};
  uint16_t unused = 0;
};  // the 12-byte position records follow at 0x0A

struct MonsterRecord {
  uint32_t hp = 0, max_hp = 0, mp = 0, max_mp = 0;
  uint16_t name_index = 0, level = 0, attack = 0, defence = 0, luck = 0, speed = 0;
  uint16_t magic_power = 0, magic_defence = 0, kind = 0, monster_id = 0, behaviour = 0;
  uint8_t size_class = 0, body_height = 0, element_class = 0, unused = 0;
  uint16_t experience = 0;
  uint8_t moves[4] = {};
  uint32_t element_mask = 0, reward_r = 0;
};

class ScriptAssembler {
 public:
  Label NewLabel();
  void Bind(Label label);  // at the current position
  Label Here();            // a new label bound at the current position
  size_t Size() const { return bytes_.size(); }

  // One instruction: the opcode byte and its operands, checked against the opcode table. The
  // opcode may be given by its name in the table ("If").
  void Op(uint8_t opcode, std::vector<Arg> args = {});
  void Op(std::string_view name, std::vector<Arg> args = {});
  // The bytes of one instruction on its own (targets must be numbers): for Expr::Call.
  static std::vector<uint8_t> Encode(uint8_t opcode, std::vector<Arg> args = {});
  static std::vector<uint8_t> Encode(std::string_view name, std::vector<Arg> args = {});
  // Opcode 0.
  void End() { Byte(0); }

  // Data.
  void Byte(uint8_t v);
  void Word(uint16_t v);
  void Word(Label label);
  void Word(const BlockRef& ref);
  void Dword(uint32_t v);
  void Bytes(std::span<const uint8_t> bytes);
  void Zeros(size_t n);
  void TextData(const std::string& utf8);  // CP932 with its zero byte (names, speaker lists)

  void Put(const MapScriptHeader& h);
  void Put(const EntranceRecord& e);
  void Put(const NpcPlacement& p);
  void Put(const EventArea& a);
  void Put(const BattleDataHeader& h);
  void Put(const MonsterRecord& m);

  // The block with every label resolved; throws when a used label was never bound.
  std::vector<uint8_t> Finish() const;

 private:
  struct Fixup {
    size_t at;
    int label;
  };
  void Emit(uint8_t opcode, std::vector<Arg>& args, std::vector<uint8_t>& out,
            std::vector<Fixup>* fixups) const;

  std::vector<uint8_t> bytes_;
  std::vector<Fixup> fixups_;
  std::vector<int64_t> labels_;  // position of each label, -1 while unbound
};

}  // namespace zr3::tools
