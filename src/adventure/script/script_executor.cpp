/*
 * Holds the script command counters and the three script sounds, which go back to the sound cache
 * together; without a cache their pointers are left alone.
 */
#include "adventure/script/script_executor.h"

#include <initializer_list>

#include "adventure/base/adv_sounds.h"
#include "platform/sound/sound_cache.h"

int32_t gCommandCount = 0;
int32_t gLastCommand = 0;
int32_t gExecuteAll = 0;
SoundBuffer* gScriptSound = nullptr;
SoundBuffer* gScriptLoopA = nullptr;
SoundBuffer* gScriptLoopB = nullptr;

void ReleaseScriptSounds() {
  if (!gSoundCache) return;
  for (SoundBuffer** s : {&gScriptSound, &gScriptLoopA, &gScriptLoopB}) {
    if (*s) gSoundCache->Release(*s);
    *s = nullptr;
  }
}
