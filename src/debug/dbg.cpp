#include "debug/dbg.h"

#include "platform/pending.h"

void DBG_Init() { PENDING(); }
int32_t DBG_Release() {
  PENDING();
  return 0;
}
void DBG_Release_Sheet() { PENDING(); }
int32_t DBG_Keys() {
  PENDING();
  return 0;
}
int32_t DBG_Switch_Get(int32_t) {
  PENDING();
  return 0;
}
