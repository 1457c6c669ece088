#include "screens/effects/effect_slots.h"

#include "adventure/run/scene_services.h"

void ForgetEffectSlot(const ScreenObject* object) {
  for (ScreenObject*& slot : gStaffRollObjects) {
    if (slot == object) slot = nullptr;
  }
}
