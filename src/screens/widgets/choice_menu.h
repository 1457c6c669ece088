// The script's choice menu: up to five buttons, one per non-empty text of
// words 17-21, stacked without gaps; the string index of the chosen button
// goes into the context variable of word 1. It has no cancel; the game menu
// hides and shows its buttons while it is open.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class AniSet;
class Surface;
class TextLayout;

constexpr int32_t CHOICE_COUNT = 5;
constexpr int32_t CHOICE_TEXT_SIZE = 256;

// One choice: a plate and an overlay built from "SelectMenu.ani" pieces,
// sliding in after a delay, with its number cell and its text.
//
// Words read by Create: 1 string index, 2 x, 3 y, 4 width, 8 delay in
// frames, 9 order (buttons built before it), 17 the text.
class ChoiceMenuButton : public ScreenObject {
 public:
  enum : int32_t {
    STATE_WAITING = 0,
    STATE_SLIDING_IN = 1,
    STATE_SHOWN = 2,
    STATE_CLOSING = 3,
    STATE_SLIDING_OUT = 4,
    STATE_HIDING = 5,
    STATE_HIDDEN = 6,
  };
  static constexpr int32_t kHeight = 32;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void FocusOn();
  void FocusOff();
  // 1 when the point lies on the button.
  int32_t HitTest(int32_t px, int32_t py) const;
  void Hide();
  void Show();

  int32_t width = 0;
  int32_t total = 36;
  int32_t number_cell = 8;
  char label[CHOICE_TEXT_SIZE] = {};
  TextLayout* text = nullptr;
  int32_t focused = 0;
  Surface* plate = nullptr;
  Surface* overlay = nullptr;

 private:
  void ShowText();
  void CloseText();
  void DrawSlide(int32_t plate_x, int32_t overlay_x, int32_t cell_x, int32_t add, int32_t alpha);
};

enum ChoiceMenuParamWord : int32_t {
  CHOICE_MENU_PARAM_VARIABLE = SCREEN_PARAM_ID,
  CHOICE_MENU_PARAM_FIRST_TEXT = SCREEN_PARAM_TEXT,  // then one word per choice
};

enum ChoiceButtonParamWord : int32_t {
  CHOICE_ITEM_PARAM_STRING = SCREEN_PARAM_ID,
  CHOICE_ITEM_PARAM_X = SCREEN_PARAM_X,
  CHOICE_ITEM_PARAM_Y = SCREEN_PARAM_Y,
  CHOICE_ITEM_PARAM_WIDTH = 4,
  CHOICE_ITEM_PARAM_DELAY = 8,
  CHOICE_ITEM_PARAM_ORDER = 9,
  CHOICE_ITEM_PARAM_TEXT = SCREEN_PARAM_TEXT,
};

class ChoiceMenu : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_CHOOSING = 1, STATE_HIDDEN = 2, STATE_CLOSING = 3 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;

  void HideButtons();
  void ShowButtons();

  int32_t variable = 0;
  ChoiceMenuButton* buttons[CHOICE_COUNT] = {};
  int32_t created = 0;
  int32_t current = -1;

 private:
  void Choose();
  void Focus(int32_t index);
  void Answer(int32_t value);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ChoiceMenu* NewChoiceMenu();
