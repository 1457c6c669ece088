#include "battle/replay.h"

#include "platform/pending.h"

int32_t Replay_Clear() {
  PENDING();
  return 0;
}
int32_t Replay_Load(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Replay_Wave_Get() {
  PENDING();
  return 0;
}
