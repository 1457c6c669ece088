// Battle maps.
#pragma once

#include <cstdint>

void Map_Init();
