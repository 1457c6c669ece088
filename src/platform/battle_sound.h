// The sound device and the battle side's flat sound-buffer functions.
#pragma once

#include <cstdint>

struct SoundBufferHandle;

int32_t InitSound();
void ReleaseSound();
SoundBufferHandle* LoadSoundBuffer(const char* path);
void ReleaseSoundBuffer(SoundBufferHandle* buffer);
int32_t PlaySoundBuffer(SoundBufferHandle* buffer, int32_t loop);
int32_t StopSoundBuffer(SoundBufferHandle* buffer);
int32_t SetSoundBufferPosition(SoundBufferHandle* buffer, uint32_t offset);
