// The life of the adventure side's shared objects that every screen object
// reaches: the back-buffer surface (gBackBuffer), the .ani cache with the
// picture cache it owns (gAniCache, gPictureCache), the screen-object
// manager (gScreenObjects), the two cell fonts and the current-object slots
// (gCurrentScreens). Each is declared beside its class. The start-up creates
// them and the shut-down deletes them; tests make and drop them through the
// same two calls, so each test starts clean.
#pragma once

#include <cstdint>

// Makes whichever of the back-buffer surface, the .ani cache (with the
// picture cache) and the screen-object manager does not exist yet. 1.
int32_t AdvKernelCreate();
// Deletes the screen objects (queued ones too) first, then the cell fonts,
// the caches and the back-buffer surface, and empties the current-object
// slots.
void AdvKernelDestroy();
