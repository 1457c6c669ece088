/*
 * Reads, writes and edits the CPU data of a mecha type: one parameter block followed by lists of
 * moves, combos with their attacks, and counters. Decoding and encoding go through the same Walk
 * functions, which keeps both directions on one field layout. Loaded data hangs on the type's
 * battle data under a reference count, so loads and releases must pair up. When no usable file is
 * found, default data takes its place.
 */
#include "battle/cpu.h"

#include <algorithm>

#include "battle/cpu_layout.h"
#include "battle/data_file.h"
#include "battle/meka.h"
#include "battle/record_list.h"
#include "platform/shell/util.h"
#include "stage/se.h"

namespace {

// The largest count an int16 field holds.
constexpr size_t kMaxRows = 32767;
// The smallest a combo takes in the file: its head and the repeated count.
constexpr size_t kComboHeadSize = 6;

// Reads a row count and sizes the list, leaving the rows for the caller to fill. Dividing the
// remaining bytes by the row size rejects an impossible count before anything is allocated: with
// 100 bytes left and 6-byte rows, at most 16 rows pass.
template <typename T>
bool ReadCount(RecordReader& reader, size_t row_size, std::vector<T>* rows) {
  const int16_t count = reader.S16();
  if (!reader.ok() || count < 0) return false;
  if (reader.remaining() / row_size < static_cast<size_t>(count)) return false;
  rows->resize(static_cast<size_t>(count));
  return true;
}

// Counts are written as int16, so a list of 32768 rows would come back negative and be refused by
// ReadCount.
bool Encodable(const CpuData& data) {
  if (data.moves.size() > kMaxRows || data.combos.size() > kMaxRows ||
      data.counters.size() > kMaxRows) {
    return false;
  }
  return std::all_of(data.combos.begin(), data.combos.end(),
                     [](const CpuCombo& c) { return c.attacks.size() <= kMaxRows; });
}

// Load and release share this walk, so a sound listed twice is loaded twice and released twice.
void LoadSounds(const CpuData& data, int32_t (*apply)(int32_t)) {
  for (int16_t se : data.param.sounds) apply(se);
}

CpuMove NewMove() {
  CpuMove m;
  CPU_Move_Default(&m);
  return m;
}
CpuAttack NewAttack() {
  CpuAttack a;
  CPU_Attack_Default(&a);
  return a;
}
CpuCombo NewCombo() {
  CpuCombo c;
  CPU_Combo_Default(&c);
  return c;
}
CpuCounter NewCounter() {
  CpuCounter c;
  CPU_Counter_Default(&c);
  return c;
}

}  // namespace

// Builds into a local and moves it to the output only at the end, so a failed decode leaves both
// the output and the stale count untouched. The stale count is how many first copies disagreed: a
// header saying 3 before a repeated 5 loads five moves and adds 1.
bool DecodeCpuFile(const uint8_t* bytes, size_t size, CpuData* out, int32_t* stale) {
  RecordReader reader(bytes, size);
  FieldReader io{reader};
  CpuData data;
  // The move count and each combo's attack count stand twice; the repeated
  // word is the one read, whatever the first copy says.
  int32_t differing = 0;
  auto check_copy = [&differing](int16_t first, size_t count) {
    if (first < 0 || static_cast<size_t>(first) != count) ++differing;
  };
  WalkCpuParam(io, data.param);
  const int16_t header_count = reader.S16();
  // Kept as read so that saving writes the same bytes back.
  reader.Bytes(data.header_spare, sizeof data.header_spare);
  if (!ReadCount(reader, CPU_MOVE_SIZE, &data.moves)) return false;
  check_copy(header_count, data.moves.size());
  for (CpuMove& m : data.moves) WalkCpuMove(io, m);
  // Attack lists vary in length, so only the minimum can be checked here: flag, spare byte and two
  // int16 counts make 6 bytes. Each combo's attacks are checked on their own below.
  if (!ReadCount(reader, kComboHeadSize, &data.combos)) return false;
  for (CpuCombo& c : data.combos) {
    c.flag = reader.U8();
    c.spare1 = reader.U8();
    const int16_t head_count = reader.S16();
    if (!ReadCount(reader, CPU_ATTACK_SIZE, &c.attacks)) return false;
    check_copy(head_count, c.attacks.size());
    for (CpuAttack& a : c.attacks) WalkCpuAttack(io, a);
  }
  if (!ReadCount(reader, CPU_COUNTER_SIZE, &data.counters)) return false;
  for (CpuCounter& c : data.counters) WalkCpuCounter(io, c);
  // Leftover bytes fail the decode as well; the file has to end exactly after the last counter.
  if (!reader.ok() || reader.remaining() != 0) return false;
  *out = std::move(data);
  if (stale) *stale = differing;
  return true;
}

