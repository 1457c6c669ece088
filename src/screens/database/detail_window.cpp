/*
 * Draws a notice box that opens, shows one text and fades out again. Create builds the grid-lined
 * content surface once and starts the trace; Update then moves the state from tracing to growing,
 * flashing and shown, and Draw picks its blend from the same state and counter. The text and
 * portrait are separate screen objects that this window starts and closes but does not draw. Close
 * starts the fade, and only its end kills the window.
 */
#include "screens/database/detail_window.h"

#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/record_text.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"
#include "screens/database/mini_portrait.h"

namespace {

constexpr int32_t kWrapWidth = 456;

}  // namespace

LineTrace* AddDetailTrace(const int32_t* points) {
  return AddLineTrace(points, 6, 6, 56, 179, 133);
}

DetailWindow* NewDetailWindow() {
  return new DetailWindow();
}

void DetailWindow::Create(const ScreenObjectParams* params) {
  left = 160;
  top = 336;
  right = 625;
  bottom = 449;
  // Word 8 = 1 asks for the window without the companion's portrait.
  const bool no_portrait = params && params->Word(DETAIL_PARAM_NO_PORTRAIT) == 1;
  // Suppressing the portrait counts as having no item, so the box also moves 72 pixels left, to
  // 88..553; its width stays 465 either way.
  const int32_t item = no_portrait ? 0 : gSystemData.special_item;
  if (item == 0) {
    left -= 72;
    right -= 72;
  }
  const char* t = params ? params->Text(DETAIL_PARAM_TEXT) : nullptr;
  // Kept as a copy because the text is only laid out once the box has grown, long after Create has
  // returned.
  CopyText(initial, sizeof initial, t ? t : "");
  gCurrentScreens.detail_window = this;

  const int32_t points[] = {left, top, right, bottom, -1, -1};
  trace = AddDetailTrace(points);

  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "Detail.ani", 1) : nullptr;
  const int32_t w = right - left, h = bottom - top;
  content = new Surface(w, h, 0);
  const uint16_t grid = PackScreenColor(0, 128, 0);
  content->FillRect(0, 0, w, h, PackScreenColor(0, 64, 0), BLEND_COPY, 256);
  for (int32_t gx = 0; gx < w; gx += 16) content->VLine(gx, 0, h - 1, grid, BLEND_COPY, 256);
  for (int32_t gy = 0; gy < h; gy += 16) content->HLine(0, w - 1, gy, grid, BLEND_COPY, 256);

  // The setting comes from the settings file: only the six items have a
  // picture.
  if (item >= 1 && item <= MINI_PORTRAIT_COUNT) {
    ScreenObjectParams mp{};
    mp.words[MINI_PORTRAIT_PARAM_PICTURE] = item - 1;
    portrait = static_cast<MiniPortrait*>(AddScreenObject(NewMiniPortrait(), &mp));
  }
  counter = 0;
  state = STATE_TRACING;
  PlaySystemSound(6);
}

void DetailWindow::Destroy() {
  ReleaseAniSet();
  delete content;
  content = nullptr;
  // The slot is cleared only while it still points here, so a window that has since taken it over
  // stays reachable.
  if (gCurrentScreens.detail_window == this) gCurrentScreens.detail_window = nullptr;
}

TextLayout* DetailWindow::AddText(const char* s, int32_t tx) {
  TextLayoutParams t;
  t.speaker = 0;
  t.window = -1;
  t.x = left + 16;
  t.y = top + 18;
  t.colour = PackScreenColor(240, 240, 240);
  t.kind = TEXT_KIND_COMPACT;
  t.wrap_width = kWrapWidth;
  t.font = 1;
  t.speed = 2;
  t.text = s;
  ScreenObjectParams p = t.Block();
  auto* layout = static_cast<TextLayout*>(AddScreenObject(NewTextLayout(), &p));
  if (!layout) return nullptr;
  // The last laid-out glyph's line: a text of more lines starts higher.
  const GlyphTask* last = layout->Newest();
  const int32_t line = last ? last->line : 1;
  // More lines start higher so that the block stays within the box: a last line of 1 gives top +
  // 48, a last line of 3 gives top + 28.
  layout->SetPosition(tx < 0 ? left + 16 : tx, top + 58 - 10 * line);
  return layout;
}

