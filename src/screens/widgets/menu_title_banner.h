// The title banner at the top of a menu screen (word 1: 0 save, 1 load, 2
// backlog, 3 options, 4 map): it settles down from y 32 while it fades in,
// and rises and fades out after Close.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum MenuTitleParamWord : int32_t {
  MENU_TITLE_PARAM_TITLE = SCREEN_PARAM_ID,
};

class MenuTitleBanner : public ScreenObject {
 public:
  enum : int32_t { STATE_ENTERING = 0, STATE_SHOWN = 1, STATE_LEAVING = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t total = 36;
};

MenuTitleBanner* NewMenuTitleBanner();

class MenuWidget;

// Registers the banner with that title.
ScreenObject* OpenMenuTitleBanner(int32_t title);
// The back button at the top right of the menu screens: "MenuTitle.ani"
// animation 1 frame 0, sliding down from (589, 36) to (589, 4) and out to
// (589, -28).
MenuWidget* OpenMenuBackButton(int32_t id);
