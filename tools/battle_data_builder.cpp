/*
 * Lays out a battle data block from front to back through one assembler. The constructor emits the
 * header, the positions and the names, and each later call appends at the current position. The
 * header already refers to both scripts by label, and those labels get their place when the
 * matching start method runs or, for the event script, in Finish at the latest.
 */
#include "tools/battle_data_builder.h"

#include <stdexcept>

namespace zr3::tools {

BattleDataBuilder::BattleDataBuilder(uint16_t music,
                                     const std::vector<BattlePositionRecord>& positions,
                                     const std::vector<std::string>& names)
    : setup_(as_.NewLabel()), event_(as_.NewLabel()) {
  const Label name_table = as_.NewLabel();
  as_.Put(BattleDataHeader{
      .music = music, .event_script = event_, .setup_script = setup_, .name_table = name_table});
  for (const BattlePositionRecord& p : positions) {
    for (uint16_t v : {p.field_x, p.field_y, p.drop_item, p.drop_chance}) as_.Word(v);
    as_.Word(p.chip_banks);
    as_.Word(p.chip_sets);
  }
  as_.Bind(name_table);
  std::vector<Label> texts;
  // The references go out first and the texts after them, so entry i of the table belongs to
  // names[i] whatever the lengths of the texts.
  for (size_t i = 0; i < names.size(); ++i) {
    texts.push_back(as_.NewLabel());
    as_.Word(texts.back());
  }
  for (size_t i = 0; i < names.size(); ++i) {
    as_.Bind(texts[i]);
    as_.TextData(names[i]);
  }
}

Label BattleDataBuilder::Monster(const MonsterRecord& m) {
  const Label here = as_.Here();
  as_.Put(m);
  return here;
}

Label BattleDataBuilder::Object(const NpcPlacement& p) {
  const Label here = as_.Here();
  as_.Put(p);
  return here;
}

Label BattleDataBuilder::Text(const std::string& utf8) {
  const Label here = as_.Here();
  as_.TextData(utf8);
  return here;
}

void BattleDataBuilder::StartSetupScript() {
  as_.Bind(setup_);
  setup_started_ = true;
}

void BattleDataBuilder::StartEventScript() {
  as_.Bind(event_);
  event_started_ = true;
}

std::vector<uint8_t> BattleDataBuilder::Finish() {
  if (!setup_started_) throw std::invalid_argument("the battle data block has no set-up script");
  // The header refers to event_ in any case, so the label is bound here to a script of a lone End.
  if (!event_started_) {
    StartEventScript();
    as_.End();
  }
  return as_.Finish();
}

}  // namespace zr3::tools
