// Cameras scrolling a large battle map (512 x 128 cells of random chips):
// each frame every camera follows its moving point, its ring buffer takes
// in the cells that enter, and its view is drawn keyed into a 640 x 480
// back buffer inside its clip rectangle. One 640 x 480 camera, and eight
// 160 x 240 cameras side by side, each cross the whole map and back. The
// figure is the frame budget (33 ms) over the cost of a frame; the target
// is 50 (bench/target_line.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/sprite.h"
#include "stage/task.h"
#include "target_line.h"

namespace {

constexpr int32_t kColumns = 512, kRows = 128;
constexpr double kFrameBudgetMs = 33.0;

DisplaySurface* gBack = nullptr;

void BuildMap() {
  const std::string dir = "/tmp/bench_camera_" + std::to_string(getpid());
  host::CreateDirectory(dir);
  host::SetGameFolder(dir);
  RememberWorkingDirectory();
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Map");
  GrpImage chips;
  chips.bpp = 16;
  chips.width = chips.height = 256;
  RecordWriter w(&chips.data);
  for (int32_t i = 0; i < 256 * 256; ++i) w.U16(static_cast<uint16_t>(i % 0xFFFF + 1));
  WriteGrp("Bmp\\Map\\Chips.grp", &chips, false);
  MapFile file;
  const char name[] = "Bmp\\Map\\Chips.bmp";
  std::copy(name, name + sizeof name, file.chip_name.begin());
  file.width = kColumns * MAP_CELL;
  file.height = kRows * MAP_CELL;
  file.areas[0] = MapArea{0, 0, file.width, file.height};
  GameSrand(1);
  std::vector<uint16_t> cells(static_cast<size_t>(kColumns) * kRows);
  for (uint16_t& c : cells) c = static_cast<uint16_t>(GameRand() % 256);
  file.chips = MapLayerEncode(cells, true);
  file.attr1 = MapLayerEncode(std::vector<uint16_t>(cells.size(), 0), false);
  file.attr2 = file.attr1;
  MapFileWrite("Bmp\\Map\\Bench.map", file);
  Map_Init();
  Map_Load("Bench");
  Map_Area_Select(0);
}

struct Rig {
  std::vector<TaskRecord*> cameras;
  std::vector<int32_t> dir;  // +1 right, -1 left
};

Rig MakeRig(int32_t count) {
  Rig rig;
  const int32_t w = count == 1 ? 640 : 160, h = count == 1 ? 480 : 240;
  for (int32_t i = 0; i < count; ++i) {
    TaskRecord* camera = CAM_Create(i, (i % 4) * w, (i / 4) * h, w, h, 0);
    CAM_Warp(camera, w / 2, h / 2 + 200 * i);
    CAM_Set_Follow(camera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
    CAM_Set_Speed(camera, 16, 16, CAM_KEEP);
    rig.cameras.push_back(camera);
    rig.dir.push_back(1);
  }
  return rig;
}

void FreeRig(const Rig& rig) {
  for (TaskRecord* camera : rig.cameras) TASK_Delete(camera);
}

// One frame of every camera: the follow toward a point moving across the
// map (and gently up and down), the scroll, and the view drawn.
void Frame(Rig* rig, int32_t frame) {
  FillSurfaceRect(gBack, nullptr, 1);
  for (size_t i = 0; i < rig->cameras.size(); ++i) {
    TaskRecord* camera = rig->cameras[i];
    const CameraState* cs = CAM_State(camera);
    if (cs->centre_x >= kColumns * MAP_CELL - cs->half_view_width) rig->dir[i] = -1;
    if (cs->centre_x <= cs->half_view_width) rig->dir[i] = 1;
    const int32_t wave = (frame / 8) % 40 < 20 ? 400 : 1400;
    CAM_Set_Point(camera, rig->dir[i] > 0 ? kColumns * MAP_CELL : 0,
                  wave + 60 * static_cast<int32_t>(i));
    CAM_Step(camera, 1);
    SetScreenClipRect(cs->screen_x, cs->screen_y, cs->view_width, cs->view_height);
    CAM_Ring_Draw(camera, gBack, cs->screen_x, cs->screen_y, 1);
  }
  SetScreenClipRect(0, 0, 640, 480);
}

void BM_Scroll(benchmark::State& state) {
  Rig rig = MakeRig(static_cast<int32_t>(state.range(0)));
  int32_t frame = 0;
  for (auto _ : state) Frame(&rig, frame++);
  benchmark::DoNotOptimize(gBack);
  FreeRig(rig);
}
BENCHMARK(BM_Scroll)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The mean cost of a frame over a whole crossing of the map, best of five.
double CrossingMs(int32_t count) {
  double best = 1e9;
  for (int32_t pass = 0; pass < 5; ++pass) {
    Rig rig = MakeRig(count);
    // 16 pixels a frame across 8,192 - 640 pixels, then back.
    const int32_t frames = 2 * (kColumns * MAP_CELL) / 16;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t f = 0; f < frames; ++f) Frame(&rig, f);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms / frames);
    FreeRig(rig);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  BuildBlendTables();
  TASK_Init();
  SPR_Init();
  gBack = CreateSurface(640, 480, SURFACE_CAPS_SYSTEM);
  BuildMap();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintTargetAtLeast("camera_scroll_one", kFrameBudgetMs / CrossingMs(1), 50.0,
                            "frames in the budget");
  bench::PrintTargetAtLeast("camera_scroll_eight", kFrameBudgetMs / CrossingMs(8), 50.0,
                            "frames in the budget");
  return 0;
}
