// The base of every sliding menu item: one .ani cell rendered into its own
// picture, slid in from a start to a target position with an eased fade,
// slid out to an exit position when closed, and flashed white on focus.
//
// Parameter words read by Create: 1 id; 2, 3 start; 4, 5 target; 8, 9 exit;
// 10 animation; 11 tick; 17 the .ani member name (in the main file system).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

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
