/*
 * Takes the place of a screen by copying each accepted picture into one kept frame and counting
 * it. Pictures are accepted only between a successful open and the next close. All state sits in
 * one object, so a reset is a single assignment.
 */
#include "host/display.h"

#include <cstring>

#include "host/headless/display_control.h"

namespace host {
namespace {

struct DisplayState {
  bool open = false;
  bool open_fails = false;
  PixelLayout layout = PIXEL_LAYOUT_565;
  uint32_t presents = 0;
  headless::PresentedFrame last;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

}  // namespace

bool DisplayOpen(int32_t width, int32_t height) {
  auto& s = State();
  if (s.open_fails || width <= 0 || height <= 0) {
    // A failed open also ends a display that was open before, so later pictures are dropped.
    s.open = false;
    return false;
  }
  s.open = true;
  return true;
}

void DisplayClose() {
  // The last frame and the count outlive the close and can still be read.
  State().open = false;
}
bool DisplayIsOpen() {
  return State().open;
}
PixelLayout DisplayPixelLayout() {
  return State().layout;
}

void DisplayPresent(const uint16_t* pixels, int32_t pitch_bytes, int32_t width, int32_t height,
                    PixelLayout layout) {
  auto& s = State();
  if (!s.open || !pixels || width <= 0 || height <= 0) return;
  auto& f = s.last;
  f.width = width;
  f.height = height;
  f.layout = layout;
  f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const auto* row = reinterpret_cast<const uint8_t*>(pixels);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(&f.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)], row,
                static_cast<size_t>(width) * 2);
    // The pitch is in bytes, hence the byte pointer. With 640 pixels and a pitch of 1536, each row
    // copies 1280 bytes and skips 256.
    row += pitch_bytes;
  }
  ++s.presents;
}

namespace headless {

const PresentedFrame& LastPresentedFrame() {
  return State().last;
}
uint32_t PresentCount() {
  return State().presents;
}
void SetDisplayPixelLayout(PixelLayout layout) {
  State().layout = layout;
}
void SetDisplayOpenFails(bool fails) {
  State().open_fails = fails;
}
void ResetDisplay() {
  State() = DisplayState{};
}

}  // namespace headless
}  // namespace host
