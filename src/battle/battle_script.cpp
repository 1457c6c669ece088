#include "battle/battle_script.h"

#include "platform/pending.h"

uint8_t BattleKind = BKIND_STORY;

void Battle_Reset() { PENDING(); }
void Battle_End() { PENDING(); }
int32_t Battle_Clock() {
  PENDING();
  return 0;
}
void Battle_Stop() { PENDING(); }
void Battle_Wait_Poll() { PENDING(); }
void Battle_Script_Resume() { PENDING(); }
