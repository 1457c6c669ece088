// The notice box in the lower part of the screen (item gains, completed
// developments, short script texts): a diagonal trace, then growth and a
// flash, with a text (word 17, and SetText later) and, when a companion item
// is chosen, its mini portrait. Callers reach it through the detail slot,
// poll its state for 2 (opened) and the slot for null (gone): the slot stays
// set until the window is destroyed after its fade-out.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class LineTrace;
class MiniPortrait;
class Surface;
class TextLayout;

constexpr int32_t DETAIL_TEXT_SIZE = 1024;

enum DetailWindowParamWord : int32_t {
  DETAIL_PARAM_NO_PORTRAIT = 8,  // 1: the development notice, no companion
  DETAIL_PARAM_TEXT = SCREEN_PARAM_TEXT,
};

class DetailWindow : public ScreenObject {
 public:
  enum : int32_t {
    STATE_TRACING = 0,
    STATE_GROWING = 1,
    STATE_FLASHING = 2,
    STATE_SHOWN = 3,
    STATE_CLOSING = 4,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // Replaces the shown text; centred when it fits one line of the box.
  void SetText(const char* text);

  int32_t left = 160, top = 336, right = 625, bottom = 449;
  LineTrace* trace = nullptr;
  TextLayout* text = nullptr;
  MiniPortrait* portrait = nullptr;
  char initial[DETAIL_TEXT_SIZE] = {};
  Surface* content = nullptr;
  int32_t total = 21;

 private:
  // A text layout of the window's style at (left + 16, top + 18), then
  // moved to (x, the height its lines need); x < 0 keeps left + 16.
  TextLayout* AddText(const char* s, int32_t x);
  void DrawCells(int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, int32_t level);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DetailWindow* NewDetailWindow();
// The thin diagonal trace that draws a detail box's edge before it grows,
// over the points (x, y pairs ending in -1) given; the save menu's popup
// opens with the same trace.
LineTrace* AddDetailTrace(const int32_t* points);
