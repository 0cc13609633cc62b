// The title menu's continue on the sample data set, played with scripted keys: the suspend file
// when the player agrees to resume it, else the copy of the latest save, else the game a new one
// starts with but without the opening. The game continues in the village with the leader where
// the loaded state had him, and the frame shows him where the camera's rule puts him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "field/game/save_files.h"
#include "state/game_state.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/field_sprites.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using GS = GameState;
using platform::headless::PresentRecord;

// The title menu is up well before this; a new game's village shows after the opening, from
// about 24 s on.
constexpr uint32_t kAtTitle = 10000;
constexpr uint32_t kInVillage = 30000;
// The frame looked at: the last one presented before this time (virtual ms).
constexpr uint32_t kLookedAt = 16000;

PresentRecord Looked;
void KeepFrame(const PresentRecord& frame) {
  if (frame.time_ms < kLookedAt) Looked = frame;
}

std::string EndAt(uint32_t ms) {
  return std::to_string(ms) + " key-up f1\n";
}

struct Cell {
  int x, y;
};

// The village: 44 x 28 cells; a new game starts at (10, 14).
constexpr int kVillageW = 44, kVillageH = 28;
constexpr Cell kStart{10, 14};

class ContinueGameTest : public testing::SamplePlayTest {
 protected:
  // A game just begun in the village, from a run of its own: the state after its map entry.
  std::optional<GameState> BegunGame() {
    const int status = InChild([&] {
      if (Play(testing::Keys({"down", "return"}, kAtTitle) + EndAt(kInVillage), "", nullptr) != 0 ||
          CurrentState.U32(GS::kMapNumber) != 0) {
        return 1;
      }
      std::ofstream(At("begun.state"), std::ios::binary)
          .write(reinterpret_cast<const char*>(CurrentState.Bytes()), GS::kSize);
      return 0;
    });
    if (status != 0) return std::nullopt;
    GameState state;
    std::ifstream(At("begun.state"), std::ios::binary)
        .read(reinterpret_cast<char*>(state.Bytes()), GS::kSize);
    return state;
  }

  // The game moved to the cell of the village and saved as the file of page and entry, as the
  // game's own writers save it: with EntryReason 1, which keeps the positions at the next entry.
  void SaveAt(GameState state, Cell cell, int32_t page, uint8_t entry) {
    const int32_t x = state.I32(GS::kOriginX) + cell.x;
    const int32_t y = state.I32(GS::kOriginY) + cell.y;
    state.SetI32(GS::Actor(0) + GS::kActorX, x);
    state.SetI32(GS::Actor(0) + GS::kActorY, y);
    state.SetI32(GS::Actor(0) + GS::kActorFineX, x * 16);
    state.SetI32(GS::Actor(0) + GS::kActorFineY, y * 16);
    state.SetU32(GS::kEntryReason, 1);
    EXPECT_TRUE(WriteStateFile(state, page, entry));
  }
};

// The leader's cell in the live state, relative to the map's origin.
Cell LeaderCell() {
  return {CurrentState.I32(GS::Actor(0) + GS::kActorX) - CurrentState.I32(GS::kOriginX),
          CurrentState.I32(GS::Actor(0) + GS::kActorY) - CurrentState.I32(GS::kOriginY)};
}

// Saved places: on the road by the south gate, where the camera stops at the map's bottom right
// corner (cell (8, 6): the figure's top left at (320, 288) on the screen), and at the east end
// of the main street, where it stops at the right edge only (cell (8, 3): at (544, 160)). The
// start's camera stops at the left edge (cell (0, 3): at (192, 160)).
constexpr Cell kLatest{26, 25};
constexpr Cell kSuspended{40, 14};

TEST_F(ContinueGameTest, ContinueEntersTheLoadedGameWhereItsLeaderStood) {
  struct Case {
    const char* what;
    std::optional<Cell> latest;     // the copy of the latest save
    std::optional<Cell> suspended;  // the suspend file
    std::vector<std::string> keys;  // from the title menu, whose cursor starts on continue
    Cell expected;
  };
  const Case cases[] = {
      {"the latest save", kLatest, std::nullopt, {"return"}, kLatest},
      {"the suspend file resumed", kLatest, kSuspended, {"return", "return"}, kSuspended},
      {"the suspend file declined", kLatest, kSuspended, {"return", "down", "return"}, kLatest},
      {"nothing saved", std::nullopt, std::nullopt, {"return"}, kStart},
  };
  const std::optional<GameState> begun = BegunGame();
  ASSERT_TRUE(begun) << "the new game that the saves are made from";
  for (const Case& c : cases) {
    fs::remove_all(At("SAVEDATA"));
    fs::remove(At("ZR3TXT.LOG"));
    if (c.latest) SaveAt(*begun, *c.latest, 0, kLatestCopyEntry);
    if (c.suspended) SaveAt(*begun, *c.suspended, kSuspendPage, kSuspendEntry);
    const int status = InChild([&] {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(Play(testing::Keys(c.keys, kAtTitle) + EndAt(kLookedAt + 1000), "/LOG", KeepFrame),
                0);
      EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 0u);
      const Cell leader = LeaderCell();
      EXPECT_EQ(leader.x, c.expected.x);
      EXPECT_EQ(leader.y, c.expected.y);
      EXPECT_EQ(Looked.pixels.size(), 640u * 480u);
      if (Looked.pixels.size() == 640u * 480u) {
        testing::ExpectFigureAt(Looked, sample::kHeroTunic,
                                testing::FigureOnScreen(c.expected.x, c.expected.y, c.expected.x,
                                                        c.expected.y, kVillageW, kVillageH),
                                "the leader");
      }
      // Continuing never plays the opening, not even when it starts a new game.
      const std::vector<std::string> log = testing::LogPieces(At("ZR3TXT.LOG"));
      EXPECT_EQ(std::count(log.begin(), log.end(), "ZR3_DT07.DAT"), 0);
      return HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << c.what;
  }
}

}  // namespace
}  // namespace zr3
