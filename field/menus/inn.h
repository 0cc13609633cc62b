// The inn, shop kind 3: a conversation in the message window, a charge per party member, and a
// rest in the dark with a jingle that restores the party. The money exchange, the third entry of
// every other shop's top menu: R into Gold at the shop's rate, all of it or a part in steps of 10.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr3 {

class ShopExchangeMenu;

// Runs the inn of the open shop; 0.
int Inn(int32_t type);
// The exchange loop over the exchange window that the shop has prepared (the R held, the
// amount 10); the last answer of the window.
int ShopExchange(ShopExchangeMenu* menu, uint8_t allowCancel, uint8_t autoClose);

// Formats a text from the data that holds decimal conversions ("%d", with an optional width of
// up to two digits and a leading 0 for zero padding) and "%%": the conversions take r and gold
// in turn; a third and any other conversion give nothing. Writes at most capacity bytes, the
// terminating zero included; the text ends before the first character or number that does not
// fit whole.
void FormatExchangeText(char* out, size_t capacity, const uint8_t* format, int32_t r, int64_t gold);

}  // namespace zr3