void DetailWindow::SetText(const char* s) {
  if (!s) s = "";
  if (text) text->Close();
  const int64_t width = 9 * static_cast<int64_t>(strnlen(s, DETAIL_TEXT_SIZE - 1));
  // Counts 9 pixels per byte. 50 bytes make 450, which fits 456 and is centred at left + 7; 51
  // make 459, so the text starts at left + 16 and wraps.
  const int32_t tx =
      width <= kWrapWidth ? left + (right - left - static_cast<int32_t>(width)) / 2 : left + 16;
  text = AddText(s, tx);
}

void DetailWindow::Update() {
  switch (state) {
    case STATE_TRACING:
      // Without a trace the window goes straight on to growing instead of waiting for a state that
      // never comes.
      if (!trace || trace->state == 1) {
        counter = 0;
        step = 6;
        total = 21;
        state = STATE_GROWING;
      }
      break;
    case STATE_GROWING:
      // The shrinking step slows the growth: the counter runs 6, 11, 15, 18, 20, 21, so the step
      // reaches 0 just as the counter reaches total. Changing the first step means changing total
      // too.
      counter += step;
      step -= 1;
      if (step <= 0) {
        if (trace) trace->Kill();
        trace = nullptr;
        counter = 256;
        state = STATE_FLASHING;
        if (initial[0]) text = AddText(initial, -1);
      }
      break;
    case STATE_FLASHING:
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

void DetailWindow::DrawCells(int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode,
                             int32_t level) {
  if (!ani) return;
  ani->Draw(gBackBuffer, l, t - 20, 0, 0, mode, level);
  ani->Draw(gBackBuffer, r - 306, b + 2, 0, 1, mode, level);
  ani->Draw(gBackBuffer, r - 45, t - 10, 0, 2, mode, level);
  ani->Draw(gBackBuffer, l - 8, b - 26, 0, 3, mode, level);
}

void DetailWindow::Draw() {
  if (!gBackBuffer || !content) return;
  switch (state) {
    case STATE_GROWING: {
      // Scales the box about its centre. At counter 6 a box spanning 160..625 is 132 wide and
      // drawn from 326 to 458.
      const int32_t w = counter * (right - left) / total, h = counter * (bottom - top) / total;
      const Rect r = {(left + right - w) / 2, (top + bottom - h) / 2, (left + right + w) / 2,
                      (top + bottom + h) / 2};
      DrawCells(r.left, r.top, r.right, r.bottom, BLEND_ADD, counter * 256 / total);
      gBackBuffer->Frame(&r, PackScreenColor(56, 179, 133), BLEND_ADD, 256);
      break;
    }
    case STATE_FLASHING:
      // The level falls from 512 towards 256, where STATE_SHOWN holds it, so the frame cells
      // settle without a jump.
      DrawCells(left, top, right, bottom, BLEND_ADD, counter + 256);
      content->Blit(gBackBuffer, left, top, BLEND_FADE_WHITE, counter);
      break;
    case STATE_SHOWN:
      DrawCells(left, top, right, bottom, BLEND_ADD, 256);
      content->Blit(gBackBuffer, left, top, BLEND_COPY, 256);
      break;
    case STATE_CLOSING:
      DrawCells(left, top, right, bottom, BLEND_ADD, counter);
      content->Blit(gBackBuffer, left, top, BLEND_ADD, counter);
      break;
    default:
      break;
  }
}

void DetailWindow::Close() {
  // A second call must not set the counter back to 256, which would restart the fade.
  if (state == STATE_CLOSING) return;
  if (portrait) portrait->Close();
  if (text) text->Close();
  portrait = nullptr;
  text = nullptr;
  if (trace) trace->Kill();
  trace = nullptr;
  counter = 256;
  state = STATE_CLOSING;
  PlaySystemSound(2);
}
