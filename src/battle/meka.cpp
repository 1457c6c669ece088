#include "battle/meka.h"

#include "platform/pending.h"

void MEKA_Init() { PENDING(); }
void MEKA_Dist_Update() { PENDING(); }
MekaActor* MEKA_Live_Actor(int32_t) {
  PENDING();
  return nullptr;
}
