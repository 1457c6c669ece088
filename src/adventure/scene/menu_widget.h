// The base of every sliding menu item: one .ani cell rendered into its own
// picture, slid in from a start to a target position with an eased fade,
// slid out to an exit position when closed, and flashed white on focus.
//
// Parameter words read by Create: 1 id; 2, 3 start; 4, 5 target; 8, 9 exit;
// 10 animation; 11 tick; 17 the .ani member name (in the main file system).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum MenuWidgetParamWord : int32_t {
  MENU_WIDGET_PARAM_ID = SCREEN_PARAM_ID,
  MENU_WIDGET_PARAM_START_X = 2,
  MENU_WIDGET_PARAM_START_Y = 3,
  MENU_WIDGET_PARAM_TARGET_X = 4,
  MENU_WIDGET_PARAM_TARGET_Y = 5,
  MENU_WIDGET_PARAM_EXIT_X = 8,
  MENU_WIDGET_PARAM_EXIT_Y = 9,
  MENU_WIDGET_PARAM_ANIMATION = 10,
  MENU_WIDGET_PARAM_TICK = 11,
  MENU_WIDGET_PARAM_ANI_NAME = 17,
};

// The words above as one record; widgets that reuse the slide words for
// their own pictures leave animation, tick and the name unset.
struct MenuWidgetParams {
  int32_t id = 0;
  int32_t start_x = 0, start_y = 0;
  int32_t target_x = 0, target_y = 0;
  int32_t exit_x = 0, exit_y = 0;
  int32_t animation = 0, tick = 0;
  const char* ani_name = nullptr;

  static MenuWidgetParams Read(const ScreenObjectParams& p) {
    MenuWidgetParams m;
    m.id = p.Word(MENU_WIDGET_PARAM_ID);
    m.start_x = p.Word(MENU_WIDGET_PARAM_START_X);
    m.start_y = p.Word(MENU_WIDGET_PARAM_START_Y);
    m.target_x = p.Word(MENU_WIDGET_PARAM_TARGET_X);
    m.target_y = p.Word(MENU_WIDGET_PARAM_TARGET_Y);
    m.exit_x = p.Word(MENU_WIDGET_PARAM_EXIT_X);
    m.exit_y = p.Word(MENU_WIDGET_PARAM_EXIT_Y);
    m.animation = p.Word(MENU_WIDGET_PARAM_ANIMATION);
    m.tick = p.Word(MENU_WIDGET_PARAM_TICK);
    m.ani_name = p.Text(MENU_WIDGET_PARAM_ANI_NAME);
    return m;
  }
  // A block holding these words and 0 in every other.
  ScreenObjectParams Block() const {
    ScreenObjectParams p{};
    p.words[MENU_WIDGET_PARAM_ID] = id;
    p.words[MENU_WIDGET_PARAM_START_X] = start_x;
    p.words[MENU_WIDGET_PARAM_START_Y] = start_y;
    p.words[MENU_WIDGET_PARAM_TARGET_X] = target_x;
    p.words[MENU_WIDGET_PARAM_TARGET_Y] = target_y;
    p.words[MENU_WIDGET_PARAM_EXIT_X] = exit_x;
    p.words[MENU_WIDGET_PARAM_EXIT_Y] = exit_y;
    p.words[MENU_WIDGET_PARAM_ANIMATION] = animation;
    p.words[MENU_WIDGET_PARAM_TICK] = tick;
    p.SetPointer(MENU_WIDGET_PARAM_ANI_NAME, ani_name);
    return p;
  }
};

class MenuWidget : public ScreenObject {
 public:
  enum : int32_t { STATE_SLIDE_IN = 0, STATE_REST = 1, STATE_SLIDE_OUT = 2 };

  MenuWidget() = default;
  ~MenuWidget() override;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  // The item picture's rectangle at the position, as HitTestSurface.
  int32_t HitTestCell(int32_t px, int32_t py) override;

  // Derived widgets draw their own content into the item here.
  virtual void Compose(const ScreenObjectParams* params);
  virtual void FocusOn();
  virtual void FocusOff();
  virtual int32_t GetStartX() { return origin_x; }
  virtual int32_t GetStartY() { return origin_y; }
  virtual int32_t GetHomeX() { return home_x; }
  virtual int32_t GetHomeY() { return home_y; }

  // The level Draw uses for the item without a flash: counter x 256 / total.
  int32_t SlideLevel() const { return total ? counter * 256 / total : 256; }

  Surface* white = nullptr;  // the item's silhouette in white, owned
  int32_t origin_x = 0, origin_y = 0;
  int32_t target_x = 0, target_y = 0;
  int32_t exit_x = 0, exit_y = 0;
  int32_t total = 36;  // 36 sliding in and flashing, 78 sliding out
  int32_t flash_on = 0;
  int32_t flash_progress = 0;
  int32_t flash_step = 0;
  int32_t flash_rise = 0;
  int32_t home_x = 0, home_y = 0;  // kept by derived widgets
};
