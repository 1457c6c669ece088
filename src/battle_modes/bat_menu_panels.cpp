// The technique and command lists of the battle preparation menu, still to
// come: neither opens, so their dispatchers have nothing to run.
#include "battle_modes/bat_menu.h"
#include "platform/pending.h"

int32_t BatMenu_WazaPanel_Dispatch() {
  PENDING();
  return 0;
}

int32_t BatMenu_CommandPanel_Dispatch() {
  PENDING();
  return 0;
}
