/*
 * Gives input calls an idle answer: the PENDING trace, then zero results and cleared mouse values.
 * UpdateVirtualPad leaves the pad untouched, so one cleared by InitVirtualPad stays clear.
 */
#include "platform/input.h"

#include "platform/pending.h"

int32_t InitInput() {
  PENDING();
  return 0;
}
void ReleaseInput() { PENDING(); }
void AcquireInput() { PENDING(); }
void UnacquireInput() { PENDING(); }
void ReadMouse() { PENDING(); }

void GetMouseState(int32_t* x, int32_t* y, uint32_t* buttons) {
  PENDING();
  if (x) *x = 0;
  if (y) *y = 0;
  if (buttons) *buttons = 0;
}

void InitVirtualPad(VirtualPad* pad, const uint16_t*, const uint16_t*) {
  PENDING();
  *pad = VirtualPad{};
}

void UpdateVirtualPad(VirtualPad*, int32_t, uint16_t) { PENDING(); }

int32_t IsKeyDown(int32_t) {
  PENDING();
  return 0;
}
