// Party, item and money opcodes of the event scripts: joining, leaving, defining and levelling
// members, HP and MP, equipment, items, Gold and R with the amounts that messages print, shops,
// the formation menu and the gem-holder query.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void ScrOpShowChosenMember(ScriptContext& ctx);  // 45
void ScrOpShop(ScriptContext& ctx);              // 55
void ScrOpFormationMenu(ScriptContext& ctx);     // 58
void ScrOpAddItem(ScriptContext& ctx);           // 60
void ScrOpTakeItem(ScriptContext& ctx);          // 61
void ScrOpInParty(ScriptContext& ctx);           // 62
void ScrOpHasItem(ScriptContext& ctx);           // 63
void ScrOpPayGold(ScriptContext& ctx);           // 64
void ScrOpAddGold(ScriptContext& ctx);           // 65
void ScrOpPayR(ScriptContext& ctx);              // 67
void ScrOpAddR(ScriptContext& ctx);              // 68
void ScrOpRestoreParty(ScriptContext& ctx);      // 69
void ScrOpLeaderChosen(ScriptContext& ctx);      // 71
void ScrOpLeaderOfSlot(ScriptContext& ctx);      // 72
void ScrOpDefineMember(ScriptContext& ctx);      // 76
void ScrOpJoin(ScriptContext& ctx);              // 77
void ScrOpLeave(ScriptContext& ctx);             // 78
void ScrOpJoinAtLevel(ScriptContext& ctx);       // 81
void ScrOpSetHpMp(ScriptContext& ctx);           // 83
void ScrOpSetEquipment(ScriptContext& ctx);      // 134
void ScrOpGemHolder(ScriptContext& ctx);         // 139
void ScrOpDamage(ScriptContext& ctx);            // 141
void ScrOpPayMp(ScriptContext& ctx);             // 142

}  // namespace zr3
