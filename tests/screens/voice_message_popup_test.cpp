// The network event popup of script command 131: the tiles' timeline, the
// voice once every tile has glided in, the flash, the script let go 19
// frames later and the fold one frame after; the voice volume; the words
// centred by byte length; the hexagon cut; unknown kinds and a popup reset
// early never leave the script waiting.
#include "screens/effects/voice_message_popup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/text/line_trace.h"
#include "host/audio.h"
#include "platform/sound/sound_buffer.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;

// Each test runs script command 131 through the screen fixture, steps frames, and reads the popup
// and its tiles directly as live screen objects. Start queues the popup together with a marker
// command behind it, so the marker's variable tells whether the script got past the wait. The
// voice volume comes from the global system data, which a test sets before calling Start. Popup
// pointers are borrowed from the scene and are good only until the popup has folded or the scene
// is reset.
class VoiceMessagePopupTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<std::vector<tvo_test::CellSpec>> kinds;
    for (int32_t k = 0; k < VOICE_MESSAGE_KINDS; ++k) {
      kinds.push_back({{64, 64, 32, 32}, {200, 8, 100, 4}, {200, 8, 100, 4}});
    }
    AddAni("VoiceMessage.ani", kinds, 0xFFFFFF);
    AddWav("v_Login.wav", 300);
  }
  // A popup with no voice, or a voice with no buffer, counts as not playing.
  static bool Playing(VoiceMessagePopup* popup) {
    host::Voice* v = popup->voice ? popup->voice->Buffer() : nullptr;
    return v && (host::VoiceGetStatus(v) & host::VOICE_PLAYING);
  }
  VoiceMessagePopup* Start(int32_t kind) {
    Run(Cmd(131, {std::to_string(kind)}) + Cmd(97, {"100", "1"}));
    Step();
    auto popups = Objects<VoiceMessagePopup>();
    return popups.empty() ? nullptr : popups[0];
  }
};

