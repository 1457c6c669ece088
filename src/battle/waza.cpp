/*
 * Keeps the technique tables of the mecha types: it reads and writes their files, edits them in
 * memory and answers queries from the battle code. WAZA_Acquire loads a type's table on the first
 * reference and WAZA_Release drops it with the last. The lookups and edits that take a type go
 * through LoadedData, so they find nothing outside that span. The record reader and writer share
 * the same field walks, which keeps the two sides of the file format in step. The bullet table
 * uses the same record form, and the resource walks follow a technique into the bullets it fires.
 * The last functions read or set the technique state of a running task.
 */
#include "battle/waza.h"
#include "battle/waza_motion.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "battle/data_file.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/record_list.h"
#include "battle/tama.h"
#include "battle/waza_layout.h"
#include "platform/shell/util.h"
#include "stage/se.h"
#include "stage/task.h"

namespace {

// "（■新規技）"
constexpr char kNewTechniqueName[] = "\x81i\x81\xa1\x90V\x8bK\x8bZ\x81j";
// The largest counts the file's fields hold.
constexpr size_t kMaxRecords = 32767;
// Step and entry counts are written as one byte and read back signed, so 128 would return as -128
// and the block would be refused.
constexpr size_t kMaxSteps = 127;
constexpr size_t kMaxEntries = 127;

void EffectDefault(EffectSpec* e) {
  *e = EffectSpec{};
  e->type = -1;
  e->count_code = 63;
  e->sprite_box = -1;
}

void ZoomDefault(WazaZoomBlock* z) {
  *z = WazaZoomBlock{};
  z->start[0] = z->start[1] = 256;
  z->target[0] = z->target[1] = 256;
  z->speed[0] = z->speed[1] = 64;
}

// The three New functions return a filled value, which lets them be handed to ListInsert as the
// maker of the inserted element.
WazaRecord NewRecord() {
  WazaRecord r;
  WAZA_Record_Init(&r);
  return r;
}
WazaStep NewStep() {
  WazaStep s;
  WAZA_Step_Init(&s);
  return s;
}
WazaStepEntry NewEntry() {
  WazaStepEntry e;
  WAZA_Entry_Init(&e);
  return e;
}

// Checked before anything is written, because the writer narrows the counts without looking. One
// list over its limit refuses the whole table.
bool Encodable(const std::vector<WazaRecord>& records) {
  if (records.size() > kMaxRecords) return false;
  for (const WazaRecord& r : records) {
    if (r.steps.size() > kMaxSteps) return false;
    for (const WazaStep& s : r.steps) {
      if (s.entries.size() > kMaxEntries) return false;
    }
  }
  return true;
}

// Walks a technique and the bullets its steps fire, each bullet once.
template <typename Visit>
void WalkResources(const WazaRecord* record, std::set<int32_t>* seen, const Visit& visit) {
  // A bullet number outside the table comes back from TAMA_Get as null and ends that branch of the
  // walk here.
  if (!record) return;
  for (const WazaStep& step : record->steps) {
    // Each step is visited once with a null entry and then once per entry; the callbacks tell the
    // two kinds of call apart by that null.
    visit(step, nullptr);
    for (const WazaStepEntry& entry : step.entries) visit(step, &entry);
    const int32_t bullet = step.emitter.bullet;
    // The number is marked before the descent, so bullets that fire each other end the walk: 3
    // fires 5, 5 fires 3, and the second insert of 3 fails. The starting record itself is not
    // marked, since the walk does not know its number.
    if (bullet >= 0 && seen->insert(bullet).second) WalkResources(TAMA_Get(bullet), seen, visit);
  }
}

// A sound named by several steps is passed on once for each of them. Loading and freeing therefore
// make matching calls only while the technique and the bullet table stay unchanged between the
// two.
void SeWalk(const WazaRecord* record, int32_t (*apply)(int32_t)) {
  std::set<int32_t> seen;
  WalkResources(record, &seen, [apply](const WazaStep& step, const WazaStepEntry* entry) {
    if (entry) {
      apply(entry->se);
    } else {
      apply(step.emitter.fire_se);
      apply(step.hit.se);
    }
  });
}

// The animations sit in the entries, so the per-step calls with a null entry are ignored.
template <typename Apply>
void EftWalk(const WazaRecord* record, Apply apply) {
  std::set<int32_t> seen;
  WalkResources(record, &seen, [apply](const WazaStep&, const WazaStepEntry* entry) {
    if (entry) apply(entry->animation);
  });
}

// The reference count, not the size of the table, decides whether a type counts as loaded. A table
// adopted empty is thus still open for editing.
MekaBattleData* LoadedData(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  return data && data->waza_refs > 0 ? data : nullptr;
}

const char* TypeName(int32_t type) {
  return type >= 0 && type < MEKA_TYPE_COUNT ? MekaTypeTable[type].name : "";
}

}  // namespace

