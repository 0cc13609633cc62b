#include "tools/sample_data/village_services.h"

namespace zr3::sample {

namespace {

using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

constexpr uint8_t kItemShop = 0;
constexpr uint8_t kInn = 1;

}  // namespace

tools::Bytes SampleShopTable() {
  return tools::ShopTable({
      {.type = 0, .parameter = kExchangeRate, .items = {300, 301, 302, 1, 140, 160}},
      {.type = 3, .parameter = kInnPrice, .items = {}},
  });
}

// The shop speaks its own greeting (shop text 0), so the keeper's words are not shown.
void WriteShopkeeper(ScriptAssembler& as, Label at, const char* /*says*/) {
  as.Bind(at);
  as.Op("Shop", {kItemShop});
  as.End();
}

void WriteInnkeeper(ScriptAssembler& as, Label at, const char* /*says*/) {
  as.Bind(at);
  as.Op("Shop", {kInn});
  as.End();
}

// Once: the world map, the healing gem and some R; afterwards only a word.
void WriteTraveller(ScriptAssembler& as, Label at, const char* says) {
  const Label has_map = as.NewLabel();
  as.Bind(at);
  const Expr lacks_map =
      Expr().Call(ScriptAssembler::Encode("HasItem", {kWorldMapItem})).Op(ExprOp::Not).End();
  as.Op("If", {lacks_map, has_map});
  as.Op("Message", {tools::Text{says}});
  as.Op("AddItem", {kWorldMapItem});
  as.Op("AddItem", {kHealingGem});
  as.Op("AddR", {kTravellerR});
  as.Op("CloseMessageKey");
  as.End();
  as.Bind(has_map);
  as.Op("Message", {tools::Text{"旅人「地図は役に立っているかい？」"}});
  as.Op("CloseMessageKey");
  as.End();
}

}  // namespace zr3::sample
