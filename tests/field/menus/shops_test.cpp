#include "field/menus/shops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive.h"
#include "engine/mouse.h"
#include "engine/palette.h"
#include "engine/ui/font.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/menus/help_box.h"
#include "field/menus/inn.h"
#include "field/menus/shop_menus.h"
#include "field/script/script.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "rules/items.h"
#include "sound/bgm.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/canvas.h"
#include "tests/support/input_globals.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using GS = GameState;

// Items of the shop tests: a stackable herb of price 10, a stackable odd-priced seed of 5, two
// more stackables of 4 and 6, a sword of 50 that does not stack, armour of 100 and a robe for
// slot 1, and an unsellable charm.
std::vector<tools::ItemRow> ShopItems() {
  constexpr int32_t kConsumable =
      tools::kUsableInBattle | tools::kStackable | tools::kDiscardable | tools::kSellable;
  return {
      {.id = 0, .name = "----", .category = 25},
      {.id = 1, .name = "Sword", .flags = tools::kSellable, .price = 50, .stats = {3}},
      {.id = 140,
       .name = "Armour",
       .flags = tools::kSellable,
       .price = 100,
       .category = 8,
       .stats = {0, 5, 0, -1, 0, 0}},
      {.id = 141, .name = "Robe", .price = 60, .category = 8, .stats = {0, 2}},
      {.id = 170, .name = "Charm", .price = 30, .category = 11},
      {.id = 300, .name = "Herb", .flags = kConsumable, .price = 10, .category = 12},
      {.id = 301, .name = "Seed", .flags = kConsumable, .price = 5, .category = 12},
      {.id = 302, .name = "Nut", .flags = kConsumable, .price = 4, .category = 12},
      {.id = 303, .name = "Root", .flags = kConsumable, .price = 6, .category = 12},
  };
}

// Shop text k of type t reads "t<t><k>"; item n's description "d<n>".
tools::Bytes ItemTexts() {
  std::vector<std::string> texts(50 + 400);
  for (int t = 0; t < 5; ++t) {
    for (int k = 0; k < 10; ++k) texts[10 * t + k] = "t" + std::to_string(t) + std::to_string(k);
  }
  texts[7] = "%dR=%dG?";
  for (int id : {1, 140, 170, 300, 301, 302, 303}) texts[50 + id] = "d" + std::to_string(id);
  return tools::OffsetTextTable(texts);
}

std::string Text(const uint8_t* text) {
  return text != nullptr ? reinterpret_cast<const char*>(text) : "(null)";
}

// Steps of a script: one key press every 500 ms from 400 ms.
ScriptLines ShopKeys(const std::vector<const char*>& keys) {
  return Keys(keys, 400, 500);
}

// The shop tables of the tests, by shop number.
enum TestShop { kHerbShop, kEquipmentShop, kTradingPost, kInn, kSecondItemShop };

class ShopTest : public CampTest {
  TempDir temp_dir_;
  SavedGlobal<ShopRecord> saved_shop_{CurrentShop};
  // Tests put the sell list into quantity mode by hand; a shop visit always leaves it in list mode.
  SavedGlobal<int32_t> saved_sell_mode_{ShopSellWindow.mode};
  SavedGlobal<int32_t> saved_sell_quantity_{ShopSellWindow.quantity};

 protected:
  void SetUp() override {
    CampTest::SetUp();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    const std::vector<tools::ItemRow> items = ShopItems();
    InstallItemTables(items);
    const tools::Bytes texts = ItemTexts();
    std::memcpy(ItemMessage, texts.data(), texts.size());
    WriteShops(
        {{0, 3, {300, 1, 301}}, {1, 2, {140, 1}}, {2, 3, {300, 1}}, {3, 20, {}}, {4, 3, {170}}});
    ASSERT_TRUE(MessageWindow.Create());
    CurrentState.SetI32(0xF0, -1);
    Join(0, 0, {.character = 0});
  }
  void TearDown() override {
    MessageWindow.Destroy();
    CampTest::TearDown();
  }

  void WriteShops(const std::vector<tools::ShopRow>& shops) {
    tools::StartUpContent content = tools::MinimalStartUpContent();
    content.more[kShopTableEntry] = tools::StreamEntry(tools::ShopTable(shops));
    ASSERT_TRUE(tools::WriteStartUpData(dir_, content));
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }

  static void SetMoney(int32_t gold, int32_t r) {
    CurrentState.SetI32(GS::kGold, gold);
    CurrentState.SetI32(GS::kR, r);
  }
  static void SetSlot(size_t slot, int32_t id, int32_t count) {
    CurrentState.SetU16(GS::kInventoryIds + 2 * slot, static_cast<uint16_t>(id));
    CurrentState.SetU16(GS::kInventoryCounts + 2 * slot, static_cast<uint16_t>(count));
  }
  static int32_t SlotId(size_t slot) { return CurrentState.U16(GS::kInventoryIds + 2 * slot); }
  static int32_t SlotCount(size_t slot) {
    return CurrentState.U16(GS::kInventoryCounts + 2 * slot);
  }

