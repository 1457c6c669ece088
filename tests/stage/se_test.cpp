// The sound-effect table over a temporary "SE" folder holding a few of its
// sounds: resident rows, group picks, loop users, volumes, notices for
// missing files and the eight name channels.
#include "stage/se.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"
#include "support/test_support.h"

namespace {

// Gives the tests a real sound system over the headless audio host, so what a call did can be read
// from buffer states, message boxes and trace lines.
class SeTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RememberWorkingDirectory();
    ASSERT_TRUE(host::CreateDirectory("SE"));
    // Just these names exist on disk; other rows of the table behave as missing files. Hit05 to
    // Hit09 serve the group in row 39, kin1 to kin3 the group in row 149, and door01 is played by
    // name on the channels.
    for (const char* stem : {"Menu_Open", "Beep", "Hit05", "Hit06", "Hit07", "Hit08", "Hit09",
                             "kin1", "kin2", "kin3", "System01", "door01"}) {
      WriteSound(std::string("se\\") + stem + ".WAV", 2205);  // 0.1 s; any case
    }
    ASSERT_EQ(InitSound(), 1);
  }
  // The table lets go of its buffers before the sound system that holds them is closed. Both calls
  // must bear being repeated, since some tests have already made them.
  void TearDown() override {
    SE_Release_All();
    ReleaseSound();
    HostTest::TearDown();
  }
  void WriteSound(const std::string& path, size_t samples) {
    // One channel of 8 bits, so a sample is one byte and the byte rate equals the sample rate.
    // Silence in this format is 0x80; 0xC0 makes the sound audible.
    WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    std::vector<uint8_t> pcm(samples, 0xC0);
    std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
    ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
  }
  uint32_t Status(int32_t n) { return GetSoundBufferStatus(SE_Buffer(n)); }
};

TEST_F(SeTest, InitLoadsTheResidentRowsAndGroupsCountTheirRowsAgain) {
  SE_Init();
  int32_t counted = 0;
  for (int32_t n = 0; n < SE_COUNT; ++n) counted += SE_Entry(n)->load_count > 0;
  EXPECT_EQ(counted, 25);  // the 26 resident rows less group row 149
  // These rows are loaded twice, once as resident rows and once more through group row 149, which
  // passes the load on to its members and keeps a count of 0 itself.
  for (int32_t n : {146, 147, 148}) EXPECT_EQ(SE_Entry(n)->load_count, 2) << n;
  EXPECT_EQ(SE_Entry(149)->load_count, 0);
  EXPECT_EQ(SE_Buffer(149), nullptr);
  EXPECT_EQ(SE_Entry(39)->load_count, 0);
  EXPECT_NE(SE_Buffer(0), nullptr);    // Menu_Open
  EXPECT_NE(SE_Buffer(146), nullptr);  // kin1
  EXPECT_EQ(SE_Buffer(1), nullptr);    // Menu_Close is not in the folder
  // The count goes up even though no file was found. It records requests, so a null buffer and a
  // count of 1 can stand together.
  EXPECT_EQ(SE_Entry(1)->load_count, 1);
  EXPECT_STREQ(SE_Entry(180)->name, "gatya2");
  EXPECT_STREQ(SE_Entry(181)->name, "");
  EXPECT_STREQ(SE_Entry(9)->name, "Ganbare");
}

TEST_F(SeTest, MissingSoundTracesAndNotifiesOnceAndPlaysNothing) {
  // Debug mode is on for the notices expected below, and the records are cleared so that set-up
  // leaves nothing in them.
  DebugModeFlag = 1;
  host::headless::ClearRecords();
  EXPECT_EQ(SE_Load(3), 1);  // Factory
  EXPECT_EQ(SE_Entry(3)->load_count, 1);
  EXPECT_EQ(SE_Buffer(3), nullptr);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  const std::string notice = "SE\x82\xaa\x82\xc8\x82\xa2(Factory)";  // SEがない(Factory)
  const std::string& text = host::headless::MessageBoxes()[0].text_sjis;
  // Just the end of the message is compared, so text in front of the notice does not matter here.
  EXPECT_EQ(text.substr(text.size() - notice.size()), notice);
  ASSERT_FALSE(host::headless::TraceLines().empty());
  // "Factoryが、見つかりません。"
  EXPECT_NE(host::headless::TraceLines().back().find(
                "Factory\x82\xaa\x81\x41\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"),
            std::string::npos);
  EXPECT_EQ(SE_Play(3, 0), 0);
  SE_Load(3);  // already counted: no second notice
  EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
}

TEST_F(SeTest, ReleasingAnUnloadedRowOnlyNotifies) {
  DebugModeFlag = 1;
  host::headless::ClearRecords();
  EXPECT_EQ(SE_Release(10), 1);
  // The count stays at 0 and does not go to -1, which would make the next load look like the row
  // was still empty.
  EXPECT_EQ(SE_Entry(10)->load_count, 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "ＳＥロードしてないのに消そうとした。"
  EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find("\x82r\x82\x64\x83\x8d\x81["),
            std::string::npos);
  // Loaded twice, released twice: the buffer goes with the last.
  SE_Load(10);
  SE_Load(10);
  ASSERT_NE(SE_Buffer(10), nullptr);
  SE_Release(10);
  EXPECT_NE(SE_Buffer(10), nullptr);
  SE_Release(10);
  EXPECT_EQ(SE_Buffer(10), nullptr);
}

