/*
 * Runs PENDING() and hands back null, so no replay menu opens.
 */
#include "screens/replay_menu.h"

#include "platform/pending.h"

ReplayMenu* NewReplayMenu() {
  PENDING();
  return nullptr;
}