  // Runs the shop on the keys and compares the whole game state with expected, apart from the
  // words the loops keep as bookkeeping (the frame count of the pointer's glides, the menu tick
  // and the raw input word).
  ::testing::AssertionResult RunShop(int32_t number, const std::vector<const char*>& keys,
                                     GameState expected) {
    if (auto loaded = Script(ShopKeys(keys)); !loaded) return loaded;
    Shop(number);
    Settle();
    for (size_t off : {GS::kFrameCount, GS::kMenuTick, GS::kRawInput}) {
      expected.SetU32(off, CurrentState.U32(off));
    }
    std::string differences;
    for (size_t off = 0; off < GS::kSize; ++off) {
      if (expected.U8(off) == CurrentState.U8(off)) continue;
      char line[64];
      std::snprintf(line, sizeof line, " +0x%zX: %u (expected %u)", off, CurrentState.U8(off),
                    expected.U8(off));
      differences += line;
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "game state differs:" << differences;
  }

  std::string dir_;
};

// ---- The shop table

TEST(ShopTable, RecordsAreCheckedAgainstTheTable) {
  const tools::Bytes table =
      tools::ShopTable({{0, 7, {300, 1}}, {3, 20, {}}, {1, 2, std::vector<uint16_t>(40, 300)}});
  const std::optional<ShopRecord> first = ReadShopRecord(table, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->type, 0);
  EXPECT_EQ(first->parameter, 7);
  EXPECT_EQ(first->count, 2);
  EXPECT_EQ(first->items[0], 300);
  EXPECT_EQ(first->items[1], 1);
  EXPECT_EQ(first->items[2], 0);
  const std::optional<ShopRecord> inn = ReadShopRecord(table, 1);
  ASSERT_TRUE(inn);
  EXPECT_EQ(inn->type, 3);
  EXPECT_EQ(inn->count, 0);
  const std::optional<ShopRecord> long_list = ReadShopRecord(table, 2);
  ASSERT_TRUE(long_list);
  EXPECT_EQ(long_list->count, 32) << "a list of 40 is cut to 32";
  EXPECT_EQ(long_list->items[31], 300);

  EXPECT_FALSE(ReadShopRecord(table, -1));
  // Number 3 reads the first record's type and parameter bytes as its offset: 0x0700, far
  // outside the table.
  EXPECT_FALSE(ReadShopRecord(table, 3));
  EXPECT_FALSE(ReadShopRecord(std::span(table).first(table.size() - 1), 2))
      << "the last item's second byte is missing";
  tools::Bytes inside = table;
  inside[2] = 2;  // shop 1's record would start on its own offset
  inside[3] = 0;
  EXPECT_FALSE(ReadShopRecord(inside, 1));
  EXPECT_FALSE(ReadShopRecord(std::span(table).first(1), 0));
}

TEST_F(ShopTest, AShopNumberWithoutARecordOpensNothing) {
  CurrentState.SetU32(GS::kWalkLock, 0);
  EXPECT_EQ(Shop(200), 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
  EXPECT_EQ(CurrentShop.count, 0);
}

// ---- Buying

TEST_F(ShopTest, BuyingAStackFillsItToTenAndGreysTheItemOut) {
  SetMoney(100, 0);
  SetSlot(0, 300, 7);
  SetMousePos(500, 400);
  VirtualMousePos = {500, 400};
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 70);
  expected.SetU16(GS::kInventoryCounts, 10);
  expected.SetI32(GS::kLastItem, 300);
  expected.SetU32(GS::kWalkLock, 20);
  // "買  う"; the herb; right (+10, held to 3); confirm; yes; the herb again (refused); leave.
  EXPECT_TRUE(RunShop(
      kHerbShop, {"return", "return", "right", "return", "return", "return", "escape", "escape"},
      expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1, 1, 0, 1, 1, 3, 2, 2}));
  EXPECT_EQ(ScriptResult, 1u);
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
  EXPECT_FALSE(IsWindowOpen(&ShopItemWindow));
  EXPECT_EQ(GetMousePos().x, 500);
  EXPECT_EQ(GetMousePos().y, 400);
}

TEST_F(ShopTest, ARequestTheGoldCannotPayIsRefusedAsAWhole) {
  SetMoney(45, 0);
  GameState expected = CurrentState;
  expected.SetU32(GS::kWalkLock, 20);
  // Five herbs of 10 while 45 Gold would pay for four: up four times to 5; confirm; yes.
  EXPECT_TRUE(
      RunShop(kHerbShop,
              {"return", "return", "up", "up", "up", "up", "return", "return", "escape", "escape"},
              expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 1, 1, 3, 2, 2}));
  EXPECT_EQ(Text(HelpText), "t00") << "the greeting after the list was left";
}

TEST_F(ShopTest, AnItemThatDoesNotStackIsBoughtOneAtATime) {
  SetMoney(500, 0);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 450);
  expected.SetU16(GS::kInventoryIds, 1);
  expected.SetU16(GS::kInventoryCounts, 1);
  expected.SetI32(GS::kLastItem, 1);
  expected.SetU32(GS::kWalkLock, 20);
  // Down to the sword; confirm; right and up stay at 1; confirm; yes.
  EXPECT_TRUE(
      RunShop(kHerbShop,
              {"return", "down", "return", "right", "up", "return", "return", "escape", "escape"},
              expected));
}

TEST_F(ShopTest, DecliningAPurchaseBuysNothing) {
  SetMoney(500, 0);
  GameState expected = CurrentState;
  expected.SetU32(GS::kWalkLock, 20);
  EXPECT_TRUE(RunShop(
      kHerbShop, {"return", "return", "return", "down", "return", "escape", "escape"}, expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1, 1, 1, 0, 1, 2, 2}));
}

TEST_F(ShopTest, TheTradeShopPaysInR) {
  SetMoney(500, 60);
  GameState expected = CurrentState;
  expected.SetI32(GS::kR, 10);
  expected.SetU16(GS::kInventoryIds, 1);
  expected.SetU16(GS::kInventoryCounts, 1);
  expected.SetI32(GS::kLastItem, 1);
  expected.SetU32(GS::kWalkLock, 20);
  // "交  換"; down to the sword (50 R); confirm; yes; again: only 10 R left; leave.
  EXPECT_TRUE(RunShop(
      kTradingPost, {"return", "down", "return", "return", "return", "return", "escape", "escape"},
      expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1, 0, 1, 1, 1, 1, 3, 2, 2}));
}

TEST_F(ShopTest, TheEquipmentShopBuysOneAndLeavesTheEquipmentAsItWas) {
  SetMoney(150, 0);
  CurrentState.SetU16(GS::EquipSlot(1, 0), 141);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 50);
  expected.SetU16(GS::kInventoryIds, 140);
  expected.SetU16(GS::kInventoryCounts, 1);
  expected.SetI32(GS::kLastItem, 140);
  expected.SetU32(GS::kWalkLock, 20);
  // The comparison puts the armour on for a moment; the robe must be worn again.
  EXPECT_TRUE(
      RunShop(kEquipmentShop, {"return", "return", "return", "escape", "escape"}, expected));
}

