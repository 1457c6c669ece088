/*
 * Creates each global only where its pointer is null, so a repeated call keeps what exists, and
 * deletes them users first. The .ani cache is built on the picture cache, so it is made after it
 * and goes before it. Each pointer is nulled after its delete, so a second teardown frees nothing
 * twice and a later create starts afresh.
 */
#include "adventure/run/adv_kernel.h"

#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/cell_font.h"

int32_t AdvKernelCreate() {
  if (!gBackBuffer) gBackBuffer = NewBackBufferSurface();
  if (!gPictureCache) gPictureCache = new PictureCache;
  if (!gAniCache) gAniCache = new AniCache(gPictureCache);
  if (!gScreenObjects) gScreenObjects = new ScreenObjectManager;
  return 1;
}

void AdvKernelDestroy() {
  // Objects first: their Destroy gives sets and pictures back to the caches.
  delete gScreenObjects;
  gScreenObjects = nullptr;
  delete gCellFont16;
  gCellFont16 = nullptr;
  delete gCellFont8;
  gCellFont8 = nullptr;
  delete gAniCache;
  gAniCache = nullptr;
  delete gPictureCache;
  gPictureCache = nullptr;
  delete gBackBuffer;
  gBackBuffer = nullptr;
  gCurrentScreens = {};
}