// Clears everything first, then sets just the fields whose default is not zero. In fields that
// hold an index, zero would name the first item, so -1 stands for none.
void WAZA_Entry_Init(WazaStepEntry* e) {
  *e = WazaStepEntry{};
  e->duration[0] = e->duration[1] = -1;
  e->dash_animation = -1;
  e->flags = 1;
  e->armor_rate = 1;
  e->se = -1;
  e->se_stop = -1;
  e->voice_kind = -1;
  e->voice_variant = -1;
  e->voice_chance = 100;
  ZoomDefault(&e->scale);
}

void WAZA_Step_Init(WazaStep* s) {
  *s = WazaStep{};
  s->flags = 0x80;
  const uint8_t switches[7] = {1, 1, 0, 0, 1, 1, 1};
  std::memcpy(s->switches, switches, sizeof switches);
  s->flags2 = 0x80;
  std::fill(std::begin(s->branches), std::end(s->branches), WAZA_BRANCH_UNUSED);
  const int16_t conditions[6] = {-99, -99, 255, 255, -99, -99};
  std::copy(std::begin(conditions), std::end(conditions), s->conditions);
  s->speed.start[0] = -32768;
  s->speed.step[0] = s->speed.step[1] = 256;
  s->speed.speed_class = 9;
  s->speed.byte14 = 2;
  s->move_direction.start[0] = -32768;
  s->facing.start[0] = -32768;
  s->jump.flags = 2;
  ZoomDefault(&s->zoom);
  s->hit.flags = 1;
  s->hit.power = 50;
  s->hit.min_power = 1;
  s->hit.combo_correction = 1;
  s->hit.se = -1;
  EffectDefault(&s->hit.mecha_effect);
  EffectDefault(&s->hit.bullet_effect);
  ZoomDefault(&s->hit.zoom_pulse);
  s->mecha_knockback.push_step = 256;
  s->bullet_knockback.push_step = 256;
  EffectDefault(&s->effect);
  EffectDefault(&s->landing_effect);
  WazaEmitterBlock& m = s->emitter;
  // WalkResources skips negative numbers; a zero left here would make every new step fire bullet
  // 0.
  m.bullet = -1;
  m.range_type = 1;
  m.fire_se = -1;
  m.flags_b = 8;
  m.volleys = 1;
  m.per_volley[0] = m.per_volley[1] = 1;
  EffectDefault(&m.fire_effect);
  s->paths[WAZA_TARGET_FIRE].flags = 4;
  // A new step comes with one default entry rather than an empty list.
  s->entries.assign(1, NewEntry());
}

void WAZA_Record_Init(WazaRecord* r) {
  *r = WazaRecord{};
  // The size includes the terminator, so WAZA_Name finds an end inside the field.
  std::memcpy(r->name, kNewTechniqueName, sizeof kNewTechniqueName);
  r->heat_cost = 99;
  r->max_hits = 9999;
  r->exp = 10;
  r->distance = 50;
  r->range_bits = 7;
  r->height_bits = 7;
  std::fill(std::begin(r->slots), std::end(r->slots), WAZA_SLOT_EMPTY);
  r->slots[0] = 0;
  for (auto& loop : r->loops) {
    loop[0] = loop[1] = WAZA_SLOT_EMPTY;
    loop[2] = 0;
  }
  r->steps.assign(1, NewStep());
}

