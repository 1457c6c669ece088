// The help balloon of a focused menu item: a green leader line from the
// anchor (words 2, 3) and the help text (word 17) in a box on the side away
// from the screen's nearer edges. Idle (nothing drawn, gone at its first
// Close) while the help option is off. The owner keeps the pointer and must
// Close it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class LineTrace;
class TextLayout;

enum HelpBalloonParamWord : int32_t {
  HELP_BALLOON_PARAM_ANCHOR_X = SCREEN_PARAM_X,
  HELP_BALLOON_PARAM_ANCHOR_Y = SCREEN_PARAM_Y,
  HELP_BALLOON_PARAM_TEXT = SCREEN_PARAM_TEXT,
};

class HelpBalloon : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_SHOWN = 1, STATE_CLOSING = 2, STATE_IDLE = 3 };

  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void Kill() override;

  // The leader's corner (x1, y1) and its end (x2, y1).
  int32_t x1 = 0, y1 = 0, x2 = 0;
  LineTrace* trace = nullptr;
  TextLayout* text = nullptr;
  int32_t width = 0, height = 0;  // of the text, in pixels
  int32_t total = 36;
};

HelpBalloon* NewHelpBalloon();
