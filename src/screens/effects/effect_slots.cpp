/*
 * Clears an object's entries in the shared effect slot array.
 */
#include "screens/effects/effect_slots.h"

#include "adventure/gfx/screen_slots.h"

void ForgetEffectSlot(const ScreenObject* object) {
  for (ScreenObject*& slot : gStaffRollObjects) {
    if (slot == object) slot = nullptr;
  }
}
