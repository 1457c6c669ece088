// Reference-counted pictures loaded from BMP members, keyed by (file system,
// name without regard to ASCII case). The keyed flag is not part of the key:
// a picture first loaded unkeyed is handed out unkeyed to a later keyed
// caller too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shell/ptr_list.h"

class ArchiveFileSystem;
class Surface;

class PictureCache {
 public:
  PictureCache();
  virtual ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // FreeAll, then an empty cache.
  void Init();
  // The shared surface with one more reference, loading it on the first
  // call; null (nothing kept) when it cannot be loaded.
  Surface* Get(ArchiveFileSystem* fs, std::string_view name, int32_t keyed);
  // One reference less; the last deletes the surface. A surface the cache
  // does not hold is ignored.
  void Release(Surface* surface);
  // Deletes every entry whatever its count.
  void FreeAll();

  int32_t Count() const { return entries_.Count(); }
  // The references of the entry holding that surface, 0 when none.
  int32_t RefCount(const Surface* surface);

 private:
  struct Entry {
    Surface* surface;
    ArchiveFileSystem* fs;
    std::string name;
    int32_t refs;
  };
  PtrList entries_;  // Entry*, owned
};

extern PictureCache* gPictureCache;