// The stats panel lists attack, defence, speed, magic, magic defence and luck: "name  old",
// then, for an item the member can wear, the arrow, the colour of the change, the new total,
// and the plain colour again.
std::string StatLine(const char* name, int before, int after, int colour, bool compared) {
  char numbers[64];
  if (!compared) {
    std::snprintf(numbers, sizeof numbers, "%3d\x01", before);
    return std::string("\t\t\t\t\t\t") + SjisLiteral(name).c_str() + numbers;
  }
  std::snprintf(numbers, sizeof numbers, "%3d\x7C\x94\x95\xA3%c%3d\x15\x01", before, colour, after);
  return std::string("\t\t\t\t\t") + SjisLiteral(name).c_str() + numbers;
}

TEST_F(ShopTest, TheEquipmentListComparesTheMembersStatsWithTheItem) {
  // Base stats in the record's order: attack, defence, luck, speed, magic, magic defence.
  const uint16_t base[6] = {20, 30, 40, 50, 60, 70};
  for (size_t i = 0; i < 6; ++i) CurrentState.SetU16(MemberAt(0, 0x08 + 2 * i), base[i]);
  CurrentState.SetU16(GS::EquipSlot(1, 0), 141);  // the robe: defence +2
  ShopEquipWindow.Setup({.rows = 7, .columns = 19, .item_count = 2, .page_count = 1});
  const std::string header =
      std::string("\x14   ") + SjisLiteral("ステータス").c_str() + "\x15\x01";

  // The armour (defence +5, speed -1) in place of the robe: defence up, speed down.
  const std::string compared =
      header + StatLine("攻撃力  ", 20, 20, 0x15, true) + StatLine("防御力  ", 32, 35, 0x14, true) +
      StatLine("素早さ  ", 50, 49, 0x11, true) + StatLine("魔  力  ", 60, 60, 0x15, true) +
      StatLine("魔防御  ", 70, 70, 0x15, true) + StatLine("運      ", 40, 40, 0x15, true);
  EXPECT_EQ(ShopEquipWindow.ComparisonText(140), compared);
  EXPECT_EQ(CurrentState.U16(GS::EquipSlot(1, 0)), 141) << "the robe is worn again";

  // A herb goes into no slot: the current totals without arrows.
  const std::string current =
      header + StatLine("攻撃力  ", 20, 0, 0, false) + StatLine("防御力  ", 32, 0, 0, false) +
      StatLine("素早さ  ", 50, 0, 0, false) + StatLine("魔  力  ", 60, 0, 0, false) +
      StatLine("魔防御  ", 70, 0, 0, false) + StatLine("運      ", 40, 0, 0, false);
  EXPECT_EQ(ShopEquipWindow.ComparisonText(300), current);

  ShopEquipWindow.user_value = 1;
  EXPECT_EQ(ShopEquipWindow.ComparisonText(140), "") << "no second member is shown";
}

// The window in front, {x, y, visible rows, width units}, when each sound of a shop plays.
std::vector<std::array<int32_t, 4>>& LayoutsAtSounds() {
  static std::vector<std::array<int32_t, 4>> layouts;
  return layouts;
}

bool RecordLayout(int32_t n, uint8_t allow_dup, uint8_t load_only, int32_t attenuation) {
  if (const SelectMenu* w = ActiveWindow; w != nullptr)
    LayoutsAtSounds().push_back({w->x, w->y, w->visible_rows, w->width_units});
  return RecordSound(n, allow_dup, load_only, attenuation);
}

// The top menu at (48, 32) with 3 rows of 6 columns; the lists at (160, 32): 8 rows of 19
// columns to buy (7 in the equipment shop), of 23 to sell, the quantity field 10 columns wide;
// the exchange window 8 rows of 17 columns.
TEST_F(ShopTest, TheTopMenuAndEachListStandWhereTheShopLaysThemOut) {
  SetMoney(500, 20);
  SetSlot(0, 300, 2);
  SetSlot(1, 1, 1);
  Hooks.play_se = RecordLayout;
  using Layout = std::array<int32_t, 4>;
  const Layout top{48, 32, 3, 8};
  const Layout buy{160, 32, 8, 21};
  const Layout quantity{160, 32, 8, 12};
  const Layout sell{160, 32, 8, 25};
  const Layout exchange{160, 32, 8, 19};
  const Layout equipment{160, 32, 7, 21};
  const struct {
    TestShop shop;
    std::vector<const char*> keys;
    std::vector<Layout> layouts;
  } visits[] = {
      // Buy: a move, a quantity and its move, back, out; sell: a move, out; exchange: a move,
      // out; leave.
      {kHerbShop,
       {"down", "up", "return", "down", "return", "up", "escape", "escape", "down", "return",
        "down", "escape", "down", "return", "down", "escape", "escape"},
       {top, top, top, buy, buy, quantity, quantity, buy, top, top, sell, sell, top, top, exchange,
        exchange, top}},
      {kEquipmentShop, {"return", "down", "escape", "escape"}, {top, equipment, equipment, top}},
      {kTradingPost, {"return", "down", "escape", "escape"}, {top, buy, buy, top}},
  };
  for (const auto& v : visits) {
    SCOPED_TRACE(v.shop);
    LayoutsAtSounds().clear();
    // The first sound, as the shop opens, plays before the top menu runs: none is in front.
    ActiveWindow = nullptr;
    ASSERT_TRUE(Script(ShopKeys(v.keys)));
    Shop(v.shop);
    Settle();
    EXPECT_EQ(LayoutsAtSounds(), v.layouts);
  }
}

// ---- Selling

TEST_F(ShopTest, SellingThreeOfPriceFiveGivesSeven) {
  SetMoney(0, 0);
  SetSlot(0, 1, 1);
  SetSlot(1, 301, 3);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 7);
  expected.SetU16(GS::kInventoryIds + 2, 0);
  expected.SetU16(GS::kInventoryCounts + 2, 0);
  expected.SetU32(GS::kWalkLock, 20);
  // "売  る"; down to the seeds; confirm; up twice to 3; confirm; yes; the empty row is refused.
  EXPECT_TRUE(RunShop(kHerbShop,
                      {"down", "return", "down", "return", "up", "up", "return", "return", "return",
                       "escape", "escape"},
                      expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 0, 1, 1, 3, 2, 2}));
  EXPECT_EQ(ShopSellWindow.item_count, 2) << "the list keeps its length until it is left";
}

