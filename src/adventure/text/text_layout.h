// Running text on the adventure side: a Shift-JIS string with in-text "@"
// codes laid out into lines with wrapping and the Japanese line-breaking
// rules, one GlyphTask per character. Each glyph waits its typing delay and
// fades in, so the text types itself out.
//
// Codes ("d" one ASCII digit): @a d fade step d x 16; @f cccccc face and
// pose (0-9, A-Z); @m d speed mode, punctuation pauses off; @n new line;
// @p page stop; @r base@ruby@ ruby; @s d font 0-3; @v digits voice
// "digits.wav"; @w digits voice-mark wait (message texts only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adventure/gfx/screen_object.h"

class GlyphTask;

enum TextKind : int32_t {
  TEXT_KIND_MESSAGE = 0,
  TEXT_KIND_PLAIN = 1,
  TEXT_KIND_IMMEDIATE = 2,
  TEXT_KIND_COMPACT = 3,
  TEXT_KIND_NOISE = 4,
};

constexpr int32_t TEXT_NAME_SIZE = 32;
constexpr int32_t FACE_PREFIX_COUNT = 16;

// Parity counter of the single-byte characters: two of them make one typing
// step. Never reset, so the parity carries from one text to the next.
extern int32_t gHalfWidthToggle;

// 1 for a character that must not begin a line, 2 for one that must not end
// a line, 0 for anything else, from the two bytes at `p`; -1 for null.
int32_t KinsokuClass(const char* p);
// The face-file prefix of a speaker ("" outside 0-15).
const char* FacePrefix(int32_t speaker);
// Hundredths of a decibel for the voice-volume setting.
int32_t VoiceVolumeLevel(int32_t setting);

enum TextLayoutParamWord : int32_t {
  TEXT_PARAM_SPEAKER = 0,
  TEXT_PARAM_WINDOW = SCREEN_PARAM_ID,  // -1 for a text outside the windows
  TEXT_PARAM_X = SCREEN_PARAM_X,
  TEXT_PARAM_Y = SCREEN_PARAM_Y,
  TEXT_PARAM_COLOUR = 8,
  TEXT_PARAM_KIND = 9,
  TEXT_PARAM_WRAP_WIDTH = 10,
  TEXT_PARAM_FONT = 11,
  TEXT_PARAM_SPEED = 12,
  TEXT_PARAM_TEXT = SCREEN_PARAM_TEXT,
};

// What a TextLayout is made from, as one record.
struct TextLayoutParams {
  int32_t speaker = 0;
  int32_t window = 0;
  int32_t x = 0, y = 0;
  int32_t colour = 0;  // packed screen colour
  int32_t kind = TEXT_KIND_MESSAGE;
  int32_t wrap_width = 0;
  int32_t font = 0;
  int32_t speed = 0;
  const char* text = nullptr;

  static TextLayoutParams Read(const ScreenObjectParams& p) {
    TextLayoutParams t;
    t.speaker = p.Word(TEXT_PARAM_SPEAKER);
    t.window = p.Word(TEXT_PARAM_WINDOW);
    t.x = p.Word(TEXT_PARAM_X);
    t.y = p.Word(TEXT_PARAM_Y);
    t.colour = p.Word(TEXT_PARAM_COLOUR);
    t.kind = p.Word(TEXT_PARAM_KIND);
    t.wrap_width = p.Word(TEXT_PARAM_WRAP_WIDTH);
    t.font = p.Word(TEXT_PARAM_FONT);
    t.speed = p.Word(TEXT_PARAM_SPEED);
    t.text = p.Text(TEXT_PARAM_TEXT);
    return t;
  }
  // A block holding these words and 0 in every other.
  ScreenObjectParams Block() const {
    ScreenObjectParams p{};
    p.words[TEXT_PARAM_SPEAKER] = speaker;
    p.words[TEXT_PARAM_WINDOW] = window;
    p.words[TEXT_PARAM_X] = x;
    p.words[TEXT_PARAM_Y] = y;
    p.words[TEXT_PARAM_COLOUR] = colour;
    p.words[TEXT_PARAM_KIND] = kind;
    p.words[TEXT_PARAM_WRAP_WIDTH] = wrap_width;
    p.words[TEXT_PARAM_FONT] = font;
    p.words[TEXT_PARAM_SPEED] = speed;
    p.SetPointer(TEXT_PARAM_TEXT, text);
    return p;
  }
};

