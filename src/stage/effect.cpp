#include "stage/effect.h"

#include "platform/pending.h"

int32_t EFT_Init() {
  PENDING();
  return 0;
}
void EFT_Release() {
  PENDING();
}
void EFT_Anim_Ended(TaskRecord*) {
  PENDING();
}
