// Reference-counted animation sets by (file system, name without regard to
// ASCII case). The cache owns the picture cache through which the sets'
// pictures are loaded; the game's one instance, gAniCache, owns
// gPictureCache.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "adventure/gfx/ani_set.h"
#include "platform/shell/ptr_list.h"

class ArchiveFileSystem;
class PictureCache;

class AniCache {
 public:
  // With a picture cache of its own.
  AniCache();
  // With the caller's picture cache, which the caller keeps and deletes
  // after this cache.
  explicit AniCache(PictureCache* pictures);
  virtual ~AniCache();
  AniCache(const AniCache&) = delete;
  AniCache& operator=(const AniCache&) = delete;

  // The shared set with one more reference, loading it (and its picture,
  // with the keyed flag) on the first call. Null, keeping nothing, when the
  // member is missing or no .ani file or its picture cannot be loaded.
  AniSet* Get(ArchiveFileSystem* fs, std::string_view name, int32_t keyed);
  // One reference less; the last releases the picture and deletes the set.
  // A set the cache does not hold is ignored.
  void Release(AniSet* set);
  // FreeAll, then an empty cache (with a new picture cache when it owns
  // one).
  void Init();
  // Releases every picture and deletes every set, then an owned picture
  // cache.
  void FreeAll();

  PictureCache* Pictures() const { return pictures_; }
  int32_t Count() const { return entries_.Count(); }
  // The references of the entry holding that set, 0 when none.
  int32_t RefCount(const AniSet* set);

 private:
  struct Entry {
    AniSet* set;
    ArchiveFileSystem* fs;
    std::string name;
    int32_t refs;
  };
  PtrList entries_;  // Entry*, owned
  PictureCache* pictures_ = nullptr;
  bool owns_pictures_ = true;
};

extern AniCache* gAniCache;
