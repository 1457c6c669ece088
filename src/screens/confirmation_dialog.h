// The yes/no box: word 17 is its question; it writes its answer into
// gConfirmAnswer (0 = the first button) before it goes.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ConfirmationDialog : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ConfirmationDialog* NewConfirmationDialog();
