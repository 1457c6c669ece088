/*
 * Defines the adventure side's three entry points; AdvStartup answers 0.
 */
#include "adventure/adv_startup.h"

#include "platform/pending.h"

int32_t AdvStartup() {
  PENDING();
  return 0;
}
void AdvShutdown() { PENDING(); }
void AdvFrameUpdate() { PENDING(); }
