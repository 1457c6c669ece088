// Stand-ins for the screens above the adventure: the game menu and the
// detail window as plain screen objects that record what the adventure asks
// of them, put into the adventure's screen table by InstallFakeScreens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adventure/base/adv_hooks.h"
#include "adventure/gfx/screen_object.h"

namespace adv_test {

class FakeGameMenu : public ScreenObject {
 public:
  int32_t kind = 0;
  std::vector<int32_t> built;  // the kinds of every BuildButtons
  int32_t opens = 0;
};

class FakeDetailWindow : public ScreenObject {
 public:
  void Close() override { ++closes; }
  std::string text;
  int32_t closes = 0;
};

// Fills the table's operations on an existing game menu and detail window;
// the rest stays empty (nothing new is made).
inline void InstallFakeScreens() {
  gAdvScreenHooks = AdvScreenHookTable{};
  gAdvScreenHooks.game_menu_build_buttons = [](ScreenObject* menu, int32_t kind) {
    if (auto* m = dynamic_cast<FakeGameMenu*>(menu)) {
      m->kind = kind;
      m->built.push_back(kind);
    }
  };
  gAdvScreenHooks.game_menu_open = [](ScreenObject* menu) {
    if (auto* m = dynamic_cast<FakeGameMenu*>(menu)) ++m->opens;
  };
  gAdvScreenHooks.game_menu_kind = [](const ScreenObject* menu) {
    const auto* m = dynamic_cast<const FakeGameMenu*>(menu);
    return m ? m->kind : 0;
  };
  gAdvScreenHooks.detail_window_set_text = [](ScreenObject* window, const char* text) {
    if (auto* w = dynamic_cast<FakeDetailWindow*>(window)) w->text = text ? text : "";
  };
}

}  // namespace adv_test
