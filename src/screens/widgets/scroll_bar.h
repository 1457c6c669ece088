// The vertical scroll bar of a long list: a 28-pixel-wide picture of caps
// and repeated pieces, slid between a hidden and a shown position, with a
// thumb for the visible part of the list.
//
// Words read by Create: 2, 3 the hidden position; 8-11 left, top, right and
// bottom of the shown bar; 12 position (first visible entry), 13 page
// (visible entries), 14 total entries, 15 spare (kept).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "platform/shell/util.h"

enum ScrollBarParamWord : int32_t {
  SCROLL_BAR_PARAM_HIDDEN_X = SCREEN_PARAM_X,
  SCROLL_BAR_PARAM_HIDDEN_Y = SCREEN_PARAM_Y,
  SCROLL_BAR_PARAM_LEFT = 8,
  SCROLL_BAR_PARAM_TOP = 9,
  SCROLL_BAR_PARAM_RIGHT = 10,
  SCROLL_BAR_PARAM_BOTTOM = 11,
  SCROLL_BAR_PARAM_POSITION = 12,
  SCROLL_BAR_PARAM_PAGE = 13,
  SCROLL_BAR_PARAM_ENTRIES = 14,
  SCROLL_BAR_PARAM_SPARE = 15,
};

// The words above as one record.
struct ScrollBarParams {
  int32_t hidden_x = 0, hidden_y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t position = 0, page = 0, entries = 0;
  int32_t spare = 0;

  static ScrollBarParams Read(const ScreenObjectParams& p) {
    ScrollBarParams s;
    s.hidden_x = p.Word(SCROLL_BAR_PARAM_HIDDEN_X);
    s.hidden_y = p.Word(SCROLL_BAR_PARAM_HIDDEN_Y);
    s.left = p.Word(SCROLL_BAR_PARAM_LEFT);
    s.top = p.Word(SCROLL_BAR_PARAM_TOP);
    s.right = p.Word(SCROLL_BAR_PARAM_RIGHT);
    s.bottom = p.Word(SCROLL_BAR_PARAM_BOTTOM);
    s.position = p.Word(SCROLL_BAR_PARAM_POSITION);
    s.page = p.Word(SCROLL_BAR_PARAM_PAGE);
    s.entries = p.Word(SCROLL_BAR_PARAM_ENTRIES);
    s.spare = p.Word(SCROLL_BAR_PARAM_SPARE);
    return s;
  }
  // A block holding these words and 0 in every other.
  ScreenObjectParams Block() const {
    ScreenObjectParams p{};
    p.words[SCROLL_BAR_PARAM_HIDDEN_X] = hidden_x;
    p.words[SCROLL_BAR_PARAM_HIDDEN_Y] = hidden_y;
    p.words[SCROLL_BAR_PARAM_LEFT] = left;
    p.words[SCROLL_BAR_PARAM_TOP] = top;
    p.words[SCROLL_BAR_PARAM_RIGHT] = right;
    p.words[SCROLL_BAR_PARAM_BOTTOM] = bottom;
    p.words[SCROLL_BAR_PARAM_POSITION] = position;
    p.words[SCROLL_BAR_PARAM_PAGE] = page;
    p.words[SCROLL_BAR_PARAM_ENTRIES] = entries;
    p.words[SCROLL_BAR_PARAM_SPARE] = spare;
    return p;
  }
};

class ScrollBar : public ScreenObject {
 public:
  enum : int32_t {
    STATE_SHOWING = 0,
    STATE_SHOWN = 1,
    STATE_CLOSING = 2,
    STATE_HIDING = 3,
    STATE_HIDDEN = 4,
  };
  // HitTest results.
  enum : int32_t { HIT_NONE = -1, HIT_PAGE_UP = 0, HIT_PAGE_DOWN = 1, HIT_THUMB = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  int32_t HitTestCell(int32_t px, int32_t py) override { return HitTest(px, py); }

  using ScreenObject::SetPosition;
  // The first visible entry, pulled into 0..total - page.
  void SetPosition(int32_t n);
  // HIT_NONE outside the inner column between the caps, else which part of
  // the track the point is on (the thumb's bottom edge counts as thumb).
  int32_t HitTest(int32_t px, int32_t py) const;
  void Show();
  void Hide();

  int32_t hidden_x = 0, hidden_y = 0;
  int32_t shown_x = 0, shown_y = 0;
  int32_t width = 0, height = 0;
  Rect rect = {};  // where it is now
  int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  Rect thumb = {};
  int32_t position = 0, page = 0, entries = 1, spare = 0;
  int32_t total = 36;

 private:
  void StartMove(int32_t tx, int32_t ty, int32_t steps, int32_t next_state);
  void BuildPicture();
  int32_t Level() const;
};

ScrollBar* NewScrollBar();
