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

enum GlyphTaskParamWord : int32_t {
  GLYPH_PARAM_WINDOW = SCREEN_PARAM_ID,
  GLYPH_PARAM_X = SCREEN_PARAM_X,
  GLYPH_PARAM_Y = SCREEN_PARAM_Y,
  GLYPH_PARAM_WIDTH = 4,
  GLYPH_PARAM_HEIGHT = 5,
  GLYPH_PARAM_KIND = 8,
  GLYPH_PARAM_DELAY = 10,
  GLYPH_PARAM_COLOUR = 11,
  GLYPH_PARAM_FONT = 12,
  GLYPH_PARAM_SINGLE_BYTE = 13,
  GLYPH_PARAM_LINE = 14,
  GLYPH_PARAM_FADE_STEP = 15,
  GLYPH_PARAM_SPEAKER = 16,
  GLYPH_PARAM_CHARACTER = SCREEN_PARAM_TEXT,
  GLYPH_PARAM_PENDING_FACE = 18,
  GLYPH_PARAM_POSE_NAME = 19,
};

// The words above as one record.
struct GlyphTaskParams {
  int32_t window = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t kind = 0;
  int32_t delay = 0;
  int32_t colour = 0;  // packed screen colour
  int32_t font = 0;
  int32_t single_byte = 0;
  int32_t line = 0;
  int32_t fade_step = 0;
  int32_t speaker = 0;
  const char* character = nullptr;
  char* pending_face = nullptr;  // the layout's, cleared by the glyph that takes it
  const char* pose_name = nullptr;

  static GlyphTaskParams Read(const ScreenObjectParams& p) {
    GlyphTaskParams g;
    g.window = p.Word(GLYPH_PARAM_WINDOW);
    g.x = p.Word(GLYPH_PARAM_X);
    g.y = p.Word(GLYPH_PARAM_Y);
    g.width = p.Word(GLYPH_PARAM_WIDTH);
    g.height = p.Word(GLYPH_PARAM_HEIGHT);
    g.kind = p.Word(GLYPH_PARAM_KIND);
    g.delay = p.Word(GLYPH_PARAM_DELAY);
    g.colour = p.Word(GLYPH_PARAM_COLOUR);
    g.font = p.Word(GLYPH_PARAM_FONT);
    g.single_byte = p.Word(GLYPH_PARAM_SINGLE_BYTE);
    g.line = p.Word(GLYPH_PARAM_LINE);
    g.fade_step = p.Word(GLYPH_PARAM_FADE_STEP);
    g.speaker = p.Word(GLYPH_PARAM_SPEAKER);
    g.character = p.Text(GLYPH_PARAM_CHARACTER);
    g.pending_face = p.Pointer<char>(GLYPH_PARAM_PENDING_FACE);
    g.pose_name = p.Text(GLYPH_PARAM_POSE_NAME);
    return g;
  }
  // A block holding these words and 0 in every other.
  ScreenObjectParams Block() const {
    ScreenObjectParams p{};
    p.words[GLYPH_PARAM_WINDOW] = window;
    p.words[GLYPH_PARAM_X] = x;
    p.words[GLYPH_PARAM_Y] = y;
    p.words[GLYPH_PARAM_WIDTH] = width;
    p.words[GLYPH_PARAM_HEIGHT] = height;
    p.words[GLYPH_PARAM_KIND] = kind;
    p.words[GLYPH_PARAM_DELAY] = delay;
    p.words[GLYPH_PARAM_COLOUR] = colour;
    p.words[GLYPH_PARAM_FONT] = font;
    p.words[GLYPH_PARAM_SINGLE_BYTE] = single_byte;
    p.words[GLYPH_PARAM_LINE] = line;
    p.words[GLYPH_PARAM_FADE_STEP] = fade_step;
    p.words[GLYPH_PARAM_SPEAKER] = speaker;
    p.SetPointer(GLYPH_PARAM_CHARACTER, character);
    p.SetPointer(GLYPH_PARAM_PENDING_FACE, pending_face);
    p.SetPointer(GLYPH_PARAM_POSE_NAME, pose_name);
    return p;
  }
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
