/*
 * Animates a rule through numbered states: 0 waits for the glyph, 1 rises and fades in, 2 stands
 * still, 3 fades out and dies, 4 fades out and 5 draws nothing. Update adds a shrinking step to
 * the counter, and Draw divides the counter by total to get height and opacity. Every method that
 * starts an animation must therefore set counter, step and total together.
 */
#include "adventure/text/line_rule.h"

#include "adventure/base/wait_state.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/line_trace.h"
#include "platform/raster/display.h"

LineRule::~LineRule() {
  Detach();
}

void LineRule::Detach() {
  // The glyph may have been given another watcher since, and that link must survive.
  if (glyph_ && glyph_->Watcher() == this) glyph_->SetWatcher(nullptr);
  glyph_ = nullptr;
}

void LineRule::Create(const ScreenObjectParams* p) {
  x = p->Word(LINE_RULE_PARAM_X);
  y = p->Word(LINE_RULE_PARAM_Y);
  right = p->Word(LINE_RULE_PARAM_RIGHT);
  glyph_ = p->Pointer<GlyphTask>(LINE_RULE_PARAM_GLYPH);
  if (glyph_) glyph_->SetWatcher(this);
  colour = PackScreenColor(57, 178, 132);
  state = 0;
  counter = 0;
  step = 0;
  total = 36;
}

void LineRule::Destroy() {
  Detach();
}

void LineRule::Update() {
  switch (state) {
    case 0:
      if (glyph_ && glyph_->state != GLYPH_WAITING) {
        counter = 0;
        step = 8;
        total = 36;
        state = 1;
      }
      break;
    case 1:
    case 3:
    case 4: {
      if (state == 3 && gSkipActive) {
        Kill();
        break;
      }
      // The steps slow the motion down: 8 + 7 + ... + 1 = 36 and 4 + 3 + 2 + 1 = 10, exactly the
      // totals set with them.
      counter += step;
      const bool last = step <= 1;
      --step;
      if (!last) break;
      if (state == 1) {
        state = 2;
      } else if (state == 3) {
        Kill();
      } else {
        state = 5;
      }
      break;
    }
    default:
      break;
  }
}

void LineRule::Draw() {
  if (!gBackBuffer || total <= 0) return;
  switch (state) {
    case 1: {
      // At counter 8 of 36 the rule is drawn at y + 7 with opacity 56.
      const int32_t ry = y + 8 - counter * 8 / total;
      gBackBuffer->FillRect(x, ry, right, ry + 1, colour, BLEND_ALPHA, counter * 256 / total);
      break;
    }
    case 2:
      gBackBuffer->FillRect(x, y, right, y + 1, colour, BLEND_COPY, 256);
      break;
    case 3:
    case 4:
      gBackBuffer->FillRect(x, y, right, y + 1, colour, BLEND_ALPHA, 256 - counter * 256 / total);
      break;
    default:
      break;
  }
}

void LineRule::Close() {
  counter = 0;
  state = 3;
  step = 4;
  total = 10;
  if (gSkipActive) Kill();
}

void LineRule::ShowAgain() {
  counter = 0;
  state = 1;
  step = 4;
  total = 10;
}

void LineRule::Hide() {
  counter = 0;
  state = 4;
  step = 4;
  total = 10;
}
