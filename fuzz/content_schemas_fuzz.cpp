// Input: byte 0 chooses one of the game's content-table schemas, the rest is the text of its
// file, parsed and handed to the schema's owner as start-up does. The growth rows are checked
// against the sample growth curves, installed afresh before each of their runs, so that a run
// never depends on the curves an earlier one left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "effects/floor_puzzle.h"
#include "engine/content_table.h"
#include "field/actors/sprite_loaders.h"
#include "field/view/track_banner.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/formation_table.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "tools/content_tables.h"

namespace {

const zr3::TableSchema* const kSchemas[] = {
    &zr3::kItemTableSchema,          &zr3::kEquipCategoryTableSchema,
    &zr3::kMagicTableSchema,         &zr3::kMemberMoveTableSchema,
    &zr3::kGemMoveTableSchema,       &zr3::kGrowthCurveTableSchema,
    &zr3::kGrowthRowTableSchema,     &zr3::kFormationTableSchema,
    &zr3::kCharacterNameTableSchema, &zr3::kEffectSpriteTableSchema,
    &zr3::kTrackBannerTableSchema,   &zr3::kFloorZoneTableSchema,
    &zr3::kFloorSwitchTableSchema};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string curves =
      zr3::tools::GrowthCurveTableText(zr3::tools::SampleGrowthCurves());
  if (size == 0) return 0;
  const zr3::TableSchema& schema = *kSchemas[data[0] % std::size(kSchemas)];
  std::string error;
  if (&schema == &zr3::kGrowthRowTableSchema) {
    Check(zr3::InstallContentTable(zr3::kGrowthCurveTableSchema, curves, &error));
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!zr3::InstallContentTable(schema, text, &error)) {
    Check(error.starts_with(std::string("tables/") + schema.file));
  }
  return 0;
}
