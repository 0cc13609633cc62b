/*
 * Runs two paid services of the open shop, a night's rest and the exchange of R for Gold, both
 * priced by CurrentShop.parameter. Inn is a straight conversation: it works out the charge, asks,
 * takes the gold and then lets the party recover behind a dark screen. The exchange is driven by
 * RunShopLoop, which is handed an ExchangeLoop whose behaviour depends on the mode stored in the
 * menu. FormatExchangeText fills the amounts into the question asked before everything is
 * exchanged.
 */
#include "field/menus/inn.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/menus/choice_windows.h"
#include "field/menus/help_box.h"
#include "field/menus/shop_menus.h"
#include "field/menus/shops.h"
#include "field/view/status_panels.h"
#include "rules/items.h"
#include "sound/bgm.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kInnJingle = 41;
constexpr int32_t kMusicFadeMs = 1000;
constexpr uint16_t kDarkPauseUnits = 60;
constexpr uint16_t kRestUnits = 240;
constexpr int kMessageX = 120;
constexpr int kMessageY = 238;

// The exchange-all question, formatted from the data into a buffer of its own.
std::array<char, 256> ExchangeQuestion{};

// Full HP and MP and no status for every member in the party.
void RestoreParty() {
  // A slot holding a negative or too large member number counts as empty and is passed over.
  // Current HP is not looked at, so a member at 0 HP gets up with full HP too.
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    if (member < 0 || static_cast<size_t>(member) >= GS::kMemberCount) continue;
    const size_t record = GS::Member(static_cast<size_t>(member));
    CurrentState.SetU32(record + BC::kHp, CurrentState.U32(record + BC::kMaxHp));
    CurrentState.SetU32(record + BC::kMp, CurrentState.U32(record + BC::kMaxMp));
    CurrentState.SetU32(record + BC::kStatus, 0);
  }
}

void Say(int k) {
  RunMessage(ShopText(k));
}

void SayAndClose(int k) {
  Say(k);
  WaitKeyAndCloseMessage();
}

// The rest: the music fades, the screen goes dark, the jingle plays while the party recovers,
// and the map's music and the screen come back.
void Rest() {
  FadeOutBgm(-1, kMusicFadeMs);
  StartWaitB(kDarkPauseUnits);
  WaitBSkippable();
  FadeOut(0);
  Hooks.play_se(kInnJingle, 0, 0, 0);
  RestoreParty();
  DrawPartyStatus();
  PresentWithCursor();
  DrawPartyStatus();
  // The wait is started before the message window closes and the scene is repainted, so this work
  // falls inside the 240 units that WaitBSkippable then waits out.
  StartWaitB(kRestUnits);
  MessageWindow.ClearStatus();
  CloseWindow(&MessageWindow);
  PaintSceneBehind();
  WaitBSkippable();
  PlayBgm(CurrentState.I32(GS::kMusicTrack));
  FadeIn(0);
}

// The exchange window has two modes. In choice mode, answer 0 exchanges everything and any other
// answer switches to amount mode, where the answer is itself the amount of R. Cancelling steps
// back from amount mode to choice mode, and from there leaves the loop.
class ExchangeLoop : public ShopLoop {
 public:
  explicit ExchangeLoop(ShopExchangeMenu* menu) : menu_(menu) { draw_on_leaving = false; }

  void Start() override {
    menu_->mode = ShopExchangeMenu::kChoiceMode;
    HelpText = ShopText(kExchangePromptText);
  }
  int Cancel() override {
    if (menu_->mode == ShopExchangeMenu::kChoiceMode) {
      HelpText = ShopText(kGreetingText);
      return kMenuCancelled;
    }
    menu_->mode = ShopExchangeMenu::kChoiceMode;
    ShowHelpText(ShopText(kDeclinedText));
    menu_->MovePointerToCursor();
    return kMenuGoOn;
  }
  int Choose(int choice) override {
    if (menu_->mode == ShopExchangeMenu::kAmountMode) return ExchangePart(choice);
    if (choice == 0) return ExchangeAll();
    menu_->mode = ShopExchangeMenu::kAmountMode;
    menu_->MovePointerToCursor();
    menu_->hold_counter = kHelpHoldUpdates;
    ShowHelpText(ShopText(kExchangePromptText));
    return kMenuGoOn;
  }

