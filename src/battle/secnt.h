// The encounter spawner: enemies scheduled by the script appear during a
// fight.
#pragma once

#include <cstdint>

int32_t sECNT_Start(int32_t repeat);
int32_t sECNT_Delete();
int32_t sECNT_Time_Reset();
int32_t sECNT_SetEnm(int32_t time, int32_t most_alive, int32_t team, int32_t type, int32_t z,
                     int32_t level, int32_t bars);
