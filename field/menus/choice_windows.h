// Small modal windows that many screens share: the yes/no question, the choice of a party
// member with the rules for which members an item or a spell may be used on, and the item
// screen's command menu. The windows are global and live for the whole run.
#pragma once

#include <cstdint>

#include "engine/ui/select_menu.h"
#include "state/battle_char.h"

namespace zr3 {

extern SelectMenu YesNoWindow;
extern SelectMenu ItemCommandWindow;
extern SelectMenu PartySelectWindow;

// Start-up: the question's two rows at (64, 140) in GothicFont.
void SetupYesNoWindow();
// Asks at (x, y) with the cursor on "は  い" (yes first) or "いいえ"; true for yes. A cancel,
// when allowed, counts as no. The window closes afterwards.
bool AskYesNo(int x, int y, bool yes_first, bool allow_cancel);

// Results of ItemCommandMenu.
constexpr int kItemCommandUse = 0;
constexpr int kItemCommandDiscard = 1;
// "使  う" (enabled for item flags below 16) and "捨てる" (for items that may be discarded) at
// (432, 32); 0, 1 or kMenuCancelled. The window stays listed with auto-close.
int ItemCommandMenu(int32_t item);

// The party's available members at (x + 32, y + 16), one row each (a member flagged absent is
// left out); member id + 1 of the choice, 0 when there is nobody to offer, kMenuCancelled.
// While the game mode is the battle's the battle records of the party slots are tested. A row
// is enabled by ItemTargetEligible (item_check) or else SpellTargetEligible (spell_check); with
// require_alive a member with HP 0 is disabled; characters 3 and 14 only with allow_special.
// keep_cursor starts on the row chosen last, else the first row is used for this call alone.
int SelectPartyMember(int x, int y, bool allow_special, bool keep_cursor, bool item_check,
                      bool spell_check, bool require_alive);
void ResetPartySelectCursor();

// Whether the item in use (GameState +0xF4) or the magic in use (+0xF8) may be used on the
// member or participant record.
bool ItemTargetEligible(const BattleChar& record);
bool SpellTargetEligible(const BattleChar& record);

}  // namespace zr3
