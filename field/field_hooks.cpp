/*
 * Points the engine's hook table and the track banner hook at the field's functions, so that the
 * callers reach the field's drawing through pointers alone.
 */
#include "field/field_hooks.h"

#include "engine/hooks.h"
#include "field/view/display_list.h"
#include "field/view/scroll_picture.h"
#include "field/view/status_panels.h"
#include "field/view/track_banner.h"
#include "field/view/world_map.h"
#include "rules/item_table.h"
#include "sound/bgm.h"

namespace zr3 {

namespace {

// Fits GetItemName to the hook's signature: the id turns signed and the result is seen as unsigned
// bytes.
const uint8_t* ItemNameOf(uint32_t id) {
  return reinterpret_cast<const uint8_t*>(GetItemName(static_cast<int32_t>(id)));
}

}  // namespace

void InstallFieldHooks() {
  Hooks.reset_disp_work = ResetDispWork;
  Hooks.draw_party_status = DrawPartyStatus;
  Hooks.centre_map_on_party = CentreMapOnParty;
  Hooks.step_scroll_picture = StepScrollPicture;
  Hooks.item_name = ItemNameOf;
  StartTrackBannerHook = StartTrackBanner;
}

}  // namespace zr3
