#include "battle_modes/hell.h"

#include <cstring>

#include "battle/battle_script.h"
#include "host/files.h"
#include "platform/byte_io.h"
#include "platform/pending.h"

HellCtrlRecord HellCtrl = {};
HellStateRecord HellState = {};
HellSaveRecord HellSave = {};

namespace {

const char kHellSavePath[] = "Save\\Hell.dat";

// The mecha kind of computer-controlled mecha.
constexpr int32_t kCpuMekaKind = 4;

// The unlock-count column of the stage table: a stage opens once the battle
// count reaches it; 0 = open from the start.
constexpr int32_t kHellStageUnlockCount[HELL_STAGE_COUNT] = {
    0,  0,  5,  0,  0,  0,  0,  0,  8,  0,  12, 15, 0,  18, 20, 20, 21, 23,
    23, 25, 25, 25, 27, 28, 30, 32, 35, 37, 40, 42, 39, 45, 47, 50, 55,
};

// Which factor of a group of four applies to this task on this slot, or -1.
int32_t MotionFactorIndex(HellTaskClass task, int32_t slot) {
  if (task.subject == HELL_SUBJECT_MEKA && (slot == 0 || slot == 3 || slot == 5)) {
    return task.kind_or_team == kCpuMekaKind ? HELL_FACTOR_CPU_MEKA : HELL_FACTOR_PLAYER_MEKA;
  }
  if (task.subject == HELL_SUBJECT_TAMA && (slot == 0 || slot == 3)) {
    return task.kind_or_team == 0 ? HELL_FACTOR_TEAM0_TAMA : HELL_FACTOR_OTHER_TAMA;
  }
  return -1;
}

bool IsCpuMeka(HellTaskClass task) {
  return task.subject == HELL_SUBJECT_MEKA && task.kind_or_team == kCpuMekaKind;
}

// Products are taken in 64 bits so that no factor can overflow; the result
// is truncated back to 32 bits as the gauges and vectors hold it.
int32_t Scale(int32_t value, int32_t factor) {
  return static_cast<int32_t>((static_cast<int64_t>(value) * factor) >> 8);
}

HellTaskClass ClassifyTask(TaskRecord*) {
  // Needs the task's category and the mecha and bullet records.
  PENDING();
  return HellTaskClass{HELL_SUBJECT_NONE, 0};
}

bool GuestIndex(int32_t type, int32_t* index) {
  if (type < HELL_GUEST_FIRST || type >= HELL_GUEST_FIRST + HELL_GUEST_COUNT) return false;
  *index = type - HELL_GUEST_FIRST;
  return true;
}

}  // namespace

bool Hell_Save_Decode(const uint8_t* data, size_t size, HellSaveRecord* out) {
  if (!data || size < HELL_SAVE_SIZE) return false;
  HellSaveRecord save = {};
  save.battle_count = GetLeS32(data);
  std::memcpy(save.stage_status, data + 4, HELL_STAGE_COUNT);
  for (int32_t i = 0; i < HELL_PORTRAIT_COUNT; ++i) {
    save.gauges[i] = static_cast<int8_t>(data[39 + i]);
  }
  std::memcpy(save.reserved, data + 45, 3);
  *out = save;
  return true;
}

void Hell_Save_Encode(const HellSaveRecord& save, uint8_t out[HELL_SAVE_SIZE]) {
  PutLe32(out, static_cast<uint32_t>(save.battle_count));
  std::memcpy(out + 4, save.stage_status, HELL_STAGE_COUNT);
  for (int32_t i = 0; i < HELL_PORTRAIT_COUNT; ++i) {
    out[39 + i] = static_cast<uint8_t>(save.gauges[i]);
  }
  std::memset(out + 45, 0, 3);
}