// The sell panel shows the half price of one item, fraction dropped, times the quantity: three
// seeds of 5 show what three nuts of 4 show (6), and not what three roots of 6 show (9).
TEST_F(ShopTest, TheSellPanelShowsTheHalfPriceOfOneTimesTheQuantity) {
  CurrentState.SetI32(GS::kGold, 12345);
  SetSlot(0, 301, 3);
  SetSlot(1, 302, 3);
  SetSlot(2, 303, 3);
  ShopSellWindow.Setup({.x = 160, .y = 32, .rows = 8, .columns = 10, .item_count = 3});
  ShopSellWindow.SetFont(&GothicFont);
  ShopSellWindow.mode = ShopItemMenu::kQuantityMode;
  ShopSellWindow.quantity = 3;
  auto panel = [](int row) {
    Canvas canvas;
    ShopSellWindow.cursor_row = row;
    ShopSellWindow.DrawBody(canvas.view());
    std::vector<uint8_t> pixels;
    for (int y = 50; y < 210; ++y) {
      for (int x = 160 + 232; x < 160 + 336; ++x) pixels.push_back(canvas.at(x, y));
    }
    return pixels;
  };
  EXPECT_EQ(panel(0), panel(1));
  EXPECT_NE(panel(0), panel(2));
}

// ---- The exchange

TEST_F(ShopTest, ExchangingAllSpendsWholeTensAndDisablesTheEntry) {
  SetMoney(1000, 345);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 2020);
  expected.SetI32(GS::kR, 5);
  expected.SetU32(GS::kLastGold, 1020);
  expected.SetU32(GS::kWalkLock, 20);
  // "換  金"; all; yes; the entry again: refused; leave.
  EXPECT_TRUE(RunShop(kHerbShop, {"down", "down", "return", "return", "return", "return", "escape"},
                      expected));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 0, 1, 1, 1, 3, 2}));
}

// The help texts shown while the yes/no question's cursor moved.
std::vector<std::string>& HelpTextsOnCursorMoves() {
  static std::vector<std::string> texts;
  return texts;
}

bool RecordHelpText(int32_t n, uint8_t allow_dup, uint8_t load_only, int32_t attenuation) {
  if (n == 0) HelpTextsOnCursorMoves().push_back(Text(HelpText));
  return RecordSound(n, allow_dup, load_only, attenuation);
}

TEST_F(ShopTest, DecliningTheExchangeOfAllKeepsTheWindowInChoiceMode) {
  Hooks.play_se = RecordHelpText;
  HelpTextsOnCursorMoves().clear();
  SetMoney(0, 345);
  CurrentShop = {.type = 0, .parameter = 3};
  ShopExchangeWindow.Setup({.x = 160, .y = 32, .rows = 8, .columns = 17, .item_count = 32});
  ShopExchangeWindow.held_r = 345;
  // All; no; cancel leaves the window.
  ASSERT_TRUE(Script(ShopKeys({"return", "down", "return", "escape"})));
  EXPECT_EQ(ShopExchange(&ShopExchangeWindow, 1, 0), kMenuCancelled);
  EXPECT_EQ(HelpTextsOnCursorMoves(), (std::vector<std::string>{"340R=1020G?"}));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 1, 2}));
  EXPECT_EQ(Text(HelpText), "t00");
  EXPECT_EQ(CurrentState.I32(GS::kR), 345);
}

TEST_F(ShopTest, ExchangingAPartTakesTheChosenAmount) {
  SetMoney(999000, 345);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 999999);
  expected.SetI32(GS::kR, 5);
  expected.SetU32(GS::kLastGold, 1020);
  expected.SetU32(GS::kWalkLock, 20);
  // "換  金"; a part; right four times (10, 110, 210, 310, 340); confirm; yes.
  EXPECT_TRUE(RunShop(kHerbShop,
                      {"down", "down", "return", "down", "return", "right", "right", "right",
                       "right", "return", "return", "escape"},
                      expected));
}

TEST_F(ShopTest, DecliningInAmountModeEndsTheWindow) {
  SetMoney(0, 345);
  CurrentShop = {.type = 0, .parameter = 3};
  ShopExchangeWindow.Setup({.x = 160, .y = 32, .rows = 8, .columns = 17, .item_count = 32});
  ShopExchangeWindow.held_r = 345;
  ShopExchangeWindow.amount = 10;
  ASSERT_TRUE(Script(ShopKeys({"down", "return", "up", "return", "down", "return"})));
  EXPECT_EQ(ShopExchange(&ShopExchangeWindow, 1, 0), 20);
  EXPECT_EQ(Text(HelpText), "t06");
  EXPECT_EQ(CurrentState.I32(GS::kR), 345);
  EXPECT_EQ(CurrentState.I32(GS::kGold), 0);
}

