/*
 * Answers a request for a menu with PENDING() and null.
 */
#include "screens/choice_menu.h"

#include "platform/pending.h"

ChoiceMenu* NewChoiceMenu() {
  PENDING();
  return nullptr;
}
