#include "tools/sample_data/map_changes.h"

namespace zr3::sample {

namespace {

using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

// Byte 8 of the map-local flags (flags 64 to 71, which neither the scripts nor the effects use):
// the change the snapshot was written at, 0 for none.
constexpr uint16_t kChangeNote = 0x728 + 8;
constexpr uint16_t kWholeLine = 255;

// The change made again from its loaded snapshot: the switch in it keeps the map unseen, and the
// suspend file is written again from the same state.
void MakeAgain(ScriptAssembler& as, const MapChange& c) {
  as.Op("ChangeMap", {c.wipe, c.map, c.entrance, 0});
}

}  // namespace

void WriteMapChange(ScriptAssembler& as, const MapChange& c) {
  const Label first = as.NewLabel();
  as.Op("If", {Expr().Var8(kChangeNote).Imm(c.way).Op(ExprOp::Eq).End(), first});
  MakeAgain(as, c);
  as.Bind(first);
  as.Op("Expr", {Expr().Ref8(kChangeNote).Imm(c.way).Op(ExprOp::Set)});
  as.Op("SetSystemBits", {kNoEntryWipeBits});
  as.Op("WriteSuspend");
  as.Op("ClearSystemBits", {kNoEntryWipeBits});
  as.Op("ChangeMap", {kKeepSuspendFile | c.wipe, c.map, c.entrance, 0});
}

void WriteEntryScript(ScriptAssembler& as, Label at) {
  as.Bind(at);
  as.Op("ClearSystemBits", {kNoEntryWipeBits});
  as.End();
}

void WriteReplayScript(ScriptAssembler& as, Label at, const std::vector<MapChange>& changes) {
  const Label none = as.NewLabel();
  std::vector<Label> labels;
  tools::Cases cases{{}, none};
  for (const MapChange& c : changes) {
    labels.push_back(as.NewLabel());
    cases.cases.emplace_back(c.way, labels.back());
  }
  as.Bind(at);
  as.Op("Switch", {Expr().Var8(kChangeNote).End(), cases});
  for (size_t k = 0; k < changes.size(); ++k) {
    as.Bind(labels[k]);
    MakeAgain(as, changes[k]);
  }
  as.Bind(none);
  as.End();
}

tools::EventArea ReplayArea(uint16_t block_x, uint16_t block_y, Label script) {
  return {.block_x = block_x,
          .block_y = block_y,
          .cell_x = kWholeLine,
          .cell_y = kWholeLine,
          .z = kWholeLine,
          .script = script};
}

}  // namespace zr3::sample
