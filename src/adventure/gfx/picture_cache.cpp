/*
 * Shares one surface among callers asking for the same picture, through a linear search of counted
 * entries. Each successful Get needs one matching Release, as the surface is deleted when its
 * count reaches 0. The walks use the list's own cursor, so one must not be started inside another.
 */
#include "adventure/gfx/picture_cache.h"

#include "adventure/gfx/surface.h"
#include "platform/formats/archive.h"

PictureCache* gPictureCache = nullptr;

PictureCache::PictureCache() {
  Init();
}

PictureCache::~PictureCache() {
  FreeAll();
}

void PictureCache::Init() {
  FreeAll();
}

Surface* PictureCache::Get(ArchiveFileSystem* fs, std::string_view name, int32_t keyed) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->fs == fs && ArchiveNameEquals(e->name, name)) {
      ++e->refs;
      return e->surface;
    }
  }
  auto* surface = new Surface;
  // An entry is made only after a successful load, so a picture that failed is tried again on the
  // next call.
  if (!surface->LoadBmp(fs, name, keyed)) {
    delete surface;
    return nullptr;
  }
  // The count starts at 1 for this caller: after a second Get it is 2, and the second Release
  // deletes the surface.
  entries_.Append(new Entry{surface, fs, std::string(name), 1});
  return surface;
}

void PictureCache::Release(Surface* surface) {
  if (!surface) return;
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->surface != surface) continue;
    if (--e->refs <= 0) {
      entries_.RemoveCurrent();
      delete e->surface;
      delete e;
    }
    return;
  }
}

void PictureCache::FreeAll() {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    // Counts are ignored here, so surface pointers that callers still hold must not be used
    // afterwards.
    delete e->surface;
    delete e;
  }
  entries_.Clear();
}

int32_t PictureCache::RefCount(const Surface* surface) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->surface == surface) return e->refs;
  }
  return 0;
}
