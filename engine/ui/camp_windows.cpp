/*
 * The camp menus and the arrays behind them are defined here and joined by InitCampWindows, which
 * must run before the menus are used. Fixed labels are pointed at in read-only literals, while
 * option and battle-setting lines are copied into writable buffers, because their values change at
 * run time. The menu descriptions carry pointers to these global arrays, so the tables must stay
 * where they are.
 */
#include "engine/ui/camp_windows.h"

#include "engine/ui/font.h"
#include "engine/ui/sjis.h"

namespace zr3 {

SelectMenu CampMenuWnd;
ItemCountMenu SpecialMoveMenu;
ItemCountMenu ItemListMenu;
ColumnGridMenu ItemGridMenu;
SelectMenu TacticsMenu;
SelectMenu SystemMenu;
ScrollMenu OptionsMenu;
MenuDesc MemberSelectDesc;

std::array<PackedText, kSkillListRows + 1> SpecialMoveTexts = {};
std::array<int32_t, kSkillListRows> SpecialMoveEnabled = {};
// ItemListMenu and ItemGridMenu are both set up on this table, so filling it for one replaces the
// rows of the other.
std::array<PackedText, kItemNameRows + 1> ItemNameTexts = {};
std::array<int32_t, kItemNameRows> ListIds = {};
std::array<int32_t, kItemNameRows> ListCounts = {};
std::array<int32_t, kItemNameRows> ListMarks = {};
std::array<PackedText, kMemberNameRows + 1> MemberNameTexts = {};
std::array<int32_t, kMemberNameRows> MemberSelectEnabled = {};
std::array<PackedText, kCampEntries + 1> CampMenuTexts = {};
// The flags follow the order of kSystemEntryTexts, so the 0 at index 3 falls on "リーダー".
std::array<int32_t, kSystemEntries> SystemMenuEnabled = {1, 1, 1, 0, 1, 1, 1, 1, 1};
std::array<MenuLine, kOptionEntries> OptionLines = {};
std::array<MenuLine, kBattleSettingLines> BattleSettingLines = {};
std::array<PackedText, kBattleSettingLines + kBattleSettingWords + 1> BattleSettingTexts = {};

namespace {

// The order here is the row order of the menu. Each label takes 8 bytes in CP932, as wide as the
// menu's 8 columns: "装    備" is 2 + 4 + 2.
const SjisLiteral kCampEntryTexts[kCampEntries] = {
    SjisLiteral("魔法・技"), SjisLiteral("装    備"), SjisLiteral("道    具"),
    SjisLiteral("宝    石"), SjisLiteral("戦闘設定"), SjisLiteral("そ の 他")};
const SjisLiteral kSystemEntryTexts[kSystemEntries] = {
    SjisLiteral("セ ー ブ"), SjisLiteral("ロ ー ド"), SjisLiteral("システム"),
    SjisLiteral("リーダー"), SjisLiteral("Ｂ Ｇ Ｍ"), SjisLiteral("音　　量"),
    SjisLiteral("描画精度"), SjisLiteral("起動画面"), SjisLiteral("終    了")};
// Each line is 20 bytes, the width of OptionsMenu, with the value in the 6 bytes from offset 14:
// "効果音" takes 6 and is followed by 8 spaces. The "ＶＲＡＭ" line starts with a blank value. A new
// label must keep that offset.
const SjisLiteral kOptionTexts[kOptionEntries] = {
    SjisLiteral("オート移動    Ｏ  Ｎ"), SjisLiteral("効果音        Ｏ  Ｎ"),
    SjisLiteral("ＨＰバー      Ｏ  Ｎ"), SjisLiteral("メッセージ    高  速"),
    SjisLiteral("メニュー      透  明"), SjisLiteral("ＶＲＡＭ            "),
    SjisLiteral("速度固定      Ｏ  Ｎ")};
// These lines are 22 bytes, the width of TacticsMenu. In the first three the value fills the 8
// bytes from offset 14; the last is all label and has no value.
const SjisLiteral kBattleSettingLineTexts[kBattleSettingLines] = {
    SjisLiteral("戦闘領域      全    域"), SjisLiteral("攻撃方法      両方使う"),
    SjisLiteral("回復魔法      使    う"), SjisLiteral("全員の設定を同じに変更")};
// Each word is 8 bytes, so it covers a value at offset 14 exactly and leaves nothing of the old
// one behind.
const SjisLiteral kBattleSettingWordTexts[kBattleSettingWords] = {
    SjisLiteral("使    う"), SjisLiteral("使わない"), SjisLiteral("全    域"),
    SjisLiteral("中    域"), SjisLiteral("後    方"), SjisLiteral("攻撃のみ"),
    SjisLiteral("魔法優先"), SjisLiteral("両方使う")};

std::array<PackedText, kSystemEntries + 1> SystemMenuTexts = {};
std::array<PackedText, kOptionEntries + 1> OptionTexts = {};

// Points table at the literals; the entry after them stays null.
template <size_t N, size_t M>
void PointAt(std::array<PackedText, M>& table, const SjisLiteral (&literals)[N], size_t first = 0) {
  // The null entry comes from the table's zero initialisation, not from this loop, so the table
  // needs room for first + N entries and one more.
  for (size_t i = 0; i < N; ++i) table[first + i] = PackedText(literals[i]);
}

// Copies the literals into the writable lines and points table at the lines.
template <size_t N, size_t M>
void CopyLines(std::array<MenuLine, N>& lines, std::array<PackedText, M>& table,
               const SjisLiteral (&literals)[N]) {
  for (size_t i = 0; i < N; ++i) {
    // The table entry refers to the writable line, so a value rewritten in place shows without
    // touching the table. The longest text, 22 bytes, leaves room for its end in the 32-byte line.
    table[i] = PackText(lines[i].data(), lines[i].size(), literals[i].bytes(), nullptr, 0);
  }
}

// The item-count, grid and scroll menus are taken as SelectMenu too, so one helper serves all
// seven.
void SetupMenu(SelectMenu& menu, const MenuDesc& desc) {
  menu.Setup(desc);
  menu.SetFont(&GothicFont);
}

}  // namespace

void InitCampWindows() {
  PointAt(CampMenuTexts, kCampEntryTexts);
  PointAt(SystemMenuTexts, kSystemEntryTexts);
  CopyLines(OptionLines, OptionTexts, kOptionTexts);
  CopyLines(BattleSettingLines, BattleSettingTexts, kBattleSettingLineTexts);
  // The words follow the four lines, at indices 4 to 11, and index 12 stays null.
  PointAt(BattleSettingTexts, kBattleSettingWordTexts, kBattleSettingLines);

  SetupMenu(CampMenuWnd,
            {.x = 56, .y = 32, .rows = 6, .columns = 8, .texts = CampMenuTexts.data()});
  SetupMenu(SpecialMoveMenu, {.x = 184,
                              .y = 32,
                              .rows = 8,
                              .columns = 26,
                              .item_count = kSpecialMoveRows,
                              .texts = SpecialMoveTexts.data(),
                              .enabled = SpecialMoveEnabled.data()});
  SetupMenu(ItemListMenu, {.x = 184,
                           .y = 32,
                           .rows = 8,
                           .columns = 23,
                           .item_count = 64,
                           .texts = ItemNameTexts.data()});
  // 24 items over 8 rows make the three columns.
  SetupMenu(ItemGridMenu, {.x = 184,
                           .y = 32,
                           .rows = 8,
                           .columns = 37,
                           .item_count = 24,
                           .texts = ItemNameTexts.data()});
  // Four rows cover just the lines at the head of the table, so the value words after them are not
  // rows of this menu.
  SetupMenu(TacticsMenu,
            {.x = 360, .y = 32, .rows = 4, .columns = 22, .texts = BattleSettingTexts.data()});
  SetupMenu(SystemMenu, {.x = 184,
                         .y = 32,
                         .rows = 9,
                         .columns = 8,
                         .texts = SystemMenuTexts.data(),
                         .enabled = SystemMenuEnabled.data()});
  SetupMenu(OptionsMenu, {.x = 312,
                          .y = 32,
                          .rows = 6,
                          .columns = 20,
                          .item_count = kOptionEntries,
                          .texts = OptionTexts.data()});
  // This stores a layout without setting up a menu, and gives no row count.
  MemberSelectDesc = {.x = 32,
                      .y = 16,
                      .columns = 14,
                      .texts = MemberNameTexts.data(),
                      .enabled = MemberSelectEnabled.data()};
}

}  // namespace zr3
