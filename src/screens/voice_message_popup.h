// A voice message popup of kind word 1; it sets the run wait when done.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class VoiceMessagePopup : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
VoiceMessagePopup* NewVoiceMessagePopup();