TEST(ExchangeText, TakesOnlyTwoNumbersIntoABoundedBuffer) {
  const struct {
    const char* format;
    size_t capacity;
    const char* expected;
  } cases[] = {
      {"%dR=%dG?", 64, "340R=1020G?"},
      {"[%5d][%-5d]", 64, "[  340][1020 ]"},
      {"%04d %%", 64, "0340 %"},
      {"%s%n%x%d", 64, "340"},
      {"%d %d %d", 64, "340 1020 "},
      {"%d", 3, ""},
      {"R%d", 4, "R"},
      {"ab%", 64, "ab"},
      {"%999999999d", 8, ""},
      {"\x82\xA0\x82\xA2", 4, "\x82\xA0"},
  };
  for (const auto& c : cases) {
    char out[64];
    std::memset(out, 'X', sizeof out);
    FormatExchangeText(out, c.capacity, reinterpret_cast<const uint8_t*>(c.format), 340, 1020);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
}

// ---- Quantities and amounts

TEST(ShopQuantity, StaysBetweenOneAndTheLimit) {
  ShopItemMenu menu;
  menu.Setup({.rows = 8, .columns = 10, .item_count = 3});
  menu.EnterQuantityMode(3, 10);
  menu.Right();
  EXPECT_EQ(menu.quantity, 3);
  menu.Left();
  EXPECT_EQ(menu.quantity, 1);
  menu.Down();
  EXPECT_EQ(menu.quantity, 1);
  menu.Up();
  menu.Up();
  menu.Up();
  EXPECT_EQ(menu.quantity, 3);
  EXPECT_EQ(menu.GetSelection(), 0) << "the keys never move the cursor in quantity mode";
}

TEST(ShopExchangeAmount, RunsFromTenToTheLastWholeTen) {
  ShopExchangeMenu menu;
  menu.held_r = 345;
  menu.mode = ShopExchangeMenu::kAmountMode;
  const struct {
    void (ShopExchangeMenu::*key)();
    int32_t from;
    int32_t to;
  } cases[] = {
      {&ShopExchangeMenu::Right, 300, 340}, {&ShopExchangeMenu::Left, 50, 10},
      {&ShopExchangeMenu::Up, 330, 340},    {&ShopExchangeMenu::Up, 340, 340},
      {&ShopExchangeMenu::Down, 10, 10},    {&ShopExchangeMenu::Right, 240, 340},
  };
  for (const auto& c : cases) {
    menu.amount = c.from;
    (menu.*c.key)();
    EXPECT_EQ(menu.amount, c.to) << "from " << c.from;
  }
}

TEST(ShopSellList, DownOnTheLastItemKeepsTheCursorThere) {
  ShopSellMenu menu;
  menu.Setup({.rows = 8, .columns = 23, .item_count = 3});
  menu.cursor_row = 2;
  menu.Down();
  EXPECT_EQ(menu.cursor_row, 2);
  EXPECT_EQ(menu.scroll_top, 0);
}

TEST(ShopEquipList, LeftAndRightChangeTheMemberAndWrap) {
  ShopEquipMenu menu;
  menu.Setup({.rows = 7, .columns = 19, .item_count = 2, .page_count = 3});
  menu.Left();
  EXPECT_EQ(menu.user_value, 2) << "left on the first member shows the last";
  menu.Right();
  EXPECT_EQ(menu.user_value, 0);
  menu.page_count = 1;
  menu.Left();
  EXPECT_EQ(menu.user_value, 0);
  menu.Right();
  EXPECT_EQ(menu.user_value, 0);
}

// ---- What the lists draw, and where

// The icon sheet's marks in values of their own: next member, previous member, down, up.
constexpr uint8_t kNextMemberMark = 81;
constexpr uint8_t kPrevMemberMark = 82;
constexpr uint8_t kDownMark = 83;
constexpr uint8_t kUpMark = 84;

void PaintMarks() {
  const std::pair<int, uint8_t> marks[] = {
      {12, kNextMemberMark}, {28, kPrevMemberMark}, {44, kDownMark}, {60, kUpMark}};
  for (const auto& [first, value] : marks) std::fill_n(IconSheet + first * 256, 4 * 256, value);
}

// {left, top, right, bottom} (inclusive) of the pixels with values lo..hi; all -1 without any.
std::array<int, 4> BoxOf(const Canvas& canvas, uint8_t lo, uint8_t hi) {
  std::array<int, 4> box{-1, -1, -1, -1};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t p = canvas.at(x, y);
      if (p < lo || p > hi) continue;
      if (box[0] < 0 || x < box[0]) box[0] = x;
      if (box[1] < 0) box[1] = y;
      box[2] = std::max(box[2], x);
      box[3] = y;
    }
  }
  return box;
}

// The text ink in the 16 rows from y between columns x0 and x1, by position.
std::vector<bool> InkBand(const Canvas& canvas, int x0, int x1, int y) {
  std::vector<bool> ink;
  for (int r = y; r < y + 16; ++r) {
    for (int c = x0; c < x1; ++c) ink.push_back(canvas.at(c, r) >= 200);
  }
  return ink;
}

// The band from 8 columns left of the pen to width columns right of it shows the text as drawn
// alone with its pen at (x, y).
::testing::AssertionResult InkAt(const Canvas& canvas, int x, int y, const char* utf8, int width) {
  Canvas alone;
  TextRenderer renderer;
  renderer.SetFont(&GothicFont);
  renderer.DrawText(ScreenPen(alone.view(), x, y), PackedText(SjisLiteral(utf8)));
  if (std::ranges::count(InkBand(alone, x, x + width, y), true) == 0)
    return ::testing::AssertionFailure() << "\"" << utf8 << "\" draws no ink";
  if (InkBand(canvas, x - 8, x + width, y) == InkBand(alone, x - 8, x + width, y))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << utf8 << "\" is not drawn at " << x << "," << y;
}

