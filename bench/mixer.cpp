// Mixing speed of the shared software mixer: 32 looping voices of mixed
// formats, each with its own volume, pan and playback rate, for 10 s of
// 44.1 kHz stereo output. The target is 200 times real time on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/common/mixer.h"
#include "target_line.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr size_t kSeconds = 10;

std::unique_ptr<host::common::Mixer> MakeMixer() {
  auto mixer = std::make_unique<host::common::Mixer>(kRate);
  const host::PcmFormat formats[4] = {{2, 22050, 16}, {1, 11025, 8}, {1, 44100, 16}, {2, 32000, 8}};
  for (int i = 0; i < 32; ++i) {
    const host::PcmFormat& f = formats[i % 4];
    uint32_t bytes = f.rate * f.channels * (f.bits / 8u);  // one second
    host::Voice* v = mixer->Create(f, bytes);
    std::vector<uint8_t> data(bytes);
    uint32_t x = 12345u + static_cast<uint32_t>(i);
    for (uint8_t& b : data) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
    mixer->Write(v, 0, data.data(), bytes);
    mixer->SetVolume(v, -100 * (i % 7));
    mixer->SetPan(v, (i % 5 - 2) * 1500);
    // Every voice off its own rate, so every one resamples.
    mixer->SetFrequency(v, f.rate + 1000u + 37u * static_cast<uint32_t>(i));
    mixer->Play(v, true);
  }
  return mixer;
}

// Seconds of wall time to mix 10 s of output.
double MixTenSeconds(host::common::Mixer* mixer) {
  std::vector<int16_t> out(4096 * 2);
  std::vector<host::AutoResetEvent*> fired;
  auto start = std::chrono::steady_clock::now();
  size_t left = kRate * kSeconds;
  while (left > 0) {
    size_t n = std::min<size_t>(left, 4096);
    fired.clear();
    left -= mixer->Mix(out.data(), n, &fired);
  }
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Mix32Voices10s(benchmark::State& state) {
  auto mixer = MakeMixer();
  for (auto _ : state) MixTenSeconds(mixer.get());
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Voices10s)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto mixer = MakeMixer();
  double best = 1e9;
  for (int i = 0; i < 5; ++i) best = std::min(best, MixTenSeconds(mixer.get()));
  double multiple = static_cast<double>(kSeconds) / best;
  bench::PrintTargetAtLeast("mixer_32_voices", multiple, 200.0, "x real time");
  return 0;
}
