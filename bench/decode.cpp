// Decoding speed of the archive members' two packers against zlib's inflate
// on the same 16 MiB of script text and picture data, and the speed of the
// LZSS stream packer on a replay-sized block.
//
// After the runs it prints each decoder's throughput as a multiple of
// inflate's against its target multiple, with its target line
// (bench/target_line.h).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/huffman.h"
#include "platform/formats/lzss_stream.h"
#include "platform/formats/pac_lzss.h"
#include "platform/formats/pac_writer.h"
#include "platform/shell/random.h"
#include "target_line.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one 16 MiB corpus of pseudo-random text and picture blocks, packs it three ways, and
// times each decoder restoring it. GetCorpus does the building once and the three decode
// benchmarks share the result, so their rates differ by decoder and not by data. Check compares
// the restored bytes after the timing, and a mismatch marks the run as failed. Collector keeps the
// rates of runs that succeeded, and main divides the two packers' rates by BM_Inflate's.
// BM_LzssWriteReplay makes its own data and has no target.
constexpr size_t kCorpusSize = 16u << 20;

// Scenario-like text: Shift-JIS words, names, in-text codes and line ends.
void AppendText(Bytes* out, size_t n) {
  // The backslash-n entry is two printable characters; the entry after it is a real CR LF pair.
  static const char* kPieces[] = {
      "\x83\x41\x83\x8b\x83\x74\x83\x40",  // アルファ
      "\x82\xcd",                          // は
      "\x82\xf0",                          // を
      "\x81\x41",                          // 、
      "\x81\x42",                          // 。
      "\x8d\x55\x8c\x82",                  // 攻撃
      "\x8b\x40\x91\xcc",                  // 機体
      "\x90\xed\x93\xac",                  // 戦闘
      "\x92\xca\x90\x4d",                  // 通信
      "\x8e\x9e\x8a\xd4",                  // 時間
      "\x82\xb5\x82\xc4\x82\xa2\x82\xe9",  // している
      "\x82\xbe\x82\xc1\x82\xbd",          // だった
      "\\n",
      "\r\n",
      "#0",
      "MSG ",
      "Voice\\v",
      " 100",
      " wait",
  };
  constexpr int kCount = sizeof kPieces / sizeof kPieces[0];
  // Exactly n bytes are added: both inner loops also test the end, so the last piece may be cut
  // short, even inside a two-byte character.
  size_t end = out->size() + n;
  while (out->size() < end) {
    const char* p = kPieces[GameRand() % kCount];
    while (*p && out->size() < end) out->push_back(static_cast<uint8_t>(*p++));
    if (GameRand() % 7 == 0) {
      std::string number = std::to_string(GameRand() % 1000);
      for (char c : number) {
        if (out->size() < end) out->push_back(static_cast<uint8_t>(c));
      }
    }
  }
}

// A 640 x 480 16-bit picture: gradients with shapes and a little noise, as
// painted backgrounds are.
void AppendPicture(Bytes* out, size_t n) {
  // Adds at most one picture, 614,400 bytes, however large n is. A smaller n cuts the picture off,
  // and an odd one ends on the low byte of a pixel.
  size_t end = out->size() + n;
  int cx = GameRand() % 640, cy = GameRand() % 480, radius = 40 + GameRand() % 160;
  int tint = GameRand() % 32;
  for (int y = 0; y < 480 && out->size() < end; ++y) {
    for (int x = 0; x < 640 && out->size() < end; ++x) {
      int dx = x - cx, dy = y - cy;
      bool inside = dx * dx + dy * dy < radius * radius;
      int noise = GameRand() % 3;
      // The ramp reaches 30 at x = 620, so noise of 2 gives 32, which the mask wraps to 0. Without
      // the mask the extra bit would be lost from red or, in green and blue, spill into the
      // neighbouring channel.
      int r = inside ? 28 : (x * 31 / 640 + noise) & 31;
      int g = inside ? 40 + noise : (y * 63 / 480 + noise) & 63;
      int b = (tint + (x + y) / 64 + (inside ? 0 : noise)) & 31;
      uint8_t px[2];
      PutLe16(px, static_cast<uint16_t>((r << 11) | (g << 5) | b));
      out->push_back(px[0]);
      if (out->size() < end) out->push_back(px[1]);
    }
  }
}

struct Corpus {
  Bytes raw, pac_lzss, huffman, deflate;
};

// The static is filled on the first call and kept for the whole run, so references to it stay
// valid. The fixed seed gives the same corpus in each run of the program.
const Corpus& GetCorpus() {
  static Corpus* c = [] {
    Corpus* corpus = new Corpus;
    GameSrand(2024);
    Bytes& raw = corpus->raw;
    raw.reserve(kCorpusSize);
    while (raw.size() < kCorpusSize) {
      // Capping each block at what is left makes the corpus exactly 16,777,216 bytes, the last
      // block being cut to fit.
      size_t left = kCorpusSize - raw.size();
      if (GameRand() % 2) {
        AppendText(&raw, std::min<size_t>(left, 64 * 1024));
      } else {
        AppendPicture(&raw, std::min<size_t>(left, 640 * 480 * 2));
      }
    }
    const uint32_t n = static_cast<uint32_t>(raw.size());
    corpus->pac_lzss = pac_writer::PacLzssEncode(raw.data(), n);
    corpus->huffman = pac_writer::HuffmanEncode(raw.data(), n);
    // z goes in as the buffer's capacity, the worst case for n bytes, and comes back as the packed
    // length, to which the buffer is then shrunk.
    uLongf z = compressBound(n);
    corpus->deflate.resize(z);
    if (compress2(corpus->deflate.data(), &z, raw.data(), n, Z_DEFAULT_COMPRESSION) != Z_OK) {
      std::fprintf(stderr, "deflate failed\n");
      std::exit(1);
    }
    corpus->deflate.resize(z);
    std::printf("corpus %zu bytes: PacLzss %zu, Huffman %zu, deflate %zu\n", raw.size(),
                corpus->pac_lzss.size(), corpus->huffman.size(), corpus->deflate.size());
    return corpus;
  }();
  return *c;
}

