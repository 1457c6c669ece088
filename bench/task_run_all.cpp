// One frame of the stage engine with a full task pool: 2,048 live tasks,
// each with eight rows, moving by its motion vectors and showing an
// animated sprite, then every sprite animated and drawn into a 640 x 480
// back buffer. The frame budget is 33 ms; the target is a pass in under
// 3 % of it (bench/target_line.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"
#include "target_line.h"

namespace {

constexpr int32_t kSet = 0;
constexpr int32_t kSequence = 0;

DisplaySurface* gBack = nullptr;
std::vector<int16_t> gList;

// Keeps a task on the screen: past an edge it starts again from its home.
int32_t StayOnScreen(TaskRecord* task, int32_t) {
  TaskMotion* m = task->motion;
  if (m->x < 0 || m->x > 620 || m->y < 0 || m->y > 460) {
    TASK_Pos_Init(m, 32 + task->tNo % 576, 32 + (task->tNo / 576) * 100, 0);
  }
  return task->live_next;
}

// A row that does a little work of its own every frame.
int32_t CountFrames(TaskRecord* task, int32_t row) {
  ++static_cast<int32_t*>(task->data)[row];
  return task->live_next;
}

void BuildSet() {
  int32_t picture = SPR_Surf_Create(64, 16, 0);
  Rect half{0, 0, 64, 8};
  FillSurfaceRect(SPR_Surf_Get(picture), nullptr, 0x7BEF);
  FillSurfaceRect(SPR_Surf_Get(picture), &half, 0xF81F);
  SpriteSet& set = SpriteSets[kSet];
  set.loaded = true;
  set.image_count = 1;
  set.images[0] = picture;
  set.frames.clear();
  for (int32_t f = 0; f < 4; ++f) {
    SpriteFrame frame{};
    frame.time = 2;
    frame.parts.push_back(SpritePart{0, Rect{-8, -16, 8, 0}, Rect{16 * f, 0, 16 * f + 16, 16}, 0});
    set.frames.push_back(frame);
  }
  set.frame_count = 4;
  set.sequences[kSequence] = {AnimStep{0, 2, {}}, AnimStep{1, 2, {}}, AnimStep{2, 2, {}},
                              AnimStep{3, 2, {}}};
}

void BuildTasks() {
  gList.clear();
  for (int32_t i = 0; i < TASK_MAX; ++i) {
    TaskRecord* task = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 8 * sizeof(int32_t));
    TaskMotion* motion = TASK_Motion_Create(task);
    TASK_Pos_Init(motion, 32 + i % 576, 32 + (i / 576) * 100, 0);
    MoveVector* v = VEC_Alloc(task, 0);
    v->active = 1;
    v->comp[VEC_HEADING].mode = VEC_MODE_SHORTEST;
    v->comp[VEC_SPEED].mode = VEC_MODE_LINEAR;
    VEC_Ramp(task, 0, VEC_HEADING, (i * 37 % 360) * 256, ((i * 37 + 180) % 360) * 256, 0, 256);
    VEC_Ramp(task, 0, VEC_SPEED, 256, 512 + i % 256, 0, 4);
    TaskSprite* sprite = TASK_Spr_Create(task);
    sprite->instance = SPR_Find_Free();
    SPR_Create_Frame(sprite->instance, task->tNo, 128, motion->x, motion->y, kSet, 0);
    SPR_Anim_Start(sprite->instance, kSequence, 1, 1);
    gList.push_back(static_cast<int16_t>(sprite->instance));
    for (int32_t row = 0; row < TASK_ROWS; ++row) TASK_Exec_Create(task, row);
    TASK_Step_Vector(task, 0, 0);
    TASK_Func_Change(task, 0, 0);
    TASK_Func_Set(task, 1, 0, StayOnScreen, nullptr);
    for (int32_t row = 2; row < TASK_ROWS; ++row) TASK_Func_Set(task, row, 0, CountFrames, nullptr);
  }
  gList.push_back(-1);
}

void Setup() {
  BuildBlendTables();
  TASK_Init();
  SPR_Init();
  gBack = CreateSurface(640, 480, SURFACE_CAPS_SYSTEM);
  SPR_Set_Target(&gBack);
  BuildSet();
  BuildTasks();
}

// One frame: the scheduler, the animation update, the drawing.
void Frame() {
  TASK_Run_All();
  for (size_t i = 0; i + 1 < gList.size(); ++i) SPR_Anim_Tick(gList[i]);
  FillSurfaceRect(gBack, nullptr, 1);
  SPR_Draw_List(gList.data());
}

void BM_FullPoolFrame(benchmark::State& state) {
  for (auto _ : state) Frame();
  benchmark::DoNotOptimize(gBack);
}
BENCHMARK(BM_FullPoolFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Setup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double best = 1e9;
  for (int32_t i = 0; i < 50; ++i) {
    auto start = std::chrono::steady_clock::now();
    Frame();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  bench::PrintTargetAtMost("task_run_all", best, 33.0 * 0.03, "ms");
  return 0;
}
