// Laid-out message text. A placeholder until the text-layout module lands:
// what the saves and the overlay read.
#pragma once

#include <cstdint>
#include <string>

#include "adventure/screen_object.h"

class TextLayout : public ScreenObject {
public:
  int32_t IsTypingDone() const;

  int32_t speaker = 19;
  std::string text; // Shift-JIS, with its codes
};
