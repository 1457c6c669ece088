/*
 * Defines the shared current-screen slots, zero-initialised so they start null.
 */
#include "adventure/scene_services.h"

#include "platform/pending.h"

CurrentScreens gCurrentScreens = {};

void PauseBgm() { PENDING(); }
void ResumeBgm() { PENDING(); }
