// tvo-replay: a replay file ("Replay\Replay%03d.dat", "Replay\_Replay%03d.dat")
// as text: the header, the equipped techniques, the wave records that are
// not all zero, the technique block and the pad words frame by frame.
//   tvo-replay dump FILE
//   tvo-replay build TEXT -o FILE
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any file the game reads.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/progress_layout.h"
#include "battle/replay.h"
#include "host/files.h"
#include "lib/text/field_text.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"

namespace {

constexpr const char* kTool = "tvo-replay";
// Bytes after the words a text may ask for (the game writes 2).
constexpr uint32_t kMaxTail = 1u << 24;
// A stream kept as stored: larger than any the game reads is refused.
constexpr uint32_t kMaxStream = 1u << 30;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  std::exit(1);
}

// The file's parts besides the record: the unpacked bytes after the words,
// and the stream itself when the game's writer would not give it (another
// encoder, bytes after the stream).
struct Extras {
  std::vector<uint8_t> tail;
  std::vector<uint8_t> stream;  // empty: the writer's own packing
};

template <typename Io, typename R>
void WalkWave(Io& io, R& w) {
  io.S32("bar_remainder", w.bar_remainder);
  io.S32("bars", w.bars);
  io.S32("force", w.force);
  io.S32s("techniques", &w.techniques[0][0], WAZA_LOADOUT_SLOTS * 3);
}

bool ZeroWave(const ReplayWave& w) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&w);
  for (size_t i = 0; i < sizeof w; ++i) {
    if (p[i]) return false;
  }
  return true;
}

std::string Dump(const ReplayData& d, const Extras& x) {
  FieldTextWriter t;
  t.Comment("tvo-replay");
  t.S32("start_time", d.start_time);
  t.U32("play_position", d.play_position);
  t.S32("wave_reached", d.wave_reached);
  t.S16s("techniques", d.techniques, WAZA_LOADOUT_SLOTS);
  for (int32_t k = 0; k < REPLAY_WAVES; ++k) {
    if (ZeroWave(d.waves[k])) continue;
    t.Begin("wave");
    t.S32("index", k);
    WalkWave(t, d.waves[k]);
    t.End();
  }
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
    const std::string scope = "block" + std::to_string(i);
    t.Scope(scope.c_str());
    WalkWazaProgress(t, d.technique_block[i]);
    t.EndScope();
  }
  for (uint32_t i = 0; i < d.word_count;) {
    const uint16_t w = d.words[i];
    if (w == REPLAY_WAVE_END) {
      t.Begin("wave_end");
      t.End();
      ++i;
      continue;
    }
    uint32_t n = 1;
    while (i + n < d.word_count && d.words[i + n] == w) ++n;
    t.Begin("pad");
    t.Mask32("word", w);
    t.U32("frames", n);
    t.End();
    i += n;
  }
  t.U32("tail_size", static_cast<uint32_t>(x.tail.size()));
  t.Spare("tail", x.tail.data(), x.tail.size());
  t.U32("stream_size", static_cast<uint32_t>(x.stream.size()));
  t.Spare("stream", x.stream.data(), x.stream.size());
  return t.text();
}