// Called after the timed loop, so the comparison costs the figures nothing. Each iteration
// overwrites the same buffer, so it is the last one's output that is compared.
void Check(const Bytes& out, benchmark::State& state) {
  if (out != GetCorpus().raw) state.SkipWithError("decoded bytes differ from the corpus");
}

void BM_PacLzssDecode(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  Bytes out(c.raw.size());
  // Made once outside the loop: the decoder's construction is not timed, and its object is reused
  // by each iteration.
  PacLzss lzss;
  for (auto _ : state) {
    uint32_t n = lzss.Decode(out.data(), static_cast<uint32_t>(out.size()), c.pac_lzss.data(),
                             static_cast<uint32_t>(c.pac_lzss.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  Check(out, state);
  // Counts restored bytes, not packed ones. The three decoders restore the same amount, which
  // makes their rates comparable although their inputs differ in size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
}
BENCHMARK(BM_PacLzssDecode)->Unit(benchmark::kMillisecond);

void BM_HuffmanDecode(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  Bytes out(c.raw.size());
  HuffmanCoder coder;
  for (auto _ : state) {
    uint32_t n = coder.Decode(out.data(), static_cast<uint32_t>(out.size()), c.huffman.data(),
                              static_cast<uint32_t>(c.huffman.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  Check(out, state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
}
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);

void BM_Inflate(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  Bytes out(c.raw.size());
  for (auto _ : state) {
    // Reset in each iteration, because uncompress takes the capacity here and overwrites it with
    // the restored length.
    uLongf n = out.size();
    if (uncompress(out.data(), &n, c.deflate.data(), c.deflate.size()) != Z_OK) {
      // SkipWithError only marks the run; the break is what leaves the loop.
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  Check(out, state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

// A replay file's block: wave records that are mostly zero, then pad words
// held for many frames.
void BM_LzssWriteReplay(benchmark::State& state) {
  Bytes data(168188, 0);
  GameSrand(99);
  // Steps of 4 to 203 bytes leave long runs of zeros between the single random bytes.
  for (size_t i = 0; i < data.size(); i += 4 + GameRand() % 200) data[i] = GameRand() & 0xFF;
  while (data.size() < 256 * 1024) {
    uint16_t word = static_cast<uint16_t>(GameRand() & 0x1FF);
    // Each 9-bit word is repeated 1 to 40 times. The last run may pass 256 KiB by up to 78 bytes,
    // which the resize below trims.
    for (int k = 1 + GameRand() % 40; k > 0; --k) RecordWriter(&data).U16(word);
  }
  data.resize(256 * 1024);
  const char* tmp = std::getenv("TMPDIR");
  // The process number keeps programs running at the same time from writing to one file.
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_decode_" +
                     std::to_string(::getpid()) + ".bin";
  for (auto _ : state) {
    // Opening and closing are inside the timed loop, so the rate covers the file work as well as
    // the packing.
    host::File* f = host::FileOpen(path, host::FILE_WRITE);
    benchmark::DoNotOptimize(LzssWrite(f, data.data(), static_cast<uint32_t>(data.size())));
    host::FileClose(f);
  }
  host::DeleteFile(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_LzssWriteReplay)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's throughput while printing as usual.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      // Aggregate rows such as means are left out, and so are failed runs: a decoder whose output
      // was wrong gets no rate and therefore no target line.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && it != r.counters.end())
        rates[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so anything left is a mistake and ends the
  // program before the corpus is built.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GetCorpus();
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto mib = [](double bytes_per_second) { return bytes_per_second / (1024.0 * 1024.0); };
  for (const auto& [name, rate] : reporter.rates) {
    std::printf("%s throughput=%.1f MiB/s\n", name.c_str(), mib(rate));
  }
  // Stays 0 when BM_Inflate was filtered out or failed, and the loop below then skips both targets
  // instead of dividing by zero.
  double inflate = reporter.rates.count("BM_Inflate") ? reporter.rates["BM_Inflate"] : 0;
  struct Target {
    const char* line;
    const char* bench;
    double multiple;  // of inflate's throughput
  } targets[] = {{"pac_lzss_decode_vs_inflate", "BM_PacLzssDecode", 1.5},
                 {"huffman_decode_vs_inflate", "BM_HuffmanDecode", 1.0}};
  for (const Target& t : targets) {
    if (inflate <= 0 || !reporter.rates.count(t.bench)) continue;
    // With inflate at 400 MiB/s and a decoder at 600 MiB/s the ratio is 1.5, just enough for the
    // first target.
    bench::PrintTargetAtLeast(t.line, reporter.rates[t.bench] / inflate, t.multiple,
                              "x inflate's throughput");
  }
  return 0;
}