// Returns an empty vector when a list is too long. A successful encoding always holds at least its
// counts, so callers can take empty as failure. Both copies of a doubled count come from the list
// size, so differences found on reading disappear on saving.
std::vector<uint8_t> EncodeCpuFile(const CpuData& data) {
  std::vector<uint8_t> out;
  if (!Encodable(data)) return out;
  RecordWriter writer(&out);
  FieldWriter io{writer};
  WalkCpuParam(io, data.param);
  const int16_t moves = static_cast<int16_t>(data.moves.size());
  writer.S16(moves);
  writer.Bytes(data.header_spare, sizeof data.header_spare);
  writer.S16(moves);
  for (const CpuMove& m : data.moves) WalkCpuMove(io, m);
  writer.S16(static_cast<int16_t>(data.combos.size()));
  for (const CpuCombo& c : data.combos) {
    const int16_t attacks = static_cast<int16_t>(c.attacks.size());
    writer.U8(c.flag);
    writer.U8(c.spare1);
    writer.S16(attacks);
    writer.S16(attacks);
    for (const CpuAttack& a : c.attacks) WalkCpuAttack(io, a);
  }
  writer.S16(static_cast<int16_t>(data.counters.size()));
  for (const CpuCounter& c : data.counters) WalkCpuCounter(io, c);
  return out;
}

std::string CPU_File_Path(int32_t type) {
  const char* stem = MEKA_File_Stem(type);
  return stem ? MakePath("Dat\\Cpu\\%s.cpu", stem) : std::string();
}

// Null until the type has been loaded, and again after its last release.
CpuData* CPU_Data(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  return data && data->cpu_refs > 0 ? data->cpu.get() : nullptr;
}

// Only the first load reads the file; later ones just raise the count and return 1, even if the
// first fell back to defaults. A 0 for a type that has battle data still took a reference and
// needs its release.
int32_t CPU_Load(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data) return 0;
  if (++data->cpu_refs > 1) return 1;
  data->cpu = std::make_unique<CpuData>();
  CpuData* cpu = data->cpu.get();
  // "●メモリ確保 ： メカNo.%2dＣＰＵデータ ： %d Byte"
  DebugTrace(
      "\x81\x9c\x83\x81\x83\x82\x83\x8a\x8am\x95\xdb \x81\x46 \x83\x81\x83JNo.%2d\x82\x62\x82o"
      "\x82t\x83\x66\x81[\x83^ \x81\x46 %d Byte",
      type, CPU_DATA_TRACE_SIZE);
  const std::string path = CPU_File_Path(type);
  std::vector<uint8_t> bytes;
  // A type without a file stem counts as missing, and the empty path then keeps a file from being
  // created for it below.
  const DataFileRead read = path.empty() ? DATA_FILE_MISSING : ReadDataFile(path, &bytes);
  int32_t result = 0;
  if (read == DATA_FILE_READ && DecodeCpuFile(bytes.data(), bytes.size(), cpu)) {
    result = 1;
  } else {
    CPU_Data_Default(cpu);
    // Only a missing file is created from the defaults. One that exists but can't be read or
    // decoded is reported and not overwritten here.
    if (read != DATA_FILE_MISSING) {
      TraceDamagedDataFile(path);
    } else if (!path.empty()) {
      CreateMissingDataFile(path, EncodeCpuFile(*cpu));
    }
  }
  // Runs for default data too, since that also lists sounds and the release goes through them
  // either way.
  LoadSounds(*cpu, SE_Load);
  return result;
}

// The checks stop before the decrement when nothing is loaded, so the count can't drop below 0.
// After two loads, the first release takes it from 2 to 1 and returns; the second reaches 0 and
// frees the data.
int32_t CPU_Release(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  // A release without its load changes nothing.
  if (!data || data->cpu_refs <= 0 || --data->cpu_refs > 0) return 1;
  // "○メモリ解放 ： メカNo.%2dＣＰＵデータ ： %d Byte"
  DebugTrace(
      "\x81\x9b\x83\x81\x83\x82\x83\x8a\x89\xf0\x95\xfa \x81\x46 \x83\x81\x83JNo.%2d\x82\x62\x82o"
      "\x82t\x83\x66\x81[\x83^ \x81\x46 %d Byte",
      type, CPU_DATA_TRACE_SIZE);
  // Must come before the reset, because the sound numbers live in the data being freed.
  if (data->cpu) LoadSounds(*data->cpu, SE_Release);
  data->cpu.reset();
  return 1;
}

// Works only on a type that is currently loaded, and returns 0 when there is no data, no path or
// no valid encoding.
int32_t CPU_Save(int32_t type) {
  const CpuData* cpu = CPU_Data(type);
  const std::string path = CPU_File_Path(type);
  if (!cpu || path.empty()) return 0;
  const std::vector<uint8_t> bytes = EncodeCpuFile(*cpu);
  if (bytes.empty()) {
    ReportWriteFailure(path, 0);
    return 0;
  }
  return SaveDataFile(path, bytes);
}