class TextLayout : public ScreenObject {
 public:
  TextLayout() = default;
  ~TextLayout() override;

  // Words 0 speaker, 1 window id, 2/3 x, y, 8 colour, 9 kind, 10 wrap
  // width, 11 font, 12 speed mode, 17 the text.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Close() override;
  void SetPosition(int32_t nx, int32_t ny) override;

  // From the text position to the end or a page stop.
  void LayOut();
  // The click: 0 while typing (all shown now) or when a next page was laid
  // out, 1 once the whole text had been shown.
  int32_t Advance();
  // Everything shown at once, then the next page.
  void FlushPage();
  void ShowAgain();
  void HideText(int32_t fade);
  int32_t ReplayVoice();
  int32_t HasVoice() const { return voice_name[0] ? 1 : 0; }
  int32_t GetHeight() const;
  int32_t IsTypingDone() const;
  int32_t GetShownLines() const;

  void CheckLineBreak(int32_t p, int32_t q);
  void NewLine();
  void CentreLine();
  static int32_t DelayFor(int32_t steps, int32_t mode);

  // The glyphs laid out so far, in creation order.
  const std::vector<GlyphTask*>& Glyphs() const { return glyphs_; }
  GlyphTask* Newest() const { return glyphs_.empty() ? nullptr : glyphs_.back(); }
  // Called by a glyph that goes before its text.
  void ForgetGlyph(GlyphTask* glyph);
  // The ruby row's height R (font 0's height).
  static int32_t RubyHeight();

  std::string text;   // the source, with its codes
  std::string plain;  // characters laid out so far, without codes or ruby
  char voice_name[TEXT_NAME_SIZE] = {};
  char face_name[TEXT_NAME_SIZE] = {};
  char pending_face[TEXT_NAME_SIZE] = {};
  char pose_name[TEXT_NAME_SIZE] = {};
  int32_t origin_x = 0, origin_y = 0;
  int32_t position = 0;
  int32_t full_width = 0, line_height = 0;
  int32_t wrap_width = 0;
  int32_t text_height = 0;
  uint16_t colour = 0;
  int32_t kind = 0;
  int32_t font = 0;
  int32_t speaker = 19;
  int32_t speed = 0;
  int32_t line = 1;
  int32_t line_first = 0;
  int32_t fade_step = 64;
  int32_t pauses_off = 0;

 private:
  // The byte at i, 0 at and past the end.
  uint8_t At(int32_t i) const;
  // 2 for a lead byte with its trail byte, else 1.
  int32_t CharBytes(int32_t i) const;
  void SetFont(int32_t n);
  // One character laid out at the pen; its delay taken and counted.
  GlyphTask* PlaceGlyph(int32_t p, int32_t bytes, int32_t x);
  GlyphTask* AddGlyph(const char* bytes, int32_t count, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t delay, uint16_t glyph_colour, int32_t glyph_font);
  void CountStep(int32_t p, int32_t bytes);
  void MarkNewest();
  // Each returns the bytes the code takes; *stop set when layout ends.
  int32_t CodeFace(int32_t p);
  int32_t CodeRuby(int32_t p);
  int32_t CodeVoice(int32_t p);
  int32_t CodeVoiceMark(int32_t p, bool* stop);
  void PlayVoice();
  void ShowAll();

  std::vector<GlyphTask*> glyphs_;
  int32_t steps_ = 0;  // typing steps of the page being laid out
};

// A new, unregistered text for AddScreenObject.
TextLayout* NewTextLayout();
