// Scene services: effect speed scaling, music through the music stream on
// the headless device, the backlog, script loading, the seen flags, digit
// splitting, stand slots and the background rule of the layer drawing.
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/run/music.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/stand_slots.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/text/backlog.h"
#include "platform/shell/decimal_digits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/script/script_executor.h"
#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/archive.h"
#include "platform/formats/wave_format.h"
#include "platform/raster/display.h"
#include "platform/shell/ptr_list.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/music_stream.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SceneServicesTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    SetSystemDataDefaults(&gSystemData);
    host::CreateDirectory("Save");
    gGameContext = new GameContext();
    gBacklog = new PtrList();
    gCurrentBgm = -1;
    ClearSceneTables();
    WaitKind = WAIT_IDLE;
  }
  void TearDown() override {
    ClearBacklog();
    delete gBacklog;
    gBacklog = nullptr;
    delete gGameContext;
    gGameContext = nullptr;
    if (gBgmStream) {
      delete gBgmStream;
      gBgmStream = nullptr;
      FadingStream = nullptr;
      ReleaseSound();
    }
    delete gMainFileSystem;
    gMainFileSystem = nullptr;
    for (BgmInfo& b : gBgmInfo) b = BgmInfo{};
    for (CgInfo& c : gCgInfo) c = CgInfo{};
    for (ScriptInfo& s : gScriptInfo) s = ScriptInfo{};
    HostTest::TearDown();
  }
  // Two tracks of one second (8 kHz, 8-bit mono): 0 looped from 0.5 s, 1 once.
  void StartMusic() {
    ASSERT_EQ(InitSound(), 1);
    WaveFormat f{};
    f.format_tag = WAVE_FORMAT_PCM;
    f.channels = 1;
    f.samples_per_sec = 8000;
    f.avg_bytes_per_sec = 8000;
    f.block_align = 1;
    f.bits_per_sample = 8;
    Bytes data(8000, 0xC0);
    Bytes wav = BuildPcmWav(f, data.data(), data.size());
    ASSERT_TRUE(host::WriteFileAtomic("bgm.wav", wav.data(), wav.size()));
    gMainFileSystem = new ArchiveFileSystem();
    ASSERT_TRUE(gMainFileSystem->AddFile("bgm.wav"));
    for (int i = 0; i < 2; ++i) std::strcpy(gBgmInfo[i].file, "bgm.wav");
    gBgmInfo[0].loop = 50;
    gBgmInfo[1].loop = -1;
    gBgmStream = new MusicStream();
  }
  static int32_t Volume() {
    int32_t v = 1;
    if (!gBgmStream->Buffer() || !host::VoiceGetVolume(gBgmStream->Buffer(), &v)) return 1;
    return v;
  }
};

