#include "battle/secnt.h"

#include "platform/pending.h"

int32_t sECNT_Start(int32_t) {
  PENDING();
  return 0;
}
int32_t sECNT_Delete() {
  PENDING();
  return 0;
}
int32_t sECNT_Time_Reset() {
  PENDING();
  return 0;
}
int32_t sECNT_SetEnm(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
