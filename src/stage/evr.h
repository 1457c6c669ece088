// Event ranges: clickable screen rectangles of the battle-side menus.
#pragma once

#include <cstdint>

#include "platform/input.h"

void EVR_Init();
void EVR_Hit_Test(int32_t mouse_x, int32_t mouse_y);
void EVR_Update();
void EVR_Input(VirtualPad pad, int32_t mouse_x, int32_t mouse_y, uint32_t mouse_buttons);