TEST_F(VoiceMessagePopupTest, TheVoiceWaitsForEveryTileAndTheScriptRunsOnNineteenFramesLater) {
  gSystemData.voice_volume = 64;
  VoiceMessagePopup* popup = Start(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  ASSERT_EQ(Objects<HexMessageTile>().size(), 5u);
  // Run and the Step inside Start count as the first two frames, so ending at 17 means fifteen
  // Steps in this loop.
  int32_t frames = 2;
  while (popup->state == VoiceMessagePopup::STATE_OPENING && frames < 100) {
    for (const HexMessageTile* t : popup->tiles) {
      // Tiles already in are passed over; a single tile short of STATE_FLASH is enough to require
      // silence.
      if (t->state >= HexMessageTile::STATE_FLASH) continue;
      EXPECT_FALSE(Playing(popup)) << "no voice before every tile is in";
    }
    Step();
    ++frames;
  }
  ASSERT_EQ(popup->state, VoiceMessagePopup::STATE_SHOWN);
  // The tiles of delay 8 start in their 8th frame and glide 8 more.
  EXPECT_EQ(frames, 17);
  EXPECT_TRUE(Playing(popup));
  int32_t volume = 0;
  ASSERT_TRUE(host::VoiceGetVolume(popup->voice->Buffer(), &volume));
  EXPECT_EQ(volume, -2500) << "(64 - 128) x 5000 / 128";
  std::vector<int32_t> flashes = {popup->flash};
  // Stops one Step short of kResumeFrame, so the Step after the loop is the one that must release
  // the script.
  for (int32_t i = 1; i < VoiceMessagePopup::kResumeFrame; ++i) {
    Step();
    if (i < 3) flashes.push_back(popup->flash);
    ASSERT_EQ(WaitKind, WAIT_IDLE) << i;
  }
  EXPECT_EQ(flashes, (std::vector<int32_t>{160, 80, 0}));
  Step();
  EXPECT_EQ(WaitKind, WAIT_RUN) << "let go at the 19th frame";
  EXPECT_EQ(popup->state, VoiceMessagePopup::STATE_SHOWN);
  Step();
  EXPECT_EQ(Var(100), 1) << "the script ran on";
  EXPECT_EQ(popup->state, VoiceMessagePopup::STATE_FOLDING);
  for (const HexMessageTile* t : Objects<HexMessageTile>()) {
    EXPECT_EQ(t->state, HexMessageTile::STATE_LEAVING);
  }
  // From here on the popup is looked up by type, and the old pointer is not read again.
  Steps(12);
  EXPECT_TRUE(Objects<VoiceMessagePopup>().empty());
  EXPECT_TRUE(Objects<HexMessageTile>().empty());
}

TEST_F(VoiceMessagePopupTest, VoiceVolumeIsSilentAtZeroAndFullAtTheTop) {
  // Zero is a case of its own: the linear rule would give (0 - 128) x 5000 / 128 = -5000, not
  // -10000.
  for (const auto& [setting, expected] : {std::pair{0, -10000}, {128, 0}}) {
    gSystemData.voice_volume = setting;
    VoiceMessagePopup* popup = Start(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->voice, nullptr);
    // Starts at a value neither case expects, so an output left unwritten fails.
    int32_t volume = 1;
    ASSERT_TRUE(host::VoiceGetVolume(popup->voice->Buffer(), &volume));
    EXPECT_EQ(volume, expected) << setting;
    // Lets this popup finish and fold; Start returns the first popup it finds, so a leftover would
    // be mistaken for the next one.
    FramesWhile(WAIT_IDLE, 100);
    Steps(20);
  }
}

TEST_F(VoiceMessagePopupTest, TheWordsAreCentredByTheirByteLength) {
  EXPECT_EQ(std::strlen(VoiceMessageKindAt(3).small), 18u);
  // 18 bytes at 7 pixels take 126, which leaves 33 to the left.
  EXPECT_EQ((VOICE_MESSAGE_WIDTH - 7 * 18) / 2, 33);
  EXPECT_STREQ(VoiceMessageKindAt(5).voice, "v_Move.wav");
}

TEST_F(VoiceMessagePopupTest, ATileIsAPointedTopHexagonCutFromThePicture) {
  Surface picture(VOICE_MESSAGE_WIDTH, VOICE_MESSAGE_HEIGHT, 0);
  // Solid white, so a zero pixel in the tile comes from the cut and not from the picture.
  picture.FillRect(0, 0, VOICE_MESSAGE_WIDTH, VOICE_MESSAGE_HEIGHT, Colour(255, 255, 255), 0, 256);
  ScreenObjectParams p{};
  p.words[1] = 0;
  p.words[2] = 96;
  p.words[3] = 32;
  p.SetPointer(17, &picture);
  auto* tile = static_cast<HexMessageTile*>(AddScreenObject(new HexMessageTile(), &p));
  EXPECT_EQ(tile->x, 224 + 96 - 32);
  EXPECT_EQ(tile->y, 184 + 32 - 64);
  // Row g of the top cap and row 63 - g of the bottom cap are 4g + 4 wide
  // about the middle; the middle 32 rows are whole.
  auto width = [&](int32_t row) {
    int32_t n = 0;
    for (int32_t x = 0; x < 64; ++x) n += Pixel(x, row, tile->tile) != 0;
    return n;
  };
  // The first, an inner and the last row of a cap: 4, 24 and 64 wide, so row 15 already meets the
  // full-width middle.
  for (int32_t g : {0, 5, 15}) {
    EXPECT_EQ(width(g), 4 * g + 4) << g;
    EXPECT_EQ(width(63 - g), 4 * g + 4) << g;
  }
  EXPECT_EQ(width(16), 64);
  EXPECT_EQ(width(47), 64);
  // Row 0 covers columns 30 to 33, so 31 is inside and 29 just outside.
  EXPECT_EQ(Pixel(31, 0, tile->tile) != 0, true);
  EXPECT_EQ(Pixel(29, 0, tile->tile), 0);
}

TEST_F(VoiceMessagePopupTest, AnUnknownKindOrAnEarlyResetLetsTheScriptRunOn) {
  Run(Cmd(131, {"6"}) + Cmd(97, {"100", "1"}));
  Steps(2);
  EXPECT_EQ(Var(100), 1);
  EXPECT_TRUE(Objects<VoiceMessagePopup>().empty());
  // A different variable, because 100 is already 1 from the first script.
  Run(Cmd(131, {"1"}) + Cmd(97, {"101", "1"}));
  // The wait must be in force before the reset, or the final check would prove nothing.
  ASSERT_EQ(WaitKind, WAIT_IDLE);
  ResetScene();
  Steps(2);
  EXPECT_EQ(Var(101), 1);
}

}  // namespace