// Reads one block: the record's fields, the step count, then each step followed by its entries. On
// failure the record is left partly filled, and the caller must discard it.
bool WAZA_Record_Read(RecordReader& reader, WazaRecord* record) {
  FieldReader io{reader};
  WalkWazaRecordData(io, *record);
  // Read as signed, so a byte of 128 or more turns negative and is refused below.
  const int8_t step_count = static_cast<int8_t>(reader.U8());
  record->spare107 = reader.U8();
  record->steps.clear();
  if (!reader.ok() || step_count < 0) return false;
  // The count is compared with what the remaining bytes could hold before the list is sized, so a
  // damaged count fails here instead of allocating steps that the file cannot fill.
  if (reader.remaining() / WAZA_STEP_DISK_SIZE < static_cast<size_t>(step_count)) return false;
  record->steps.resize(static_cast<size_t>(step_count));
  for (WazaStep& step : record->steps) {
    WalkWazaStepData(io, step);
    const int8_t entry_count = static_cast<int8_t>(reader.U8());
    // The spare bytes are kept and written back, so loading and saving does not alter them.
    reader.Bytes(step.spare393, sizeof step.spare393);
    if (!reader.ok() || entry_count < 0) return false;
    // The same test for the entries, made anew for each step because the steps before it have used
    // up bytes.
    if (reader.remaining() / WAZA_ENTRY_SIZE < static_cast<size_t>(entry_count)) return false;
    step.entries.resize(static_cast<size_t>(entry_count));
    for (WazaStepEntry& entry : step.entries) WalkWazaEntry(io, entry);
  }
  return reader.ok();
}

// Must put out the fields in exactly the order WAZA_Record_Read takes them. It does not check the
// counts; EncodeWazaFile has done so beforehand.
void WAZA_Record_Write(RecordWriter& writer, const WazaRecord& record) {
  FieldWriter io{writer};
  WalkWazaRecordData(io, record);
  writer.U8(static_cast<uint8_t>(record.steps.size()));
  writer.U8(record.spare107);
  for (const WazaStep& step : record.steps) {
    WalkWazaStepData(io, step);
    writer.U8(static_cast<uint8_t>(step.entries.size()));
    writer.Bytes(step.spare393, sizeof step.spare393);
    for (const WazaStepEntry& entry : step.entries) WalkWazaEntry(io, entry);
  }
}

WazaFileRead ReadWazaFile(const uint8_t* bytes, size_t size) {
  WazaFileRead read;
  RecordReader reader(bytes, size);
  const int16_t count = reader.S16();
  // Too short even for the count: the result goes back with its initial values.
  if (!reader.ok()) return read;
  read.count = count;
  read.used = reader.position();
  for (int32_t i = 0; i < count; ++i) {
    WazaRecord r;
    // A bad block ends the reading but keeps those before it. With a count of 5 and a fault in the
    // third block, two records remain and `used` points just past the second.
    if (!WAZA_Record_Read(reader, &r)) break;
    read.records.push_back(std::move(r));
    read.used = reader.position();
  }
  // Whole: the count's blocks, and nothing after the last.
  read.whole = static_cast<int32_t>(read.records.size()) == count && read.used == size;
  return read;
}

// All or nothing, unlike WAZA_Table_Load: on a damaged file `out` is left untouched.
bool DecodeWazaFile(const uint8_t* bytes, size_t size, std::vector<WazaRecord>* out) {
  WazaFileRead read = ReadWazaFile(bytes, size);
  if (!read.whole) return false;
  *out = std::move(read.records);
  return true;
}