TEST_F(SeTest, GroupPicksARowWithTheGameGeneratorAndPlaysItOnce) {
  SE_Init();
  SE_Set_Volume(50);
  for (uint32_t seed : {1u, 77u, 12345u}) {
    // The draw is worked out first: 34 plus the remainder by 5 gives a row from 34 to 38. Seeding
    // again with the same number lets SE_Play make the very same draw, so an extra draw before the
    // pick would break the test.
    GameSrand(seed);
    int32_t expected = 34 + GameRand() % 5;
    GameSrand(seed);
    ASSERT_EQ(SE_Play(39, 1), 1);
    for (int32_t n = 34; n <= 38; ++n) {
      // The status must be exactly "playing". Looping was asked for with the 1, yet the looping
      // bit is not set on a row picked by a group.
      EXPECT_EQ(Status(n), n == expected ? uint32_t{SOUND_STATUS_PLAYING} : 0u) << seed << " " << n;
      // Silences the row so that the next seed starts from quiet rows.
      SE_Stop(n, 2);
    }
    EXPECT_EQ(SE_Entry(expected)->loop_users, 0);
  }
  // The draws of 110 and 149 take rows 106-109 and 146-148; with the volume
  // at 0 nothing plays but the draw still happens.
  SE_Set_Volume(0);
  GameSrand(9);
  // The state is compared rather than the sound, because at volume 0 the draw is the one thing
  // that can be seen. Skipping it would shift later random numbers depending on the volume
  // setting.
  uint32_t before = GameRandState();
  EXPECT_EQ(SE_Play(149, 0), 1);
  EXPECT_NE(GameRandState(), before);
  for (int32_t n = 146; n <= 148; ++n) EXPECT_EQ(Status(n), 0u);
}

