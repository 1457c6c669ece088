#include "battle_modes/hell.h"

#include "platform/pending.h"

void Hell_Init() { PENDING(); }
void Hell_Enter() { PENDING(); }
int32_t Hell_Step() {
  PENDING();
  return 0;
}
