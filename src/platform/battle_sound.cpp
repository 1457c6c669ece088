/*
 * Sound entry points that run PENDING() and, where a result is due, return zero or a null pointer;
 * the arguments are unnamed and never read.
 */
#include "platform/battle_sound.h"

#include "platform/pending.h"

int32_t InitSound() {
  PENDING();
  return 0;
}
void ReleaseSound() { PENDING(); }
SoundBufferHandle* LoadSoundBuffer(const char*) {
  PENDING();
  return nullptr;
}
void ReleaseSoundBuffer(SoundBufferHandle*) { PENDING(); }
int32_t PlaySoundBuffer(SoundBufferHandle*, int32_t) {
  PENDING();
  return 0;
}
int32_t StopSoundBuffer(SoundBufferHandle*) {
  PENDING();
  return 0;
}
int32_t SetSoundBufferPosition(SoundBufferHandle*, uint32_t) {
  PENDING();
  return 0;
}
