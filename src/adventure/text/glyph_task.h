// One character of a TextLayout: waits its typing delay, fades in, and
// draws a small keyed picture of itself rendered once from its glyph font.
// The glyph after an "@f" code also changes the window's face and the
// speaker's stand pose when it appears.
#pragma once

#include <cstdint>
#include <memory>

#include "adventure/gfx/screen_object.h"

class LineRule;
class TextLayout;

enum GlyphState : int32_t {
  GLYPH_WAITING = 0,
  GLYPH_FADING_IN = 1,
  GLYPH_SHOWN = 2,
  GLYPH_FADING_OUT = 3,
  GLYPH_HIDING = 4,
  GLYPH_HIDDEN = 5,
};

class GlyphTask : public ScreenObject {
 public:
  GlyphTask();
  ~GlyphTask() override;

  // Words 1 window id, 2/3 x, y, 4/5 width, height, 8 kind, 10 delay, 11
  // colour, 12 font, 13 single-byte flag, 14 line, 15 fade step, 16
  // speaker, 17 the character, 18 the pending face name (cleared here when
  // taken), 19 the pose name.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void ShowNow();
  void Hide(int32_t fade);
  // The glyph's picture, made on first need.
  void Render();

  // The text that holds this glyph, and the rule that waits for it: each
  // side forgets the other when it goes first.
  void SetOwner(TextLayout* owner) { owner_ = owner; }
  void SetWatcher(LineRule* rule);
  LineRule* Watcher() const { return watcher_; }

  char face_name[32] = {};
  char pose_name[32] = {};
  char chars[3] = {};
  int32_t width = 0, height = 0;
  uint16_t colour = 0;
  int32_t kind = 0;
  int32_t font = 0;
  int32_t marker_x = 0, marker_y = 0;
  int32_t marker_flag = 0;
  int32_t line = 0;
  int32_t fade_step = 64;
  int32_t face_pending = 0;
  int32_t speaker = 0;

 private:
  void MoveMarker();
  void ChangeFace();
  int32_t FadeOutStep() const;
  // Straight onto the back buffer with the font (kind 2, or a glyph whose
  // picture could not be made).
  void DrawStraight();

  std::unique_ptr<Surface> picture_;
  bool rendered_ = false;
  TextLayout* owner_ = nullptr;
  LineRule* watcher_ = nullptr;
};
