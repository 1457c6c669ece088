/*
 * Yields null, so a caller has no screen to register.
 */
#include "screens/sound_mode_screen.h"

#include "platform/pending.h"

SoundModeScreen* NewSoundModeScreen() {
  PENDING();
  return nullptr;
}