bool Hell_Save_Read() {
  host::File* file = host::FileOpen(kHellSavePath, host::FILE_READ);
  if (!file) return false;
  uint8_t bytes[HELL_SAVE_SIZE];
  size_t got = 0;
  while (got < sizeof bytes) {
    size_t n = host::FileRead(file, bytes + got, sizeof bytes - got);
    if (n == 0) break;
    got += n;
  }
  host::FileClose(file);
  return Hell_Save_Decode(bytes, got, &HellSave);
}

bool WriteHellSave() {
  uint8_t bytes[HELL_SAVE_SIZE];
  Hell_Save_Encode(HellSave, bytes);
  return host::WriteFileAtomic(kHellSavePath, bytes, sizeof bytes);
}

void Hell_Init() {
  HellCtrl.top_state = HELL_TOP_IDLE;
  HellCtrl.frame_counter = 0;
  HellCtrl.selected_stage = 0;
  // A short file counts as unreadable: keeping its bytes and zeroing the rest
  // would open every stage it no longer covers.
  if (Hell_Save_Read()) return;
  HellSave = HellSaveRecord{};
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
    if (kHellStageUnlockCount[i] != 0) HellSave.stage_status[i] = HELL_STAGE_LOCKED;
  }
}

void Hell_Enter() {
  PENDING();
}

int32_t Hell_Step() {
  PENDING();
  return 0;
}

int32_t Hell_Guest_Claim(int32_t type) {
  int32_t i = 0;
  if (!GuestIndex(type, &i) || HellState.guest_flags[i]) return 0;
  HellState.guest_flags[i] = 1;
  return 1;
}

int32_t Hell_Guest_Release(int32_t type) {
  int32_t i = 0;
  if (!GuestIndex(type, &i) || !HellState.guest_flags[i]) return 0;
  HellState.guest_flags[i] = 0;
  return 1;
}

int32_t Hell_Apply_Motion(uint8_t battle_kind, HellTaskClass task, int32_t slot,
                          const int32_t factors[4], int32_t value) {
  if (battle_kind != BKIND_HELL) return value;
  int32_t index = MotionFactorIndex(task, slot);
  if (index < 0) return value;
  return Scale(value, factors[index]);
}

int32_t Hell_Apply_Heat(uint8_t battle_kind, HellTaskClass task, int32_t divisor, int32_t amount) {
  if (battle_kind != BKIND_HELL || !IsCpuMeka(task) || amount <= 0) return amount;
  // The record is zero from the battle start until the stage set-up copies
  // the divisor in; a divisor of 0 or less leaves the amount as it is.
  if (divisor <= 0) return amount;
  return amount / divisor;
}

int32_t Hell_Apply_Force(uint8_t battle_kind, HellTaskClass task, int32_t factor, int32_t amount) {
  if (battle_kind != BKIND_HELL || !IsCpuMeka(task)) return amount;
  return static_cast<int32_t>(static_cast<int64_t>(amount) * factor);
}

void Hell_Mod_Speed(TaskRecord* task, int32_t slot, int32_t* value) {
  if (!value || BattleKind != BKIND_HELL) return;
  *value = Hell_Apply_Motion(BattleKind, ClassifyTask(task), slot, HellState.speed_factors, *value);
}

void Hell_Mod_Vertical(TaskRecord* task, int32_t slot, int32_t* value) {
  if (!value || BattleKind != BKIND_HELL) return;
  *value =
      Hell_Apply_Motion(BattleKind, ClassifyTask(task), slot, HellState.vertical_factors, *value);
}

void Hell_Mod_Heat(TaskRecord* task, int32_t* amount) {
  if (!amount || BattleKind != BKIND_HELL) return;
  *amount = Hell_Apply_Heat(BattleKind, ClassifyTask(task), HellState.heat_divisor, *amount);
}

void Hell_Mod_Force(TaskRecord* task, int32_t* amount) {
  if (!amount || BattleKind != BKIND_HELL) return;
  *amount = Hell_Apply_Force(BattleKind, ClassifyTask(task), HellState.force_factor, *amount);
}
