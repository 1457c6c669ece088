// The yes/no box: a band that opens over 8 frames with the question (word
// 17) and two sliding buttons. The answer goes into gConfirmAnswer (0 the
// left button, 1 the right one or any cancel); the box's slot is cleared at
// the answer and the box is gone 12 frames later.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class LineTrace;
class MenuWidget;
class TextLayout;

enum ConfirmationParamWord : int32_t {
  CONFIRMATION_PARAM_QUESTION = SCREEN_PARAM_TEXT,
};

class ConfirmationDialog : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_SLIDING = 1, STATE_CHOOSING = 2, STATE_CLOSING = 3 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  TextLayout* message = nullptr;
  LineTrace* upper = nullptr;
  LineTrace* lower = nullptr;
  MenuWidget* left = nullptr;
  MenuWidget* right = nullptr;
  MenuWidget* focused = nullptr;  // null until the box has opened
  int32_t total = 36;
  int32_t band = 0;  // half-height, 0..64

 private:
  void Choose();
  void MoveFocus(MenuWidget* to);
};

// A new, unregistered box for AddScreenObject. It takes the slot from a box
// still open: callers wait on the newest, and an older one, updated first,
// cannot outvote it on the frame both answer.
ConfirmationDialog* NewConfirmationDialog();
