// The adventure's music: one streamed track at a time, at the volume of the
// setting.
#pragma once

#include <cstdint>

class MusicStream;

extern MusicStream* gBgmStream;
// The track playing, -1 for none.
extern int32_t gCurrentBgm;
// Hundredths of a decibel for a 0..128 music volume setting.
int32_t BgmVolumeLevel(int32_t setting);
void PlayBgm(int32_t track, int32_t from_loop);
void PlayBgmFadeIn(int32_t track, int32_t duration_ms, int32_t from_loop);
void StopBgm();
void FadeOutBgm(int32_t duration_ms);
void PauseBgm();
void ResumeBgm();
// The window was activated (1: the music resumes) or deactivated (0: it
// pauses).
void BgmWindowActivated(int32_t active);
