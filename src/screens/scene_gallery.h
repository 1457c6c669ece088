// The scene gallery; it holds its slot from Create until it is gone.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SceneGallery : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
SceneGallery* NewSceneGallery();
