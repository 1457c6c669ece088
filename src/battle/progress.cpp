#include "battle/progress.h"

#include "platform/pending.h"

PlayerProgress* PlayerProgressBlock(int32_t) {
  PENDING();
  return nullptr;
}
void ResetPlayerProgress(PlayerProgress*) { PENDING(); }