TEST_F(SceneServicesTest, EffectStepsScaleWithTheEffectSpeed) {
  struct {
    int32_t speed, n, expected;
  } cases[] = {{0, 15, 15}, {1, 15, 7}, {2, 15, 15}, {3, 15, 30}, {1, 1, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    gSystemData.effect_speed = c.speed;
    EXPECT_EQ(ScaleEffectStep(c.n), c.expected) << c.speed << " " << c.n;
  }
}

TEST_F(SceneServicesTest, MusicStartsAtTheVolumeSettingAndMarksTheTrackHeard) {
  StartMusic();
  gSystemData.bgm_volume = 128;
  PlayBgm(0, 0);
  EXPECT_EQ(gCurrentBgm, 0);
  EXPECT_EQ(gBgmStream->State(), MUSIC_PLAYING);
  EXPECT_EQ(Volume(), BgmVolumeLevel(128));
  EXPECT_EQ(gSystemData.bgm_heard[0], 1);

  // The current track again, even from its loop point: nothing happens.
  uint32_t consumed = gBgmStream->Consumed();
  PlayBgm(0, 1);
  EXPECT_EQ(gBgmStream->Consumed(), consumed);

  gSystemData.bgm_volume = 0;
  PlayBgm(1, 0);
  EXPECT_EQ(gCurrentBgm, 1);
  EXPECT_EQ(Volume(), -10000);
  EXPECT_EQ(gSystemData.bgm_heard[1], 1);
}

TEST_F(SceneServicesTest, AFadeInDoesNotMarkTheTrackHeard) {
  StartMusic();
  PlayBgmFadeIn(1, 1000, 0);
  EXPECT_EQ(gCurrentBgm, 1);
  EXPECT_EQ(gBgmStream->State(), MUSIC_PLAYING);
  EXPECT_NE(gBgmStream->FadeTimer(), 0u);
  EXPECT_EQ(gSystemData.bgm_heard[1], 0);
}

TEST_F(SceneServicesTest, MusicPausesResumesFadesAndStops) {
  StartMusic();
  PlayBgm(0, 0);
  PauseBgm();
  EXPECT_EQ(gBgmStream->State(), MUSIC_PAUSED);
  ResumeBgm();
  EXPECT_EQ(gBgmStream->State(), MUSIC_PLAYING);
  FadeOutBgm(1000);
  EXPECT_EQ(gCurrentBgm, -1);
  EXPECT_NE(gBgmStream->FadeTimer(), 0u);
  PlayBgm(1, 0);
  StopBgm();
  EXPECT_EQ(gCurrentBgm, -1);
  EXPECT_EQ(gBgmStream->State(), MUSIC_STOPPED);
}

TEST_F(SceneServicesTest, TracksOutsideTheTableAreIgnored) {
  StartMusic();
  PlayBgm(30, 0);
  PlayBgm(-1, 0);
  PlayBgmFadeIn(99, 1000, 0);
  EXPECT_EQ(gCurrentBgm, -1);
  EXPECT_EQ(gBgmStream->State(), MUSIC_STOPPED);
}

TEST(BgmVolumeLevel, HundredthsOfADecibelFromTheSetting) {
  EXPECT_EQ(BgmVolumeLevel(0), -10000);
  EXPECT_EQ(BgmVolumeLevel(128), (128 * 115 / 128 - 128) * 5000 / 128);
  EXPECT_EQ(BgmVolumeLevel(64), (64 * 115 / 128 - 128) * 5000 / 128);
}

TEST_F(SceneServicesTest, TheBacklogKeepsTheNewestRecords) {
  gSystemData.backlog_size = 64;
  for (int i = 0; i < 70; ++i) AppendBacklog(i, ("line " + std::to_string(i)).c_str());
  ASSERT_EQ(gBacklog->Count(), 64);
  auto* first = static_cast<BacklogRecord*>(gBacklog->First());
  EXPECT_EQ(first->kind, 6);
  EXPECT_STREQ(first->text, "line 6");
  EXPECT_EQ(static_cast<BacklogRecord*>(gBacklog->Last())->kind, 69);
  ClearBacklog();
  EXPECT_EQ(gBacklog->Count(), 0);
}

TEST_F(SceneServicesTest, LongBacklogTextsAreCutAtAWholeCharacter) {
  std::string text(1022, 'a');
  text += "\x82\xa0\x82\xa0";  // a double-byte character across the end
  AppendBacklog(0, text.c_str());
  auto* r = static_cast<BacklogRecord*>(gBacklog->First());
  EXPECT_EQ(std::strlen(r->text), 1022u);
}

TEST_F(SceneServicesTest, LoadScriptFindsTheScriptIndexOrKeepsTheOldOne) {
  std::strcpy(gScriptInfo[3].name, "Chapter02.bin");
  gGameContext->script_index = 9;
  gCommandCount = 5;
  LoadScript("CHAPTER02.BIN", 4);
  EXPECT_EQ(gGameContext->script_index, 3);
  EXPECT_STREQ(gGameContext->script_name, "CHAPTER02.BIN");
  EXPECT_EQ(gGameContext->label, 4);
  EXPECT_EQ(gGameContext->position, 0);
  EXPECT_EQ(gCommandCount, 0);
  LoadScript("Unknown.bin", 0);
  EXPECT_EQ(gGameContext->script_index, 3);
}

TEST_F(SceneServicesTest, OnlyTheFirstCgEntryOfAVisualIsMarkedAndSavedOnce) {
  for (CgInfo& c : gCgInfo) {
    for (int32_t& v : c.visuals) v = -1;
  }
  gCgInfo[2].visuals[5] = 40;
  gCgInfo[7].visuals[0] = 40;
  MarkVisualSeen(40);
  EXPECT_EQ(gSystemData.cg_seen[2][5], 1);
  EXPECT_EQ(gSystemData.cg_seen[7][0], 0);
  EXPECT_TRUE(host::FileExists(CONFIG_PATH));
  host::DeleteFile(CONFIG_PATH);
  MarkVisualSeen(40);  // already seen: no save
  EXPECT_FALSE(host::FileExists(CONFIG_PATH));
  MarkVisualSeen(-1);  // none: the empty entries are not marked
  EXPECT_EQ(gSystemData.cg_seen[0][0], 0);
}

TEST_F(SceneServicesTest, DigitsComeLeastSignificantFirstPaddedWithZeros) {
  struct {
    int32_t value, count;
    std::vector<int32_t> digits;
  } cases[] = {{907, 5, {7, 0, 9, 0, 0}},
               {907, 2, {7, 0, 9}},
               {0, 0, {}},
               {0, 3, {0, 0, 0}},
               {5, 1, {5}},
               {2147483647, 0, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}}};
  for (const auto& c : cases) {
    int32_t out[12] = {};
    int32_t n = SplitDigitsPadded(c.value, out, c.count);
    EXPECT_EQ(std::vector<int32_t>(out, out + n), c.digits) << c.value << " " << c.count;
  }
}

