// The script effects kept in gStaffRollObjects (the effect slots of script
// commands 129 and 130).
#pragma once

class ScreenObject;

// Empties every slot that still holds the object. Each slotted effect calls
// it from its Destroy: an effect that removes itself (a staff-roll line that
// scrolled away, one killed by a scene reset) must not leave a slot through
// which a later command would reach freed memory.
void ForgetEffectSlot(const ScreenObject* object);
