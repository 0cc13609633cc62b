// The battle's route search: one distance flood over an open 37 x 23 field and over a maze, beside
// a plain breadth-first search over the same pass map, and the worst frame of route work: sixteen
// participants each searching a route to an opponent, with the other bodies marked.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "bench/ratio_report.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tools/map_builder.h"

namespace {

using zr3::BattleChar;
using zr3::FieldCell;
using zr3::GameState;

constexpr int kOriginX = 40;
constexpr int kOriginY = 30;
constexpr double kFrameNanoseconds = 17e6;  // one frame of the frame timer

// Draws the field ('#' a wall) on the ground plane and builds the pass maps.
void DrawField(const std::vector<std::string>& rows) {
  for (int y = 0; y < zr3::kFieldRows; ++y) {
    for (int x = 0; x < zr3::kFieldColumns; ++x) {
      zr3::SetMapCell(0, kOriginX + x, kOriginY + y,
                      rows[y][x] == '#' ? zr3::tools::Cell(1, 1) : zr3::tools::Cell(1));
    }
  }
  zr3::BuildBattleCollisionMaps();
}

std::vector<std::string> OpenField() {
  return std::vector<std::string>(zr3::kFieldRows, std::string(zr3::kFieldColumns, '.'));
}

// Walls down every fourth column with a gap at alternating ends: the longest routes.
std::vector<std::string> MazeField() {
  std::vector<std::string> rows = OpenField();
  for (int x = 3; x < zr3::kFieldColumns; x += 4) {
    const int gap = (x / 4) % 2 == 0 ? 20 : 1;
    for (int y = 0; y < zr3::kFieldRows; ++y) {
      if (y != gap) rows[y][x] = '#';
    }
  }
  return rows;
}

void Place(size_t slot, uint16_t side, FieldCell c) {
  BattleChar& a = zr3::BattleChars[slot];
  a = BattleChar();
  a.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(slot | side));
  a.SetU32(BattleChar::kActorLink, static_cast<uint32_t>(slot));
  a.SetU32(BattleChar::kHp, 100);
  const auto k = static_cast<uint32_t>(slot);
  zr3::SetActorField(k, GameState::kActorFlags, 0);
  zr3::SetActorField(k, GameState::kActorSizeClass, slot % 3 == 0 ? 0 : 2);
  zr3::SetActorField(k, GameState::kActorNextLinked, -1);
  zr3::SetBodyCell(k, c);
  zr3::SetActorField(k, GameState::kActorFineX, (c.x + kOriginX) * 16);
  zr3::SetActorField(k, GameState::kActorFineY, (c.y + kOriginY) * 16);
}

// Sixteen participants: the party on the left, the enemies on the right, summon and extra.
void PlaceSixteen() {
  for (size_t s = 0; s < zr3::kBattleSlots; ++s) {
    const bool party = s < 6 || s >= 14;
    const int x = party ? 3 + static_cast<int>(s % 3) * 3 : 26 + static_cast<int>(s % 3) * 3;
    const int y = 2 + static_cast<int>(s % 8) * 2 + (party ? 0 : 1);
    Place(s, party ? BattleChar::kPartySide : BattleChar::kEnemySide, {x, y});
  }
}

// A plain breadth-first search over the same pass map, distances in a local array.
int PlainBfs(const zr3::BattleGrid& pass, int start) {
  std::array<int16_t, zr3::kFieldCells> dist;
  dist.fill(-1);
  std::array<int16_t, zr3::kFieldCells> queue;
  size_t head = 0;
  size_t tail = 0;
  dist[static_cast<size_t>(start)] = 0;
  queue[tail++] = static_cast<int16_t>(start);
  while (head < tail) {
    const int c = queue[head++];
    const int x = c % zr3::kFieldColumns;
    const int y = c / zr3::kFieldColumns;
    const int next[4] = {x > 0 ? c - 1 : -1, y > 0 ? c - zr3::kFieldColumns : -1,
                         x < 35 ? c + 1 : -1, y < 21 ? c + zr3::kFieldColumns : -1};
    for (const int n : next) {
      if (n < 0 || pass[static_cast<size_t>(n)] != 0 || dist[static_cast<size_t>(n)] >= 0) continue;
      dist[static_cast<size_t>(n)] = static_cast<int16_t>(dist[static_cast<size_t>(c)] + 1);
      queue[tail++] = static_cast<int16_t>(n);
    }
  }
  return dist[static_cast<size_t>(zr3::kFieldCells - 50)];
}

void Flood(benchmark::State& state, std::vector<std::string> (*field)()) {
  DrawField(field());
  zr3::BattleChars.fill(BattleChar());
  Place(0, BattleChar::kPartySide, {0, 0});
  for ([[maybe_unused]] auto _ : state) {
    zr3::ComputeDistanceMap(zr3::BattleChars[0]);
    benchmark::DoNotOptimize(zr3::WorkCell(100));
  }
}

void Bfs(benchmark::State& state, std::vector<std::string> (*field)()) {
  DrawField(field());
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(PlainBfs(zr3::PassMap[0], 0));
}

// Every participant asks for its first step toward an opponent across the field.
void RouteFrame(benchmark::State& state) {
  DrawField(OpenField());
  PlaceSixteen();
  for ([[maybe_unused]] auto _ : state) {
    for (size_t s = 0; s < zr3::kBattleSlots; ++s) {
      const FieldCell goal = zr3::ParticipantCell(zr3::BattleChars[(s + 7) % zr3::kBattleSlots]);
      benchmark::DoNotOptimize(zr3::StepTowards(zr3::BattleChars[s], goal.x, goal.y));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!zr3::AllocWorkAreas()) {
    std::fprintf(stderr, "zr3_bench_battle_route: cannot allocate the work areas\n");
    return 1;
  }
  zr3::BattleOriginX = kOriginX;
  zr3::BattleOriginY = kOriginY;
  for (uint32_t k = 0; k < GameState::kActorSlots; ++k) {
    zr3::SetActorField(k, GameState::kActorFlags, zr3::kBodyFree);
  }
  benchmark::RegisterBenchmark("flood/open", Flood, OpenField);
  benchmark::RegisterBenchmark("flood/maze", Flood, MazeField);
  benchmark::RegisterBenchmark("plain_bfs/open", Bfs, OpenField);
  benchmark::RegisterBenchmark("plain_bfs/maze", Bfs, MazeField);
  benchmark::RegisterBenchmark("route_frame/16_searches", RouteFrame);

  const zr3::bench::RunTimes times = zr3::bench::RunBenchmarks(argc, argv);
  std::printf("\nA flood as a multiple of a plain breadth-first search:\n");
  times.PrintCost("flood/open", "plain_bfs/open", "x plain BFS");
  times.PrintCost("flood/maze", "plain_bfs/maze", "x plain BFS");
  if (const auto t = times.Time("route_frame/16_searches")) {
    std::printf("route work of 16 participants searching in one frame: %.2f %% of a 17 ms frame\n",
                *t / kFrameNanoseconds * 100.0);
  }
  zr3::FreeWorkAreas();
  return 0;
}
