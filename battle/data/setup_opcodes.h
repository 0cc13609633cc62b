// The battle set-up opcodes 0x90-0x9A of the event-script language, which create the enemies
// and scripted participants in BattleChars from the battle data block, and the run of the
// block's set-up script. An operand that names a slot, an actor record, a record or a text
// outside its range is reported as damaged battle data (one line) and changes nothing.
#pragma once

#include "battle/data/battle_data.h"
#include "field/script/script.h"

namespace zr3 {

void ScrSetBattleActor(ScriptContext& ctx);     // 0x90: u8 slot, u16 monster record, u8
void ScrSetBattleObject(ScriptContext& ctx);    // 0x91: u16 object record
void ScrCopyBattleObject(ScriptContext& ctx);   // 0x92: u8 actor record
void ScrSkip3(ScriptContext& ctx);              // 0x93: three bytes
void ScrAddEnemyName(ScriptContext& ctx);       // 0x94: u16 text
void ScrSetSpecialActor(ScriptContext& ctx);    // 0x97: u8 slot, u8 name index, u16 behaviour
void ScrSetObjectField(ScriptContext& ctx);     // 0x98: u8 slot, u8 size word
void ScrSetScriptedBattle(ScriptContext& ctx);  // 0x99: u8 actor record
void ScrSetActorMode(ScriptContext& ctx);       // 0x9A: u8 slot, u16 mode, u16 value

// Puts the set-up opcodes into ScriptOpTable.
void InstallBattleSetupOpcodes();

// Runs the block's set-up script with the block as the script base. False when the block was
// found damaged (reported on stderr): the battle does not start.
bool RunBattleSetupScript(const BattleData& data);

}  // namespace zr3
