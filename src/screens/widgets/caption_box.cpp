/*
 * Shows one line of text in a gridded box that runs through growing, revealing, shown and closing.
 * Create renders the box once into content; Update then moves only counter and state, and Draw
 * reads them to pick the outline, the noise mix or the plain copy. The counter changes meaning
 * with the state: outline size out of total while growing, noise level out of 256 afterwards.
 */
#include "screens/widgets/caption_box.h"

#include <algorithm>
#include <cstring>

#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"

CaptionBox* NewCaptionBox() {
  return new CaptionBox();
}

void CaptionBox::Create(const ScreenObjectParams* params) {
  const char* text = params ? params->Text(CAPTION_PARAM_TEXT) : nullptr;
  if (!text) text = "";
  closes_on_press = params ? params->Word(CAPTION_PARAM_CLOSES_ON_PRESS) : 0;
  const int32_t n = static_cast<int32_t>(strnlen(text, kMaxBytes));
  // Each byte takes 9 pixels plus a 10-pixel margin at both ends, mirrored around x 320. Ten bytes
  // give 265 to 375; the limit of 68 gives 4 to 636, still on the screen.
  left = 310 - 9 * n / 2;
  right = 330 + 9 * n / 2;
  top = 224;
  bottom = 257;
  width = right - left;
  height = 33;
  gCurrentScreens.caption_box = this;

  content = new Surface(width, height, 0);
  work = new Surface(width, height, 0);
  const uint16_t grid = PackScreenColor(0, 128, 0);
  content->FillRect(0, 0, width, height, PackScreenColor(0, 64, 0), BLEND_COPY, 256);
  for (int32_t gx = 0; gx < width; gx += 16) content->VLine(gx, 0, 32, grid, BLEND_COPY, 256);
  for (int32_t gy : {0, 16, 32}) content->HLine(0, width - 1, gy, grid, BLEND_COPY, 256);
  if (GlyphFont* font = GlyphFontByNumber(1)) {
    font->DrawText(content, text, 10, 8, PackScreenColor(240, 240, 0), PackScreenColor(8, 8, 8), 8);
  }
  counter = 0;
  step = 6;
  total = 21;
  state = STATE_GROWING;
}

void CaptionBox::Destroy() {
  delete content;
  content = nullptr;
  delete work;
  work = nullptr;
  if (gCurrentScreens.caption_box == this) gCurrentScreens.caption_box = nullptr;
}

void CaptionBox::Update() {
  // Presses count only once the box is fully shown, so one made while it grows or reveals does not
  // close it.
  if (closes_on_press && state == STATE_SHOWN &&
      ((GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2)) ||
       (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED)))) {
    Close();
    return;
  }
  switch (state) {
    case STATE_GROWING:
      // The steps 6+5+4+3+2+1 add up to 21, the value of total, so the outline slows down as it
      // reaches full size. The sixth update reloads counter with the noise level.
      counter += step;
      step -= 1;
      if (step <= 0) {
        counter = 256;
        state = STATE_REVEALING;
      }
      break;
    case STATE_REVEALING:
      counter -= 32;
      if (counter <= 0) state = STATE_SHOWN;
      break;
    case STATE_CLOSING:
      counter -= 32;
      if (counter <= 0) Kill();
      break;
    default:
      break;
  }
}

void CaptionBox::Draw() {
  if (!gBackBuffer || !content || !work) return;
  switch (state) {
    case STATE_GROWING: {
      // With counter 11 and a width of 110, the outline is 57 by 17 pixels around the box's
      // centre.
      const int32_t w = counter * width / total, h = counter * height / total;
      const Rect r = {(left + right - w) / 2, (top + bottom - h) / 2, (left + right + w) / 2,
                      (top + bottom + h) / 2};
      gBackBuffer->Frame(&r, PackScreenColor(56, 179, 133), BLEND_ADD, 256);
      break;
    }
    case STATE_REVEALING:
      content->Blit(work, 0, 0, BLEND_NOISE, counter);
      work->Blit(gBackBuffer, left, top, BLEND_COPY, 256);
      break;
    case STATE_SHOWN:
      content->Blit(gBackBuffer, left, top, BLEND_COPY, 256);
      break;
    case STATE_CLOSING:
      content->Blit(work, 0, 0, BLEND_NOISE, counter);
      work->Blit(gBackBuffer, left, top, BLEND_ADD, counter);
      break;
    default:
      break;
  }
}

void CaptionBox::Close() {
  // The slot is cleared only if it still holds this box, so a newer caption keeps its place.
  if (gCurrentScreens.caption_box == this) gCurrentScreens.caption_box = nullptr;
  if (state == STATE_CLOSING) return;
  counter = 256;
  state = STATE_CLOSING;
}
