/*
 * Keeps the script's wait condition and the skip flags as plain globals, with an accessor pair for
 * the kind and a test for confirm presses.
 */
#include "adventure/base/wait_state.h"

#include "platform/shell/app.h"
#include "platform/shell/input.h"

int32_t WaitKind = WAIT_IDLE;
int32_t gWaitCounter = 0;
int32_t gWaitWindow = 0;
int32_t gWaitStandSlot = 0;
int32_t gConfirmAnswer = 0;
int32_t gSkipToggle = 0;
int32_t gSkipHeld = 0;
int32_t gSkipActive = 0;
int32_t gSkipAllowed = 0;
int32_t gClickConsumed = 0;

void SetWaitKind(int32_t kind) {
  WaitKind = kind;
}
int32_t GetWaitKind() {
  return WaitKind;
}

// Does not look at gClickConsumed, so a press already used up still answers 1.
int32_t ConfirmPress() {
  if (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED | MOUSE_MIDDLE_PRESSED))
    return 1;
  return (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3)) ? 1 : 0;
}
