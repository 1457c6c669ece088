#include "battle_modes/bat_menu.h"

#include "platform/pending.h"

int32_t BatMenuWazaSel = -1;

void BatMenu_Exec() {
  PENDING();
}
void BatMenu_Reset() {
  PENDING();
}
int32_t BatMenu_Stage_Enter() {
  PENDING();
  return 0;
}
int32_t BatMenu_Stage_Leave() {
  PENDING();
  return 0;
}
void BatMenu_Practice_Open() {
  PENDING();
}
void BatMenu_Practice_Close() {
  PENDING();
}
int32_t BatMenu_Practice_Input() {
  PENDING();
  return 0;
}
