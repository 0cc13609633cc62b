// The global menus of the camp screens, laid out once at start-up, and the text tables they
// show. The camp screens fill the run-time tables and rewrite the value words of their lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ui/list_menus.h"

namespace zr3 {

extern SelectMenu CampMenuWnd;         // the camp main menu
extern ItemCountMenu SpecialMoveMenu;  // magic and special moves of one member
extern ItemCountMenu ItemListMenu;     // the inventory
extern ColumnGridMenu ItemGridMenu;    // three columns of gems
extern SelectMenu TacticsMenu;         // the four-row tactics menu of the camp and the battle
extern SelectMenu SystemMenu;
extern ScrollMenu OptionsMenu;  // six rows over seven options
// The layout that the member-selection window applies.
extern MenuDesc MemberSelectDesc;

// Tables filled at run time; each has room for a null text after its last row. The move list
// is laid out for 16 rows, but a member's list holds up to 32 moves, so its tables take 32.
constexpr int kSpecialMoveRows = 16;
constexpr int kSkillListRows = 32;
extern std::array<PackedText, kSkillListRows + 1> SpecialMoveTexts;
extern std::array<int32_t, kSkillListRows> SpecialMoveEnabled;
constexpr int kItemNameRows = 81;
extern std::array<PackedText, kItemNameRows + 1> ItemNameTexts;
// The list work arrays that the camp lists fill beside their texts: per row the id of the thing
// listed, its count and the mark (icon) drawn before it.
extern std::array<int32_t, kItemNameRows> ListIds;
extern std::array<int32_t, kItemNameRows> ListCounts;
extern std::array<int32_t, kItemNameRows> ListMarks;
constexpr int kMemberNameRows = 24;
extern std::array<PackedText, kMemberNameRows + 1> MemberNameTexts;
extern std::array<int32_t, kMemberNameRows> MemberSelectEnabled;

// Entry 3 is the label of the gem class; the camp screen may put the game's own label there.
constexpr int kCampEntries = 6;
extern std::array<PackedText, kCampEntries + 1> CampMenuTexts;
constexpr int kSystemEntries = 9;
extern std::array<int32_t, kSystemEntries> SystemMenuEnabled;  // the leader entry starts disabled

// Lines whose right-hand values the options and battle-settings screens rewrite in place.
constexpr size_t kMenuLineBytes = 32;
using MenuLine = std::array<uint8_t, kMenuLineBytes>;
constexpr int kOptionEntries = 7;
extern std::array<MenuLine, kOptionEntries> OptionLines;
constexpr int kBattleSettingLines = 4;
extern std::array<MenuLine, kBattleSettingLines> BattleSettingLines;
// The battle-settings table: the four lines, then the value words that the screen copies in.
constexpr int kBattleSettingWords = 8;
extern std::array<PackedText, kBattleSettingLines + kBattleSettingWords + 1> BattleSettingTexts;

// Sets up the seven menus and the member-selection layout, each menu in GothicFont.
void InitCampWindows();

}  // namespace zr3
