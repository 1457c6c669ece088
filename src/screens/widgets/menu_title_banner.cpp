#include "screens/widgets/menu_title_banner.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/menu_widget.h"

MenuTitleBanner* NewMenuTitleBanner() {
  return new MenuTitleBanner();
}

void MenuTitleBanner::Create(const ScreenObjectParams* params) {
  index = params ? params->Word(MENU_TITLE_PARAM_TITLE) : 0;
  counter = 36;
  step = 8;
  total = 36;
  state = STATE_ENTERING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "MenuTitle.ani", 0) : nullptr;
}

void MenuTitleBanner::Destroy() {
  ReleaseAniSet();
}

void MenuTitleBanner::Update() {
  if (state == STATE_ENTERING) {
    counter -= step;
    step -= 1;
    if (step <= 0) state = STATE_SHOWN;
  } else if (state == STATE_LEAVING) {
    counter += step;
    step -= 1;
    if (step <= 0) Kill();
  }
}

void MenuTitleBanner::Draw() {
  if (!ani || !gBackBuffer) return;
  int32_t top = 0, level = 256;
  if (state == STATE_ENTERING) {
    top = counter * 32 / total;
    level = 256 - counter * 256 / total;
  } else if (state == STATE_LEAVING) {
    top = -counter * 32 / total;
    level = 256 - counter * 256 / total;
  }
  ani->Draw(gBackBuffer, 0, top, 0, index, BLEND_ADD, level);
}

void MenuTitleBanner::Close() {
  step = 8;
  total = 36;
  state = STATE_LEAVING;
}

ScreenObject* OpenMenuTitleBanner(int32_t title) {
  ScreenObjectParams p = Words({{MENU_TITLE_PARAM_TITLE, title}});
  return AddScreenObject(NewMenuTitleBanner(), &p);
}

MenuWidget* OpenMenuBackButton(int32_t id) {
  MenuWidgetParams m;
  m.id = id;
  m.start_x = m.target_x = m.exit_x = 589;
  m.start_y = 36;
  m.target_y = 4;
  m.exit_y = -28;
  m.animation = 1;
  m.tick = 0;
  m.ani_name = "MenuTitle.ani";
  ScreenObjectParams b = m.Block();
  return static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &b));
}
