// Installs the battle's answers to the field's calls (field magic, items used in battle, the
// battle renderer's layers) and the battle opcodes of the event scripts.
#pragma once

namespace zr3 {

void InstallBattleHooks();

}  // namespace zr3
