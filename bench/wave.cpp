// The survival mode on the sample game (made by tvo-sample into a
// temporary folder), run by the game's own loop on the headless host.
//
// wave_frame: one frame with the most enemies a wave may have. A playback of
// an empty kept replay (written here first) is started at the first wave of
// five enemies (the pad reading no input), and once the fight is under way
// each frame is timed:
// the logic, the drawing and the present. The frame budget is 34 ms; the
// target is a frame costing at most a tenth of it (bench/target_line.h).
//
// wave_soak: a run left going at full speed for TVO_SOAK_MINUTES minutes of
// game time (30 unless given; they take a few seconds), the pad driven by a
// pilot that walks the player up to the nearest enemy and strikes. Each
// fight is ended after a minute as the battle ends a won one, so the run
// goes through the skill-up screen, new waves, new enemy kinds and new
// maps. The process's resident memory and open files after the first
// minute and at the end are printed; the target is that neither grew.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/replay.h"
#include "battle_modes/wave.h"
#include "game/game.h"
#include "host/files.h"
#include "host/headless/input_control.h"
#include "host/host.h"
#include "host/settings.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/task.h"
#include "stage/vec.h"
#include "target_line.h"

namespace {

namespace fs = std::filesystem;

// The first wave from which the budget buys all five enemies, found by
// making the waves of a run from the start as the mode does.
int32_t FullWave() {
  Wave_Pool_Reset();
  WaveCtrl.enemy_limit = 1;
  WaveCtrl.map_index = 0;
  std::copy(std::begin(WaveKindList), std::end(WaveKindList), WaveCtrl.kinds);
  for (WaveCtrl.wave = 0; WaveCtrl.wave < WAVE_LAST; ++WaveCtrl.wave) {
    Wave_Make();
    if (WaveCtrl.enemies_chosen == WAVE_ENEMY_SLOTS) return WaveCtrl.wave;
  }
  return -1;
}
constexpr double kBudgetMs = 34.0;

void Frame() {
  const uint32_t before = FrameCount;
  int32_t code = 0;
  for (int32_t turns = 0; turns < 1000 && FrameCount == before; ++turns) RunLoopTurn(&code);
}

int32_t LiveMecha() {
  int32_t n = 0;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) n += MEKA_Live_Actor(s) != nullptr;
  return n;
}

bool Start(const fs::path& dir, int32_t kind) {
  const fs::path tool = fs::canonical("/proc/self/exe").parent_path().parent_path() / "tvo-sample";
  const std::string game = (dir / "game").string();
  const std::string command = "'" + tool.string() + "' '" + game + "' >/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  host::SetGameFolder(game);
  host::SettingsSetDirectory((dir / "config").string());
  if (!host::Startup() || !CreateMainWindow()) return false;
  InitSystems();
  host::CreateDirectory("Save");
  host::CreateDirectory("Replay");
  Wave_Set_Slot(1);
  // A playback needs a kept replay that reads: an empty one.
  if (kind == WAVE_REPLAY && (!Replay_Clear() || !Replay_Save(1, 1))) return false;
  Wave_Set_StartWave(FullWave());
  Battle_Goto_Wave(kind);
  for (int32_t i = 0; i < 400 && WaveCtrl.state != WAVE_ST_BATTLE; ++i) Frame();
  return WaveCtrl.state == WAVE_ST_BATTLE;
}

