// The current-object slots and the object tables: where the special screen
// objects (the background, the running effect, each screen), the message
// windows, their texts and faces, the stands and the script's sprites are
// found while they live.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class MessageWindow;
class TextLayout;

// One current-object slot per kind of special screen object: the object
// fills its slot when it is created and clears it when it goes.
struct CurrentScreens {
  ScreenObject* face_icon;  // the speaker face shown by the text layout
  ScreenObject* visual;     // the background layer
  ScreenObject* effect;     // the running transition effect
  ScreenObject* game_menu;
  ScreenObject* save_menu;  // save/load or replay menu
  ScreenObject* choice_menu;
  ScreenObject* backlog_screen;
  ScreenObject* scenario_map;
  ScreenObject* options_screen;
  ScreenObject* chapter_screen;
  ScreenObject* skill_up_screen;
  ScreenObject* ranking_screen;
  ScreenObject* equipment_screen;
  ScreenObject* cg_gallery;
  ScreenObject* scene_gallery;
  ScreenObject* sound_mode;
  ScreenObject* demo_logo;
  ScreenObject* database;
  ScreenObject* confirmation;
  ScreenObject* movie;
  ScreenObject* caption_box;
  ScreenObject* detail_window;
  ScreenObject* push_start;
  ScreenObject* game_over_banner;
  ScreenObject* rest_time;
};
extern CurrentScreens gCurrentScreens;

constexpr int32_t MESSAGE_WINDOW_COUNT = 16;
constexpr int32_t STAND_SLOT_COUNT = 5;
constexpr int32_t SCRIPT_SPRITE_COUNT = 128;
constexpr int32_t STAFF_ROLL_COUNT = 16;

extern MessageWindow* gMessageWindows[MESSAGE_WINDOW_COUNT];
extern TextLayout* gWindowTexts[MESSAGE_WINDOW_COUNT];
extern ScreenObject* gFaceIcons[MESSAGE_WINDOW_COUNT];
extern ScreenObject* gStandSlots[STAND_SLOT_COUNT];
extern ScreenObject* gScriptSprites[SCRIPT_SPRITE_COUNT];
extern ScreenObject* gStaffRollObjects[STAFF_ROLL_COUNT];

// Empties every slot and object table (the start-up's first step).
void ClearSceneTables();