// An empty result means the table does not fit the format. A table without records still gives the
// bytes of its count, so the two cases cannot be confused.
std::vector<uint8_t> EncodeWazaFile(const std::vector<WazaRecord>& records) {
  std::vector<uint8_t> out;
  if (!Encodable(records)) return out;
  RecordWriter writer(&out);
  writer.S16(static_cast<int16_t>(records.size()));
  for (const WazaRecord& r : records) WAZA_Record_Write(writer, r);
  return out;
}

// The empty string for a type without a file stem is the sign by which loading and saving give up
// early.
std::string WAZA_File_Path(int32_t type) {
  const char* stem = MEKA_File_Stem(type);
  return stem ? MakePath("Dat\\Waza\\%s.waz", stem) : std::string();
}

std::vector<WazaRecord>* WAZA_Table(int32_t type) {
  MekaBattleData* data = LoadedData(type);
  return data ? &data->waza : nullptr;
}

// The pointer leads into the table's vector. Inserting, deleting, appending, reloading or
// releasing can invalidate it, so fetch it again after such a call.
WazaRecord* WAZA_Get(int32_t type, int32_t technique) {
  std::vector<WazaRecord>* table = WAZA_Table(type);
  if (!table || !ListHas(*table, technique)) return nullptr;
  return &(*table)[static_cast<size_t>(technique)];
}

int32_t WAZA_Table_Load(const std::string& path, int32_t spare, std::vector<WazaRecord>* table) {
  std::vector<uint8_t> bytes;
  const DataFileRead read = ReadDataFile(path, &bytes);
  std::vector<WazaRecord> records;
  if (read == DATA_FILE_MISSING) {
    // The table must be encoded before it is cleared, since its old contents are what the new file
    // receives. The load still counts as failed.
    CreateMissingDataFile(path, EncodeWazaFile(*table));
    table->clear();
    return 0;
  }
  if (read != DATA_FILE_READ) {
    TraceDamagedDataFile(path);
    table->clear();
    return 0;
  }
  // A damaged or short file is read as far as it goes: the whole blocks
  // before the fault are the table, the rest is traced and dropped.
  WazaFileRead file = ReadWazaFile(bytes.data(), bytes.size());
  if (!file.whole) {
    // "%s は %zu バイト目から壊れています（%d 件のうち %zu 件を読みました）"
    DebugTrace(
        "%s \x82\xcd %zu \x83o\x83"
        "C\x83g\x96\xda\x82\xa9\x82\xe7\x89\xf3\x82\xea\x82\xc4\x82"
        "\xa2\x82\xdc\x82\xb7\x81i%d \x8c\x8f\x82\xcc\x82\xa4\x82\xbf %zu \x8c\x8f\x82\xf0\x93\xc7"
        "\x82\xdd\x82\xdc\x82\xb5\x82\xbd\x81j",
        path.c_str(), file.used, std::max<int32_t>(file.count, 0), file.records.size());
  }
  records = std::move(file.records);
  // The count field limits the file to 32767 records, so this never shrinks the table: 32760
  // records with 20 spares become 32767. Spares are plain empty records without steps, not the
  // defaults of NewRecord.
  if (spare > 0) records.resize(std::min(records.size() + static_cast<size_t>(spare), kMaxRecords));
  *table = std::move(records);
  // A sound file with no records and no spares also returns 0, which WAZA_Acquire treats as a
  // failed load.
  return table->empty() ? 0 : 1;
}

int32_t WAZA_Table_Save(const std::string& path, const std::vector<WazaRecord>& table) {
  const std::vector<uint8_t> bytes = EncodeWazaFile(table);
  // Nothing could be encoded, so the file on disk is not touched.
  if (bytes.empty()) {
    ReportWriteFailure(path, 0);
    return 0;
  }
  return SaveDataFile(path, bytes);
}

int32_t WAZA_File_Load(int32_t type, int32_t spare) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  const std::string path = WAZA_File_Path(type);
  if (!data || path.empty()) return 0;
  // Cleared before the load so that a missing file is created from an empty table, not from
  // leftovers of an earlier one. The reference count is left to the caller.
  data->waza.clear();
  return WAZA_Table_Load(path, spare, &data->waza);
}