// Leaves one default move and no combos or counters. Only the first entry of each parameter array
// gets a start value here, apart from the sounds, which are all set.
void CPU_Data_Default(CpuData* data) {
  if (!data) return;
  *data = CpuData{};
  CpuParam& p = data->param;
  p.durability[0] = 10;
  p.armour[0] = 10;
  p.strike_power[0] = 10;
  p.strike_heat[0] = 100;
  p.shot_power[0] = 10;
  p.shot_heat[0] = 100;
  p.award[0] = 1000;
  const int16_t sounds[CPU_SOUNDS] = {40, 121, 122, 123, 124, 41};
  std::copy(std::begin(sounds), std::end(sounds), p.sounds);
  CPU_Move_Insert(data, 0);
}

// The list edits below pass a null list on when their owner is null. Inserts also hand over
// kMaxRows, the same limit the encoder checks.
int32_t CPU_Move_Insert(CpuData* data, int32_t index) {
  return ListInsert(data ? &data->moves : nullptr, index, kMaxRows, NewMove);
}
int32_t CPU_Move_Del(CpuData* data, int32_t index) {
  return ListDelete(data ? &data->moves : nullptr, index);
}
int32_t CPU_Move_Copy(CpuData* data, int32_t from, int32_t to) {
  return ListCopy(data ? &data->moves : nullptr, from, to);
}
int32_t CPU_Combo_Insert(CpuData* data, int32_t index) {
  return ListInsert(data ? &data->combos : nullptr, index, kMaxRows, NewCombo);
}
int32_t CPU_Combo_Del(CpuData* data, int32_t index) {
  return ListDelete(data ? &data->combos : nullptr, index);
}
int32_t CPU_Combo_Copy(CpuData* data, int32_t from, int32_t to) {
  return ListCopy(data ? &data->combos : nullptr, from, to);
}
// Attacks belong to a combo, so these three edits take the combo instead of the whole data.
int32_t CPU_Attack_Insert(CpuCombo* combo, int32_t index) {
  return ListInsert(combo ? &combo->attacks : nullptr, index, kMaxRows, NewAttack);
}
int32_t CPU_Attack_Del(CpuCombo* combo, int32_t index) {
  return ListDelete(combo ? &combo->attacks : nullptr, index);
}
int32_t CPU_Attack_Copy(CpuCombo* combo, int32_t from, int32_t to) {
  return ListCopy(combo ? &combo->attacks : nullptr, from, to);
}
int32_t CPU_Counter_Insert(CpuData* data, int32_t index) {
  return ListInsert(data ? &data->counters : nullptr, index, kMaxRows, NewCounter);
}
int32_t CPU_Counter_Del(CpuData* data, int32_t index) {
  return ListDelete(data ? &data->counters : nullptr, index);
}
int32_t CPU_Counter_Copy(CpuData* data, int32_t from, int32_t to) {
  return ListCopy(data ? &data->counters : nullptr, from, to);
}

// The own mask sets bits 8 to 11, 18, 20 and 21; the target mask sets bits 10 and 11.
void CPU_Trigger_Default(CpuTrigger* t) {
  if (!t) return;
  *t = CpuTrigger{};
  t->priority = 8;
  t->hp_limit = 500;
  t->distance[1] = 9999;
  t->height[0] = -64;
  t->height[1] = 64;
  t->own_mask = 0x340F00;
  t->target_mask = 0xC00;
  t->chance = 500;
}

// Resets the whole move before setting values, so nothing of an earlier one survives. The trigger
// has to be filled after that reset.
void CPU_Move_Default(CpuMove* m) {
  if (!m) return;
  *m = CpuMove{};
  m->speed = 12;
  m->inertia = 20;
  m->move_time = 50;
  m->attack_chance = 500;
  CPU_Trigger_Default(&m->trigger);
}

void CPU_Attack_Default(CpuAttack* a) {
  if (!a) return;
  *a = CpuAttack{};
  a->technique = -999;
  a->interrupt_chance = 100;
  CPU_Trigger_Default(&a->trigger);
}

// The reset also drops the attacks, so a new combo starts with an empty list.
void CPU_Combo_Default(CpuCombo* c) {
  if (!c) return;
  *c = CpuCombo{};
  c->flag = 1;
}

// A counter carries its own priority, chance and mask instead of using the trigger defaults; its
// mask has just bits 8 to 11.
void CPU_Counter_Default(CpuCounter* c) {
  if (!c) return;
  *c = CpuCounter{};
  c->priority = 8;
  c->chance = 500;
  c->own_mask = 0xF00;
}
