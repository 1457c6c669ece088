// The backlog: the messages already read as a stack of framed entries,
// newest at the bottom, over the held dimmer's picture; choosing an entry
// replays its voice.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "adventure/scene/menu_widget.h"

class ImageCell;
class ScrollBar;
class TextLayout;

// The records shown at most; the backlog-size setting keeps the list no
// longer, but the setting comes from the settings file.
constexpr int32_t BACKLOG_ENTRIES_MAX = 256;
constexpr int32_t BACKLOG_RETURN_BUTTON = 256;
// The rows the stack shows between the banner and the bottom edge.
constexpr int32_t BACKLOG_VIEW_TOP = 40;
constexpr int32_t BACKLOG_VIEW_BOTTOM = 472;
constexpr int32_t BACKLOG_VIEW_HEIGHT = BACKLOG_VIEW_BOTTOM - BACKLOG_VIEW_TOP;

enum BacklogEntryParamWord : int32_t {
  BACKLOG_ENTRY_PARAM_PLACE = SCREEN_PARAM_ID,
  BACKLOG_ENTRY_PARAM_SPEAKER = 8,
  BACKLOG_ENTRY_PARAM_TEXT = SCREEN_PARAM_TEXT,
  BACKLOG_ENTRY_PARAM_PICTURE = 22,
};

// One record: words 1 its place (0 the newest), 8 the speaker, 17 the text,
// 22 the screen's picture.
class BacklogEntry : public MenuWidget {
 public:
  enum : int32_t { STATE_AT_REST = 0, STATE_MOVING = 1, STATE_COLLAPSING = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  int32_t HitTestCell(int32_t px, int32_t py) override;
  void SetPosition(int32_t nx, int32_t ny) override;

  void MoveTo(int32_t nx, int32_t ny);

  TextLayout* text = nullptr;
  Surface* picture = nullptr;  // the screen's, not owned
  Surface* face = nullptr;     // from the picture cache, or owned when missing
  ImageCell* face_cell = nullptr;
  int32_t face_missing = 0;
  int32_t has_voice = 0;
  int32_t height = 0;
  int32_t move_start_y = 0, move_target_y = 0;
  int32_t icon_counter = 0;

 private:
  void DrawAtRest();
  void DrawCollapsing();
};

class BacklogScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_WAIT_DIMMER = 0,
    STATE_INPUT = 1,
    STATE_DRAG = 2,
    STATE_CLOSED = 3,
    STATE_WAIT_RETURN = 4,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;

  Surface* picture = nullptr;  // owned
  BacklogEntry* items[BACKLOG_ENTRIES_MAX] = {};
  MenuWidget* return_button = nullptr;
  MenuWidget* current = nullptr;
  ScrollBar* scroll_bar = nullptr;  // only when the stack is higher than the view
  ScreenObject* banner = nullptr;
  int32_t total_height = 0;
  int32_t entry_count = 0;
  int32_t drag_mouse_y = 0, drag_position = 0;
  // The stack's row at the top of the view: the bar's position, or the
  // stack's bottom part when it fits.
  int32_t view_position = 0;

 private:
  void Build();
  void HandleInput();
  void FocusTo(MenuWidget* item);
  // Moves every entry by the change of the view's position.
  void Scroll(int32_t old_position, int32_t new_position);
  void SetScroll(int32_t position);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made.
BacklogScreen* NewBacklogScreen();
