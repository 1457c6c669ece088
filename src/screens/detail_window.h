// The detail text window: words 17 (first text) and 8; state 2 means open,
// Close starts its closing.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class DetailWindow : public ScreenObject {
 public:
  void SetText(const char* text);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DetailWindow* NewDetailWindow();
