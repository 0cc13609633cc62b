/*
 * Keeps one description window and one text pointer in step. An item or magic id of 1 or more is
 * turned into its text and shown, opening the window if it is closed; a lower id closes it.
 * SetItemHelpText moves the pointer alone and leaves the window as it is.
 */
#include "field/menus/help_box.h"

#include "engine/text_table.h"
#include "engine/ui/font.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "rules/magic_table.h"

namespace zr3 {

namespace {

constexpr size_t kFirstItemDescription = 50;

const uint8_t kNoText[1] = {0};

void ShowHelpText(const uint8_t* text) {
  HelpText = text;
  SetWndText(&HelpBox, HelpText);
  if (!IsWindowOpen(&HelpBox)) OpenWindow(&HelpBox, 0);
}

// The description of id, or no box for an id below 1.
void ShowDescription(int32_t id, const uint8_t* (*describe)(int32_t)) {
  if (id < 1) {
    CloseWindow(&HelpBox);
    return;
  }
  ShowHelpText(describe(id));
}

}  // namespace

Window HelpBox;
const uint8_t* HelpText = kNoText;

void SetupHelpBox() {
  HelpBox.Setup({.x = 96, .y = 240, .columns = 52, .rows = 4, .frame_style = 0});
  HelpBox.SetFont(&GothicFont);
}

void SetItemHelpText(int32_t id) {
  // The sign is tested before the cast to size_t, which would turn a negative id into a huge
  // index.
  HelpText = id >= 0 ? TableTextOrEmpty(WorkAreaBytes(WorkArea::ItemMessage),
                                        kFirstItemDescription + static_cast<size_t>(id))
                     : kNoText;
}

void ShowItemDescription(int32_t id) {
  ShowDescription(id, [](int32_t item) {
    SetItemHelpText(item);
    return HelpText;
  });
}

void ShowSkillDescription(int32_t magic) {
  ShowDescription(magic, [](int32_t id) {
    SelectMagicMessage(id);
    return MagicHelpText;
  });
}

}  // namespace zr3
