// What the logout and the abort share, the transitions that leave the story
// for a black screen: a capture and a sound, the battle scene held while
// they run, a skip that blacks the screen at once, and an end on black.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;

class LeavingEffect : public ScreenObject {
 public:
  // The slot given up and the fill mode on with black, then the capture,
  // the animation set and the sound released.
  void Destroy() override;

  SoundBuffer* sound = nullptr;

 protected:
  // The transition layer, the effect slot, the back buffer captured through
  // `mode` at `level`, the sound started and the battle scene held.
  void Begin(int32_t mode, int32_t level, const char* sound_name);
  // When this frame skips the effect: the screen black and the effect
  // ended, and true.
  bool Skipped();
  // The screen black from this frame on (the fill mode, and no more drawing
  // of the capture) and the effect killed; the slot stays taken until the
  // reap, so that the script goes on once the effect has gone.
  void End();
};
