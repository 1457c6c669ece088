#include "battle/progress.h"

#include "platform/pending.h"

PlayerProgress* PlayerProgressBlock(int32_t) {
  PENDING();
  return nullptr;
}
void ResetPlayerProgress(PlayerProgress*) { PENDING(); }
int32_t SetWazaStatus(PlayerProgress*, int32_t, uint8_t) {
  PENDING();
  return 0;
}
