/*
 * Forwards requests for menus and other screens to a table of hooks, so the callers need not know
 * the concrete classes. The openers fill a zeroed parameter block, make the object through its
 * hook and register it, which runs its Create at once. The other calls go to a current or given
 * object, and only when both it and its hook are present.
 */
#include "adventure/gfx/screen_hooks.h"

#include "adventure/base/adv_hooks.h"
#include "adventure/gfx/screen_object.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"

void CreateGameMenu() {
  if (!gAdvScreenHooks.new_game_menu) return;
  ScreenObjectParams p{};
  p.words[OPENED_GAME_MENU_KIND] = 0;
  RegisterScreen(gAdvScreenHooks.new_game_menu(), &p);
}

void BuildGameMenuButtons(int32_t kind) {
  if (gCurrentScreens.game_menu && gAdvScreenHooks.game_menu_build_buttons) {
    gAdvScreenHooks.game_menu_build_buttons(gCurrentScreens.game_menu, kind);
  }
}

void OpenGameMenu() {
  if (gCurrentScreens.game_menu && gAdvScreenHooks.game_menu_open) {
    gAdvScreenHooks.game_menu_open(gCurrentScreens.game_menu);
  }
}

int32_t GameMenuKind() {
  // 0 is also the kind CreateGameMenu asks for, so this answer alone does not show that there is
  // no menu.
  if (!gCurrentScreens.game_menu || !gAdvScreenHooks.game_menu_kind) return 0;
  return gAdvScreenHooks.game_menu_kind(gCurrentScreens.game_menu);
}

bool OpenSaveMenu(int32_t saving) {
  if (!gAdvScreenHooks.new_save_menu) return false;
  ScreenObjectParams p{};
  p.words[OPENED_SAVE_MENU_SAVING] = saving;
  // False also covers a hook that returned null and a missing manager; in the second case
  // registration has already deleted the object.
  return RegisterScreen(gAdvScreenHooks.new_save_menu(), &p);
}

bool OpenRestTimeDisplay(int32_t selector) {
  if (!gAdvScreenHooks.new_rest_time_display) return false;
  ScreenObjectParams p{};
  p.words[OPENED_REST_TIME_SOURCE] = selector;
  ScreenObject* display = gAdvScreenHooks.new_rest_time_display();
  if (!RegisterScreen(display, &p)) return false;
  // The slot is set only after registration succeeds: on failure the object may already be
  // deleted, and the slot would point at freed memory.
  gCurrentScreens.rest_time = display;
  return true;
}

void SetDetailWindowText(const char* text) {
  if (gCurrentScreens.detail_window && gAdvScreenHooks.detail_window_set_text) {
    gAdvScreenHooks.detail_window_set_text(gCurrentScreens.detail_window, text);
  }
}

int32_t ScriptSpriteFading(ScreenObject* sprite) {
  return sprite && gAdvScreenHooks.script_sprite_fading
             ? gAdvScreenHooks.script_sprite_fading(sprite)
             : 0;
}