int32_t WAZA_Save(int32_t type) {
  // A model whose techniques are not loaded has nothing to write: its file
  // is never replaced by an empty one.
  MekaBattleData* data = LoadedData(type);
  const std::string path = WAZA_File_Path(type);
  if (!data || path.empty()) return 0;
  return WAZA_Table_Save(path, data->waza);
}

int32_t WAZA_Insert(int32_t type, int32_t index) {
  return ListInsert(WAZA_Table(type), index, kMaxRecords, NewRecord);
}

int32_t WAZA_Delete(int32_t type, int32_t index) {
  return ListDelete(WAZA_Table(type), index);
}

// Overwrites an existing technique and does not insert. The source may lie in the same table, and
// pasting a record onto itself counts as success.
int32_t WAZA_Paste(int32_t type, const WazaRecord* source, int32_t index) {
  WazaRecord* target = WAZA_Get(type, index);
  if (!target || !source) return 0;
  if (target != source) *target = *source;
  return 1;
}

// The result tells whether the save worked; the technique is added either way. With a full or
// unloaded table nothing is saved or added.
int32_t WAZA_Append(int32_t type) {
  std::vector<WazaRecord>* table = WAZA_Table(type);
  if (!table || table->size() >= kMaxRecords) return 0;
  // The file is written before the new technique exists, as the editor's
  // reload expects; what is in memory is what was written, so no reload.
  const int32_t saved = WAZA_Save(type);
  table->push_back(NewRecord());
  return saved;
}

// The limit keeps the record encodable. A single step too many would make the save of the whole
// table fail.
int32_t WAZA_Step_Insert(WazaRecord* record, int32_t index) {
  return ListInsert(record ? &record->steps : nullptr, index, kMaxSteps, NewStep);
}

int32_t WAZA_Step_Delete(WazaRecord* record, int32_t index) {
  return ListDelete(record ? &record->steps : nullptr, index);
}

int32_t WAZA_Step_Copy(WazaRecord* record, int32_t from, int32_t to) {
  return ListCopy(record ? &record->steps : nullptr, from, to);
}

int32_t WAZA_Entry_Insert(WazaStep* step, int32_t index) {
  return ListInsert(step ? &step->entries : nullptr, index, kMaxEntries, NewEntry);
}

int32_t WAZA_Entry_Delete(WazaStep* step, int32_t index) {
  return ListDelete(step ? &step->entries : nullptr, index);
}

void WAZA_Se_Load(const WazaRecord* record) {
  SeWalk(record, SE_Load);
}
void WAZA_Se_Free(const WazaRecord* record) {
  SeWalk(record, SE_Release);
}
void WAZA_Eft_Load(const WazaRecord* record) {
  EftWalk(record, [](int32_t animation) { EFT_Spr_Add(animation); });
}
void WAZA_Eft_Free(const WazaRecord* record) {
  EftWalk(record, [](int32_t animation) { EFT_Spr_Del(animation); });
}

// Techniques outside the super group are numbered in threes, with the first of each three as the
// base: 6, 7 and 8 all give 6. Super techniques and numbers outside the table are their own base.
int32_t WAZA_Base_Index_Of(int32_t type, int32_t technique) {
  const WazaRecord* record = WAZA_Get(type, technique);
  if (!record || record->group == WAZA_GROUP_SUPER) return technique;
  return technique - technique % 3;
}

// Only tasks of mecha type 0 are grouped; for others the number comes back as it is.
int32_t WAZA_Base_Index(TaskRecord* task, int32_t technique) {
  if (!task || !task->technique || task->technique->mecha_type != 0) return technique;
  return WAZA_Base_Index_Of(0, technique);
}

