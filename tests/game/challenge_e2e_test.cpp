// The challenge mode end to end on the sample game, run as the game runs:
// the scenario enters the mode, the stage select opens, a stage is chosen
// with the keys, its battle is fought under the pad and won, the power-up
// screen pours the points into a gauge and lists the stage the battle
// unlocked, and the progress file read back holds the unlock. The chosen
// stage's description comes from its file in the game folder. The menu
// pictures are solid colours made here, so each screen is checked on the
// presented frame by the colours at the places its elements sit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle_modes/hell.h"
#include "battle_modes/hell_powerup.h"
#include "battle_modes/hell_select.h"
#include "game/game.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "host/host.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/camera.h"
#include "stage/font.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// 8-bit colours of the pictures made here, as 5-6-5 keeps them.
constexpr uint8_t kMessage[3] = {248, 0, 0};  // name strips
constexpr uint8_t kNumbers[3] = {0, 252, 0};  // plates and digits
constexpr uint8_t kMenu[3] = {248, 252, 0};   // every sprite of the menu set
constexpr uint8_t kBack[3] = {0, 0, 248};     // the background
constexpr uint8_t kWhite[3] = {248, 252, 248};

constexpr int32_t kStage = 10;  // open in the save below; one guest raider (model 77)

void WritePicture(const std::string& path, int32_t w, int32_t h, const uint8_t rgb[3]) {
  GrpImage image;
  image.bpp = 16;
  image.width = w;
  image.height = h;
  const uint16_t pixel =
      static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
  RecordWriter out(&image.data);
  for (int32_t i = 0; i < w * h; ++i) out.U16(pixel);
  ASSERT_EQ(WriteGrp(path.c_str(), &image, true), 1) << path;
}

// The menu set: sequence s shows frame s, a 40 x 24 part of the one
// picture, except the scroll track (sequence 7), which is 24 x 350.
SprFile MenuSet() {
  SprFile f;
  f.images.push_back("MenuImg");
  for (int32_t s = 0; s <= 33; ++s) {
    SpriteFrame frame{};
    // Portraits stand on their point, as the real ones do.
    const Rect dst = s == 7   ? Rect{0, 0, 24, 350}
                     : s <= 5 ? Rect{-20, -60, 20, 0}
                              : Rect{0, 0, 40, 24};
    frame.parts = {SpritePart{0, dst, Rect{0, 0, dst.right - dst.left, dst.bottom - dst.top}, 0}};
    f.frames.push_back(frame);
    f.sequences[static_cast<size_t>(s)].push_back(AnimStep{static_cast<uint16_t>(s), 0, {}});
  }
  return f;
}

