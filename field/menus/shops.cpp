/*
 * Runs a shop from its number to the last window closed. Shop reads the record into CurrentShop,
 * sends inns elsewhere, and otherwise runs a top menu whose entries fill the shared ShopList
 * arrays and lay out one of the list windows. RunShopLoop then drives that window frame by frame
 * and passes confirmed rows and cancels to a ShopLoop object, which asks, buys or sells. HelpText
 * is shared by all of them: code sets it first and ShowHelpText puts it on the screen. The arrays
 * are cleared after each entry, because the next one fills them anew.
 */
#include "field/menus/shops.h"

#include <algorithm>
#include <cstdio>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/mouse.h"
#include "engine/text_table.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/menus/choice_windows.h"
#include "field/menus/help_box.h"
#include "field/menus/inn.h"
#include "field/menus/shop_menus.h"
#include "field/script/script.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "state/game_state.h"

namespace zr3 {

ShopRecord CurrentShop;
// One longer than its companions, so that an empty text can still follow a completely filled list.
std::array<PackedText, kShopListRows + 1> ShopListTexts;
std::array<int32_t, kShopListRows> ShopListIcons;
std::array<int32_t, kShopListRows> ShopListEnabled;
std::array<int32_t, kShopListRows> ShopListCounts;

namespace {

using GS = GameState;

constexpr uint32_t kMenuLayer = 0x11;
// The texts lie in blocks of ten by shop type, so a text number passed to ShopText has to stay
// below ten or it reads from the next type's block.
constexpr size_t kShopTextsPerType = 10;
constexpr uint32_t kWalkLockFrames = 20;
constexpr uint16_t kShopPauseUnits = 16;

// The sounds of the shops.
constexpr int32_t kConfirmSound = 1;
constexpr int32_t kBuzzer = 3;

// The columns of the lists and of their quantity field.
constexpr int32_t kBuyColumns = 19;
constexpr int32_t kSellColumns = 23;
constexpr int32_t kQuantityColumns = 10;

enum TopEntry { kBuyEntry = 0, kSellEntry = 1, kExchangeEntry = 2 };

const SjisLiteral kBuyLabel("買  う");
const SjisLiteral kTradeLabel("交  換");
const SjisLiteral kSellLabel("売  る");
const SjisLiteral kExchangeLabel("換  金");

void PlayShopSound(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

// One frame of a shop list; returns its answer.
int ShopFrame(ShopMenu* list) {
  const int result = RunMenuInput(list);
  // A list sets this flag instead of drawing when its selection changed. The repaint then replaces
  // the plain present of an ordinary frame, and the flag is cleared so that one change costs one
  // repaint.
  if (list->scene_dirty) {
    list->scene_dirty = 0;
    ShowHelpText();
    WaitBSkippable();
    StartWaitB(1);
  } else {
    WaitBSkippable();
    PresentAndStartWaitB(1);
  }
  return result;
}

int32_t HeldCount(int32_t id) {
  const int slot = FindInventorySlot(id);
  // An item missing from the inventory counts as 0 rather than failing. Counts are two bytes each,
  // hence the doubled slot.
  return slot < 0 ? 0 : CurrentState.U16(GS::kInventoryCounts + 2 * static_cast<size_t>(slot));
}

bool IsStackable(int32_t id) {
  return (GetItemFlags(id) & kItemStackable) != 0;
}

int32_t ShopItem(int32_t row) {
  // Follows the same rule as ShopMenu::RowItem, so the item bought is the one the list shows; 0
  // stands for a row past the shop's items.
  const int32_t count = std::clamp(CurrentShop.count, 0, kShopItemLimit);
  return row >= 0 && row < count ? CurrentShop.items[static_cast<size_t>(row)] : 0;
}

int32_t InventoryId(size_t slot) {
  return CurrentState.U16(GS::kInventoryIds + 2 * slot);
}

// The help text after an answer to the purchase question.
const uint8_t* PurchaseText(BuyResult result) {
  // Any result other than a purchase sounds the buzzer; those not named here get the text about
  // money.
  switch (result) {
    case kBought:
      return ShopText(kDoneText);
    case kNoRoom:
      PlayShopSound(kBuzzer);
      return ShopText(kNoRoomText);
    default:
      PlayShopSound(kBuzzer);
      return ShopText(kNoMoneyText);
  }
}

// The end of every transaction: the help text shown, a pause, the list active again, and the
// description back after the hold counter has run out.
int EndTransaction(ShopMenu* list, const uint8_t* text) {
  // The message goes up before the pause so the player sees it for that time. Only then does the
  // list take control again, and the hold counter keeps the message up for further updates until
  // the description returns. Answering kMenuGoOn keeps the shop loop running.
  ShowHelpText(text);
  ShopPause();
  ActiveWindow = list;
  list->MovePointerToCursor();
  UpdateCursorShape();
  list->hold_counter = kHelpHoldUpdates;
  return kMenuGoOn;
}

// The purchase question for count of the item; returns the text to show.
const uint8_t* AskPurchase(ShopMenu* list, BuyResult (*buy)(int32_t, int32_t), int32_t item,
                           int32_t count) {
  // The buy function is reached only after a yes, so declining leaves money and inventory alone.
  ShowHelpText(ShopText(kConfirmText));
  if (!AskShopQuestion(list)) return ShopText(kDeclinedText);
  return PurchaseText(buy(item, count));
}

// The equipment and trade shops: one item for each confirmed row.
class SingleBuyLoop : public ShopLoop {
 public:
  SingleBuyLoop(ShopMenu* list, BuyResult (*buy)(int32_t, int32_t), bool described)
      : list_(list), buy_(buy), described_(described) {}

  void Start() override {
    // With described_ off the greeting stays in the help box until the first move calls the change
    // callback.
    if (described_) SetItemHelpText(ShopItem(0));
  }
  int Cancel() override {
    // Only stored here; the top menu puts it into the help box after the list has closed.
    HelpText = ShopText(kGreetingText);
    return kMenuCancelled;
  }
  int Choose(int row) override {
    const uint8_t* text = AskPurchase(list_, buy_, ShopItem(row), 1);
    const int result = EndTransaction(list_, text);
    MenuDesc desc;
    list_->GetSetup(&desc);
    list_->Setup(desc);
    return result;
  }

 private:
  ShopMenu* list_;
  BuyResult (*buy_)(int32_t, int32_t);
  bool described_;
};

// The item and sell lists: a confirmed row opens its quantity field, a confirmed quantity asks.
class QuantityLoop : public ShopLoop {
 public:
  QuantityLoop(ShopItemMenu* list, int32_t columns) : list_(list), columns_(columns) {}

  int Cancel() override {
    HelpText = ShopText(kGreetingText);
    // Cancel works in two steps: from the quantity field it returns to the list and keeps the loop
    // running, and only from the list does it end the loop.
    if (list_->mode == ShopItemMenu::kListMode) return kMenuCancelled;
    BackToList();
    ShowHelpText();
    list_->MovePointerToCursor();
    return kMenuGoOn;
  }
  int Choose(int row) override {
    // The first confirm opens the quantity field and the second one trades. The limit is worked
    // out at this moment, so it reflects what is held after earlier purchases or sales.
    if (list_->mode == ShopItemMenu::kListMode) {
      list_->EnterQuantityMode(QuantityLimit(row), kQuantityColumns);
      SetItemHelpText(RowItem(row));
      list_->MovePointerToCursor();
      return kMenuGoOn;
    }
    return Transact(row);
  }

 protected:
  virtual int32_t RowItem(int32_t row) const = 0;
  virtual int32_t QuantityLimit(int32_t row) const = 0;
  virtual int Transact(int32_t row) = 0;
  virtual void BackToList() { list_->LeaveQuantityMode(columns_); }

  ShopItemMenu* list_;
  int32_t columns_;
};

class ItemBuyLoop : public QuantityLoop {
 public:
  explicit ItemBuyLoop(ShopItemMenu* list) : QuantityLoop(list, kBuyColumns) {}

  void Start() override { SetItemHelpText(ShopItem(0)); }
  // A stackable item held ten times cannot be bought.
  void BeforeFrame() override {
    // Runs before every frame, so a row is switched off as soon as a purchase fills the stack.
    // Flags are only cleared here; RunBuyEntry sets them when the list is opened.
    for (int32_t i = 0; i < std::min(list_->item_count, kShopListRows); ++i) {
      const int32_t id = ShopItem(i);
      if (IsStackable(id) && HeldCount(id) >= kStackLimit)
        ShopListEnabled[static_cast<size_t>(i)] = 0;
    }
  }

 protected:
  int32_t RowItem(int32_t row) const override { return ShopItem(row); }
  int32_t QuantityLimit(int32_t row) const override {
    const int32_t id = ShopItem(row);
    // With 7 of a stackable item held, 3 more can be bought. Full stacks are disabled in
    // BeforeFrame, so a row that can be chosen has at least 1 left. Other items are bought one at
    // a time.
    return IsStackable(id) ? kStackLimit - HeldCount(id) : 1;
  }
  int Transact(int32_t row) override {
    // The quantity must be read before BackToList, which sets it back to 1.
    const uint8_t* text = AskPurchase(list_, BuyItem, ShopItem(row), list_->quantity);
    const int result = EndTransaction(list_, text);
    BackToList();
    SetItemHelpText(ShopItem(list_->GetSelection()));
    return result;
  }
};

// The sell list's rows: the used inventory slots up to the first empty one; the rest empty.
int BuildSellRows() {
  int rows = 0;
  for (size_t slot = 0; slot < GS::kInventorySlots; ++slot) {
    const int32_t id = InventoryId(slot);
    // Stopping at the gap instead of skipping it keeps row numbers equal to slot numbers, which
    // the sell list and SellLoop rely on. Ids 5, 9, 0, 12 give two rows.
    if (id == 0) break;
    ShopListTexts[slot] = PackedText(GetItemName(id));
    ShopListIcons[slot] = GetItemCategoryClass(id);
    ShopListEnabled[slot] = (GetItemFlags(id) & kItemSellable) != 0 ? 1 : 0;
    ShopListCounts[slot] = CurrentState.U16(GS::kInventoryCounts + 2 * slot);
    ++rows;
  }
  // Wipes whatever an earlier, longer list left behind. The texts have one entry more than the
  // other arrays, so those need the inner bounds check.
  for (size_t row = static_cast<size_t>(rows); row < ShopListTexts.size(); ++row) {
    ShopListTexts[row] = PackedText();
    if (row < ShopListIcons.size()) {
      ShopListIcons[row] = 0;
      ShopListEnabled[row] = 0;
      ShopListCounts[row] = 0;
    }
  }
  return rows;
}

class SellLoop : public QuantityLoop {
 public:
  explicit SellLoop(ShopItemMenu* list) : QuantityLoop(list, kSellColumns) {}

  void Start() override { SetItemHelpText(InventoryId(static_cast<size_t>(SellSlot()))); }

 protected:
  int SellSlot() const {
    // Clamped so that an empty list or a selection out of range still names a real slot.
    return std::clamp(list_->GetSelection(), 0, static_cast<int>(GS::kInventorySlots) - 1);
  }
  int32_t RowItem(int32_t row) const override {
    return row >= 0 && static_cast<size_t>(row) < GS::kInventorySlots
               ? InventoryId(static_cast<size_t>(row))
               : 0;
  }
  int32_t QuantityLimit(int32_t row) const override {
    // Everything held in the slot may be sold at once.
    return CurrentState.U16(GS::kInventoryCounts + 2 * static_cast<size_t>(row));
  }
  int Transact(int32_t row) override {
    ShowHelpText(ShopText(kConfirmText));
    const uint8_t* text = ShopText(kDeclinedText);
    if (AskShopQuestion(list_)) {
      // SellItem is given the inventory slot, not an item id, together with the chosen quantity.
      // This has to come before BackToList resets that quantity.
      SellItem(row, list_->quantity);
      text = ShopText(kDoneText);
    }
    BackToList();
    // A sale can change counts or empty a slot, so the rows are read from the inventory again
    // before the list is used further.
    BuildSellRows();
    return EndTransaction(list_, text);
  }
};

void ClearShopLists() {
  ShopListTexts.fill(PackedText());
  ShopListIcons.fill(0);
  ShopListEnabled.fill(0);
  ShopListCounts.fill(0);
}

void SetupShopList(ShopMenu& list, const MenuDesc& desc, MenuChangeCallback callback) {
  list.Setup(desc);
  list.SetFont(&GothicFont);
  list.icons = ShopListIcons.data();
  // Buy lists show no counts. The sell list sets its own afterwards, so that assignment must stay
  // behind this call.
  list.counts = nullptr;
  list.change_callback = callback;
}

void RunBuyEntry() {
  // Only this many rows are written; the rest are expected to be empty already, which
  // ClearShopLists sees to after each entry of the top menu.
  const int32_t count = std::clamp(CurrentShop.count, 0, kShopItemLimit);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = CurrentShop.items[static_cast<size_t>(i)];
    ShopListTexts[static_cast<size_t>(i)] = PackedText(GetItemName(id));
    ShopListIcons[static_cast<size_t>(i)] = GetItemCategoryClass(id);
    ShopListEnabled[static_cast<size_t>(i)] = 1;
  }
  // The equipment list has 7 rows because its 20 pixel header takes the place of the eighth. The
  // page count is the number of party members, over which left and right wrap in that list.
  const MenuDesc desc{.x = 160,
                      .y = 32,
                      .rows = CurrentShop.type == kEquipShop ? 7 : 8,
                      .columns = kBuyColumns,
                      .item_count = count,
                      .page_count = CountPartyMembers(),
                      .texts = ShopListTexts.data(),
                      .enabled = ShopListEnabled.data()};
  switch (CurrentShop.type) {
    case kItemShop:
    case kLastShopType:
      SetupShopList(ShopItemWindow, desc, ShowShopItemHelp);
      ShopItemBuy(&ShopItemWindow, 1, 0);
      CloseWindow(&ShopItemWindow);
      break;
    case kEquipShop:
      SetupShopList(ShopEquipWindow, desc, ShowShopItemHelp);
      ShopEquipBuy(&ShopEquipWindow, 1, 0);
      CloseWindow(&ShopEquipWindow);
      break;
    case kTradeShop:
      SetupShopList(ShopTradeWindow, desc, ShowShopItemHelp);
      ShopTradeBuy(&ShopTradeWindow, 1, 0);
      CloseWindow(&ShopTradeWindow);
      break;
    default:
      break;
  }
}

void RunSellEntry() {
  const int rows = BuildSellRows();
  SetupShopList(ShopSellWindow,
                {.x = 160,
                 .y = 32,
                 .rows = 8,
                 .columns = kSellColumns,
                 .item_count = rows,
                 .texts = ShopListTexts.data(),
                 .enabled = ShopListEnabled.data()},
                ShowSellItemHelp);
  // Set after SetupShopList, which clears the pointer.
  ShopSellWindow.counts = ShopListCounts.data();
  ShopSell(&ShopSellWindow, 1, 0);
  CloseWindow(&ShopSellWindow);
}

void RunExchangeEntry() {
  ShopExchangeWindow.Setup(
      {.x = 160, .y = 32, .rows = 8, .columns = 17, .item_count = 32, .frame_style = 0});
  ShopExchangeWindow.SetFont(&GothicFont);
  ShopExchangeWindow.change_callback = nullptr;
  // The window limits the amount by this copy of the R held, not by the live value, so it has to
  // be taken before the window runs. The amount starts at the smallest step.
  ShopExchangeWindow.held_r = CurrentState.I32(GS::kR);
  ShopExchangeWindow.amount = 10;
  ShopExchange(&ShopExchangeWindow, 1, 0);
  CloseWindow(&ShopExchangeWindow);
}

// Loads the table and copies record n into CurrentShop; false when there is no such record.
bool OpenShopRecord(int32_t number) {
  // Emptied first, so a failed load leaves no items of the previous shop behind. The zeroed table
  // serves the same end: an offset of 0 lies inside the offset list, and ReadShopRecord refuses
  // it.
  CurrentShop = ShopRecord{};
  const std::span<uint8_t> table = TableScratch();
  // A number past the entry's own table then reads zeros, which name no record.
  std::fill(table.begin(), table.end(), uint8_t{0});
  if (!LoadShopTable()) return false;
  const std::optional<ShopRecord> record = ReadShopRecord(table, number);
  if (!record) return false;
  CurrentShop = *record;
  return true;
}

// The top menu of every shop but the inn, until it is cancelled.
void RunTopMenu() {
  SelectMenu top;
  const bool trade = CurrentShop.type == kTradeShop;
  const PackedText labels[4] = {PackedText(trade ? kTradeLabel : kBuyLabel), PackedText(kSellLabel),
                                PackedText(kExchangeLabel), PackedText()};
  // Ten R is the smallest amount the exchange window deals in, so the entry is closed below that.
  int32_t enabled[3] = {1, 1, CurrentState.I32(GS::kR) >= 10 ? 1 : 0};
  top.Setup({.x = 48, .y = 32, .rows = 3, .columns = 6, .texts = labels, .enabled = enabled});
  top.SetFont(&GothicFont);
  PlayShopSound(kConfirmSound);
  for (;;) {
    const int entry = RunWindow(&top, 1, 0, 0);
    if (entry == kMenuCancelled) break;
    if (entry == kBuyEntry) RunBuyEntry();
    if (entry == kSellEntry) RunSellEntry();
    if (entry == kExchangeEntry) {
      RunExchangeEntry();
      // An exchange uses up R, so the entry may have to close before the top menu runs again.
      enabled[2] = CurrentState.I32(GS::kR) >= 10 ? 1 : 0;
    }
    ClearShopLists();
    // The list's last help text stays in the help box under the top menu.
    if (entry == kExchangeEntry) {
      ShowHelpText();
    } else {
      SetWndText(&HelpBox, HelpText);
    }
  }
  CloseWindow(&top);
}

}  // namespace

std::optional<ShopRecord> ReadShopRecord(std::span<const uint8_t> table, int32_t number) {
  auto fail = [number](const char* what) {
    std::fprintf(stderr, "zr3: shop %d: %s; the shop does not open\n", number, what);
    return std::nullopt;
  };
  // The table starts with two-byte offsets, low byte first, one per shop. For shop 3 the entry is
  // at byte 6; bytes 2C 01 there mean a record at 300, which must not start before byte 8. The
  // record holds type, parameter and item count in one byte each, then the item ids from byte 303.
  const size_t entry = 2 * static_cast<size_t>(number);
  if (number < 0 || entry + 2 > table.size()) return fail("no such shop number in the table");
  const size_t offset = table[entry] | static_cast<size_t>(table[entry + 1]) << 8;
  // A record never starts inside the offsets before and at its own.
  if (offset < entry + 2 || offset + 3 > table.size())
    return fail("its record is not in the table");
  ShopRecord record;
  record.type = table[offset];
  record.parameter = table[offset + 1];
  const size_t count = table[offset + 2];
  // The check above guarantees three bytes after the offset, so this subtraction cannot wrap. The
  // full count has to fit, even the items beyond the limit that are then dropped.
  if (2 * count > table.size() - offset - 3) return fail("its items run past the table");
  if (count > kShopItemLimit) {
    std::fprintf(stderr, "zr3: shop %d lists %zu items; the first %d are offered\n", number, count,
                 kShopItemLimit);
  }
  record.count = static_cast<int32_t>(std::min<size_t>(count, kShopItemLimit));
  for (size_t i = 0; i < static_cast<size_t>(record.count); ++i) {
    const size_t at = offset + 3 + 2 * i;
    // Ids are stored low byte first: 34 12 reads as 0x1234.
    record.items[i] = table[at] | table[at + 1] << 8;
  }
  return record;
}

const uint8_t* ShopText(int k) {
  // A negative type is treated as 0. Type 2 with text 3 reads entry 23.
  const size_t type = static_cast<size_t>(std::max(CurrentShop.type, 0));
  return TableTextOrEmpty(WorkAreaBytes(WorkArea::ItemMessage),
                          kShopTextsPerType * type + static_cast<size_t>(k));
}

int Shop(int32_t number) {
  ClosePlaceNameBox();
  if (PointerInUse) ShowMouseCursor();
  // Taken before the menus move the pointer to their rows, so that it can glide back when the shop
  // closes.
  const platform::Point pointer = GetVirtualMousePos();
  ScriptResult = 1;
  // The return value is 0 on this path as on the others, so the caller cannot tell from it whether
  // the shop opened.
  if (!OpenShopRecord(number)) return 0;
  // Inns leave before the help box is set up and do not reach the walk lock or the pointer's
  // return below.
  if (CurrentShop.type == kInnType) {
    Inn(CurrentShop.type);
    return 0;
  }
  SetupHelpBox();
  HelpText = ShopText(kGreetingText);
  SetWndText(&HelpBox, HelpText);
  OpenWindow(&HelpBox, 0);
  RunTopMenu();
  CloseWindow(&HelpBox);
  CurrentState.SetU32(GS::kWalkLock, kWalkLockFrames);
  PaintSceneBehind();
  GlideMouseTo(pointer.x, pointer.y);
  return 0;
}

// ---- The shop loops

int RunShopLoop(ShopLoop& loop, ShopMenu* list, uint8_t allowCancel, uint8_t autoClose) {
  // Paired with the pop at the end; a return added in between would leave the menu's control layer
  // on the stack.
  PushControlLayer(kMenuLayer);
  RestoreMouseCursor(1);
  OpenWindow(list, autoClose);
  ActiveWindow = list;
  // Forces the frame to be built again, since another window may have been drawn since this list
  // last ran.
  list->frame_cached = 0;
  list->ResetBlink();
  list->MovePointerToCursor();
  UpdateCursorShape();
  ResetInputRepeat();
  // Start chooses the first help text, so it has to run before the text is shown.
  loop.Start();
  ShowHelpText();
  StartWaitB(1);
  int result = kMenuGoOn;
  while (MenuKeepsRunning(result, allowCancel)) {
    loop.BeforeFrame();
    result = ShopFrame(list);
    PlayMenuResultSound(result, allowCancel);
    // The list's answer is replaced by what the loop object makes of it. A cancel in the quantity
    // field becomes kMenuGoOn and the list stays open, while the menu sound has already been
    // chosen from the raw answer.
    if (result == kMenuCancelled && allowCancel) {
      result = loop.Cancel();
    } else if (result >= 0) {
      result = loop.Choose(result);
    }
  }
  if (loop.draw_on_leaving) {
    RestoreMouseCursor(1);
    LockSurface(1);
    list->Draw(LockedView());
    UnlockSurface();
  }
  PopControlLayer();
  return result;
}

void ShowHelpText() {
  // The help box gets its text before the scene is painted, so one repaint shows the new text.
  SetWndText(&HelpBox, HelpText);
  PaintSceneBehind();
}

void ShowHelpText(const uint8_t* text) {
  HelpText = text;
  ShowHelpText();
}

bool AskShopQuestion(ShopMenu* list) {
  const bool yes = AskYesNo(64, 140, true, true);
  // The question has a window of its own, so the list is made the active one again whatever the
  // answer.
  ActiveWindow = list;
  return yes;
}

void ShopPause() {
  StartWaitB(kShopPauseUnits);
  WaitBSkippable();
}

int ShopItemBuy(ShopItemMenu* menu, uint8_t allowCancel, uint8_t autoClose) {
  ItemBuyLoop loop(menu);
  return RunShopLoop(loop, menu, allowCancel, autoClose);
}

int ShopEquipBuy(ShopEquipMenu* menu, uint8_t allowCancel, uint8_t autoClose) {
  // Equipment is paid for in Gold and opens with the first item's description.
  SingleBuyLoop loop(menu, BuyItem, true);
  return RunShopLoop(loop, menu, allowCancel, autoClose);
}

int ShopTradeBuy(ShopTradeMenu* menu, uint8_t allowCancel, uint8_t autoClose) {
  // Same loop as for equipment, but the buy function takes R and the greeting stays up at the
  // start.
  SingleBuyLoop loop(menu, BuyItemWithR, false);
  return RunShopLoop(loop, menu, allowCancel, autoClose);
}

int ShopSell(ShopSellMenu* menu, uint8_t allowCancel, uint8_t autoClose) {
  SellLoop loop(menu);
  return RunShopLoop(loop, menu, allowCancel, autoClose);
}

int ShowShopItemHelp(int32_t /*user_value*/, int32_t row, int32_t /*extra*/) {
  // Called by the list after a move and when a held message runs out; a row past the shop's items
  // passes id 0.
  SetItemHelpText(ShopItem(row));
  return 0;
}

int ShowSellItemHelp(int32_t /*user_value*/, int32_t row, int32_t /*extra*/) {
  // The row is checked against the inventory size before it is used as a slot; a row outside
  // passes id 0.
  const bool in_list = row >= 0 && static_cast<size_t>(row) < GS::kInventorySlots;
  SetItemHelpText(in_list ? InventoryId(static_cast<size_t>(row)) : 0);
  return 0;
}

}  // namespace zr3
