// The battle side of the scenario script: battle kinds, the clock, waits.
#pragma once

#include <cstdint>

enum BattleKindValue : uint8_t {
  BKIND_STORY = 0,
  BKIND_SCRIPT = 1,
  BKIND_STAGE = 2,
  BKIND_PRACTICE = 3,
  BKIND_WAVE = 5,
  BKIND_REPLAY = 6,
  BKIND_HELL = 7,
};

extern uint8_t BattleKind;

void Battle_Reset();
void Battle_End();
// 1 when the fight has ended this frame.
int32_t Battle_Clock();
void Battle_Stop();
void Battle_Wait_Poll();
void Battle_Script_Resume();
