/*
 * Keeps one replay record in memory: the pad words of a run, with marks between waves, and the
 * mecha's state stored per wave. Recording appends words through Append, which grows the buffer on
 * demand; playback reads them back one per call from play_position, which Replay_Wave_Seek can set
 * to the start of a wave. Saving encodes the whole record and packs it with LZSS, and loading
 * reverses this, replacing the record only after every check has passed.
 */
#include "battle/replay.h"

#include <cstdio>
#include <new>
#include <set>

#include "battle/data_file.h"
#include "battle/meka.h"
#include "battle/progress_layout.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/field_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"

namespace {

ReplayData g_record;
// Running slots whose last write failed in this run.
std::set<int32_t> g_stale_running;
int32_t g_mode = REPLAY_OFF;

// Four 4-byte fields and 13 two-byte technique indices come first: 16 + 26 = 42. The asserts tie
// these sums to the offsets the size checks use.
constexpr size_t kWavesOffset = 42;
constexpr size_t kBlockOffset = kWavesOffset + REPLAY_WAVES * REPLAY_WAVE_SIZE;
static_assert(kBlockOffset == 167874);
static_assert(kBlockOffset + WAZA_LOADOUT_SLOTS * sizeof(WazaProgress) == REPLAY_WORDS_OFFSET);

// Growing first guarantees a free place at word_count. When no room can be made the word is
// dropped and the record stays as it was.
void Append(uint16_t word) {
  if (!Replay_Grow()) return;
  g_record.words[g_record.word_count++] = word;
}

}  // namespace

ReplayData* const Replay = &g_record;

// Empties the record in place, so the Replay pointer stays valid. The mode and the list of stale
// running slots are kept.
int32_t Replay_Clear() {
  g_record = ReplayData{};
  return 1;
}

// The wave reached is noted even when 0 is returned and no wave record is written. A null
// technique_block leaves the previously stored block standing; otherwise it must point to 13
// records.
int32_t Replay_Wave_Store(TaskRecord* player, int32_t wave, const WazaProgress* technique_block) {
  g_record.wave_reached = wave;
  if (wave >= REPLAY_WAVES) return 0;
  MekaActor* a = MEKA_Actor(player);
  if (!a) return 0;
  // A cleared wave w is the record of wave w - 1; there is none before 0.
  const int32_t index = a->bars >= 0 ? wave - 1 : wave;
  // With bars at 0 or more, wave 5 is stored in record 4; with negative bars it goes to record 5.
  // Wave 0 with bars left has no record to fill.
  if (index < 0) return 0;
  ReplayWave& r = g_record.waves[index];
  r = ReplayWave{};
  r.bar_remainder = a->bar_remainder;
  r.bars = a->bars;
  r.force = a->force;
  if (technique_block) {
    for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i)
      g_record.technique_block[i] = technique_block[i];
  }
  if (a->progress) {
    const WazaLoadout* loadout = CurrentLoadout(a->progress);
    for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
      g_record.techniques[i] = loadout->slots[i];
      // Loadouts come from saves: a slot naming no record stores zeros.
      const WazaProgress* p = WazaProgressAt(a->progress, loadout->slots[i]);
      if (!p) continue;
      r.techniques[i][0] = p->cost_reduction;
      r.techniques[i][1] = p->level;
      r.techniques[i][2] = p->exp;
    }
  }
  return 1;
}

int32_t Replay_Wave_Get() {
  return g_record.wave_reached;
}

// Slot 7 gives _Replay007.dat for the running file and Replay007.dat for a kept one, so the two
// never overwrite each other.
std::string ReplayPath(int32_t slot, int32_t kept) {
  char path[40];
  std::snprintf(path, sizeof path, kept ? "Replay\\Replay%03d.dat" : "Replay\\_Replay%03d.dat",
                slot);
  return path;
}

std::vector<uint8_t> ReplayEncode(const ReplayData& record) {
  std::vector<uint8_t> out;
  out.reserve(REPLAY_EMPTY_SIZE + 2 * static_cast<size_t>(record.word_count));
  RecordWriter w(&out);
  w.S32(record.start_time);
  w.U32(record.word_count);
  w.U32(record.play_position);
  w.S32(record.wave_reached);
  for (int16_t t : record.techniques) w.S16(t);
  for (const ReplayWave& r : record.waves) {
    w.S32(r.bar_remainder);
    w.S32(r.bars);
    w.S32(r.force);
    for (const auto& triple : r.techniques) w.S32s(triple, 3);
  }
  FieldWriter io{w};
  for (const WazaProgress& p : record.technique_block) WalkWazaProgress(io, p);
  // The buffer is usually longer than the count because it grows in blocks; only the counted words
  // are written. A count of 5 over 3 words would write those 3 and then 2 x 2 + 2 = 6 zero bytes.
  const uint32_t n = record.word_count <= record.words.size()
                         ? record.word_count
                         : static_cast<uint32_t>(record.words.size());
  w.U16s(record.words.data(), n);
  // A count beyond the block (never made here) still gives the size it names.
  w.Zeros(2 * static_cast<size_t>(record.word_count - n) + 2);
  return out;
}

