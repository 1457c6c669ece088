// The skill-up screen over the dimmed battle picture.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered screen for AddScreenObject; null when it cannot be
// made, and the skill-up step then hands back without waiting for it.
ScreenObject* NewSkillUpScreen();
