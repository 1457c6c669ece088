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
int32_t EFT_Spr_Add(int32_t) {
  PENDING();
  return 0;
}
void EFT_Spr_Del(int32_t) {
  PENDING();
}