 private:
  int ExchangeAll() {
    // Rounds down to a multiple of 10: with 137 R held, 130 are exchanged and 7 stay. At a rate of
    // 20 the question then names 130 and 2600.
    const int32_t amount = menu_->held_r / 10 * 10;
    const int32_t rate = CurrentShop.parameter;
    // The product is taken in 64 bits so that a large amount times the rate does not overflow
    // before it is printed.
    FormatExchangeText(ExchangeQuestion.data(), ExchangeQuestion.size(), ShopText(kExchangeAllText),
                       amount, int64_t{amount} * rate);
    ShowHelpText(reinterpret_cast<const uint8_t*>(ExchangeQuestion.data()));
    if (!AskShopQuestion(menu_)) {
      ShowHelpText(ShopText(kDeclinedText));
      menu_->MovePointerToCursor();
      return kMenuGoOn;
    }
    ExchangeR(amount, rate);
    ShowHelpText(ShopText(kDoneText));
    ShopPause();
    return 0;
  }
  int ExchangePart(int amount) {
    ShowHelpText(ShopText(kConfirmText));
    const bool yes = AskShopQuestion(menu_);
    if (yes) ExchangeR(amount, CurrentShop.parameter);
    ShowHelpText(ShopText(yes ? kDoneText : kDeclinedText));
    ShopPause();
    return amount;
  }

  ShopExchangeMenu* menu_;
};

}  // namespace

int Inn(int32_t /*type*/) {
  RestoreMouseCursor(1);
  PaintSceneBehind();
  const int64_t charge = int64_t{CountPartyMembers()} * CurrentShop.parameter;
  CurrentState.SetU32(GS::kLastGold, static_cast<uint32_t>(charge));
  MessageWindow.SetPos(kMessageX, kMessageY);
  ShowMessageLineNow(ShopText(kInnSpeakerText));
  Say(kGreetingText);
  if (!AskYesNo(64, 140, true, true)) {
    SayAndClose(kDeclinedText);
    return 0;
  }
  // Having exactly the charge is enough: three members at 50 each need 150. Past this test the
  // charge is no larger than a 32-bit gold value, so the cast below loses nothing.
  if (charge > CurrentState.I32(GS::kGold)) {
    SayAndClose(kNoMoneyText);
    return 0;
  }
  PayGold(static_cast<int32_t>(charge));
  Say(kDoneText);
  Rest();
  ShowMessageLineNow(ShopText(kInnSpeakerText));
  SayAndClose(kConfirmText);
  return 0;
}

int ShopExchange(ShopExchangeMenu* menu, uint8_t allowCancel, uint8_t autoClose) {
  ExchangeLoop loop(menu);
  return RunShopLoop(loop, menu, allowCancel, autoClose);
}

// Copies the format piece by piece, each piece whole or not at all. A null format gives an empty
// text, and a capacity of 0 leaves out untouched, since even the terminator has no room.
void FormatExchangeText(char* out, size_t capacity, const uint8_t* format, int32_t r,
                        int64_t gold) {
  if (capacity == 0) return;
  const int64_t numbers[2] = {r, gold};
  size_t used = 0;
  size_t n = 0;
  auto put = [&](const void* bytes, size_t length) {
    // One byte is held back for the terminator. As n stays at or below capacity - 1, the
    // subtraction cannot wrap.
    if (length > capacity - 1 - n) return false;
    std::memcpy(out + n, bytes, length);
    n += length;
    return true;
  };
  const uint8_t* p = format;
  while (p != nullptr && *p != 0) {
    if (*p != '%') {
      // Both bytes of a double-byte character go in together, so a full buffer cannot cut one in
      // half. A lead byte directly before the terminator is copied alone, which keeps p from
      // stepping over the end.
      const size_t length = IsSjisLeadByte(*p) && p[1] != 0 ? 2 : 1;
      if (!put(p, length)) break;
      p += length;
      continue;
    }
    ++p;
    bool left = false;
    bool zeros = false;
    for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left : zeros) = true;
    int width = 0;
    // The cap of 99 keeps a padded number within the 128 bytes of the buffer below.
    for (; std::isdigit(*p); ++p) width = std::min(width * 10 + (*p - '0'), 99);
    const uint8_t conversion = *p;
    if (conversion == 0) break;
    ++p;
    if (conversion == '%') {
      if (!put("%", 1)) break;
    } else if (conversion == 'd' && used < 2) {
      char number[128];
      const long long value = numbers[used++];
      // A minus sign wins over a zero: for 130, "%05d" gives 00130, while "%-05d" gives 130 and
      // two spaces.
      if (left) {
        std::snprintf(number, sizeof number, "%-*lld", width, value);
      } else if (zeros) {
        std::snprintf(number, sizeof number, "%0*lld", width, value);
      } else {
        std::snprintf(number, sizeof number, "%*lld", width, value);
      }
      if (!put(number, std::strlen(number))) break;
    }
  }
  out[n] = 0;
}

}  // namespace zr3
