/*
 * Runs PENDING() and hands back null, so no save menu opens.
 */
#include "screens/save_menu.h"

#include "platform/pending.h"

SaveMenu* NewSaveMenu() {
  PENDING();
  return nullptr;
}