TEST_F(SceneServicesTest, StandSlotsAreClosedOrKilledAndForgotten) {
  ScreenObject shown, faded;
  gStandSlots[1] = &shown;
  gStandSlots[2] = &faded;
  gGameContext->stand[1] = 12;
  EXPECT_EQ(RemoveStandSlot(1), 1);
  EXPECT_EQ(gGameContext->stand[1], -1);
  EXPECT_EQ(shown.dead, 0);  // closed: it fades out itself
  gGameContext->fill_mode = 1;
  EXPECT_EQ(RemoveStandSlot(2), 1);
  EXPECT_EQ(faded.dead, 1);  // no visual under a fill: gone at once
  EXPECT_EQ(RemoveStandSlot(0), 0);
  EXPECT_EQ(RemoveStandSlot(5), 0);
  EXPECT_EQ(RemoveStandSlot(-1), 0);

  faded.state = 0;
  faded.counter = 3;
  FinishStandFadeIn();
  EXPECT_EQ(faded.state, 1);
  EXPECT_EQ(faded.counter, 256);
  ClearSceneTables();
}

TEST_F(SceneServicesTest, TheBackgroundIsFilledBlackOrWithTheFillColourOrLeft) {
  DisplaySurface* saved = BackBuffer;
  BackBuffer = CreateSurface(640, 480, SURFACE_CAPS_SYSTEM);
  ASSERT_NE(BackBuffer, nullptr);
  auto pixel = [] {
    SurfaceDesc d{};
    LockSurface(BackBuffer, &d);
    uint16_t p = d.pixels[100 * (d.pitch / 2) + 100];
    UnlockSurface(BackBuffer);
    return p;
  };
  FillSurfaceRect(BackBuffer, nullptr, 0x1234);
  gGameContext->fill_mode = 1;
  gGameContext->fill_colour = 0x4321;
  DrawScreenLayers();
  EXPECT_EQ(pixel(), 0x4321);

  gGameContext->fill_mode = 0;
  DrawScreenLayers();
  EXPECT_EQ(pixel(), 0);

  FillSurfaceRect(BackBuffer, nullptr, 0x1234);
  WaitKind = WAIT_TITLE;  // the stage renderer's picture stays
  DrawScreenLayers();
  EXPECT_EQ(pixel(), 0x1234);
  WaitKind = WAIT_IDLE;
  ScreenObject visual;
  gCurrentScreens.visual = &visual;
  DrawScreenLayers();
  EXPECT_EQ(pixel(), 0x1234);
  gCurrentScreens.visual = nullptr;
  ReleaseSurface(BackBuffer);
  BackBuffer = saved;
}

TEST_F(SceneServicesTest, EndingTheDimmerSetsItsStateTwo) {
  EXPECT_EQ(EndScreenDim(), nullptr);
  ScreenObject dimmer;
  gCurrentScreens.effect = &dimmer;
  EXPECT_EQ(EndScreenDim(), &dimmer);
  EXPECT_EQ(dimmer.state, 2);
  gCurrentScreens.effect = nullptr;
}

}  // namespace
