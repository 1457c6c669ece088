// The sound mode of script command 7: tracks open once heard (only the
// first on fresh settings), the track playing is not restarted, replay and
// stop, moves between the two columns and the buttons, and leaving fades
// the music.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "platform/shell/input.h"
#include "platform/sound/music_stream.h"
#include "screens/galleries/gallery_kit.h"
#include "screens/galleries/sound_mode_screen.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;
using tvo_test::SoundLog;

// Drives the sound mode one input frame at a time and checks the focus, the playing track and the
// logged sounds. Open runs the script into its wait and steps until something has the focus; Key
// and Decide then send single frames. The first column holds tracks 0 to 14 and the second starts
// at 15, with three buttons reached over the columns' top or bottom edge. gCurrentBgm holds the
// playing track, -1 for none. TakeSounds empties the log, so a check covers just the sounds since
// the last take.
class SoundModeTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Plates, the title bar, names, titles and the highlight.
    AddAni("SoundMode.Ani", {{{30, 24}, {30, 24}, {80, 24}},
                             {{255, 26}},
                             std::vector<tvo_test::CellSpec>(30, {43, 26}),
                             std::vector<tvo_test::CellSpec>(30, {100, 8}),
                             {{298, 26}}});
    AddWav("Track.wav", 3000);
    // All tracks share one made file, so the tests tell them apart by number alone.
    for (int32_t i = 0; i < SOUND_MODE_TRACKS; ++i) {
      std::strcpy(gBgmInfo[i].file, "Track.wav");
      gBgmInfo[i].loop = -1;
    }
    gCurrentBgm = -1;
  }
  // A test may end with a track still playing, so the music stops before the base fixture is taken
  // down.
  void TearDown() override {
    StopBgm();
    ScreenTest::TearDown();
  }
  // Command 97 sets variable 100 to 3 once the script gets past the wait. A missing screen gives
  // null after a recorded failure, so callers assert on the result before using it.
  SoundModeScreen* Open() {
    Run(Cmd(7, {}) + Cmd(97, {"100", "3"}));
    auto* screen = static_cast<SoundModeScreen*>(gCurrentScreens.sound_mode);
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    EXPECT_EQ(WaitKind, WAIT_SOUND_MODE);
    StepsUntil([screen] { return screen->focused_track >= 0 || screen->focused_button >= 0; });
    TakeSounds();
    return screen;
  }
  void Key(uint16_t repeat) { Step({0, 0, repeat}); }
  void Decide() { Step({0, PAD_BUTTON1}); }
};

