// Message and prompt opcodes of the event scripts: message texts, speaker names, the caption,
// the message window's place, the yes/no question and the choice menus.
#pragma once

#include "engine/ui/select_menu.h"
#include "field/script/script.h"

namespace zr3 {

void ScrOpMessage(ScriptContext& ctx);          // 15
void ScrOpCloseMessageKey(ScriptContext& ctx);  // 16
void ScrOpWaitKey(ScriptContext& ctx);          // 17
void ScrOpMapSpeaker(ScriptContext& ctx);       // 18
void ScrOpCharSpeaker(ScriptContext& ctx);      // 19
void ScrOpMessageLine(ScriptContext& ctx);      // 21
void ScrOpYesNo(ScriptContext& ctx);            // 23
void ScrOpCloseMessage(ScriptContext& ctx);     // 43
void ScrOpClearMessage(ScriptContext& ctx);     // 49
void ScrOpChoice(ScriptContext& ctx);           // 59
void ScrOpMessagePos(ScriptContext& ctx);       // 103
void ScrOpCaption(ScriptContext& ctx);          // 111
void ScrOpChoiceList(ScriptContext& ctx);       // 133

// The menus of opcodes 59 and 133.
extern SelectMenu ChoiceMenu;
extern ScrollMenu ChoiceListMenu;
// The texts they show; at most 31 and an empty slot after the last.
constexpr size_t kChoiceTextRoom = 100;  // 99 bytes and the terminator
constexpr int kChoiceMenuTexts = 8;
constexpr int kChoiceListTexts = 31;

}  // namespace zr3