// Each list draws its frame in a size of its own at (x - 8, y), its rows from y + 18 (below
// the member's header row in the equipment list), its panel on the first text line at its own
// column, and its scroll marks over the frame's top and bottom edges at its own column.
TEST_F(ShopTest, EachListDrawsItsFrameRowsPanelAndMarksInPlacesOfItsOwn) {
  PaintMarks();
  CurrentShop = {.type = 0, .parameter = 3, .count = 12};
  for (size_t i = 0; i < 12; ++i) {
    CurrentShop.items[i] = 300;
    ShopListTexts[i] = PackedText("Herb");
    ShopListEnabled[i] = 1;
    ShopListCounts[i] = 1;
    SetSlot(i, 300, 1);
  }
  ShopEquipMenu equip;
  ShopItemMenu item;
  ShopTradeMenu trade;
  ShopSellMenu sell;
  ShopExchangeMenu exchange;
  const struct {
    const char* name;
    ShopMenu* menu;
    int rows, columns, frame_width, frame_height, rows_top, marks_x, panel_x;
    const char* panel;
  } lists[] = {
      {"equipment", &equip, 7, 19, 440, 192, 38, 144, 328, "値段"},
      {"item", &item, 8, 19, 312, 192, 18, 160, 200, "個数"},
      {"trade", &trade, 8, 19, 312, 192, 18, -1, 200, "値段"},
      {"sell", &sell, 8, 23, 344, 192, 18, 192, 232, "個数"},
      {"exchange", &exchange, 8, 17, 288, 112, -1, -1, 176, "所持"},
  };
  constexpr int kX = 160;
  constexpr int kY = 32;
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    l.menu->Setup({.x = kX,
                   .y = kY,
                   .rows = l.rows,
                   .columns = l.columns,
                   .item_count = 12,
                   .page_count = 2,
                   .scroll_top = 1,
                   .texts = ShopListTexts.data(),
                   .enabled = ShopListEnabled.data()});
    l.menu->SetFont(&GothicFont);
    Canvas canvas;
    l.menu->DrawBody(canvas.view());
    EXPECT_EQ(BoxOf(canvas, 20, 63), (std::array<int, 4>{kX - 8, kY, kX - 8 + l.frame_width - 1,
                                                         kY + l.frame_height - 1}));
    EXPECT_TRUE(InkAt(canvas, kX + l.panel_x, kY + 18, l.panel, 32));
    if (l.rows_top >= 0) {
      EXPECT_TRUE(InkAt(canvas, kX + 40, kY + l.rows_top, "Herb", 32));
    }
    // The comparison's title follows its colour byte and three blanks.
    if (l.menu == &equip) {
      EXPECT_TRUE(InkAt(canvas, kX + 184 + 24, kY + 18, "ステ", 32));
    }
    const std::array<int, 4> none{-1, -1, -1, -1};
    if (l.marks_x < 0) {
      EXPECT_EQ(BoxOf(canvas, kUpMark, kUpMark), none);
      EXPECT_EQ(BoxOf(canvas, kDownMark, kDownMark), none);
    } else {
      const int mx = kX + l.marks_x;
      EXPECT_EQ(BoxOf(canvas, kUpMark, kUpMark), (std::array<int, 4>{mx, kY, mx + 15, kY + 15}));
      const int bottom = kY + l.frame_height - 16;
      EXPECT_EQ(BoxOf(canvas, kDownMark, kDownMark),
                (std::array<int, 4>{mx, bottom, mx + 15, bottom + 15}));
    }
    if (l.menu != &equip) {
      EXPECT_EQ(BoxOf(canvas, kNextMemberMark, kPrevMemberMark), none);
    }
  }
  // The exchange window's rate and choices stand at (x + 16, y + 18).
  Canvas canvas;
  exchange.DrawBody(canvas.view());
  EXPECT_TRUE(InkAt(canvas, kX + 16, kY + 18, "換金", 32));

  // The member-change marks only while there is another member to change to.
  equip.Setup({.x = kX, .y = kY, .rows = 7, .columns = 19, .item_count = 12, .page_count = 2});
  canvas.Clear();
  equip.DrawBody(canvas.view());
  EXPECT_EQ(BoxOf(canvas, kPrevMemberMark, kPrevMemberMark),
            (std::array<int, 4>{kX - 4, kY + 19, kX + 11, kY + 34}));
  EXPECT_EQ(BoxOf(canvas, kNextMemberMark, kNextMemberMark),
            (std::array<int, 4>{kX + 172, kY + 19, kX + 187, kY + 34}));
  equip.page_count = 1;
  canvas.Clear();
  equip.DrawBody(canvas.view());
  EXPECT_EQ(BoxOf(canvas, kNextMemberMark, kPrevMemberMark), (std::array<int, 4>{-1, -1, -1, -1}));
}

// ---- The pointer and the cursor

// The lists of the shop at (160, 32), in the mode under test.
struct ShopLists {
  ShopEquipMenu equip;
  ShopItemMenu item;
  ShopItemMenu item_quantity;
  ShopTradeMenu trade;
  ShopSellMenu sell;
  ShopSellMenu sell_quantity;
  ShopExchangeMenu choice;
  ShopExchangeMenu amount;

  ShopLists() {
    equip.Setup({.x = 160, .y = 32, .rows = 7, .columns = 19, .item_count = 10, .cursor_row = 2});
    for (ShopMenu* m : {static_cast<ShopMenu*>(&item), static_cast<ShopMenu*>(&item_quantity),
                        static_cast<ShopMenu*>(&trade)}) {
      m->Setup({.x = 160, .y = 32, .rows = 8, .columns = 19, .item_count = 10, .cursor_row = 2});
    }
    for (ShopSellMenu* m : {&sell, &sell_quantity}) {
      m->Setup({.x = 160, .y = 32, .rows = 8, .columns = 23, .item_count = 10, .cursor_row = 2});
    }
    item_quantity.EnterQuantityMode(5, 10);
    sell_quantity.EnterQuantityMode(5, 10);
    for (ShopExchangeMenu* m : {&choice, &amount}) {
      m->Setup({.x = 160, .y = 32, .rows = 8, .columns = 17, .item_count = 32, .cursor_row = 1});
      m->held_r = 345;
      m->amount = 120;
    }
    amount.mode = ShopExchangeMenu::kAmountMode;
  }
};

// The pointer's shape over each list: the arrow over its items (or over the quantity field, the
// exchange choices or the amount), else the side the pointer lies on; the exchange window's
// choice mode has no sides and its amount mode shapes of its own.
TEST(ShopPointer, TheShapeTellsWhereThePointerLiesAgainstTheArea) {
  ShopLists l;
  const struct {
    const char* name;
    ShopMenu* menu;
    int px, py, shape;
  } cases[] = {
      // The items: x 168..335, y 68..207 below the header row.
      {"equipment", &l.equip, 168, 68, 8},
      {"equipment", &l.equip, 335, 207, 8},
      {"equipment", &l.equip, 167, 100, 12},
      {"equipment", &l.equip, 336, 100, 13},
      {"equipment", &l.equip, 200, 67, 10},
      {"equipment", &l.equip, 200, 208, 11},
      {"trade", &l.trade, 200, 48, 8},
      {"trade", &l.trade, 200, 47, 10},
      {"trade", &l.trade, 335, 207, 8},
      {"trade", &l.trade, 200, 208, 11},
      {"item", &l.item, 168, 48, 8},
      {"item", &l.item, 336, 48, 13},
      // The quantity field: x 352..447 (sell 384..479), y 48..67.
      {"item quantity", &l.item_quantity, 352, 48, 8},
      {"item quantity", &l.item_quantity, 447, 67, 8},
      {"item quantity", &l.item_quantity, 351, 60, 12},
      {"item quantity", &l.item_quantity, 448, 60, 13},
      {"item quantity", &l.item_quantity, 400, 47, 10},
      {"item quantity", &l.item_quantity, 400, 68, 11},
      {"sell quantity", &l.sell_quantity, 384, 48, 8},
      {"sell quantity", &l.sell_quantity, 479, 67, 8},
      {"sell quantity", &l.sell_quantity, 383, 60, 12},
      {"sell quantity", &l.sell_quantity, 480, 60, 13},
      // The two choices: x 168..318, y 88..127.
      {"choice", &l.choice, 168, 88, 8},
      {"choice", &l.choice, 318, 127, 8},
      {"choice", &l.choice, 319, 100, 9},
      {"choice", &l.choice, 167, 100, 9},
      {"choice", &l.choice, 200, 87, 9},
      {"choice", &l.choice, 200, 128, 9},
      // The amount: x 168..319, y 48..66.
      {"amount", &l.amount, 168, 48, 8},
      {"amount", &l.amount, 319, 66, 8},
      {"amount", &l.amount, 167, 10, 34},
      {"amount", &l.amount, 320, 50, 35},
      {"amount", &l.amount, 200, 47, 32},
      {"amount", &l.amount, 200, 67, 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.menu->HitTest(c.px, c.py), c.shape) << c.name << " at " << c.px << "," << c.py;
  }
}

