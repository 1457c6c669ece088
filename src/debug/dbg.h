// The debug overlay, switches and hot keys.
#pragma once

#include <cstdint>

void DBG_Init();
int32_t DBG_Release();
void DBG_Release_Sheet();
int32_t DBG_Keys();
int32_t DBG_Switch_Get(int32_t index);
