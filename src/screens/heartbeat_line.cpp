/*
 * NewHeartbeatLine returns null, so callers have no line to register.
 */
#include "screens/heartbeat_line.h"

#include "platform/pending.h"

HeartbeatLine* NewHeartbeatLine() {
  PENDING();
  return nullptr;
}
