// A one-line caption centred on the screen (word 17): an outline grows from
// the centre, the content shows through noise, and after Close it fades out
// through noise. Callers keep no pointer: they Close what the caption slot
// holds. The slot is cleared by Close at once.
//
// Word 8 non-zero: once shown, the box closes itself on a decide or cancel
// press (the script's caption: the script waits until the slot is empty, and
// nothing else would ever close it).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class Surface;

enum CaptionBoxParamWord : int32_t {
  CAPTION_PARAM_CLOSES_ON_PRESS = 8,
  CAPTION_PARAM_TEXT = SCREEN_PARAM_TEXT,
};

class CaptionBox : public ScreenObject {
 public:
  enum : int32_t { STATE_GROWING = 1, STATE_REVEALING = 2, STATE_SHOWN = 3, STATE_CLOSING = 4 };
  // Longer texts are cut to the box that still fits on the screen.
  static constexpr int32_t kMaxBytes = 68;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t left = 0, top = 224, right = 0, bottom = 257;
  int32_t width = 0, height = 33;
  Surface* content = nullptr;
  Surface* work = nullptr;
  int32_t total = 21;
  int32_t closes_on_press = 0;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
CaptionBox* NewCaptionBox();
