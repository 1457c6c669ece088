// The stage challenge mode (main mode 8) and its battle modifiers.
#pragma once

#include <cstdint>

void Hell_Init();
void Hell_Enter();
int32_t Hell_Step();
