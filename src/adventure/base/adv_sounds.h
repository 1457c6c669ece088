// The adventure side's sound cache, its voice buffer and the system sounds
// the start-up loads.
#pragma once

#include <cstdint>

class SoundBuffer;
class SoundCache;

extern SoundCache* gSoundCache;
extern SoundBuffer* gVoiceBuffer;
// "System01.wav" to "System09.wav", held for the whole run.
extern SoundBuffer* gSystemSounds[9];
// "System0n.wav" (n 1-9) played once; nothing when it did not load.
void PlaySystemSound(int32_t n);