TEST_F(SeTest, LoopUsersKeepALoopingSoundUntilTheLastStops) {
  SE_Init();
  const int32_t beep = 5;
  ASSERT_NE(SE_Buffer(beep), nullptr);
  // A looping play adds a user instead of starting a second copy, so two calls give a count of 2
  // on one buffer.
  SE_Play_One(beep, 1);
  SE_Play_One(beep, 1);
  EXPECT_EQ(SE_Entry(beep)->loop_users, 2);
  EXPECT_EQ(Status(beep), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
  // A single play meanwhile keeps it looping.
  SE_Play_One(beep, 0);
  EXPECT_EQ(Status(beep), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
  EXPECT_EQ(SE_Stop(beep, 0), 1);  // loop users remain: nothing happens
  EXPECT_NE(Status(beep), 0u);
  // Mode 1 takes one user away: the count goes from 2 to 1 and the sound goes on, then to 0 and it
  // stops. Mode 0 above takes none away.
  SE_Stop(beep, 1);
  EXPECT_NE(Status(beep), 0u);
  EXPECT_EQ(SE_Entry(beep)->loop_users, 1);
  SE_Stop(beep, 1);
  EXPECT_EQ(Status(beep), 0u);
  EXPECT_EQ(SE_Entry(beep)->loop_users, 0);
  SE_Play_One(beep, 1);
  SE_Play_One(beep, 1);
  SE_Stop(beep, 2);  // any other mode stops at once
  EXPECT_EQ(Status(beep), 0u);
  EXPECT_EQ(SE_Entry(beep)->loop_users, 0);
  EXPECT_EQ(SE_Stop(1, 2), 0);  // no buffer
}

TEST_F(SeTest, VolumesMapToHundredthsOfADecibel) {
  struct Case {
    // The level is volume * 20 - 2000, so 50 gives -1000 and 99 gives -20. Volume 0 is a case of
    // its own: the formula would give -2000, but silence at -10000 is wanted.
    int32_t volume, level;
  } cases[] = {{0, -10000}, {1, -1980}, {50, -1000}, {99, -20}, {100, 0}};
  for (const Case& c : cases) EXPECT_EQ(SE_Volume_To_Level(c.volume), c.level) << c.volume;
  SE_Init();
  EXPECT_EQ(SE_Set_Volume(50), 1);
  int32_t v = 0;
  // The new volume reaches a buffer that is already loaded, without waiting for its next play.
  ASSERT_TRUE(host::VoiceGetVolume(SE_Buffer(0)->voice, &v));
  EXPECT_EQ(v, -1000);
  SE_Play(0, 0);
  ASSERT_TRUE(host::VoiceGetVolume(SE_Buffer(0)->voice, &v));
  EXPECT_EQ(v, -1000);
  SE_Stop(0, 2);
  SE_Set_Volume(0);
  // Muted play counts as success, unlike a play without a buffer, which returns 0.
  EXPECT_EQ(SE_Play(0, 0), 1);
  EXPECT_EQ(Status(0), 0u);
  EXPECT_EQ(SE_Set_Stream_Volume(40), 1);
  EXPECT_EQ(SE_Get_Stream_Volume(), 40);
  // The stream volume uses the same scale: 40 * 20 - 2000 = -1200.
  EXPECT_EQ(GetSoundStreamVolume(), -1200);
}

TEST_F(SeTest, NumbersOutsideTheTableAreRefused) {
  SE_Init();
  // The last usable row is 180. Row 181 exists with an empty name, but is refused like the numbers
  // beyond it.
  for (int32_t n : {-1, 181, 182, 1000}) {
    EXPECT_EQ(SE_Play(n, 0), 0) << n;
    EXPECT_EQ(SE_Stop(n, 2), 0) << n;
    EXPECT_EQ(SE_Load(n), 0) << n;
    EXPECT_EQ(SE_Release(n), 0) << n;
    EXPECT_EQ(SE_Is_Playing(n), 0) << n;
  }
}

TEST_F(SeTest, ChannelsPlayByNameAndAreFreedWhenTheirSoundEnds) {
  SE_Init();
  SE_Set_Volume(100);
  EXPECT_EQ(SE_Ch_Play(3, "door01", 0), 1);
  EXPECT_EQ(SE_Channel(3)->in_use, 1);
  // Moves playback on, so that a restart would show as a changed position below.
  host::headless::MixAudio(1000);
  uint32_t before = 0;
  host::VoiceGetPosition(SE_Channel(3)->buffer->voice, &before);
  // A channel in use is refused and its sound goes on.
  EXPECT_EQ(SE_Ch_Play(3, "door01", 1), 0);
  uint32_t after = 0;
  host::VoiceGetPosition(SE_Channel(3)->buffer->voice, &after);
  EXPECT_EQ(after, before);
  // There are eight channels, 0 to 7, so 8 is the first number past them.
  EXPECT_EQ(SE_Ch_Play(8, "door01", 0), 0);
  EXPECT_EQ(SE_Ch_Play(-1, "door01", 0), 0);
  EXPECT_EQ(SE_Ch_Play(4, nullptr, 0), 0);
  EXPECT_EQ(SE_Ch_Play(5, "door01", 1), 1);
  // A sound that cannot be loaded still holds its channel until the update.
  EXPECT_EQ(SE_Ch_Play(6, "door99", 0), 1);
  EXPECT_EQ(SE_Channel(6)->in_use, 1);
  SE_Ch_Update();
  EXPECT_EQ(SE_Channel(6)->in_use, 0);
  EXPECT_EQ(SE_Channel(3)->in_use, 1);
  host::headless::MixAudio(10000);  // past the end of the one-shot
  SE_Ch_Update();
  EXPECT_EQ(SE_Channel(3)->in_use, 0);
  EXPECT_EQ(SE_Channel(3)->buffer, nullptr);
  EXPECT_EQ(SE_Channel(5)->in_use, 1);  // looping
  // The number -1 stops the channels together, among them the looping one, which SE_Ch_Update
  // would leave in use.
  SE_Ch_Stop(-1);
  EXPECT_EQ(SE_Channel(5)->in_use, 0);
  // With the volume at 0 a channel play does nothing and succeeds.
  SE_Set_Volume(0);
  EXPECT_EQ(SE_Ch_Play(2, "door01", 0), 1);
  EXPECT_EQ(SE_Channel(2)->in_use, 0);
}

TEST_F(SeTest, ReleaseAllPutsTheTableBackToItsStartState) {
  SE_Init();
  SE_Load(10);
  SE_Ch_Play(0, "door01", 1);
  // Resident rows, a row loaded by hand and a looping channel all hold voices here, so the later
  // check for no live voices covers the three kinds.
  size_t voices = host::headless::LiveVoices().size();
  EXPECT_GT(voices, 0u);
  SE_Release_All();
  EXPECT_TRUE(host::headless::LiveVoices().empty());
  EXPECT_EQ(SE_Entry(10)->load_count, 0);
  // A count of 1 in the start state marks a row that SE_Init is to load. That is why row 0 and
  // group row 149 return to 1, while row 10 returns to 0.
  EXPECT_EQ(SE_Entry(0)->load_count, 1);
  EXPECT_EQ(SE_Entry(149)->load_count, 1);
  EXPECT_EQ(SE_Channel(0)->in_use, 0);
}

TEST_F(SeTest, WithoutADeviceRowsCountButPlayNothing) {
  // The base set-up has already opened a device, so rows and sound system are closed first;
  // whether a device exists is asked again by the next InitSound.
  SE_Release_All();
  ReleaseSound();
  host::headless::SetAudioDeviceAvailable(false);
  ASSERT_EQ(InitSound(), 0);
  SE_Init();
  EXPECT_EQ(SE_Entry(0)->load_count, 1);
  EXPECT_EQ(SE_Buffer(0), nullptr);
  EXPECT_EQ(SE_Play(0, 0), 0);
}

}  // namespace
