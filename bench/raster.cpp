// The hot raster operations on full-screen 640 x 480 565 surfaces, each
// against a peer doing the same work on the same pixels:
//   keyed copy       vs SDL_BlitSurface with a colour key, and vs memcpy
//   saturating add   vs pixman ADD (r5g6b5)
//   50% blend        vs pixman OVER with a solid 50% mask
//   alpha level 12   vs pixman OVER with a solid 12/32 mask
// After the runs it prints our time against the peer's (for memcpy: twice
// memcpy's time, "within 2x of memcpy") with its target line
// (bench/target_line.h).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/headless/display_control.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "target_line.h"

namespace {

// Times each raster operation and a library peer over the same 640 x 480 pixels. Get prepares the
// surfaces once, together with plain copies of their pixels that SDL and pixman work on in place,
// and the benchmarks then share them. Destinations are not restored between iterations or
// benchmarks, so each starts from what the one before it left. Collector records the time per
// iteration by benchmark name, and main pairs ours with the peer's.
constexpr int kW = 640, kH = 480;

struct Screens {
  DisplaySurface* src;
  DisplaySurface* dst;
  // These own the pixels that the SDL and pixman images below point into, so they must live as
  // long as those images and never be resized.
  std::vector<uint16_t> src_copy, dst_copy;  // the same pixels for the peers
  SDL_Surface* sdl_src;
  SDL_Surface* sdl_dst;
  pixman_image_t* px_src;
  pixman_image_t* px_dst;
  pixman_image_t* half_mask;
  pixman_image_t* level_mask;
};

Screens& Get() {
  static Screens s = [] {
    Screens x{};
    // The layout is chosen before the tables and surfaces are made, and matches the RGB565 formats
    // given to the peers.
    host::headless::SetDisplayPixelLayout(host::PIXEL_LAYOUT_565);
    BuildBlendTables();
    SetScreenClipRect(0, 0, kW, kH);
    x.src = CreateSurface(kW, kH, SURFACE_CAPS_SYSTEM);
    x.dst = CreateSurface(kW, kH, SURFACE_CAPS_SYSTEM);
    SurfaceDesc sd, dd;
    LockSurface(x.src, &sd);
    LockSurface(x.dst, &dd);
    uint32_t seed = 12345;
    // Pitch is in bytes and the pixels are 16-bit, hence the halving in the index.
    for (int y = 0; y < kH; ++y) {
      for (int i = 0; i < kW; ++i) {
        seed = seed * 1103515245u + 12345u;
        // A sprite-like source: a quarter of it transparent, in runs.
        const bool hole = ((i / 16 + y / 16) & 3) == 0;
        // Zero is the transparent value, so the low bit is set in the others to keep them from
        // being zero by chance. Each row repeats 16 clear and 48 opaque pixels: in row 0, pixels 0
        // to 15 and 64 to 79 are clear.
        sd.pixels[y * sd.pitch / 2 + i] = hole ? 0 : static_cast<uint16_t>(seed >> 16 | 1);
        dd.pixels[y * dd.pitch / 2 + i] = static_cast<uint16_t>(seed >> 3);
      }
    }
    // Copied while the surfaces are still locked, since the pixel pointers hold only until the
    // unlock. Taking 307,200 pixels in one run relies on a pitch of 1,280 bytes.
    x.src_copy.assign(sd.pixels, sd.pixels + kW * kH);
    x.dst_copy.assign(dd.pixels, dd.pixels + kW * kH);
    UnlockSurface(x.src);
    UnlockSurface(x.dst);
    // SDL and pixman keep the pointer and do not copy the pixels. Returning x keeps it valid,
    // because moving a vector hands over its buffer at the same address.
    x.sdl_src = SDL_CreateRGBSurfaceWithFormatFrom(x.src_copy.data(), kW, kH, 16, kW * 2,
                                                   SDL_PIXELFORMAT_RGB565);
    x.sdl_dst = SDL_CreateRGBSurfaceWithFormatFrom(x.dst_copy.data(), kW, kH, 16, kW * 2,
                                                   SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(x.sdl_src, SDL_TRUE, 0);
    x.px_src = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                        reinterpret_cast<uint32_t*>(x.src_copy.data()), kW * 2);
    x.px_dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                        reinterpret_cast<uint32_t*>(x.dst_copy.data()), kW * 2);
    // Channels are 16-bit, so 0x8000 is about half and 0x6000 is 24,576 / 65,536, or 12/32. Only
    // alpha matters in a mask; r5g6b5 has none of its own, and OVER without a mask would be a
    // plain copy.
    const pixman_color_t half = {0, 0, 0, 0x8000}, level = {0, 0, 0, 0x6000};
    x.half_mask = pixman_image_create_solid_fill(&half);
    x.level_mask = pixman_image_create_solid_fill(&level);
    return x;
  }();
  return s;
}

