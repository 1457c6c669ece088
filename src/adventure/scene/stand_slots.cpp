/*
 * Works on the stand slots from outside the images, through the ScreenObject interface alone.
 */
#include "adventure/scene/stand_slots.h"

#include "adventure/gfx/screen_object.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"

void FinishStandFadeIn() {
  for (ScreenObject* stand : gStandSlots) {
    // State 0 is STAND_FADING_IN and 1 is STAND_SHOWN; images closing or changing pose are left to
    // run.
    if (stand && stand->state == 0) {
      stand->state = 1;
      stand->counter = 256;
    }
  }
}

int32_t RemoveStandSlot(int32_t slot) {
  if (slot < 0 || slot >= STAND_SLOT_COUNT || !gStandSlots[slot]) return 0;
  ScreenObject* stand = gStandSlots[slot];
  if (!gCurrentScreens.visual && gGameContext && gGameContext->fill_mode) {
    stand->Kill();
  } else {
    stand->Close();
  }
  if (gGameContext) gGameContext->stand[slot] = -1;
  return 1;
}
