/*
 * Runs PENDING() and hands back null, so no push-start object exists.
 */
#include "screens/push_start_effect.h"

#include "platform/pending.h"

PushStartEffect* NewPushStartEffect() {
  PENDING();
  return nullptr;
}