// The value is shared over the uses of the slot, then scaled by a tenth of the chain length plus
// 9. With a value of 10 and 2 uses, a chain of 1 gives 5 * 10 * 10 / 100 = 5 and a chain of 11
// gives 10. A share rounded down to 0 still earns 1.
int32_t WAZA_Exp_Gain(int32_t exp_value, int32_t slot_uses, int32_t chain_length) {
  const int64_t per_use = exp_value / std::max(slot_uses, 1);
  const int64_t gain = per_use * (chain_length + 9) * 10 / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(gain, 1, INT32_MAX));
}

void WAZA_Use_Book(WazaProgress* p, int32_t exp_gain) {
  if (!p) return;
  // The counts come from saves: summed wide and held at the top.
  auto add = [](int32_t a, int64_t b) { return SatInt32(a + b); };
  p->exp = add(p->exp, exp_gain);
  // Uses the count from before this use, so it must come ahead of the increment. The first use
  // earns 10 points, the second 9, the tenth and later ones 1 each; ten uses from zero make 55.
  p->use_points = add(p->use_points, std::max<int64_t>(10 - int64_t{p->use_count}, 1));
  p->use_count = add(p->use_count, 1);
}

int32_t WAZA_Loadout_Select(int32_t loadout) {
  PlayerProgress* p = PlayerProgressBlock(0);
  if (loadout < 0 || loadout >= WAZA_LOADOUTS) return 0;
  p->current_loadout = static_cast<int16_t>(loadout);
  return 1;
}

int32_t WAZA_Loadout_Put(int32_t slot, int32_t technique) {
  if (slot < 0 || slot >= WAZA_LOADOUT_SLOTS) return 0;
  CurrentLoadout(PlayerProgressBlock(0))->slots[slot] = static_cast<int16_t>(technique);
  return 1;
}

// Name, level and points come from the base technique, while the cost is that of the technique
// asked for. Each output pointer may be null, and nothing is written when 0 is returned.
int32_t WAZA_Get_Info(int32_t technique, char* name, int32_t* level, int32_t* points, int32_t* cost,
                      int32_t* effective_cost) {
  const int32_t base = WAZA_Base_Index_Of(0, technique);
  const WazaRecord* record = WAZA_Get(0, base);
  const WazaRecord* used = WAZA_Get(0, technique);
  const WazaProgress* progress = WazaProgressAt(PlayerProgressBlock(0), base);
  if (!record || !used || !progress) return 0;
  if (name) {
    // Copies the whole field, so the buffer must hold WAZA_NAME_SIZE bytes. A name without a
    // terminator loses its last byte to the one set next.
    std::memcpy(name, record->name, WAZA_NAME_SIZE);
    name[WAZA_NAME_SIZE - 1] = '\0';
  }
  if (level) *level = progress->level;
  // From level 2 on, a fixed 10000 is given in place of the stored experience.
  if (points) *points = progress->level >= 2 ? 10000 : progress->exp;
  const int32_t c = used->heat_cost;
  if (cost) *cost = c;
  // The reduction cannot push the cost below a third: a cost of 90 with a reduction of 70 gives
  // 30, not 20.
  if (effective_cost) *effective_cost = std::max(c - progress->cost_reduction, c / 3);
  return 1;
}

int32_t WAZA_Acquire(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data) return 0;
  // Later users share the table already in memory; only the first reads the file.
  if (++data->waza_refs > 1) return 1;
  if (!WAZA_File_Load(type, 0)) {
    // A failed load holds no reference, so the caller owes no release and the next acquire tries
    // the file again.
    data->waza_refs = 0;
    data->waza.clear();
    return 0;
  }
  const int32_t count = static_cast<int32_t>(data->waza.size());
  // "技DATA LOAD（%8d Byte）［メカNo.%2d:%s:技数%d］"
  DebugTrace("\x8bZDATA LOAD\x81i%8d Byte\x81j\x81m\x83\x81\x83JNo.%2d:%s:\x8bZ\x90\x94%d\x81n",
             count * WAZA_RECORD_TRACE_SIZE, type, TypeName(type), count);
  if (type == 0) {
    PlayerProgress* p = PlayerProgressBlock(0);
    // Bounded by both the table and the progress array. Only techniques without a status are
    // raised to known; statuses already reached stay.
    for (int32_t i = 0; i < std::min(count, WAZA_PROGRESS_RECORDS); ++i) {
      if (p->waza[i].status == WAZA_ST_NONE) p->waza[i].status = WAZA_ST_KNOWN;
    }
  }
  return 1;
}

