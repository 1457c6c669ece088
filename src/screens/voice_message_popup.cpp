/*
 * Answers null, so a caller has no popup to register.
 */
#include "screens/voice_message_popup.h"

#include "platform/pending.h"

VoiceMessagePopup* NewVoiceMessagePopup() {
  PENDING();
  return nullptr;
}