// The sample game made from sources changed for the test, played in this
// process.
class ChallengeEndToEnd : public tvo_test::HostTest, public tvo_test::SampleRun {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The sample's sources with the scenario entering the challenge mode
    // first thing.
    const std::string sources = tvo_test::MakeTempDir("hell_sample_sources");
    fs::copy(TVO_SOURCE_DIR "/sample", sources,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string script = tvo_test::ReadText(sources + "/title.asm");
    const size_t at = script.find(".label 0\n");
    ASSERT_NE(at, std::string::npos);
    script.insert(at + 9, "        sys 210, 0\n        clear\n");
    std::ofstream(sources + "/title.asm") << script;
    // The field with two spawn points, the first the player's.
    std::string field = tvo_test::ReadText(sources + "/battle/field.txt");
    const size_t start = field.find("start 300 400\n");
    ASSERT_NE(start, std::string::npos);
    field.insert(start, "spawn 0 300 400\nspawn 1 1000 400\n");
    std::ofstream(sources + "/battle/field.txt") << field;
    ASSERT_TRUE(MakeSampleRun(game_dir_, sources));
    host::SetGameFolder(game_dir_);
    ASSERT_TRUE(host::CreateDirectory("Bmp\\Hell"));
    ASSERT_TRUE(host::CreateDirectory("Save"));
    WritePicture("Bmp\\Hell\\MenuImg.grp", 40, 350, kMenu);
    ASSERT_TRUE(SprFileWrite("Bmp\\Hell\\Menu.spr", MenuSet()));
    WritePicture("Bmp\\Hell\\MenuMsg.grp", 276, 900, kMessage);
    WritePicture("Bmp\\Hell\\Num.grp", 272, 76, kNumbers);
    WritePicture("Bmp\\Hell\\hell_Bg.grp", 640, 480, kBack);
    WritePicture("Bmp\\Hell\\hell_Menu01.grp", 200, 400, kMenu);
    ASSERT_TRUE(host::CreateDirectory("Bmp\\BatParts"));
    if (!host::FileExists("Bmp\\BatParts\\MekaPnl.grp")) {
      WritePicture("Bmp\\BatParts\\MekaPnl.grp", 480, 384, kNumbers);
    }
    // Every glyph a solid square, so that each character of a description
    // shows as a white tile.
    ASSERT_TRUE(FontFileWrite("Dat\\Fnt16x16.fnt", 16, 16,
                              std::vector<uint8_t>(FontGlyphDataSize(16, 16), 0xFF)));
    // Stage 10's description: three characters, a blank line, two more.
    ASSERT_TRUE(host::CreateDirectory("Dat\\Hell"));
    const std::string description = "\x82\xa0\x82\xa2\x82\xa4\r\n\r\n\x82\xa6\x82\xa8\r\n";
    ASSERT_TRUE(host::WriteFileAtomic(Hell_Description_Path(kStage), description.data(),
                                      description.size()));
    std::vector<uint8_t> map;
    ASSERT_TRUE(host::ReadWholeFile("Bmp\\Map\\Field.map", &map));
    ASSERT_TRUE(host::WriteFileAtomic(
        std::string("Bmp\\Map\\") + HellStageTable[kStage].map + ".map", map.data(), map.size()));
    // Nineteen battles fought: the next one unlocks stages 14 and 15.
    HellSaveRecord save = {};
    save.battle_count = 19;
    for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
      const int32_t needed = HellStageTable[i].unlock_count;
      save.stage_status[i] = needed != 0 && needed > 19 ? HELL_STAGE_LOCKED : HELL_STAGE_OPEN;
    }
    save.gauges[0] = 40;
    for (int32_t p = 1; p < HELL_PORTRAIT_COUNT; ++p) save.gauges[p] = 100;
    uint8_t bytes[HELL_SAVE_SIZE];
    Hell_Save_Encode(save, bytes);
    ASSERT_TRUE(host::WriteFileAtomic("Save\\Hell.dat", bytes, sizeof bytes));

