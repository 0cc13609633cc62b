// The battle's message and result boxes as the player saw them: every box a presented frame
// showed, with its text and its place, in the order the boxes opened.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "battle/flow/battle_messages.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "platform/headless/headless.h"

namespace zr3 {

struct SeenBox {
  std::string text;  // CP932, the packed text's bytes up to its terminator
  int32_t x = 0, y = 0, width_units = 0, height_units = 0;
  bool operator==(const SeenBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenBox& box) {
  return out << "(" << box.x << ", " << box.y << ") " << box.width_units << " x "
             << box.height_units << " \"" << box.text << "\"";
}

// The box a Window of columns and rows at (x, y) is, with its text.
inline SeenBox BoxOf(int x, int y, int columns, int rows, const std::string& text) {
  Window w;
  w.Setup({.x = x, .y = y, .columns = columns, .rows = rows});
  return {text, w.x, w.y, w.width_units, w.height_units};
}

// Watches the presented frames while it lives and keeps each box BattleMsgBox showed once.
class BattleBoxWatch {
 public:
  BattleBoxWatch() {
    Seen().clear();
    platform::headless::SetPresentObserver(Look);
  }
  ~BattleBoxWatch() { platform::headless::SetPresentObserver(nullptr); }
  BattleBoxWatch(const BattleBoxWatch&) = delete;
  BattleBoxWatch& operator=(const BattleBoxWatch&) = delete;

  static std::vector<SeenBox>& Seen() {
    static std::vector<SeenBox> boxes;
    return boxes;
  }

 private:
  static void Look(const platform::headless::PresentRecord&) {
    if (!IsWindowOpen(&BattleMsgBox) || BattleMsgBox.text.bytes == nullptr) return;
    const SeenBox box{reinterpret_cast<const char*>(BattleMsgBox.text.bytes), BattleMsgBox.x,
                      BattleMsgBox.y, BattleMsgBox.width_units, BattleMsgBox.height_units};
    if (Seen().empty() || !(Seen().back() == box)) Seen().push_back(box);
  }
};

}  // namespace zr3
