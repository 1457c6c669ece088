// What the adventure's frame update works out from this frame's input and
// the screen shake, for the screens and the scene.
#pragma once

#include <cstdint>

// Requests made by this frame's input.
extern int32_t gMenuRequest;
extern int32_t gBacklogRequest;
// 1 in a frame in which the mouse moved within the screen.
extern int32_t gMouseMoved;
// The screen shake of this frame.
extern int32_t gShakeX;
extern int32_t gShakeY;