// A moved pointer takes the cursor to the row under it in list mode only; in the exchange
// window's choice mode text rows 2 and 3 are the two choices, and in amount mode the pointer
// never changes the amount.
TEST(ShopPointer, OnlyAMovedPointerPicksARowAndNeverAQuantityOrAnAmount) {
  ShopLists l;
  const struct {
    const char* name;
    ShopMenu* menu;
    int from_y, px, py, row;
  } cases[] = {
      {"item", &l.item, 0, 200, 108, 3},
      {"item", &l.item, 108, 200, 108, -1},  // unmoved
      {"item quantity", &l.item_quantity, 0, 400, 50, 2},
      {"item quantity", &l.item_quantity, 0, 200, 108, -1},
      {"item quantity", &l.item_quantity, 50, 400, 50, -1},
      {"sell quantity", &l.sell_quantity, 0, 384, 67, 2},
      {"sell quantity", &l.sell_quantity, 0, 383, 67, -1},
      {"choice", &l.choice, 0, 200, 88, 0},
      {"choice", &l.choice, 0, 319, 127, 1},
      {"choice", &l.choice, 0, 200, 87, -1},
      {"choice", &l.choice, 0, 200, 128, -1},
      {"choice", &l.choice, 0, 320, 100, -1},
      {"amount", &l.amount, 0, 200, 50, 120},
      {"amount", &l.amount, 50, 200, 50, -1},
  };
  for (const auto& c : cases) {
    c.menu->pointer_before_x = c.px;
    c.menu->pointer_before_y = c.from_y;
    c.menu->pointer_now_x = c.px;
    c.menu->pointer_now_y = c.py;
    EXPECT_EQ(c.menu->RowUnderPointer(), c.row) << c.name << " at " << c.px << "," << c.py;
  }
}

TEST(ShopPointer, GlidesToTheCursorOfEachListAndMode) {
  SavedInputGlobals saved_input;
  PointerInUse = 0;  // the pointer is placed at once
  ShopLists l;
  const struct {
    const char* name;
    ShopMenu* menu;
    int x, y;
  } cases[] = {
      {"equipment", &l.equip, 320, 118},
      {"item", &l.item, 328, 98},
      {"item quantity", &l.item_quantity, 416, 58},
      {"trade", &l.trade, 328, 98},
      {"sell", &l.sell, 360, 98},
      {"sell quantity", &l.sell_quantity, 448, 58},
      {"choice", &l.choice, 312, 118},
      {"amount", &l.amount, 312, 58},
  };
  for (const auto& c : cases) {
    SetMousePos(0, 0);
    c.menu->MovePointerToCursor();
    EXPECT_EQ(GetMousePos().x, c.x) << c.name;
    EXPECT_EQ(GetMousePos().y, c.y) << c.name;
  }
}

// The cursor bar (its colours 242..247) and, in quantity mode, the box of the chosen row (241).
TEST(ShopCursor, MarksTheRowTheFieldOrTheChoiceOfEachMode) {
  ShopLists l;
  l.trade.blink_phase = 1;
  ShopTradeMenu dark_trade;
  dark_trade.Setup({.x = 160, .y = 32, .rows = 8, .columns = 19, .item_count = 10});
  dark_trade.blink_phase = 0;
  using Box = std::array<int, 4>;
  const Box none{-1, -1, -1, -1};
  const struct {
    const char* name;
    ShopMenu* menu;
    Box bar, chosen;
  } cases[] = {
      {"equipment", &l.equip, {168, 108, 335, 127}, none},
      {"item", &l.item, {168, 88, 335, 107}, none},
      {"item quantity", &l.item_quantity, {352, 48, 447, 67}, {168, 88, 335, 107}},
      {"trade", &l.trade, {168, 88, 335, 107}, none},
      {"trade, blink off", &dark_trade, none, none},
      {"sell quantity", &l.sell_quantity, {384, 48, 479, 67}, {168, 88, 367, 107}},
      {"choice", &l.choice, {168, 108, 319, 127}, none},
      {"amount", &l.amount, {168, 48, 319, 67}, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    c.menu->DrawCursor(canvas.view());
    EXPECT_EQ(BoxOf(canvas, 242, 247), c.bar);
    EXPECT_EQ(BoxOf(canvas, 241, 241), c.chosen);
  }
}

// ---- The help-hold counter

struct HelpCall {
  int count = 0;
  int32_t user = 0;
  int32_t row = 0;
  int32_t extra = -1;
};
HelpCall& HelpCalls() {
  static HelpCall calls;
  return calls;
}
int RecordHelpCall(int32_t user, int32_t row, int32_t extra) {
  HelpCall& c = HelpCalls();
  ++c.count;
  c.user = user;
  c.row = row;
  c.extra = extra;
  return 0;
}

// The hold the shop loops set after a message runs out on the list's 200th update: the list
// then calls its change callback with the selection and asks for a repaint; in quantity mode it
// does neither, and the exchange window never calls back, it only asks for the repaint.
TEST(ShopHelpHold, TheDescriptionComesBackOnTheTwoHundredthUpdate) {
  ShopLists l;
  const struct {
    const char* name;
    ShopMenu* menu;
    int calls;
    uint8_t dirty;
  } cases[] = {
      {"equipment", &l.equip, 1, 1}, {"item", &l.item, 1, 1},
      {"trade", &l.trade, 1, 1},     {"item quantity", &l.item_quantity, 0, 0},
      {"choice", &l.choice, 0, 1},   {"amount", &l.amount, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HelpCalls() = {};
    c.menu->change_callback = RecordHelpCall;
    c.menu->user_value = 1;
    c.menu->scroll_top = 3;
    c.menu->hold_counter = kHelpHoldUpdates;
    Canvas canvas;
    for (int k = 1; k < 200; ++k) c.menu->Update(canvas.view(), 0);
    EXPECT_EQ(HelpCalls().count, 0);
    EXPECT_EQ(c.menu->scene_dirty, 0);
    c.menu->Update(canvas.view(), 0);
    EXPECT_EQ(HelpCalls().count, c.calls);
    EXPECT_EQ(c.menu->scene_dirty, c.dirty);
    if (c.calls == 1) {
      EXPECT_EQ(HelpCalls().user, 1);
      EXPECT_EQ(HelpCalls().row, 3 + c.menu->cursor_row) << "the selection, scroll top + row";
      EXPECT_EQ(HelpCalls().extra, 0);
    }
    c.menu->scene_dirty = 0;
    c.menu->Update(canvas.view(), 0);
    EXPECT_EQ(HelpCalls().count, c.calls) << "the hold has run out";
  }
}

// ---- The inn

class InnTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    Join(0, 0, {.hp = 0, .max_hp = 100, .mp = 0, .max_mp = 20, .status = 0x2001});
    Join(1, 1, {.hp = 50, .max_hp = 90, .mp = 5, .max_mp = 30, .status = 0x4});
    Join(3, 2, {.hp = 80, .max_hp = 80, .mp = 30, .max_mp = 30});
    Join(5, 4, {.hp = 1, .max_hp = 200, .mp = 1, .max_mp = 2, .status = 0x8});
  }
  // The keys that answer every question of the inn with yes (cancel answers no).
  static std::vector<const char*> Answers(const char* key) {
    return std::vector<const char*>(30, key);
  }
};

