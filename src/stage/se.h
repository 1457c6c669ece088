// The sound-effect table.
#pragma once

#include <cstdint>

int32_t SE_Init();
void SE_Set_Stream_Volume(int32_t volume);
void SE_Set_Volume(int32_t volume);
void SE_Release_All();
void SE_Ch_Update();
