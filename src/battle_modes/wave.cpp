#include "battle_modes/wave.h"

#include "platform/pending.h"

int32_t Wave_Step() {
  PENDING();
  return 0;
}
void Wave_Set_StartKind(int32_t) {
  PENDING();
}
void Wave_Set_Slot(int32_t) {
  PENDING();
}
int32_t Wave_Get_Number() {
  PENDING();
  return 0;
}
void Wave_Reopen_Delete(int32_t) {
  PENDING();
}
void Wave_Replay_Finish() {
  PENDING();
}
