/*
 * Provides zeroed storage for the shared per-frame input and shake values.
 */
#include "adventure/base/frame_input.h"

int32_t gMenuRequest = 0;
int32_t gBacklogRequest = 0;
int32_t gMouseMoved = 0;
int32_t gShakeX = 0;
int32_t gShakeY = 0;
