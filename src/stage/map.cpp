#include "stage/map.h"

#include "platform/pending.h"

void Map_Init() { PENDING(); }
