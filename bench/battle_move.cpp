// The battle's movement of a crowded fight, logic only: 32 mecha of two
// teams walking about a 640 x 480 map with blocked cells, each moved once a
// frame with its box swept against the other mecha, the cells and the area
// walls, then every pair of the two teams tested by the hit pass. The frame budget is 33 ms; the
// target is a frame costing at most a hundredth of it (bench/target_line.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "battle/hit.h"
#include "battle/meka.h"
#include "battle/move.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "stage/battle_view.h"
#include "stage/map.h"
#include "stage/task.h"
#include "stage/vec.h"
#include "target_line.h"

namespace {

constexpr int32_t kMecha = 32;
constexpr int32_t kColumns = 40;
constexpr int32_t kRows = 30;
constexpr uint8_t kStand[7] = {2, 2, 0, 1, 2, 2, 2};

std::vector<TaskRecord*> gMecha;
int32_t gFrame = 0;

void BuildMap() {
  BattleMap.loaded = 1;
  BattleMap.columns = kColumns;
  BattleMap.rows = kRows;
  BattleMap.width = kColumns * MAP_CELL;
  BattleMap.height = kRows * MAP_CELL;
  BattleMap.grid.assign(static_cast<size_t>(kColumns * kRows), MapCell{-1, -1, 0, 0});
  // Pillars of 2 x 2 cells in a grid, and a wall with a gap.
  for (int32_t r = 3; r < kRows; r += 6) {
    for (int32_t c = 3; c < kColumns; c += 6) {
      for (int32_t i = 0; i < 4; ++i) {
        BattleMap.grid[static_cast<size_t>((r + i / 2) * kColumns + c + i % 2)].attr1 = 1;
      }
    }
  }
  for (int32_t r = 0; r < kRows; ++r) {
    if (r < 12 || r > 16) BattleMap.grid[static_cast<size_t>(r * kColumns + 20)].attr1 = 1;
  }
  BattleMap.areas[0] = MapArea{0, 0, BattleMap.width, BattleMap.height};
  Map_Area_Select(0);
}

void BuildMecha() {
  for (int32_t i = 0; i < kMecha; ++i) {
    TaskRecord* t = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, sizeof(MekaActor));
    TASK_Pos_Init(TASK_Motion_Create(t), 40 + (i % 8) * 72, 60 + (i / 8) * 100, 0);
    for (int32_t layer = 0; layer < VEC_LAYER_COUNT; ++layer) VEC_Alloc(t, layer);
    WazaState* w = TASK_Waza_Create(t);
    w->team = static_cast<int8_t>(i % 2);
    w->mecha_id = i;
    w->body_extents[0] = 40;
    std::copy(std::begin(kStand), std::end(kStand), w->contact);
    TaskSprite* s = TASK_Spr_Create(t);
    s->body[0] = s->body[1] = TaskBodyBox{-12, -16, 24, 16};
    MEKA_Actor(t)->team = i % 2;
    MoveVector* v = t->motion->layers[0];
    v->active = 1;
    v->comp[VEC_SPEED].mode = VEC_MODE_LINEAR;
    v->comp[VEC_SPEED].current = v->comp[VEC_SPEED].target = (4 + i % 6) * 256;
    v->comp[VEC_HEADING].mode = VEC_MODE_SHORTEST;
    v->comp[VEC_HEADING].current = (i * 41 % 360) * 256;
    gMecha.push_back(t);
  }
}

void Setup() {
  BattleViewHooks.state_alloc = WAZA_State_Alloc;
  BattleViewHooks.state_free = WAZA_State_Free;
  TASK_Init();
  BuildMap();
  BuildMecha();
}

// One frame: every mecha turns a little, and all are moved.
void Frame() {
  ++gFrame;
  for (size_t i = 0; i < gMecha.size(); ++i) {
    MoveComponent& h = gMecha[i]->motion->layers[0]->comp[VEC_HEADING];
    h.step = 512;
    h.target = static_cast<int32_t>((i * 41 + static_cast<size_t>(gFrame) * 3) % 360) * 256;
  }
  TaskRecord* list[kMecha];
  std::copy(gMecha.begin(), gMecha.end(), list);
  int32_t count = kMecha;
  Move_Collide_All(nullptr, list, &count);
  HIT_Collision_Pass(nullptr, list, count);
}

void BM_BattleMoveFrame(benchmark::State& state) {
  for (auto _ : state) Frame();
  benchmark::DoNotOptimize(gMecha.data());
}
BENCHMARK(BM_BattleMoveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Setup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double best = 1e9;
  for (int32_t i = 0; i < 200; ++i) {
    auto start = std::chrono::steady_clock::now();
    Frame();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  bench::PrintTargetAtLeast("battle_move_32", 33.0 / best, 100.0, "frame costs per frame budget");
  return 0;
}
