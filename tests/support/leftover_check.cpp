// With ZR3_LEFTOVERS set, each test binary names the tests after which a program-wide global is
// no longer what it was when the test started: the fixture that changed it did not put it back,
// and a later test of the same process starts from its value. The check runs after the fixture
// is destroyed, so its saved-globals members have already put back what they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "engine/archive.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/memblock.h"
#include "engine/mouse.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "field/menus/camp_menu.h"
#include "field/script/script.h"
#include "platform/system.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "state/game_state.h"

namespace zr3 {
namespace {

struct Watched {
  const char* name;
  std::function<std::string()> bytes;
};

template <typename T>
Watched Watch(const char* name, const T& global) {
  return {name,
          [&global] { return std::string(reinterpret_cast<const char*>(&global), sizeof(T)); }};
}

// The rows as read, not where they lie: a test that installs the same table again leaves nothing.
std::string ItemRows() {
  std::string rows;
  for (int32_t id = 0; id < kItemCount; ++id) {
    const ItemRecord& r = GetItemData(id);
    rows += r.name + '/' + std::to_string(r.id) + '/' + std::to_string(r.flags) + '/' +
            std::to_string(r.category) + ';';
  }
  return rows;
}

std::string MagicNames() {
  std::string names;
  for (int32_t id = 0; id < kMagicCount; ++id) names += std::string(GetMagicName(id)) + ';';
  return names;
}

std::string TimerState() {
  std::string state;
  for (uint32_t value : detail::TimerState()) state += std::to_string(value) + ';';
  return state;
}

std::vector<Watched> WatchList() {
  return {Watch("GameMode", GameMode),
          {"ControlLayer", [] { return std::to_string(GetControlLayer()); }},
          Watch("MousePointer", MousePointer),
          Watch("PointerInUse", PointerInUse),
          Watch("VirtualMousePos", VirtualMousePos),
          Watch("MouseNear", MouseNear),
          Watch("MouseFar", MouseFar),
          Watch("MouseWalkLatch", MouseWalkLatch),
          Watch("MouseChordLatch", MouseChordLatch),
          Watch("MouseButtons", MouseButtons),
          {"InputRaw/InputEdge",
           [] { return std::to_string(InputRaw) + "/" + std::to_string(InputEdge); }},
          Watch("HardwareFlag", HardwareFlag),
          Watch("FlameSpeed", FlameSpeed),
          Watch("FrameHold", FrameHold),
          {"timers", TimerState},
          {"program directory", [] { return platform::detail::ProgramDirectoryAsSet(); }},
          {"user directory", [] { return platform::detail::UserDirectoryAsSet(); }},
          Watch("Settings", Settings),
          Watch("Hooks", Hooks),
          Watch("ModeRepaint", ModeRepaint),
          Watch("RenderCallback", RenderCallback),
          Watch("GameView", GameView),
          Watch("PageParity", PageParity),
          Watch("LogEnabled", LogEnabled),
          Watch("MemTotal", MemTotal),
          Watch("RandomState", RandomState),
          Watch("ScriptBase", ScriptBase),
          Watch("CurrentState", CurrentState),
          Watch("ArchiveIndex", ArchiveIndex),
          Watch("ArchiveOffsetCount", ArchiveOffsetCount),
          Watch("MagicCastTable", MagicCastTable),
          Watch("OpenWindowList", OpenWindowList),
          Watch("ActiveWindow", ActiveWindow),
          Watch("CloseCampMenu", CloseCampMenu),
          {"item table", ItemRows},
          {"magic table", MagicNames}};
}

class LeftoverCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    before_.clear();
    for (const Watched& w : watched_) before_.push_back(w.bytes());
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    for (size_t i = 0; i < watched_.size(); ++i) {
      if (watched_[i].bytes() == before_[i]) continue;
      std::fprintf(stderr, "leftover: %s.%s changed %s\n", info.test_suite_name(), info.name(),
                   watched_[i].name);
    }
  }

  std::vector<Watched> watched_ = WatchList();
  std::vector<std::string> before_;
};

const bool kInstalled = [] {
  if (std::getenv("ZR3_LEFTOVERS") == nullptr) return false;
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
  return true;
}();

}  // namespace
}  // namespace zr3