void Stop(const fs::path& dir) {
  ShutdownSystems();
  host::Shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

fs::path TempDir(const char* what) {
  const fs::path dir =
      fs::temp_directory_path() / ("tvo-bench-" + std::string(what) + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// The process's resident memory in kB and its open file descriptors.
struct Resources {
  long resident_kb = 0;
  long files = 0;
};
Resources Measure() {
  Resources r;
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages >> r.resident_kb;
  r.resident_kb *= sysconf(_SC_PAGESIZE) / 1024;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    ++r.files;
  }
  return r;
}

class Pilot {
 public:
  // One frame's keys: in a fight, towards the nearest enemy and strikes
  // once beside it; on any other screen, the decide key now and then.
  void Steer(int32_t frame) {
    int32_t walk = -1;
    bool strike = false;
    if (WaveCtrl.state == WAVE_ST_BATTLE && MekaSlots[0] && MekaSlots[0]->motion) {
      int32_t best = 1 << 30;
      for (int32_t s = 1; s < MEKA_SLOT_COUNT; ++s) {
        if (!MEKA_Live_Actor(s) || !MekaSlots[s]->motion) continue;
        const int32_t dx = MekaSlots[s]->motion->x - MekaSlots[0]->motion->x;
        if (std::abs(dx) < std::abs(best)) best = dx;
      }
      if (best != 1 << 30) {
        if (best > 40) walk = DIK_NUMPAD6;
        if (best < -40) walk = DIK_NUMPAD4;
        strike = walk < 0 && frame % 8 < 4;
      }
    } else {
      strike = frame % 20 < 2;
    }
    if (walk != walking_) {
      if (walking_ >= 0) host::headless::SetKeyDown(walking_, false);
      if (walk >= 0) host::headless::SetKeyDown(walk, true);
      walking_ = walk;
    }
    host::headless::SetKeyDown(DIK_Z, strike);
  }

 private:
  int32_t walking_ = -1;
};

int Soak() {
  const char* given = std::getenv("TVO_SOAK_MINUTES");
  const int32_t minutes = std::max(2, given ? std::atoi(given) : 30);
  const int32_t per_minute = static_cast<int32_t>(60000 / kBudgetMs);
  const fs::path dir = TempDir("soak-");
  if (!Start(dir, WAVE_NEW)) {
    std::fprintf(stderr, "bench_wave: the survival mode's fight did not start\n");
    return 1;
  }
  Pilot pilot;
  Resources first;
  int32_t fight = 0, runs = 1;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t f = 0; f < minutes * per_minute; ++f) {
    if (f == per_minute) first = Measure();
    pilot.Steer(f);
    fight = WaveCtrl.state == WAVE_ST_BATTLE ? fight + 1 : 0;
    // A fight the pilot has not won in a minute ends as a won one does.
    if (fight == per_minute) BattleEndCount = 40;
    if (CurMainMode == MAIN_MODE_ADVENTURE) {
      Battle_Goto_Wave(WAVE_NEW);
      ++runs;
    }
    Frame();
  }
  const Resources last = Measure();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "wave_soak: %d minutes of game time in %.1f s, %d run(s), wave %d reached; after the "
      "first minute %ld kB resident and %ld files open, at the end %ld kB and %ld files\n",
      minutes, seconds, runs, WaveCtrl.wave, first.resident_kb, first.files, last.resident_kb,
      last.files);
  Stop(dir);
  const double ratio =
      std::min(static_cast<double>(first.resident_kb) / std::max(1L, last.resident_kb),
               static_cast<double>(first.files) / std::max(1L, last.files));
  std::printf("wave_soak ratio=%.3f goal=1\n", ratio);
  return 0;
}

void BM_WaveFrame(benchmark::State& state) {
  for (auto _ : state) Frame();
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// The soak runs in a process of its own (the same program with --soak), so
// that nothing of the frame benchmark's game is counted.
int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--soak") return Soak();
  const fs::path dir = TempDir("wave-");
  if (!Start(dir, WAVE_REPLAY)) {
    std::fprintf(stderr, "bench_wave: the survival mode's fight did not start\n");
    return 1;
  }
  const int32_t enemies = LiveMecha() - 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double total = 0;
  constexpr int32_t kTimed = 300;
  for (int32_t i = 0; i < kTimed; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Frame();
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("wave_frame: %d enemies on the field\n", enemies);
  Stop(dir);
  bench::PrintTargetAtMost("wave_frame", total / kTimed, kBudgetMs / 10, "ms");
  if (enemies != WAVE_ENEMY_SLOTS) return 1;
  std::fflush(stdout);
  const std::string soak = "'" + fs::canonical("/proc/self/exe").string() + "' --soak";
  return std::system(soak.c_str()) == 0 ? 0 : 1;
}