// Everything is read into a local record, so out is unchanged on failure. The word count is held
// against the file size before any memory is reserved for it: a count of 0x80000000 doubled would
// wrap to 0 in 32 bits.
bool ReplayDecode(const uint8_t* bytes, size_t size, ReplayData* out) {
  RecordReader r(bytes, size);
  if (size < REPLAY_EMPTY_SIZE) return false;
  ReplayData d{};
  d.start_time = r.S32();
  d.word_count = r.U32();
  // 64 bits: the count is the file's and 2N may not fit in 32.
  if (REPLAY_WORDS_OFFSET + 2 * static_cast<uint64_t>(d.word_count) > size) return false;
  d.play_position = r.U32();
  d.wave_reached = r.S32();
  if (d.wave_reached < 0) return false;
  for (int16_t& t : d.techniques) {
    t = r.S16();
    // The wave mode indexes the progress records with these.
    if (t < 0 || t >= WAZA_PROGRESS_RECORDS) return false;
  }
  for (ReplayWave& w : d.waves) {
    w.bar_remainder = r.S32();
    w.bars = r.S32();
    w.force = r.S32();
    for (auto& triple : w.techniques) r.S32s(triple, 3);
  }
  FieldReader io{r};
  for (WazaProgress& p : d.technique_block) WalkWazaProgress(io, p);
  try {
    d.words.resize(d.word_count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.U16s(d.words.data(), d.word_count);
  if (!r.ok()) return false;
  // The buffer was sized to the exact count, so the first word appended after a load makes it
  // grow.
  d.capacity = d.word_count;
  *out = std::move(d);
  return true;
}

bool ReplayReadFile(const std::string& game_path, ReplayData* out, std::vector<uint8_t>* unpacked,
                    int64_t* stream_end) {
  host::File* f = host::FileOpen(game_path, host::FILE_READ);
  if (!f) return false;
  std::vector<uint8_t> bytes;
  bool ok = LzssReadAlloc(f, &bytes, nullptr);
  // The position must be taken before the file is closed. It is given even if the unpacked bytes
  // are then refused by ReplayDecode.
  if (ok && stream_end) *stream_end = host::FileTell(f);
  host::FileClose(f);
  if (!ok || !ReplayDecode(bytes.data(), bytes.size(), out)) return false;
  if (unpacked) *unpacked = std::move(bytes);
  return true;
}

int32_t Replay_Save(int32_t slot, int32_t kept) {
  const std::vector<uint8_t> contents = ReplayEncode(g_record);
  std::vector<uint8_t> file;
  LzssPack(contents.data(), static_cast<uint32_t>(contents.size()), &file);
  const int32_t ok = SaveDataFile(ReplayPath(slot, kept), file);
  // Only running files are tracked; saving a kept copy leaves the slot's stale state alone.
  if (!kept) {
    // The file on disk now lags behind this run (or is a former run's)
    // until a later write of the whole record succeeds.
    if (ok) {
      g_stale_running.erase(slot);
    } else {
      g_stale_running.insert(slot);
    }
  }
  return ok;
}

int32_t Replay_Running_Stale(int32_t slot) {
  return g_stale_running.count(slot) ? 1 : 0;
}

int32_t Replay_Load(int32_t slot, int32_t kept) {
  return ReplayReadFile(ReplayPath(slot, kept), &g_record) ? 1 : 0;
}

// Playback is set just after the n-th mark. For the words A, END, B, END, C, n = 1 gives position
// 2 and n = 2 gives 4; n = 3 finds no mark, moves to the end and returns 0.
int32_t Replay_Wave_Seek(int32_t n) {
  g_record.play_position = 0;
  if (n <= 0) return 1;
  int32_t marks = 0;
  for (uint32_t i = 0; i < g_record.word_count; ++i) {
    if (g_record.words[i] == REPLAY_WAVE_END && ++marks == n) {
      g_record.play_position = i + 1;
      return 1;
    }
  }
  g_record.play_position = g_record.word_count;
  return 0;
}

void Replay_Wave_End() {
  Append(REPLAY_WAVE_END);
}

// Held words hold only button bits; the mask keeps a stray word from ever
// reading as a mark.
void Replay_Rec() {
  Append(GamePad.held & REPLAY_PAD_BITS);
}

// Once the words run out the position stays put and kPadReadDevices is passed instead. Meeting a
// mark means the wave is lasting longer than it did when recorded, which the notice reports.
int32_t Replay_Play() {
  uint16_t word = kPadReadDevices;
  if (g_record.play_position < g_record.word_count) {
    word = g_record.words[g_record.play_position++];
    if (word == REPLAY_WAVE_END) {
      // "あれ！？ここでステージクリアしてるはずだよ！"
      NoticeBox(
          "\x82\xa0\x82\xea\x81\x49\x81\x48\x82\xb1\x82\xb1\x82\xc5\x83\x58\x83\x65\x81\x5b\x83\x57"
          "\x83\x4e\x83\x8a\x83\x41\x82\xb5\x82\xc4\x82\xe9\x82\xcd\x82\xb8\x82\xbe\x82\xe6\x81"
          "\x49");
    }
  }
  UpdateVirtualPad(&GamePad, 1, word);
  return 1;
}

int32_t Replay_Grow() {
  if (g_record.word_count < g_record.capacity) return 1;
  const uint64_t grown = static_cast<uint64_t>(g_record.capacity) + REPLAY_GROW_WORDS;
  if (grown > UINT32_MAX) return 0;
  try {
    g_record.words.resize(static_cast<size_t>(grown));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Raised only after the resize has succeeded, so capacity never claims words the buffer lacks.
  g_record.capacity = static_cast<uint32_t>(grown);
  return 1;
}

// Replay_Rec and Replay_Play do not consult the mode; calling the right one is up to the code that
// runs the frame.
void Replay_Set_Mode(int32_t mode) {
  g_mode = mode;
}
int32_t Replay_Get_Mode() {
  return g_mode;
}
