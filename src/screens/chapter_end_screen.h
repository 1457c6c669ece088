// The chapter end (word 1 the chapter); it holds the chapter-screen slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ChapterEndScreen : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ChapterEndScreen* NewChapterEndScreen();
