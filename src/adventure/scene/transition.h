// The rules every screen transition follows: it captures the frame last
// drawn into a full-screen surface of its own, holds the battle's task group
// and the render root's scene rows while it runs, can be cut short by skip
// mode or by a press that has not already advanced text, switches the
// battle scene back on when it ends and nothing else covers the screen, and
// draws its capture at the screen-shake offset.
#pragma once

#include <cstdint>

class AniSet;
class ScreenObject;
class SoundBuffer;
class Surface;

constexpr int32_t TRANSITION_WIDTH = 640;
constexpr int32_t TRANSITION_HEIGHT = 480;

// A new 640 x 480 unkeyed surface holding a copy of the back buffer; null
// when no surface can be made.
Surface* CaptureBackBuffer();
// The same drawn through a blend mode at a level.
Surface* CaptureBackBuffer(int32_t mode, int32_t level);
// Copies the back buffer into `into` (at its top left).
void CopyBackBuffer(Surface* into);
void CopyBackBuffer(Surface* into, int32_t mode, int32_t level);
// The back buffer black.
void ClearBackBuffer();
// The context's fill mode on with black.
void FillScreenBlack();

// The battle's task group and the scene rows stopped.
void FreezeBattleScene();
// Both switched on again.
void ShowBattleScene();
// ShowBattleScene unless the fill mode is on or a background visual is
// current.
void ResumeBattleScene();
// 1 while a battle map is loaded.
int32_t BattleMapLoaded();

// Skip mode is on, or this frame brought a left mouse press or a button-1
// press that has not already been used.
bool TransitionSkipRequested();

// Takes the current-effect slot.
void TakeEffectSlot(ScreenObject* effect);
// Gives the slot up when it still names `effect` (a newer effect may hold
// it already).
void ReleaseEffectSlot(ScreenObject* effect);
// The kill of most transitions: the slot given up, the dead flag set.
void KillTransition(ScreenObject* effect);

// `capture` onto the back buffer at the screen-shake offset.
void DrawCaptureShaken(Surface* capture, int32_t mode, int32_t level);

// White in the display's layout.
uint16_t WhiteColour();

// The sounds, animation sets and pictures of the effects: members of the
// main file system through the caches, each null when it cannot be had (the
// effect then goes without it). The releases take null and clear the
// pointer.
SoundBuffer* GetEffectSound(const char* name);
void ReleaseEffectSound(SoundBuffer** sound);
void PlayEffectSound(SoundBuffer* sound);
AniSet* GetEffectAni(const char* name, int32_t keyed);
void ReleaseEffectAni(AniSet** set);
Surface* GetEffectPicture(const char* name, int32_t keyed);
void ReleaseEffectPicture(Surface** picture);
