/*
 * Holds the global pointers through which live screen objects, message windows and their texts are
 * found, and empties them by writing null, which deletes nothing and so leaves the objects
 * themselves to their owner.
 */
#include "adventure/gfx/screen_slots.h"

CurrentScreens gCurrentScreens = {};
MessageWindow* gMessageWindows[MESSAGE_WINDOW_COUNT];
TextLayout* gWindowTexts[MESSAGE_WINDOW_COUNT];
ScreenObject* gFaceIcons[MESSAGE_WINDOW_COUNT];
ScreenObject* gStandSlots[STAND_SLOT_COUNT];
ScreenObject* gScriptSprites[SCRIPT_SPRITE_COUNT];
ScreenObject* gStaffRollObjects[STAFF_ROLL_COUNT];

void ClearSceneTables() {
  gCurrentScreens = {};
  for (auto& w : gMessageWindows) w = nullptr;
  for (auto& t : gWindowTexts) t = nullptr;
  for (auto& f : gFaceIcons) f = nullptr;
  for (auto& s : gStandSlots) s = nullptr;
  for (auto& s : gScriptSprites) s = nullptr;
  for (auto& s : gStaffRollObjects) s = nullptr;
}
