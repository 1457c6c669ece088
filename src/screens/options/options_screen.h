// The options screen: one 4008-pixel page of settings under a fixed header,
// seen through the window (0, 40)-(640, 472) with a scroll bar. Every
// change is written into the settings block at once and applied (volumes
// heard, the display switched, the pad re-initialised); the block goes to
// the settings file when the screen closes. The screen stands in the
// options slot from Create until Close.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class HelpBalloon;
class MenuTitleBanner;
class MenuWidget;
class ScrollBar;

constexpr int32_t kOptionsLabelCount = 90;
constexpr int32_t kOptionsWidgetCount = 137;
constexpr int32_t kOptionsReturnId = 136;
// The window onto the page and the scroll bar's track.
constexpr int32_t kOptionsPage = 432;
constexpr int32_t kOptionsTrack = 376;

class OptionsScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_OPENING = 0,
    STATE_NORMAL = 1,
    STATE_DRAG = 2,
    STATE_RESET_CONFIRM = 3,
    STATE_KEY_CAPTURE = 4,
    STATE_CAPTURE_REST = 5,
    STATE_BUTTON_CAPTURE = 6,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;

  int32_t ScrollPosition() const;

  int32_t capture_slot = 0;
  ScreenObject* labels[kOptionsLabelCount] = {};
  MenuWidget* widgets[kOptionsWidgetCount] = {};
  MenuWidget* focus = nullptr;
  ScrollBar* scroll_bar = nullptr;
  MenuTitleBanner* banner = nullptr;
  HelpBalloon* balloon = nullptr;
  int32_t key_snapshot[256] = {};
  uint32_t pad_snapshot = 0;
  int32_t content_height = 0;
  int32_t drag_mouse_y = 0, drag_position = 0;

 private:
  void Build();
  void UpdateNormal();
  void UpdateDrag();
  void UpdateResetConfirm();
  void UpdateKeyCapture();
  void UpdateButtonCapture();
  bool CaptureCancelled();

  void Decide(bool by_mouse);
  void Select(int32_t first, int32_t count, int32_t chosen);
  void ApplyVolume(int32_t id, int32_t v);
  void RebuildColour(int32_t colour);
  void ToggleItem(int32_t id);
  void StepSlider(int32_t id, int32_t direction);

  void SetFocus(MenuWidget* to);
  void MoveVertical(int32_t direction);
  void MoveHorizontal(int32_t direction);
  void ScrollTo(int32_t position);
  void MoveChildren(int32_t dy);
  void ShowHelp();
  void HideHelp();

  void StartKeyCapture(int32_t id);
  void StartButtonCapture(int32_t id);
  void AssignKey(int32_t key);
  void AssignButton(int32_t bit);
  void UseArrowKeys(bool arrows);
};

OptionsScreen* NewOptionsScreen();

// The volume, in hundredths of a decibel, at which the screen applies a
// 0..128 setting.
int32_t OptionsVolumeLevel(int32_t v);
// "ボタン%d" of a pad mask: 1 + its lowest bit of 0..15, 17 without one.
int32_t PadButtonNumber(uint32_t mask);
