// The thin rule under one line of message text: it waits until the line's
// first glyph starts to show, then rises 8 pixels into place while fading
// in. A child of its message window.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class GlyphTask;

enum LineRuleParamWord : int32_t {
  LINE_RULE_PARAM_X = SCREEN_PARAM_X,
  LINE_RULE_PARAM_Y = SCREEN_PARAM_Y,
  LINE_RULE_PARAM_RIGHT = 4,  // exclusive
  LINE_RULE_PARAM_GLYPH = 22,
};

class LineRule : public ScreenObject {
 public:
  ~LineRule() override;

  // Words 2 x, 3 y, 4 right x (exclusive), 22 the glyph.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void ShowAgain();
  void Hide();

  // The glyph went first; the rule stays waiting.
  void ForgetGlyph() { glyph_ = nullptr; }
  GlyphTask* Glyph() const { return glyph_; }

  int32_t right = 0;
  int32_t total = 36;
  uint16_t colour = 0;

 private:
  void Detach();
  GlyphTask* glyph_ = nullptr;
};
