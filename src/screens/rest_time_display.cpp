/*
 * Runs PENDING() and hands back null, so no rest-time display appears.
 */
#include "screens/rest_time_display.h"

#include "platform/pending.h"

RestTimeDisplay* NewRestTimeDisplay() {
  PENDING();
  return nullptr;
}
