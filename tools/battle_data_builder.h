// Fixture builder of battle data blocks: the header, the position records and the name table
// first, then monster records, object records, texts and the two scripts in the order the
// caller gives them, all through one script assembler so that the scripts name records by
// label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/script_assembler.h"

namespace zr3::tools {

struct BattlePositionRecord {
  uint16_t field_x = 0, field_y = 0, drop_item = 0, drop_chance = 0;
  BlockRef chip_banks = uint16_t{0};
  BlockRef chip_sets = uint16_t{0};
};

class BattleDataBuilder {
 public:
  // Writes the header, the positions and the name table with its texts (UTF-8, made CP932).
  BattleDataBuilder(uint16_t music, const std::vector<BattlePositionRecord>& positions,
                    const std::vector<std::string>& names);

  Label Monster(const MonsterRecord& m);
  Label Object(const NpcPlacement& p);  // the object record has the placement's layout
  Label Text(const std::string& utf8);

  // The scripts start at the current position; write them through Script().
  void StartSetupScript();
  void StartEventScript();
  ScriptAssembler& Script() { return as_; }

  // The block; a block without an event script gets an empty one at its end. Throws when no
  // set-up script was started.
  std::vector<uint8_t> Finish();

 private:
  ScriptAssembler as_;
  Label setup_;
  Label event_;
  bool setup_started_ = false;
  bool event_started_ = false;
};

}  // namespace zr3::tools
