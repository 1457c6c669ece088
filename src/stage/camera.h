// Battle cameras.
#pragma once

#include <cstdint>

void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects);