    ASSERT_TRUE(host::Startup());
    ASSERT_EQ(CreateMainWindow(), 1);
    InitSystems();
    // The sample's model has one technique: every button of the loadout
    // holds it.
    PlayerProgress* progress = PlayerProgressBlock(0);
    for (int16_t& slot : progress->loadouts[progress->current_loadout].slots) slot = 0;
  }
  void TearDown() override {
    for (int32_t key : held_) host::headless::SetKeyDown(key, false);
    ShutdownSystems();
    host::Shutdown();
    HostTest::TearDown();
  }

  void Frame() {
    const uint32_t before = FrameCount;
    int32_t code = 0;
    for (int32_t turns = 0; turns < 1000 && FrameCount == before; ++turns) {
      ASSERT_TRUE(RunLoopTurn(&code));
    }
  }
  template <typename Done>
  bool FramesUntil(Done done, int32_t limit) {
    for (int32_t i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  void Key(int32_t code) {
    host::headless::SetKeyDown(code, true);
    Frame();
    host::headless::SetKeyDown(code, false);
    Frame();
  }
  void Hold(int32_t code, bool down) {
    host::headless::SetKeyDown(code, down);
    if (down) {
      held_.push_back(code);
    } else {
      std::erase(held_, code);
    }
  }
  // The presented pixel at (x, y) is the colour, within 5-6-5 rounding.
  static bool Shows(int32_t x, int32_t y, const uint8_t rgb[3]) {
    const host::headless::PresentedFrame& f = host::headless::LastPresentedFrame();
    if (f.pixels.empty() || x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
    const uint16_t p = f.pixels[static_cast<size_t>(y) * f.width + x];
    const int32_t got[3] = {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
    for (int c = 0; c < 3; ++c) {
      if (std::abs(got[c] - rgb[c]) > 8) return false;
    }
    return true;
  }
  static HellSaveRecord OnDisk() {
    std::vector<uint8_t> bytes;
    HellSaveRecord save = {};
    EXPECT_TRUE(host::ReadWholeFile("Save\\Hell.dat", &bytes));
    EXPECT_TRUE(Hell_Save_Decode(bytes.data(), bytes.size(), &save));
    return save;
  }

  std::vector<int32_t> held_;
};

TEST_F(ChallengeEndToEnd, AStageIsChosenFoughtPoweredUpAndItsUnlockSaved) {
  // The stage select, the list where it starts.
  ASSERT_TRUE(FramesUntil(
      [] { return CurMainMode == MAIN_MODE_HELL && HellStageSelect.sub_state == HELL_SEL_INPUT; },
      200));
  for (int32_t i = 0; i < 20; ++i) Frame();  // the rows have slid in
  // Row 1 (row 0 is the highlighted one, drawn brighter).
  EXPECT_TRUE(Shows(76 + 76 + 100, 60 + 12, kMessage)) << "row 1's name strip";
  EXPECT_TRUE(Shows(76 + 10, 60 + 14, kNumbers)) << "row 1's number plate";
  EXPECT_TRUE(Shows(600, 300, kBack));

  // A page down and a row down: stage 10, then chosen.
  Key(DIK_NUMPAD6);
  Key(DIK_NUMPAD2);
  ASSERT_EQ(HellCtrl.selected_stage, kStage);
  EXPECT_EQ(HellStageSelect.first_row, 9);
  for (int32_t i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(Shows(560, 470, kMenu)) << "the stage's portrait";
  // Its description from the game folder, a tile per character on lines 0
  // and 2 (tiles from (84, 382) and (84, 418), 16 apart), nothing on the
  // blank line between; the middle of each tile is its glyph.
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t x = 84 + 16 * k + 8;
    EXPECT_EQ(Shows(x, 382 + 8, kWhite), k < 3) << "line 0, character " << k;
    EXPECT_FALSE(Shows(x, 400 + 8, kWhite)) << "line 1, character " << k;
    EXPECT_EQ(Shows(x, 418 + 8, kWhite), k < 2) << "line 2, character " << k;
  }
  Key(DIK_Z);

  // The battle: the field is drawn, the enemy appears once the intro is
  // over, and the player walks up to it under the pad and strikes.
  ASSERT_TRUE(FramesUntil(
      [] { return HellCtrl.top_state == HELL_TOP_BATTLE && HellState.step == HELL_BT_FIGHT; },
      200));
  EXPECT_EQ(BattleKind, BKIND_HELL);
  EXPECT_EQ(HellState.heat_divisor, HellStageTable[kStage].heat_divisor);
  EXPECT_EQ(HellState.force_factor, HellStageTable[kStage].force_factor);
  EXPECT_FALSE(Shows(600, 300, kBack)) << "the battle field is drawn, not the menu";
  // The player walks up to the enemy and strikes until the fight is over;
  // the battle rules end it once the last enemy is destroyed.
  bool enemy_seen = false;
  int32_t closest = INT32_MAX;
  int32_t walking = -1;
  for (int32_t f = 0; f < 900 && HellState.step == HELL_BT_FIGHT; ++f) {
    TaskRecord* enemy = nullptr;
    for (int32_t s = 1; s < MEKA_SLOT_COUNT && !enemy; ++s) {
      if (MEKA_Live_Actor(s)) enemy = MekaSlots[s];
    }
    TaskRecord* player = MekaSlots[0];
    int32_t want = -1;
    if (enemy && player && player->motion && enemy->motion) {
      enemy_seen = true;
      const int32_t dx = enemy->motion->x - player->motion->x;
      closest = std::min(closest, std::abs(dx));
      if (dx > 25) want = DIK_NUMPAD6;
      if (dx < -25) want = DIK_NUMPAD4;
    }
    if (want != walking) {
      if (walking >= 0) Hold(walking, false);
      if (want >= 0) Hold(want, true);
      walking = want;
    }
    Hold(DIK_Z, enemy && want < 0 && (f % 8) < 4);
    Frame();
  }
  for (int32_t key : std::vector<int32_t>(held_)) Hold(key, false);
  ASSERT_TRUE(enemy_seen) << "no enemy appeared";
  EXPECT_LE(closest, 40) << "the player did not walk up to the enemy";
  ASSERT_NE(HellState.step, HELL_BT_FIGHT) << "the enemy was not brought down";
  ASSERT_TRUE(FramesUntil([] { return HellCtrl.top_state == HELL_TOP_POWERUP; }, 10));
  EXPECT_EQ(HellSave.battle_count, 20);
  ASSERT_EQ(HellSave.stage_status[kStage], HELL_STAGE_JUST_CLEARED) << "the battle was lost";
  EXPECT_EQ(HellState.points, (HellStageTable[kStage].rank + 1) * 3);

  // The power-up screen: the points shown, the only open gauge chosen.
  ASSERT_TRUE(FramesUntil([] { return HellPowerUp.sub_state == HELL_PW_ROULETTE; }, 10));
  for (int32_t i = 0; i < 45; ++i) Frame();
  EXPECT_TRUE(Shows(540 + 50, 28 + 18, kNumbers)) << "the points panel";
  EXPECT_EQ(HellPowerUp.roulette, 0);
  Key(DIK_Z);
  ASSERT_TRUE(FramesUntil([] { return HellPowerUp.transfer_done != 0; }, 100));
  EXPECT_EQ(HellSave.gauges[0], 40 + (HellStageTable[kStage].rank + 1) * 3);
  Key(DIK_Z);

  // The unlock list: stages 14 and 15, one row below the other.
  ASSERT_TRUE(FramesUntil([] { return HellPowerUp.sub_state == HELL_PW_UNLOCK_WAIT; }, 100));
  EXPECT_EQ(HellPowerUp.unlock_rows, 2);
  for (int32_t i = 0; i < 80; ++i) Frame();
  EXPECT_TRUE(Shows(160 + 76 + 100, 200 + 12, kMessage)) << "the first unlock row";
  EXPECT_TRUE(Shows(160 + 76 + 100, 248 + 12, kMessage)) << "the second unlock row";
  EXPECT_FALSE(Shows(160 + 76 + 100, 296 + 12, kMessage)) << "a third row";
  Key(DIK_Z);

  // Back on the stage select; the file holds the battle and the unlocks.
  ASSERT_TRUE(FramesUntil(
      [] {
        return HellCtrl.top_state == HELL_TOP_SELECT && HellStageSelect.sub_state == HELL_SEL_INPUT;
      },
      200));
  const HellSaveRecord saved = OnDisk();
  EXPECT_EQ(saved.battle_count, 20);
  EXPECT_EQ(saved.stage_status[14], HELL_STAGE_NEW);
  EXPECT_EQ(saved.stage_status[15], HELL_STAGE_NEW);
  EXPECT_EQ(saved.stage_status[16], HELL_STAGE_LOCKED);
  EXPECT_EQ(saved.stage_status[kStage], HELL_STAGE_JUST_CLEARED);
  EXPECT_EQ(saved.gauges[0], 49);
  // The list shows the cleared stage's mark arriving, and the new marks.
  EXPECT_TRUE(Hell_Part_Task(HellStageSelect.new_marks[14 - 9]) != nullptr);
  EXPECT_EQ(HellSave.stage_status[kStage], HELL_STAGE_CLEARED);
}

}  // namespace
