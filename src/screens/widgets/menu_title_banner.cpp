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
  index = params ? params->Word(1) : 0;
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
  ScreenObjectParams p{};
  p.words[1] = title;
  return AddScreenObject(NewMenuTitleBanner(), &p);
}

MenuWidget* OpenMenuBackButton(int32_t id) {
  ScreenObjectParams b{};
  b.words[1] = id;
  b.words[2] = 589;
  b.words[3] = 36;
  b.words[4] = 589;
  b.words[5] = 4;
  b.words[8] = 589;
  b.words[9] = -28;
  b.words[10] = 1;
  b.words[11] = 0;
  b.SetPointer(17, "MenuTitle.ani");
  return static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &b));
}