// Opens an empty table without reading a file. It stands for one acquire and needs its own
// release; a type already loaded is refused so that its techniques are not lost.
int32_t WAZA_Adopt_Empty(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data || data->waza_refs > 0) return 0;
  data->waza.clear();
  data->waza_refs = 1;
  return 1;
}

// Only the last release clears the table, after which pointers and names taken from it are
// invalid.
int32_t WAZA_Release(int32_t type) {
  MekaBattleData* data = LoadedData(type);
  // A release without its acquire changes nothing.
  if (!data || --data->waza_refs > 0) return 1;
  const int32_t count = static_cast<int32_t>(data->waza.size());
  // "技DATA DEL（%8d Byte）［メカNo.%2d:%s］"
  DebugTrace("\x8bZDATA DEL\x81i%8d Byte\x81j\x81m\x83\x81\x83JNo.%2d:%s\x81n",
             count * WAZA_RECORD_TRACE_SIZE, type, TypeName(type));
  data->waza.clear();
  return 1;
}

// The text is not copied: it lives in the record and changes or vanishes with it.
const char* WAZA_Name(int32_t type, int32_t technique) {
  const WazaRecord* record = WAZA_Get(type, technique);
  if (!record) return nullptr;
  // A name filling its whole field has no terminator in the file.
  return std::memchr(record->name, 0, WAZA_NAME_SIZE) ? record->name : nullptr;
}

// Without a technique state it returns 0 and leaves both outputs as they were.
int32_t WAZA_Flash_Get(TaskRecord* task, int32_t* pattern, int32_t* counter) {
  const WazaState* w = task ? task->technique : nullptr;
  if (!w) return 0;
  if (pattern) *pattern = w->flash_pattern;
  if (counter) *counter = w->flash_counter;
  return 1;
}
void WAZA_Flash_Put(TaskRecord* task, int32_t pattern, int32_t counter) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w) return;
  // Held to the range of the signed byte, with all negative patterns folded into -1: -5 is stored
  // as -1 and 300 as 127.
  w->flash_pattern = static_cast<int8_t>(pattern < 0 ? -1 : std::min(pattern, 127));
  w->flash_counter = static_cast<int8_t>(std::clamp(counter, -128, 127));
}
// The super user's technique keeps animating while the world stands still.
int32_t WAZA_Anim_In_Stop(TaskRecord* task) {
  return task && task->technique && task->technique->super_running ? 1 : 0;
}
int32_t WAZA_Body_Height(TaskRecord* task) {
  return task && task->technique ? task->technique->body_extents[0] : 0;
}
void WAZA_Camera_Set(TaskRecord* task, TaskRecord* camera) {
  if (task && task->technique) task->technique->camera = camera;
}
// Here the task must not be null; only its technique state may be missing.
int32_t WAZA_Vertical_Speed(TaskRecord* task) {
  return task->technique ? task->technique->vertical_speed : 0;
}
int32_t WAZA_Trail_Step(TaskRecord* task) {
  const WazaState* w = task->technique;
  // The step index is checked against the running technique before use, so a task between
  // techniques or with an index outside the list gives 0.
  if (!w || !w->technique || w->current_step < 0 ||
      w->current_step >= static_cast<int32_t>(w->technique->steps.size())) {
    return 0;
  }
  return (w->technique->steps[static_cast<size_t>(w->current_step)].flags & 2) ? 1 : 0;
}
void WAZA_Trail_Clear(TaskRecord* bullet) {
  if (bullet->technique) bullet->technique->trail = nullptr;
}
void WAZA_Turn_Face(TaskRecord* task, int32_t degrees) {
  WAZA_Set_Face_Angle(task, 0, degrees);
}
