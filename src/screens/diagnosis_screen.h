// The diagnosis screen; it sets the run wait itself when done.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class DiagnosisScreen : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DiagnosisScreen* NewDiagnosisScreen();
