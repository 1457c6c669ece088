/*
 * Holds the skip flag, initially off, and reports the wait kind as WAIT_IDLE.
 */
#include "adventure/scheduler.h"

#include "platform/pending.h"

int32_t gSkipActive = 0;

void SetWaitKind(int32_t) { PENDING(); }
int32_t GetWaitKind() {
  PENDING();
  return WAIT_IDLE;
}
