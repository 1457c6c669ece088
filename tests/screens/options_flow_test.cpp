// The options screen in a running scene, driven through the keyboard as the
// player would (keys -> key map -> pad): the text speed chosen on the page
// makes the next message type faster, a key captured for button A then
// clicks through a message, and both changes are in the settings file the
// screen wrote when it closed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/menu_widget.h"
#include "adventure/text/text_layout.h"
#include "host/headless/input_control.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/options/options_screen.h"
#include "screens/screen_fixture.h"

namespace {

namespace hl = host::headless;
using tvo_test::Cmd;

class OptionsFlowTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<tvo_test::CellSpec> message(9, {1, 1});
    AddAni("Message.ani", {message});
    std::vector<tvo_test::CellSpec> panel(8, {64, 20});
    std::vector<tvo_test::CellSpec> colour(14, {40, 20});
    AddAni("Config.ani", {panel,
                          {{60, 24}, {262, 20}, {256, 14}},
                          {{80, 30}, {16, 30}},
                          {{11, 29}, {16, 29}, {3, 29}, {16, 3}},
                          colour,
                          {{4, 4}},
                          {{600, 4}},
                          {{30, 24}, {20, 14}}});
    AddAni("MenuTitle.ani", {{{200, 30}}, {{48, 28}}});
    AddAni("ScrollBar.ani", {{{28, 28}, {28, 28, 0, 28}, {16, 40}}});
    DesktopBpp = ScreenBpp;
    ASSERT_EQ(InitInput(), 1);
    InitVirtualPad(&GamePad, gSystemData.key_map, gSystemData.pad_map);
  }
  void TearDown() override {
    ReleaseInput();
    ScreenTest::TearDown();
  }

  // One frame of the game's input path: the keyboard read, the pad made
  // from it through the key map, then the adventure frame.
  void KeyFrame() {
    ReadKeyboard();
    UpdateVirtualPad(&GamePad, 1, kPadReadDevices);
    const uint16_t repeat = GamePad.repeat;
    Frame(0, GamePad.pressed);
    GamePad.repeat = repeat;
  }
  // Down for one frame, then up for a few.
  void Tap(int32_t key) {
    hl::SetKeyDown(key, true);
    KeyFrame();
    hl::SetKeyDown(key, false);
    for (int32_t i = 0; i < 3; ++i) KeyFrame();
  }
  void Taps(int32_t key, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Tap(key);
  }
  // Frames until the message in window 0 has typed out.
  int32_t FramesToFullText() {
    int32_t n = 0;
    while (n < 400) {
      TextLayout* t = gWindowTexts[0];
      if (t && t->IsTypingDone()) break;
      KeyFrame();
      ++n;
    }
    return n;
  }
};

TEST_F(OptionsFlowTest, ASpeedAndAKeyChosenOnThePageActInTheSceneAndAreSaved) {
  gSystemData.text_speed = 2;
  const std::string text = "\"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN\"";
  AddScript("Flow.bin", ".label 0\n" + Cmd(77, {"0", "0", "40", "340", "600", "460"}) +
                            Cmd(83, {"0", "0", text}) + Cmd(83, {"0", "0", text}) +
                            Cmd(83, {"0", "0", "\"END\""}));
  Start("Flow.bin");
  StepsUntil([] { return gWindowTexts[0] != nullptr; }, 60);
  const int32_t before = FramesToFullText();
  ASSERT_GT(before, 8);
  ASSERT_EQ(WaitKind, WAIT_MESSAGE);

  // The page opens over the waiting message, as the game menu opens it:
  // the script rests meanwhile.
  WaitKind = WAIT_IDLE;
  AddScreenObject(NewOptionsScreen(), nullptr);
  auto* page = static_cast<OptionsScreen*>(gCurrentScreens.options_screen);
  ASSERT_NE(page, nullptr);
  for (int32_t i = 0; i < 12; ++i) KeyFrame();
  ASSERT_EQ(page->state, OptionsScreen::STATE_NORMAL);

  // Keypad 2 is down: seven rows down to the message speed, whose selected
  // button is "通常"; keypad 6 to "高速"; Z decides.
  Taps(DIK_NUMPAD2, 7);
  ASSERT_EQ(page->focus->index, 17);
  Tap(DIK_NUMPAD6);
  ASSERT_EQ(page->focus->index, 18);
  Tap(DIK_Z);
  EXPECT_EQ(gSystemData.text_speed, 3);

  // Eight moves on to button A's key (the row never built and the movie row,
  // without a movie, are skipped); Z starts the capture, held: only X
  // counts.
  Taps(DIK_NUMPAD2, 8);
  ASSERT_EQ(page->focus->index, 39);
  hl::SetKeyDown(DIK_Z, true);
  KeyFrame();
  ASSERT_EQ(page->state, OptionsScreen::STATE_KEY_CAPTURE);
  KeyFrame();
  hl::SetKeyDown(DIK_Z, false);
  KeyFrame();
  Tap(DIK_X);
  EXPECT_EQ(gSystemData.key_map[8], DIK_X);
  EXPECT_EQ(gSystemData.key_map[9], DIK_Z) << "B took A's old key";
  ASSERT_EQ(page->state, OptionsScreen::STATE_NORMAL);

  // Z is now the cancel button: it closes the page.
  Tap(DIK_Z);
  EXPECT_EQ(gCurrentScreens.options_screen, nullptr);
  for (int32_t i = 0; i < 14; ++i) KeyFrame();
  WaitKind = WAIT_MESSAGE;

  // Z no longer clicks through; X does, and the next message types at the
  // new speed.
  Tap(DIK_Z);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  const TextLayout* first = gWindowTexts[0];
  hl::SetKeyDown(DIK_X, true);
  KeyFrame();
  hl::SetKeyDown(DIK_X, false);
  StepsUntil([&] { return gWindowTexts[0] != nullptr && gWindowTexts[0] != first; }, 10);
  const int32_t after = FramesToFullText();
  EXPECT_LT(after, before);
  EXPECT_NEAR(after, before / 2, 3) << "the fast speed types twice as fast";

  SetSystemDataDefaults(&gSystemData);
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(gSystemData.text_speed, 3);
  EXPECT_EQ(gSystemData.key_map[8], DIK_X);
  EXPECT_EQ(gSystemData.key_map[9], DIK_Z);
}

}  // namespace
