// The survival menu on the sample game, reached from the title as a player
// reaches it: the menu with its status panel once it has slid in, and the
// menu again after the replay menu it opens has been cancelled. Nothing but
// the menu lies behind it, so whatever a frame leaves behind would show as
// trails in the next.
//
// data/survival_menu*.png are frames of these runs, made by this test:
//   TVO_WRITE_EXPECTED=tests/game/data build/ci/tests_game
//       --gtest_filter='SurvivalMenu.*'
// and checked by eye; remake them that way when the menu's drawing changes
// on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/headless_run.h"
#include "game/survival_run.h"

namespace {

using tvo_test::Mismatches;

class SurvivalMenu : public tvo_test::SurvivalRunTest {
 protected:
  // Frame f of the run NAME against data/EXPECTED.png (or written there
  // when TVO_WRITE_EXPECTED names a folder), within a small tolerance.
  void ExpectFrame(const std::string& name, int32_t f, const std::string& expected) {
    SCOPED_TRACE(expected);
    tvo_test::ExpectPicture(FramePath(name, f), expected + ".png");
  }
};

// The menu is up from frame 400; its panel has settled 40 frames later.
constexpr int32_t kPanelShown = 440;

TEST_F(SurvivalMenu, TheStatusPanelLeavesNoTrails) {
  ASSERT_EQ(Play("panel", kPanelShown + 1, tvo_test::kToSurvivalMenu, {kPanelShown}), 0);
  ExpectFrame("panel", kPanelShown, "survival_menu");
}

// The replay entry (five rows down) opens the replay menu, which the cancel
// key closes; the menu slides in again with its panel.
constexpr int32_t kReplaysClosed = 480;
constexpr int32_t kBackShown = kReplaysClosed + 60;

TEST_F(SurvivalMenu, TheMenuBackFromTheReplayMenuLeavesNoTrails) {
  std::string input = tvo_test::kToSurvivalMenu;
  for (int32_t i = 0; i < 5; ++i) input += std::to_string(400 + 5 * i) + " key 0x50\n";
  input += "430 key Z\n" + std::to_string(kReplaysClosed) + " key X\n";
  ASSERT_EQ(Play("replays", kBackShown + 1, input, {kReplaysClosed - 1, kBackShown}), 0);
  EXPECT_GT(Mismatches(Shown("replays", kReplaysClosed - 1), Shown("replays", kBackShown), 8),
            10000)
      << "the replay menu was open";
  ExpectFrame("replays", kBackShown, "survival_menu_after_replays");
}

}  // namespace
