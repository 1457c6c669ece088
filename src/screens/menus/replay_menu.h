// The replay menu: the kept replays 1-100 as 10 pages of 10 rows. In save
// mode (word 8 = 1) the running replay of the current save slot is copied
// into the chosen slot; in load mode the chosen replay is played back by the
// wave mode from the wave picked in the stage selector. It shares the
// save-menu slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "adventure/scene/menu_widget.h"
#include "screens/menus/save_menu.h"

class Surface;

// The same page of rows and buttons as the save menu's.
constexpr int32_t REPLAY_MENU_ROWS = SAVE_MENU_ROWS;
constexpr int32_t REPLAY_MENU_PAGES = SAVE_MENU_PAGES;
constexpr int32_t REPLAY_MENU_BUTTONS = SAVE_MENU_BUTTONS;
constexpr int32_t REPLAY_BUTTON_PREVIOUS = SAVE_BUTTON_PREVIOUS;
constexpr int32_t REPLAY_BUTTON_CLOSE = SAVE_BUTTON_CLOSE;
constexpr int32_t REPLAY_BUTTON_NEXT = SAVE_BUTTON_NEXT;

// The page and focused row, kept in the settings file (the last two of the
// four menu-choice words; the save menu has the first two).
int32_t& ReplayMenuPage();
int32_t& ReplayMenuFocus();

// One kept replay's row: words 12 the slot (0-99), 13 set when it starts
// focused.
class ReplaySlotItem : public MenuWidget {
 public:
  void Compose(const ScreenObjectParams* params) override;

  int32_t slot = 0;
  int32_t has_data = 0;
};

enum ReplayMenuParamWord : int32_t {
  SELECTOR_ARROW_PARAM_KIND = SCREEN_PARAM_ID,
  SELECTOR_ARROW_PARAM_X = SCREEN_PARAM_X,
  SELECTOR_ARROW_PARAM_Y = SCREEN_PARAM_Y,
  STAGE_SELECTOR_PARAM_WAVES = 8,  // the number of waves to pick from
};

// An up (kind 0) or down (kind 1) arrow of the stage selector, bouncing by
// -8..8 pixels; words 1 kind, 2 and 3 position.
class SelectorArrow : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  bool Contains(int32_t px, int32_t py) const;
  void SetPressed(bool on);

  int32_t kind = 0;
  int32_t offset = 0;
  int32_t direction = 1;
  int32_t pressed = 0;
  int32_t level = 256;
};

// The popup that picks the first wave of a playback: word 8 the number of
// waves that can be chosen.
class StageSelector : public MenuWidget {
 public:
  enum : int32_t { LEFT = 232, TOP = 276, RIGHT = 408, BOTTOM = 341 };
  enum : int32_t { SEL_OPENING = 1, SEL_DISSOLVE = 2, SEL_SHOWN = 3, SEL_CLOSING = 4 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t value = 0;  // the 0-based start wave
  int32_t limit = 1;
  int32_t mouse_hold = 0;
  int32_t input_hold = 0;
  int32_t hovered = -1;  // 0 up, 1 down, -1 none
  SelectorArrow* arrows[2] = {};
  Surface* panel = nullptr;

 private:
  void Input();
  void StepValue(int32_t direction);
  void DrawShown(int32_t mode, int32_t level);
  void KillArrows();
};

class ReplayMenu : public PagedSlotMenu {
 public:
  void Create(const ScreenObjectParams* params) override;

  StageSelector* selector = nullptr;

 protected:
  int32_t& Page() override;
  int32_t& FocusRow() override;
  ReplaySlotItem* MakeRow(int32_t row, int32_t focused_at_start) override;
  void ChooseRow() override;
  void AfterConfirmation() override;
  void CloseExtras() override;

 private:
  bool SaveReplay(int32_t n);
};

// Copies the running replay of run slot `running` into kept replay `kept`
// (1-100) through a temporary file, and updates the kept replay's summary.
// False, nothing changed, when the running replay cannot be read as a
// replay, when this run failed to write it (a box says so: the file holds
// an older run), or when the copy cannot be written (told as saves are).
bool CopyRunningReplay(int32_t running, int32_t kept);

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ReplayMenu* NewReplayMenu();