TEST_F(SoundModeTest, OnFreshSettingsOnlyTheFirstTrackPlaysAndItIsNotRestarted) {
  SoundModeScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  for (int32_t i = 0; i < SOUND_MODE_TRACKS; ++i) {
    ASSERT_NE(screen->tracks[i], nullptr);
    EXPECT_EQ(screen->tracks[i]->heard, i == 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(screen->focused_track, 0);
  // Replay before a choice: only the sound.
  Key(PAD_UP);
  EXPECT_EQ(screen->focused_button, SoundModeScreen::BUTTON_REPLAY);
  TakeSounds();
  Decide();
  EXPECT_EQ(TakeSounds(), SoundLog{"System02.wav play"});
  EXPECT_EQ(gCurrentBgm, -1);
  // A track not heard refuses.
  Key(PAD_DOWN);
  // The first press leaves the replay button for track 0, this one goes on to track 1.
  Key(PAD_DOWN);
  EXPECT_EQ(screen->focused_track, 1);
  TakeSounds();
  Decide();
  EXPECT_EQ(TakeSounds(), SoundLog{"System05.wav play"});
  EXPECT_EQ(gCurrentBgm, -1);
  Key(PAD_UP);
  Decide();
  EXPECT_EQ(screen->chosen, 0);
  EXPECT_EQ(gCurrentBgm, 0);
  Steps(20);
  // Twenty frames of play lie behind this position; a restart on the next decision would leave the
  // stream below it after two frames.
  const int32_t played = gBgmStream->GetPosition();
  EXPECT_GT(played, 0);
  // Again: it plays on.
  Decide();
  Steps(2);
  EXPECT_GT(gBgmStream->GetPosition(), played);
  // Stop, then replay starts the chosen track again.
  Key(PAD_UP);
  Key(PAD_RIGHT);
  EXPECT_EQ(screen->focused_button, SoundModeScreen::BUTTON_STOP);
  Decide();
  EXPECT_EQ(gCurrentBgm, -1);
  // Stopping does not forget the chosen track, so replay has track 0 to start.
  Key(PAD_LEFT);
  Decide();
  EXPECT_EQ(gCurrentBgm, 0);
}

TEST_F(SoundModeTest, TracksHeardInAnEarlierRunOpen) {
  gSystemData.bgm_heard[17] = 1;
  SoundModeScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->tracks[17]->heard, 1);
  // Two rows down is track 2, and crossing keeps the row: 2 + 15 = 17.
  for (int32_t i = 0; i < 2; ++i) Key(PAD_DOWN);
  Key(PAD_RIGHT);
  EXPECT_EQ(screen->focused_track, 17);
  Decide();
  EXPECT_EQ(gCurrentBgm, 17);
  EXPECT_EQ(screen->tracks[17]->x, 320);
  EXPECT_EQ(screen->tracks[17]->y, 34 + 29 * 2);
}

TEST_F(SoundModeTest, MovesAtTheColumnsEdgesGoToTheButtonsAndBack) {
  // The -1 marks the side without the focus. The buttons are 0 replay, 1 stop and 2 exit, and left
  // from replay wraps to exit. Up, right, down, up goes from track 0 to replay, stop, track 0 and
  // stop again: the way back leads to the button last left, not to replay.
  struct Case {
    std::vector<uint16_t> keys;
    int32_t button, track;
  } cases[] = {
      {{PAD_UP}, 0, -1},
      {{PAD_UP, PAD_UP}, -1, 14},
      {{PAD_UP, PAD_RIGHT, PAD_UP}, -1, 14},
      {{PAD_UP, PAD_RIGHT, PAD_DOWN}, -1, 0},
      {{PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_UP}, 1, -1},
      {{PAD_UP, PAD_UP, PAD_DOWN}, 0, -1},
      {{PAD_RIGHT}, -1, 15},
      {{PAD_RIGHT, PAD_UP}, 0, -1},
      {{PAD_RIGHT, PAD_LEFT}, -1, 0},
      {{PAD_LEFT}, -1, 15},
      {{PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_RIGHT}, -1, 18},
      {{PAD_UP, PAD_UP, PAD_RIGHT, PAD_DOWN}, 0, -1},
      {{PAD_UP, PAD_LEFT}, 2, -1},
      {{PAD_UP, PAD_LEFT, PAD_LEFT}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys to " << c.button << "/" << c.track);
    SoundModeScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (uint16_t key : c.keys) Key(key);
    EXPECT_EQ(screen->focused_button, c.button);
    EXPECT_EQ(screen->focused_track, c.track);
    EXPECT_EQ(TakeSounds(), SoundLog(c.keys.size(), "System01.wav play"));
    // Each case needs a fresh screen with the focus on track 0, so this one is left and its slot
    // seen empty before the next Open.
    Step({MOUSE_RIGHT_PRESSED});
    StepsUntil([] { return gCurrentScreens.sound_mode == nullptr; });
    Steps(2);
  }
}

TEST_F(SoundModeTest, LeavingFadesTheMusicOutAndLetsTheScriptRunOn) {
  SoundModeScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  Decide();
  ASSERT_EQ(gCurrentBgm, 0);
  // Exit through its button.
  Key(PAD_UP);
  Key(PAD_LEFT);
  EXPECT_EQ(screen->focused_button, SoundModeScreen::BUTTON_EXIT);
  TakeSounds();
  Decide();
  EXPECT_EQ(TakeSounds(), SoundLog{"System02.wav play"});
  // The current track is given up in the frame of the decision, while the screen itself stays in
  // its slot until the leaving is over.
  EXPECT_EQ(gCurrentBgm, -1);
  EXPECT_EQ(screen->state, SoundModeScreen::STATE_LEAVING);
  EXPECT_EQ(screen->tracks[0]->visible, 0);
  EXPECT_LT(StepsUntil([] { return gCurrentScreens.sound_mode == nullptr; }), 100);
  Steps(2);
  EXPECT_EQ(Var(100), 3);
}

}  // namespace
