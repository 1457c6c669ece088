/*
 * Holds the shared sound pointers and plays system sounds by number.
 */
#include "adventure/base/adv_sounds.h"

#include "platform/sound/sound_buffer.h"

SoundCache* gSoundCache = nullptr;
SoundBuffer* gVoiceBuffer = nullptr;
SoundBuffer* gSystemSounds[9] = {};

void PlaySystemSound(int32_t n) {
  // n counts from 1: 9 plays entry 8, while 0 and 10 are ignored.
  if (n >= 1 && n <= 9 && gSystemSounds[n - 1]) gSystemSounds[n - 1]->Play();
}