TEST_F(InnTest, ARestChargesEachMemberAndRestoresTheParty) {
  SetMoney(80, 0);
  GameState expected = CurrentState;
  expected.SetI32(GS::kGold, 0);
  expected.SetU32(GS::kLastGold, 80);
  for (int member : {0, 1, 2, 4}) {
    expected.SetU32(MemberAt(member, 0x18), expected.U32(MemberAt(member, 0x1C)));
    expected.SetU32(MemberAt(member, 0x20), expected.U32(MemberAt(member, 0x24)));
    expected.SetU32(MemberAt(member, 0x40), 0);
  }
  EXPECT_TRUE(RunShop(kInn, Answers("return"), expected));
  EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 41), Sounds().end());
  EXPECT_EQ(SoundOverlaps()[std::find(Sounds().begin(), Sounds().end(), 41) - Sounds().begin()], 0)
      << "the jingle does not overlap itself";
  EXPECT_FALSE(IsWindowOpen(&MessageWindow));
}

// Palette entry 100 as last uploaded.
platform::PaletteEntry Entry100() {
  const auto& uploads = platform::headless::PaletteUploads();
  for (auto u = uploads.rbegin(); u != uploads.rend(); ++u) {
    if (u->first <= 100 && 100 < u->first + static_cast<int>(u->entries.size()))
      return u->entries[static_cast<size_t>(100 - u->first)];
  }
  return {};
}

bool IsBlack(const platform::PaletteEntry& e) {
  return e.red == 0 && e.green == 0 && e.blue == 0;
}

// What the music player is asked, with whether the screen was dark at the time.
struct InnMusic : RecordingBgm {
  bool Play(int32_t track) override {
    calls.push_back(std::string(IsBlack(Entry100()) ? "dark " : "lit ") + "play " +
                    std::to_string(track));
    return true;
  }
};

std::vector<bool>& DarkAtJingle() {
  static std::vector<bool> dark;
  return dark;
}

bool RecordJingle(int32_t n, uint8_t allow_dup, uint8_t load_only, int32_t attenuation) {
  if (n == 41) DarkAtJingle().push_back(IsBlack(Entry100()));
  return RecordSound(n, allow_dup, load_only, attenuation);
}

// The music fades out over 1000 ms, the jingle plays in the dark, and the map's own track
// comes back before the screen lights up again.
TEST_F(InnTest, TheRestIsTakenInTheDarkWithTheMapsTrackBackBeforeTheLight) {
  SavedGlobal<Palette> saved_palette{BasePalette};
  InnMusic music;
  struct Restore {
    BgmPlayer* player = CurrentBgm.load();
    ~Restore() { CurrentBgm = player; }
  } restore;
  CurrentBgm = &music;
  CurrentState.SetU32(GS::kSystemFlags, CurrentState.U32(GS::kSystemFlags) | SystemFlag::kMusicOn);
  CurrentState.SetU32(GS::kMusicTrack, 12);
  BasePalette[100] = {200, 150, 100, 0};
  FadeIn(16);  // the scene is lit as the inn opens
  ASSERT_FALSE(IsBlack(Entry100()));
  Hooks.play_se = RecordJingle;
  DarkAtJingle().clear();
  SetMoney(80, 0);
  ASSERT_TRUE(Script(ShopKeys(Answers("return"))));
  Shop(kInn);
  Settle();
  EXPECT_EQ(music.calls, (std::vector<std::string>{"fade -1 1000", "dark play 12"}));
  EXPECT_EQ(DarkAtJingle(), std::vector<bool>{true});
  EXPECT_FALSE(IsBlack(Entry100())) << "the screen is lit again";
}

TEST_F(InnTest, TooLittleGoldChangesNothing) {
  SetMoney(79, 0);
  GameState expected = CurrentState;
  expected.SetU32(GS::kLastGold, 80);
  EXPECT_TRUE(RunShop(kInn, Answers("return"), expected));
  EXPECT_EQ(std::find(Sounds().begin(), Sounds().end(), 41), Sounds().end());
}

TEST_F(InnTest, DecliningChangesNothing) {
  SetMoney(500, 0);
  GameState expected = CurrentState;
  expected.SetU32(GS::kLastGold, 80);
  EXPECT_TRUE(RunShop(kInn, Answers("escape"), expected));
}

}  // namespace
}  // namespace zr3
