/*
 * Keeps one loaded buffer per file system and member name and counts its users. Get either raises
 * the count of a matching entry or loads a new one, and Release undoes one Get. The cache owns the
 * buffers, so callers hand them back through Release instead of deleting them.
 */
#include "platform/sound/sound_cache.h"

#include "host/audio.h"
#include "platform/formats/archive.h"
#include "platform/sound/sound_buffer.h"

SoundCache::SoundCache() {
  Init();
}

SoundCache::~SoundCache() {
  Free();
}

int32_t SoundCache::Init() {
  Free();
  entries_ = new PtrList;
  volume_ = 0;
  return 1;
}

void SoundCache::Free() {
  if (!entries_) return;
  for (void* p = entries_->First(); p; p = entries_->Next()) {
    auto* entry = static_cast<SoundCacheEntry*>(p);
    // The entry holds a raw pointer, so deleting the entry alone would leak the buffer.
    delete entry->buffer;
    delete entry;
  }
  delete entries_;
  entries_ = nullptr;
}

SoundBuffer* SoundCache::Get(ArchiveFileSystem* fs, std::string_view name) {
  if (!entries_) return nullptr;
  for (void* p = entries_->First(); p; p = entries_->Next()) {
    auto* entry = static_cast<SoundCacheEntry*>(p);
    if (entry->fs == fs && ArchiveNameEquals(entry->name, name)) {
      ++entry->count;
      return entry->buffer;
    }
  }
  auto* buffer = new SoundBuffer;
  // A failed load leaves no entry, so the next Get tries again.
  if (!buffer->Load(fs, name)) {
    delete buffer;
    return nullptr;
  }
  // Without a device the load succeeds with no voice, and the entry is still cached.
  if (buffer->Buffer()) host::VoiceSetVolume(buffer->Buffer(), volume_);
  entries_->Append(new SoundCacheEntry{buffer, fs, std::string(name), 1});
  return buffer;
}

void SoundCache::Release(SoundBuffer* buffer) {
  if (!entries_ || !buffer) return;
  for (void* p = entries_->First(); p; p = entries_->Next()) {
    auto* entry = static_cast<SoundCacheEntry*>(p);
    if (entry->buffer != buffer) continue;
    // After two Gets the count is 2: the first Release leaves 1, the second reaches 0 and deletes.
    if (--entry->count <= 0) {
      entries_->RemoveCurrent();
      delete entry->buffer;
      delete entry;
    }
    return;
  }
}

void SoundCache::SetVolume(int32_t volume) {
  // Stored even without a list, since Get applies it to later loads.
  volume_ = volume;
  if (!entries_) return;
  for (void* p = entries_->First(); p; p = entries_->Next()) {
    auto* entry = static_cast<SoundCacheEntry*>(p);
    if (entry->buffer->Buffer()) host::VoiceSetVolume(entry->buffer->Buffer(), volume);
  }
}

int32_t SoundCache::Count(const SoundBuffer* buffer) {
  if (!entries_) return 0;
  for (void* p = entries_->First(); p; p = entries_->Next()) {
    auto* entry = static_cast<SoundCacheEntry*>(p);
    if (entry->buffer == buffer) return entry->count;
  }
  return 0;
}
