#include "battle/meka.h"

#include "platform/pending.h"

// The rows are the game's content, filled in with the models.
MekaType MekaTypeTable[MEKA_TYPE_COUNT];

namespace {

MekaBattleData g_battle_data[MEKA_TYPE_COUNT];

}  // namespace

MekaBattleData* MEKA_Battle_Data(int32_t type) {
  if (type < 0 || type >= MEKA_TYPE_COUNT) return nullptr;
  return &g_battle_data[type];
}

void MEKA_Battle_Data_Clear() {
  for (MekaBattleData& d : g_battle_data) d = MekaBattleData{};
}

const char* MEKA_File_Stem(int32_t type) {
  if (type < 0 || type >= MEKA_TYPE_COUNT) return nullptr;
  const char* stem = MekaTypeTable[type].file_stem;
  // The table is the game's own; a stem not terminated inside its field is
  // taken as none.
  for (int32_t i = 0; i < MEKA_NAME_SIZE; ++i) {
    if (stem[i] == '\0') return i > 0 ? stem : nullptr;
  }
  return nullptr;
}

void MEKA_Init() {
  PENDING();
}
void MEKA_Dist_Update() {
  PENDING();
}
MekaActor* MEKA_Live_Actor(int32_t) {
  PENDING();
  return nullptr;
}

int32_t MEKA_Enter_Idle(TaskRecord*, int32_t, int32_t) {
  return 0;
}
int32_t MEKA_Motion_State(TaskRecord*) {
  PENDING();
  return -1;
}
