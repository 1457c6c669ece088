// The frame loop on the SDL host, as the game runs: the sample game folder
// (made by tvo-sample beside this program's build) played from its start in
// a window, left at the title. Two targets over 1,000 frames:
//   frame_period_off_34ms  how far the mean frame period is from 34 ms (a
//                          frame runs once more than 33 ms have passed):
//                          at most 0.05 ms; a deviation below 1 us counts
//                          as 1 us, so the ratio stays finite;
//   title_cpu_share        the process's processor time over the wall time
//                          of those frames: at most 5 %.
// Without a display the SDL dummy video and audio drivers stand in.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/game.h"
#include "host/files.h"
#include "host/host.h"
#include "platform/shell/app.h"
#include "target_line.h"

namespace fs = std::filesystem;

namespace {

// Frames left for the opening movie and the logo before measuring.
constexpr uint32_t kSettleFrames = 450;
constexpr uint32_t kMeasuredFrames = 1000;

double Seconds(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Mark {
  uint32_t frame = 0;
  uint32_t step_ms = 0;  // LastStepTime: the frame's own start
  double wall = 0, cpu = 0;
};
Mark g_start, g_end;
bool g_started = false, g_done = false;

Mark Now() {
  return Mark{FrameCount, LastStepTime, Seconds(CLOCK_MONOTONIC),
              Seconds(CLOCK_PROCESS_CPUTIME_ID)};
}

// Looks at the frame count four times a second, which costs the loop
// nothing it would notice.
void Check(uint32_t) {
  if (g_done) return;
  if (!g_started && FrameCount >= kSettleFrames) {
    g_start = Now();
    g_started = true;
  } else if (g_started && FrameCount >= g_start.frame + kMeasuredFrames) {
    g_end = Now();
    g_done = true;
    PostQuitMessage(0);
  }
}

}  // namespace

int main() {
  std::error_code ec;
  const fs::path self = fs::canonical("/proc/self/exe", ec);
  const fs::path maker = self.parent_path().parent_path() / "tvo-sample";
  const fs::path game =
      fs::temp_directory_path() / ("tvo-bench-frames-" + std::to_string(getpid()));
  const std::string make = "'" + maker.string() + "' '" + game.string() + "' >/dev/null";
  if (ec || std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "frame_pacing: cannot make the sample game with %s\n",
                 maker.string().c_str());
    return 1;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  host::SetGameFolder(game.string());
  if (!host::Startup()) {
    std::fprintf(stderr, "frame_pacing: the host does not start\n");
    return 1;
  }
  SetAppTimer(250, Check);
  WinMain();
  host::Shutdown();
  fs::remove_all(game, ec);
  if (!g_done) {
    std::fprintf(stderr, "frame_pacing: the game ended before %u frames\n",
                 kSettleFrames + kMeasuredFrames);
    return 1;
  }
  const double frames = g_end.frame - g_start.frame;
  const double period = static_cast<double>(g_end.step_ms - g_start.step_ms) / frames;
  const double share = 100.0 * (g_end.cpu - g_start.cpu) / (g_end.wall - g_start.wall);
  std::printf("frames %.0f, mean period %.4f ms\n", frames, period);
  bench::PrintTargetAtMost("frame_period_off_34ms", std::max(std::fabs(period - 34.0), 0.001), 0.05,
                           "ms");
  bench::PrintTargetAtMost("title_cpu_share", share, 5.0, "%");
  return 0;
}
