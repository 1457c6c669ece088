// The battle preparation menu (main mode 3) and its staged and practice scenes.
#pragma once

#include <cstdint>

extern int32_t BatMenuWazaSel;

void BatMenu_Exec();
void BatMenu_Reset();
int32_t BatMenu_Stage_Enter();
int32_t BatMenu_Stage_Leave();
void BatMenu_Practice_Open();
void BatMenu_Practice_Close();
int32_t BatMenu_Practice_Input();
