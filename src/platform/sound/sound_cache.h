// Sound buffers shared by (file system, member name), the name compared
// without regard to ASCII case, with reference counts and one volume for
// all of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shell/ptr_list.h"

class ArchiveFileSystem;
class SoundBuffer;

struct SoundCacheEntry {
  SoundBuffer* buffer;
  ArchiveFileSystem* fs;
  std::string name;
  int32_t count;
};

class SoundCache {
 public:
  SoundCache();
  virtual ~SoundCache();
  SoundCache(const SoundCache&) = delete;
  SoundCache& operator=(const SoundCache&) = delete;

  virtual void Nop() {}
  // Frees the old state; empty, volume 0. Returns 1.
  int32_t Init();
  // Deletes every buffer and entry.
  void Free();

  // The shared buffer of that member, loading it on first use; null when it
  // cannot be loaded.
  SoundBuffer* Get(ArchiveFileSystem* fs, std::string_view name);
  // One user less; the last one deletes the buffer. Unknown buffers are
  // ignored.
  void Release(SoundBuffer* buffer);
  // Hundredths of a decibel, for every buffer held now and loaded later.
  void SetVolume(int32_t volume);

  int32_t Volume() const { return volume_; }
  // Users of the entry holding `buffer` (0 when the cache does not hold it).
  int32_t Count(const SoundBuffer* buffer);

 private:
  PtrList* entries_ = nullptr;
  int32_t volume_ = 0;
};
