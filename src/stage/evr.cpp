#include "stage/evr.h"

#include "platform/pending.h"

void EVR_Init() { PENDING(); }
void EVR_Hit_Test(int32_t, int32_t) { PENDING(); }
void EVR_Update() { PENDING(); }
void EVR_Input(VirtualPad, int32_t, int32_t, uint32_t) { PENDING(); }
