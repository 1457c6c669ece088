/*
 * Keeps pictures loaded by holding one cache reference for each successful preload until
 * ClearPreloads gives them back.
 */
#include "adventure/gfx/picture_preloads.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/ptr_list.h"

PtrList* gPreloadList = nullptr;

void PreloadPicture(const char* name, int32_t keyed) {
  if (!gPreloadList || !gPictureCache) return;
  if (Surface* picture = gPictureCache->Get(gMainFileSystem, name, keyed)) {
    // A picture preloaded twice is listed twice, which matches the two references ClearPreloads
    // has to release.
    gPreloadList->Append(picture);
  }
}

void ClearPreloads() {
  if (!gPreloadList) return;
  for (void* p = gPreloadList->First(); p; p = gPreloadList->Next()) {
    if (gPictureCache) gPictureCache->Release(static_cast<Surface*>(p));
  }
  gPreloadList->Clear();
}
