#include "battle_modes/meka_list.h"

#include "battle_modes/bat_menu.h"
#include "platform/app.h"
#include "platform/pending.h"
#include "stage/evr.h"
#include "stage/task.h"

namespace {

// The list's window is not built yet: asked to open, it is gone at once.
int32_t BuildList() {
  PENDING();
  BatMenuState.meka_list.state = MEKA_LIST_CLOSED;
  return 1;
}

}  // namespace

int32_t BatMenu_MekaPanel_Dispatch() {
  switch (BatMenuState.meka_list.state) {
    case MEKA_LIST_OPEN:
      return BuildList();
    default:
      return 0;
  }
}

int32_t BatMenu_MekaPanel_Open() {
  TaskRecord* panel = BatMenuState.meka_list.panel;
  if (panel && panel->live) return 0;
  BatMenuState.meka_list.state = MEKA_LIST_OPEN;
  return 1;
}

int32_t BatMenu_MekaPanel_Input() {
  EVR_Hit_Test(MouseX, MouseY);
  EVR_Update();
  EVR_Input(GamePad, MouseButtonState);
  return BatMenu_MekaPanel_Dispatch();
}
