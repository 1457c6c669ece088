/*
 * NewGameMenu returns null, so callers have no menu to register.
 */
#include "screens/game_menu.h"

#include "platform/pending.h"

GameMenu* NewGameMenu() {
  PENDING();
  return nullptr;
}

void GameMenu::BuildButtons(int32_t) {
  PENDING();
}

void GameMenu::Open() {
  PENDING();
}
