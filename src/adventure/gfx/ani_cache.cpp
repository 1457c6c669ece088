/*
 * Shares loaded animation sets through a linear list of counted entries. Get finds or loads a set,
 * and each Get needs one Release. A set only borrows its picture, so the cache pairs every picture
 * it gets with a release of its own.
 */
#include "adventure/gfx/ani_cache.h"

#include "adventure/gfx/picture_cache.h"
#include "platform/formats/archive.h"
#include "platform/formats/file_stream.h"

AniCache* gAniCache = nullptr;

AniCache::AniCache() {
  Init();
}

AniCache::AniCache(PictureCache* pictures) : pictures_(pictures), owns_pictures_(false) {}

AniCache::~AniCache() {
  FreeAll();
}

void AniCache::Init() {
  FreeAll();
  if (!owns_pictures_) return;
  pictures_ = new PictureCache;
  // FreeAll may have nulled the global, so a repeated Init of the game's instance publishes the
  // new cache here.
  if (gAniCache == this) gPictureCache = pictures_;
}

void AniCache::FreeAll() {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    // The picture pointer is read from the set, so this comes before the delete.
    if (pictures_) pictures_->Release(e->set->Picture());
    delete e->set;
    delete e;
  }
  entries_.Clear();
  if (!owns_pictures_) return;
  if (gPictureCache == pictures_) gPictureCache = nullptr;
  delete pictures_;
  pictures_ = nullptr;
}

AniSet* AniCache::Get(ArchiveFileSystem* fs, std::string_view name, int32_t keyed) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->fs == fs && ArchiveNameEquals(e->name, name)) {
      // A hit ignores keyed: the picture stays as the first load made it.
      ++e->refs;
      return e->set;
    }
  }
  if (!fs || !pictures_) return nullptr;
  std::string picture_name;
  {
    // The header is read first because Load needs the picture it names. The scope closes this
    // stream before Load opens the member again.
    FileStream stream;
    if (!stream.OpenMember(fs, name)) return nullptr;
    if (!ReadAniHeader(&stream, &picture_name, nullptr, nullptr)) return nullptr;
  }
  Surface* picture = pictures_->Get(fs, picture_name, keyed);
  auto* set = new AniSet;
  if (!set->Load(fs, name, picture)) {
    delete set;
    pictures_->Release(picture);
    return nullptr;
  }
  entries_.Append(new Entry{set, fs, std::string(name), 1});
  return set;
}

void AniCache::Release(AniSet* set) {
  if (!set) return;
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->set != set) continue;
    if (--e->refs <= 0) {
      entries_.RemoveCurrent();
      if (pictures_) pictures_->Release(set->Picture());
      delete set;
      delete e;
    }
    return;
  }
}

int32_t AniCache::RefCount(const AniSet* set) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    auto* e = static_cast<Entry*>(p);
    if (e->set == set) return e->refs;
  }
  return 0;
}