bool Parse(const std::string& text, ReplayData* d, Extras* x, std::string* error) {
  FieldTextReader r(text);
  r.S32("start_time", d->start_time);
  r.U32("play_position", d->play_position);
  r.S32("wave_reached", d->wave_reached);
  r.S16s("techniques", d->techniques, WAZA_LOADOUT_SLOTS);
  int32_t last = -1;
  while (r.ok() && r.Begin("wave")) {
    int32_t k = 0;
    r.S32("index", k);
    if (r.ok() && (k <= last || k >= REPLAY_WAVES)) {
      r.Fail("wave indices run upwards from 0 to 998");
      break;
    }
    last = k;
    WalkWave(r, d->waves[k]);
  }
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
    const std::string scope = "block" + std::to_string(i);
    r.Scope(scope.c_str());
    WalkWazaProgress(r, d->technique_block[i]);
    r.EndScope();
  }
  std::vector<uint16_t> words;
  while (r.ok()) {
    if (r.Begin("wave_end")) {
      words.push_back(REPLAY_WAVE_END);
    } else if (r.Begin("pad")) {
      uint32_t w = 0, n = 0;
      r.Mask32("word", w);
      r.U32("frames", n);
      if (r.ok() && (w >= REPLAY_WAVE_END || n == 0 || n > (1u << 28) - words.size())) {
        r.Fail("a pad word is 0-0xfffe and runs 1 frame or more");
      }
      if (r.ok()) words.insert(words.end(), n, static_cast<uint16_t>(w));
    } else {
      break;
    }
  }
  uint32_t tail = 0, stream = 0;
  r.U32("tail_size", tail);
  if (r.ok() && tail > kMaxTail) r.Fail("tail_size is at most " + std::to_string(kMaxTail));
  if (r.ok()) {
    x->tail.resize(tail);
    r.Spare("tail", x->tail.data(), tail);
  }
  r.U32("stream_size", stream);
  if (r.ok() && stream > kMaxStream) r.Fail("stream_size too large");
  if (r.ok()) {
    x->stream.resize(stream);
    r.Spare("stream", x->stream.data(), stream);
  }
  r.ExpectEnd();
  if (!r.ok()) {
    *error = r.error();
    return false;
  }
  d->word_count = static_cast<uint32_t>(words.size());
  d->capacity = d->word_count;
  d->words = std::move(words);
  return true;
}

// The unpacked contents: the record's, then the tail in place of the
// writer's two zero bytes.
std::vector<uint8_t> Contents(const ReplayData& d, const Extras& x) {
  std::vector<uint8_t> c = ReplayEncode(d);
  c.resize(c.size() - 2);
  c.insert(c.end(), x.tail.begin(), x.tail.end());
  return c;
}

int DumpFile(const std::string& path) {
  auto d = std::make_unique<ReplayData>();
  std::vector<uint8_t> unpacked, file;
  if (!host::ReadWholeFile(path, &file)) Fail("cannot read " + path);
  if (!ReplayReadFile(path, d.get(), &unpacked)) {
    Fail(path + ": not a replay the game reads");
  }
  Extras x;
  const size_t words_end = REPLAY_WORDS_OFFSET + 2 * static_cast<size_t>(d->word_count);
  x.tail.assign(unpacked.begin() + static_cast<std::ptrdiff_t>(words_end), unpacked.end());
  std::vector<uint8_t> packed;
  LzssPack(unpacked.data(), static_cast<uint32_t>(unpacked.size()), &packed);
  if (packed != file) x.stream = file;
  const std::string text = Dump(*d, x);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int BuildFile(const std::string& in, const std::string& out) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(in, &bytes)) Fail("cannot read " + in);
  auto d = std::make_unique<ReplayData>();
  Extras x;
  std::string error;
  if (!Parse(std::string(bytes.begin(), bytes.end()), d.get(), &x, &error)) Fail(in + ": " + error);
  const std::vector<uint8_t> contents = Contents(*d, x);
  std::vector<uint8_t> file = x.stream;
  if (file.empty()) LzssPack(contents.data(), static_cast<uint32_t>(contents.size()), &file);
  if (!host::WriteFileAtomic(out, file.data(), file.size())) Fail("cannot write " + out);
  // What was written must read back as the text says, or it is no replay.
  auto back = std::make_unique<ReplayData>();
  std::vector<uint8_t> unpacked;
  if (!ReplayReadFile(out, back.get(), &unpacked) || unpacked != contents) {
    host::DeleteFile(out);
    Fail(in +
         ": the file would not read back as this text (a stream that does not match "
         "the fields, or fields the game refuses)");
  }
  return 0;
}

}  // namespace

const char kUsage[] =
    "usage: tvo-replay dump FILE.dat             print the replay's text form\n"
    "       tvo-replay build TEXT -o FILE.dat    write the replay the text describes\n"
    "example: tvo-replay dump Replay/Replay001.dat > replay.txt\n";

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "dump") return DumpFile(args[1]);
  if (args.size() == 4 && args[0] == "build" && args[2] == "-o") return BuildFile(args[1], args[3]);
  UsageError(kUsage);
}