void Bytes(benchmark::State& state) {
  // One iteration counts as 614,400 bytes. The cast comes first so that the product is formed in
  // 64 bits.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2);
}

void BM_KeyedCopy(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) BltClipped(s.dst, 0, 0, s.src, nullptr, 1);
  Bytes(state);
}
BENCHMARK(BM_KeyedCopy);

void BM_SdlKeyedBlit(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) SDL_BlitSurface(s.sdl_src, nullptr, s.sdl_dst, nullptr);
  Bytes(state);
}
BENCHMARK(BM_SdlKeyedBlit);

void BM_Memcpy(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) {
    // Also overwrites the pixels behind sdl_dst and px_dst, so the pixman benchmarks that run
    // after it start from the source picture.
    std::memcpy(s.dst_copy.data(), s.src_copy.data(), kW * kH * 2);
    benchmark::ClobberMemory();
  }
  Bytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_Add(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) BltAdd(s.dst, 0, 0, s.src, nullptr, 0, 0);
  Bytes(state);
}
BENCHMARK(BM_Add);

void BM_PixmanAdd(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) {
    // The sums pile up in the same destination: a 5-bit channel that gains 1 a pass is at its
    // maximum of 31 after at most 31 passes and stays there.
    pixman_image_composite32(PIXMAN_OP_ADD, s.px_src, nullptr, s.px_dst, 0, 0, 0, 0, 0, 0, kW, kH);
  }
  Bytes(state);
}
BENCHMARK(BM_PixmanAdd);

void BM_HalfBlend(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) BltHalfBlend(s.dst, 0, 0, s.src, nullptr, 0, 0);
  Bytes(state);
}
BENCHMARK(BM_HalfBlend);

void BM_PixmanHalf(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s.px_src, s.half_mask, s.px_dst, 0, 0, 0, 0, 0, 0, kW,
                             kH);
  }
  Bytes(state);
}
BENCHMARK(BM_PixmanHalf);

void BM_Alpha(benchmark::State& state) {
  Screens& s = Get();
  // Level 12 is the counterpart of the 12/32 mask used by BM_PixmanAlpha.
  for (auto _ : state) BltAlpha(s.dst, 0, 0, s.src, nullptr, 12, 0, 0);
  Bytes(state);
}
BENCHMARK(BM_Alpha);

void BM_PixmanAlpha(benchmark::State& state) {
  Screens& s = Get();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s.px_src, s.level_mask, s.px_dst, 0, 0, 0, 0, 0, 0, kW,
                             kH);
  }
  Bytes(state);
}
BENCHMARK(BM_PixmanAlpha);

// Keeps each benchmark's time per iteration while printing as usual.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        // Wall time per iteration. Aggregates and failed runs are kept out, so the targets compare
        // plain measurements.
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The limit is the peer's time multiplied by peer_factor: if memcpy takes 40 us, a factor of 2
  // lets the keyed copy take up to 80 us.
  struct Target {
    const char* line;
    const char* ours;
    const char* peer;
    double peer_factor;
  } targets[] = {
      {"raster_keyed_copy_vs_sdl_blit", "BM_KeyedCopy", "BM_SdlKeyedBlit", 1.0},
      {"raster_keyed_copy_within_2x_memcpy", "BM_KeyedCopy", "BM_Memcpy", 2.0},
      {"raster_add_vs_pixman", "BM_Add", "BM_PixmanAdd", 1.0},
      {"raster_half_blend_vs_pixman", "BM_HalfBlend", "BM_PixmanHalf", 1.0},
      {"raster_alpha_vs_pixman", "BM_Alpha", "BM_PixmanAlpha", 1.0},
  };
  for (const Target& t : targets) {
    auto& m = reporter.times;
    // A benchmark filter may leave out either side, and such a pair prints nothing. Testing with
    // count first also keeps the lookups from adding empty entries.
    if (!m.count(t.ours) || !m.count(t.peer) || m[t.ours] <= 0) continue;
    // Adjusted times are in the benchmarks' unit, nanoseconds.
    bench::PrintTargetAtMost(t.line, m[t.ours] / 1e3, m[t.peer] * t.peer_factor / 1e3, "us");
  }
  return 0;
}
