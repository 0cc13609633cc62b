// The shops that event scripts open: the shop table (archive entry 0x9006), the open shop, the
// shop texts, the top menu and the buy, trade and sell loops; the loop machinery that the money
// exchange shares.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/ui/text_renderer.h"

namespace zr3 {

// The kinds of shop: two item shops (0 and 4), equipment, trade (paid in R) and the inn.
enum ShopType : int32_t { kItemShop = 0, kEquipShop = 1, kTradeShop = 2, kInnType = 3 };
constexpr int32_t kLastShopType = 4;
constexpr int kShopItemLimit = 32;

// The open shop, copied out of the table when it opens. The parameter is the inn's price per
// party member, or the exchange rate (one R gives parameter Gold) of every other kind.
struct ShopRecord {
  int32_t type = 0;
  int32_t parameter = 0;
  int32_t count = 0;
  std::array<int32_t, kShopItemLimit> items{};
};
extern ShopRecord CurrentShop;

// Reads record number of the loaded shop table: a u16 offset per shop number, then at that
// offset {u8 type, u8 parameter, u8 count, count u16 item ids}. Nullopt, with a line on
// stderr, when the number or the record does not lie inside the table; a count above 32 is cut
// to 32.
std::optional<ShopRecord> ReadShopRecord(std::span<const uint8_t> table, int32_t number);

// The shop lists' rows, shared by every shop list: names, icon classes, enabled flags and, for
// the sell list, the counts held.
constexpr int kShopListRows = 64;
extern std::array<PackedText, kShopListRows + 1> ShopListTexts;
extern std::array<int32_t, kShopListRows> ShopListIcons;
extern std::array<int32_t, kShopListRows> ShopListEnabled;
extern std::array<int32_t, kShopListRows> ShopListCounts;

// Shop text k (0-9) of the open shop's type: entry 10 x type + k of the item texts.
const uint8_t* ShopText(int k);
// The shop texts by role.
enum ShopTextRole : int {
  kGreetingText = 0,
  kDoneText = 1,
  kConfirmText = 2,
  kNoMoneyText = 3,
  kExchangePromptText = 4,
  kNoRoomText = 5,
  kDeclinedText = 6,
  kExchangeAllText = 7,
  kInnSpeakerText = 9,
};

// Opens shop number n of the table and runs it to its end; 0. Script opcode 55 calls it.
int Shop(int32_t number);

class ShopMenu;
class ShopEquipMenu;
class ShopItemMenu;
class ShopTradeMenu;
class ShopSellMenu;

// The shop loops over a list the shop has laid out: the result of RunWindow's loop (the last
// answer, kMenuCancelled when the list was left by cancel).
int ShopItemBuy(ShopItemMenu* menu, uint8_t allowCancel, uint8_t autoClose);
int ShopEquipBuy(ShopEquipMenu* menu, uint8_t allowCancel, uint8_t autoClose);
int ShopTradeBuy(ShopTradeMenu* menu, uint8_t allowCancel, uint8_t autoClose);
int ShopSell(ShopSellMenu* menu, uint8_t allowCancel, uint8_t autoClose);

// Change callbacks: the help text := the description of the shop's item, or of the inventory
// item, at the row.
int ShowShopItemHelp(int32_t user_value, int32_t row, int32_t extra);
int ShowSellItemHelp(int32_t user_value, int32_t row, int32_t extra);

// ---- The loop machinery of the shop lists and the exchange window

// What a shop loop does with its list's answers.
class ShopLoop {
 public:
  virtual ~ShopLoop() = default;
  // Sets the first help text.
  virtual void Start() {}
  virtual void BeforeFrame() {}
  // Cancel or a choice (after its sound); returns the result the loop goes on with.
  virtual int Cancel() = 0;
  virtual int Choose(int choice) = 0;
  // Whether the list is drawn once more when the loop ends.
  bool draw_on_leaving = true;
};

// Runs the list as the shop loops do: RunWindow's frames, with the help text put into HelpBox
// whenever the list asks for a repaint.
int RunShopLoop(ShopLoop& loop, ShopMenu* list, uint8_t allowCancel, uint8_t autoClose);
// HelpBox takes the help text, and the scene is repainted on both pages.
void ShowHelpText();
void ShowHelpText(const uint8_t* text);
// The yes/no question of the shops, with the cursor on yes; the list is the active window again
// afterwards.
bool AskShopQuestion(ShopMenu* list);
// A pause of 16 wait units that any key ends.
void ShopPause();

}  // namespace zr3
