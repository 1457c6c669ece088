// The screens the adventure opens and drives through the game's screen
// table, each doing nothing (or answering 0) without its screen.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ScreenObject;

// The words the adventure hands the screens it opens through the table;
// each screen's own header names its words after these.
enum OpenedScreenWord : int32_t {
  OPENED_GAME_MENU_KIND = SCREEN_PARAM_ID,
  OPENED_SAVE_MENU_SAVING = 8,
  OPENED_REST_TIME_SOURCE = SCREEN_PARAM_ID,
};

// The game menu of kind 0, made and registered (nothing without the screen).
void CreateGameMenu();
// On the current game menu, when there is one.
void BuildGameMenuButtons(int32_t kind);
void OpenGameMenu();
// The current game menu's kind; 0 without a menu.
int32_t GameMenuKind();
// The save or load menu with parameter word 8 = `saving`; false when it
// could not be made.
bool OpenSaveMenu(int32_t saving);
// The rest-time display for a rest-time selector, made, registered and put
// in its current-object slot; false when it could not be made.
bool OpenRestTimeDisplay(int32_t selector);
// On the current detail window, when there is one.
void SetDetailWindowText(const char* text);
// 1 while a script sprite's fade runs; 0 for none.
int32_t ScriptSpriteFading(ScreenObject* sprite);
