// The battle side's bitmap fonts.
#pragma once

#include <cstdint>

void FONT_Init();
int32_t FONT_Load(int32_t slot, const char* path);
void FONT_Reset();
