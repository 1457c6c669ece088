#include "battle/tama.h"

#include <algorithm>

#include "battle/record_list.h"
#include "platform/pending.h"
#include "platform/util.h"

std::vector<TamaRecord> TamaTable;

namespace {

constexpr size_t kMaxRecords = 32767;

std::string TablePath() {
  return MakePath("%s", TAMA_FILE);
}

int32_t TraceSize() {
  return static_cast<int32_t>(TamaTable.size()) * WAZA_RECORD_TRACE_SIZE;
}

}  // namespace

const TamaRecord* TAMA_Get(int32_t bullet) {
  return ListHas(TamaTable, bullet) ? &TamaTable[static_cast<size_t>(bullet)] : nullptr;
}

int32_t TAMA_Load(int32_t spare) {
  if (!WAZA_Table_Load(TablePath(), spare, &TamaTable)) return 0;
  // "弾DATA LOAD（%8d Byte）"
  DebugTrace("\x92\x65\x44\x41TA LOAD\x81i%8d Byte\x81j", TraceSize());
  return 1;
}

int32_t TAMA_Save() {
  return WAZA_Table_Save(TablePath(), TamaTable);
}

int32_t TAMA_Release() {
  // "弾DATA DEL（%8d Byte）"
  DebugTrace("\x92\x65\x44\x41TA DEL\x81i%8d Byte\x81j", TraceSize());
  TamaTable.clear();
  return 1;
}

int32_t TAMA_Insert(int32_t index) {
  return ListInsert(&TamaTable, index, kMaxRecords, [] {
    TamaRecord record;
    WAZA_Record_Init(&record);
    return record;
  });
}

int32_t TAMA_Remove(int32_t index) {
  return ListDelete(&TamaTable, index);
}

int32_t TAMA_Copy(int32_t from, int32_t to) {
  return ListCopy(&TamaTable, from, to);
}

int32_t TAMA_Append() {
  if (TamaTable.size() >= kMaxRecords) return 0;
  const int32_t saved = TAMA_Save();
  TamaRecord record;
  WAZA_Record_Init(&record);
  TamaTable.push_back(std::move(record));
  return saved;
}
void TAMA_Fire_Setup(TaskRecord*) {
  PENDING();
}
void TAMA_Laser_Setup(TaskRecord*) {
  PENDING();
}
void TAMA_Fire_Tick(TaskRecord*) {
  PENDING();
}
void TAMA_Laser_Tick(TaskRecord*) {
  PENDING();
}
void TAMA_End(TaskRecord*) {
  PENDING();
}
void TAMA_Laser_Calc(TaskRecord*) {
  PENDING();
}
void TAMA_Wave_Calc(TaskRecord*) {
  PENDING();
}

void TAMA_Hit_Notice(TaskRecord*, int32_t) {
  PENDING();
}
