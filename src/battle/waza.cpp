#include "battle/waza.h"

#include "platform/pending.h"

int32_t WAZA_Acquire(int32_t) {
  PENDING();
  return 0;
}
int32_t WAZA_Release(int32_t) {
  PENDING();
  return 1;
}
const char* WAZA_Name(int32_t, int32_t) {
  PENDING();
  return nullptr;
}
