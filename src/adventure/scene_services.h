// Scene services: music pause and resume, the current special screens.
#pragma once

#include <cstdint>

class ScreenObject;

// One current-object slot per kind of special screen object.
struct CurrentScreens {
  ScreenObject* movie;
};
extern CurrentScreens gCurrentScreens;

void PauseBgm();
void ResumeBgm();
