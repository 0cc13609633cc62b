// The cost of one whole battle frame: the sample battle with its crowd of ten monsters (the
// most a battle holds) against a party of six, with 30 magic effects in flight, played headless
// by scripted keys on the virtual clock, so the real time between two presents is the frame's
// own work: actors, magic effects, the HUD, the drawing and the present. Printed as microseconds a frame, as a multiple of a
// memcpy of the 640 x 480 frame, and as a share of a 60 fps frame, on the portable blitters
// (the slowest path) unless --vector is given.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "battle/actors/participants.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_tasks.h"
#include "engine/blitters.h"
#include "engine/game_mode.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "state/battle_char.h"
#include "state/game_state.h"

namespace {

using namespace zr3;
using Clock = std::chrono::steady_clock;
using GS = GameState;

constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kBattleMode = 2;
constexpr int kCrowd = 10;
constexpr size_t kFramesMeasured = 600;
constexpr double kFrameUs = 1e6 / 60;
constexpr size_t kEffectTasks = 30;
constexpr int32_t kBolt = 1;
constexpr int32_t kSparkle = 148;

struct Measure {
  bool party_joined = false;
  bool previous_fighting = false;
  Clock::time_point previous;
  std::vector<double> frame_us;
  size_t participants = 0;
  size_t effect_tasks = 0;  // summed over the measured frames
} Seen;

// On the meadow, before the swordsman: members 1-5 join the hero, so the battle holds 16.
void JoinWholeParty() {
  for (size_t m = 1; m < 6; ++m) {
    const size_t r = GS::Member(m);
    CurrentState.SetU16(r + BattleChar::kIdWord,
                        CurrentState.U16(r + BattleChar::kIdWord) & ~BattleChar::kAbsent);
    CurrentState.SetI32(GS::PartySlot(m), static_cast<int32_t>(m));
  }
  Seen.party_joined = true;
}

// Keeps the battle going at full strength: every participant's HP topped up, and bolts of
// magic 1 cast between the sides and sparkles until 30 effect tasks run.
void KeepBattleFull() {
  std::vector<int32_t> enemies;
  for (int32_t s = 0; s < static_cast<int32_t>(BattleChars.size()); ++s) {
    BattleChar& c = BattleChars[static_cast<size_t>(s)];
    if (!IsOccupied(c)) continue;
    c.SetU32(BattleChar::kHp, c.U32(BattleChar::kMaxHp));
    if (s >= 6) enemies.push_back(s);
  }
  for (size_t k = 0; !enemies.empty() && CountRunningMagicTasks() < kEffectTasks && k < 32; ++k) {
    CastMagic(BattleChars[k % 6], enemies[k % enemies.size()], kBolt, false);
  }
  // The bolts take the 16 curve paths; sparkles over the participants make up the rest.
  for (size_t k = 0; CountRunningMagicTasks() < kEffectTasks && k < 32; ++k) {
    CastMagic(BattleChars[0], static_cast<int32_t>(k % 16), kSparkle, false);
  }
}

void Watch(const platform::headless::PresentRecord&) {
  const Clock::time_point now = Clock::now();
  if (!Seen.party_joined && GetGameMode() == kFieldMode &&
      CurrentState.U32(GS::kMapNumber) == 1) {
    JoinWholeParty();
  }
  const bool fighting = GetGameMode() == kBattleMode && CurrentState.U32(GS::kBattlePhase) == 0;
  if (fighting && Seen.previous_fighting && Seen.frame_us.size() < kFramesMeasured) {
    Seen.frame_us.push_back(std::chrono::duration<double, std::micro>(now - Seen.previous).count());
    size_t occupied = 0;
    for (const BattleChar& c : BattleChars) occupied += IsOccupied(c);
    Seen.participants = std::max(Seen.participants, occupied);
    Seen.effect_tasks += CountRunningMagicTasks();
  }
  if (fighting) KeepBattleFull();
  Seen.previous_fighting = fighting;
  Seen.previous = Clock::now();  // the observer's own time is not the frame's
}

// New game; out to the meadow and down into the swordsman (as the sample battle test walks);
// return once a second through his warning and the appearance message; then the battle runs.
std::string Keys() {
  std::string keys =
      "10000 key-down down\n10040 key-up down\n10200 key-down return\n10240 key-up return\n"
      "30000 key-down right\n33000 key-up right\n34000 key-down return\n34040 key-up return\n"
      "35000 key-down down\n37500 key-up down\n45000 key-down down\n47000 key-up down\n";
  for (uint32_t t = 49000; t <= 56000; t += 1000) {
    keys += std::to_string(t) + " key-down return\n" + std::to_string(t + 40) + " key-up return\n";
  }
  return keys + "120000 key-up f1\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median of 31 timed batches of 100 copies of the frame, in microseconds a copy.
double MemcpyUs() {
  std::vector<uint8_t> from(640 * 480, 7), to(640 * 480);
  std::vector<double> batches;
  for (int b = 0; b < 31; ++b) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 100; ++i) {
      from[static_cast<size_t>(i)] = static_cast<uint8_t>(b + i);
      std::memcpy(to.data(), from.data(), to.size());
    }
    batches.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                      100);
  }
  if (to[5] == 255) std::puts("");  // keeps the copies
  return Median(batches);
}

bool MakeData(const std::string& dir) {
  const std::string command = std::string("'") + ZR3_SAMPLE_DATA_TOOL + "' '" + dir +
                              "' --battle-crowd " + std::to_string(kCrowd);
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool vector = argc > 1 && std::strcmp(argv[1], "--vector") == 0;
  std::string dir = (std::filesystem::temp_directory_path() / "zr3-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || !MakeData(dir) || chdir(dir.c_str()) != 0) {
    std::fputs("zr3_bench_battle_frame: cannot make the crowded sample data\n", stderr);
    return 1;
  }
  UseTilePath(vector ? TilePath::Vector : TilePath::Portable);
  platform::UseFakeGlyphs(true);
  platform::SetProgramDirectory(dir + "/");
  InstallGameHooks();
  platform::BackendOptions options;
  options.headless = true;
  options.kept_presents = 0;
  std::string error;
  if (!platform::StartBackend(options, &error) ||
      !platform::headless::LoadInputScript(Keys(), &error)) {
    std::fprintf(stderr, "zr3_bench_battle_frame: %s\n", error.c_str());
    return 1;
  }
  platform::headless::SetPresentObserver(Watch);
  RunGame("/SOUND_OFF");
  platform::headless::SetPresentObserver(nullptr);
  platform::StopBackend();
  std::filesystem::remove_all(dir);

  if (Seen.frame_us.empty()) {
    std::puts("battle_frame: no battle frame was measured");
    return 1;
  }
  const double frame = Median(Seen.frame_us);
  const double copy = MemcpyUs();
  std::printf("battle_frame (%s blitters): %zu participants, %.1f magic effect tasks a frame, "
              "%zu frames\n",
              vector ? "vector" : "portable", Seen.participants,
              static_cast<double>(Seen.effect_tasks) / static_cast<double>(Seen.frame_us.size()),
              Seen.frame_us.size());
  std::printf("battle_frame: %.1f us a frame (median), %.1f x a memcpy of the frame (%.2f us), "
              "%.2f %% of a 60 fps frame\n",
              frame, frame / copy, copy, frame / kFrameUs * 100);
  return 0;
}
