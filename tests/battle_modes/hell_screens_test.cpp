// The challenge mode's two screens over a small menu sprite set, sheets
// and sounds made at test time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle_modes/hell.h"
#include "battle_modes/hell_powerup.h"
#include "battle_modes/hell_select.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

using battle_test::MekaSprite;

// The pixels share one value, since the tests look at tasks and positions, not colours. A failed
// ASSERT leaves only this helper: SetUp runs on, and gtest then skips the test body.
void WritePicture(const std::string& path, int32_t width, int32_t height) {
  GrpImage image;
  image.bpp = 16;
  image.width = width;
  image.height = height;
  RecordWriter w(&image.data);
  for (int32_t i = 0; i < width * height; ++i) w.U16(0x2345);
  ASSERT_EQ(WriteGrp(path.c_str(), &image, true), 1);
}

// One channel of 8-bit samples at 22050 a second makes 22050 bytes one second of sound, so
// SE_Is_Playing can be asked right after a key press.
void WriteSound(const std::string& path) {
  WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  std::vector<uint8_t> pcm(22050, 0xC0);  // 1 s
  std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
  ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
}

// A menu set whose sequences 0-33 each show one 2 x 2 frame, the three
// sheets large enough for every rectangle the screens take, and the
// screens' sound effects.
class HellScreenTest : public battle_test::MekaWorldTest {
 protected:
  // The folders must exist before files go into them. No Save\Hell.dat is written, so Hell_Init
  // gives the default marks the tests count on: stages 2 and 13 locked, 0, 1, 3, 4 and 5 open.
  void SetUp() override {
    MekaWorldTest::SetUp();
    ASSERT_TRUE(host::CreateDirectory("Bmp\\Hell"));
    ASSERT_TRUE(host::CreateDirectory("Bmp\\BatParts"));
    ASSERT_TRUE(host::CreateDirectory("Save"));
    std::vector<std::pair<int32_t, std::vector<int32_t>>> sequences;
    for (int32_t s = 0; s <= 33; ++s) sequences.push_back({s, {0}});
    const SprFile menu = MekaSprite(1, {0}, sequences);
    WritePicture("Bmp\\Hell\\Img00.grp", 2, 2);
    ASSERT_TRUE(SprFileWrite("Bmp\\Hell\\Menu.spr", menu));
    WritePicture("Bmp\\Hell\\MenuMsg.grp", 276, 900);
    WritePicture("Bmp\\Hell\\Num.grp", 272, 76);
    WritePicture("Bmp\\BatParts\\MekaPnl.grp", 480, 384);
    WritePicture("Bmp\\Hell\\hell_Bg.grp", 64, 48);
    ASSERT_EQ(InitSound(), 1);
    for (int32_t n : {10, 12, 14, 15, 16, 18, 135}) {
      WriteSound(std::string("SE\\") + SE_Entry(n)->name + ".wav");
    }
    Hell_Init();
    GamePad = VirtualPad{};
    MouseButtonState = 0;
  }
  // Part tasks go first, then the menu set they show, the sounds and the base fixture. Many tests
  // end with a screen still open, so parts can be live here.
  void TearDown() override {
    for (int32_t s = 0; s < TASK_MAX; ++s) {
      TaskRecord* t = TASK_Get(s);
      if (t && t->live && t->category == TASK_CAT_PARTS) TASK_Delete(t);
    }
    Hell_Menu_Release();
    SE_Release_All();
    ReleaseSound();
    MekaWorldTest::TearDown();
  }
  // Runs the tasks without stepping the screen. Hell_Step is not used in these tests, so the frame
  // counter is raised by hand.
  static void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      TASK_Run_All();
      ++HellCtrl.frame_counter;
    }
  }
  // An old copy of a part works too: once its task is gone the lookup gives null, even if the
  // screen's field holds a new part.
  static bool Shown(const HellPart& p) { return Hell_Part_Task(p) != nullptr; }
  static int32_t LiveParts() {
    int32_t n = 0;
    for (int32_t s = 0; s < TASK_MAX; ++s) {
      TaskRecord* t = TASK_Get(s);
      n += t && t->live && t->category == TASK_CAT_PARTS ? 1 : 0;
    }
    return n;
  }
  // The stage select opened and its rows built, the cursor on `row`.
  static void OpenSelect(int32_t first, int32_t row) {
    // Set before the first step because opening keeps the list position it finds. The second step,
    // 15 frames later, hands over to input.
    HellStageSelect.first_row = first;
    HellStageSelect.cursor_row = row;
    ASSERT_EQ(Hell_Select_Step(), 0);
    ASSERT_EQ(HellStageSelect.sub_state, HELL_SEL_WAIT_IN);
    Frames(15);
    ASSERT_EQ(Hell_Select_Step(), 0);
    ASSERT_EQ(HellStageSelect.sub_state, HELL_SEL_INPUT);
  }
  // Buttons are read from pressed and directions from repeat. Both are cleared after one step, or
  // the next step would act on them again.
  static void Press(uint16_t pressed, uint16_t repeat = 0) {
    GamePad.pressed = pressed;
    GamePad.repeat = repeat;
    Hell_Select_Step();
    GamePad.pressed = GamePad.repeat = 0;
  }
};

// ---------------------------------------------------------------------------
// Stage select

TEST(HellSelectMoves, PadMovesOfCursorAndList) {
  // first is the stage in the top row and cursor one of nine rows, so their sum is the stage. With
  // 35 stages the list stops at 26, where row 8 is stage 34.
  struct Case {
    HellListPos from;
    uint32_t repeat;
    HellListPos to;
  };
  // Up and down move the cursor until it meets the edge row, then the list: 25/8 goes down to
  // 26/8. Left and right move the list nine rows and keep the cursor: 20/4 goes left to 11/4,
  // while 20/2 goes right to 26/2 because 29 is past the end. When the list is already at its end,
  // they send the cursor to the edge row.
  const Case cases[] = {
      {{0, 0}, PAD_UP, {0, 0}},      {{5, 0}, PAD_UP, {4, 0}},
      {{5, 3}, PAD_UP, {5, 2}},      {{26, 8}, PAD_DOWN, {26, 8}},
      {{25, 8}, PAD_DOWN, {26, 8}},  {{0, 7}, PAD_DOWN, {0, 8}},
      {{0, 8}, PAD_DOWN, {1, 8}},    {{0, 4}, PAD_LEFT, {0, 0}},
      {{5, 4}, PAD_LEFT, {0, 4}},    {{20, 4}, PAD_LEFT, {11, 4}},
      {{26, 4}, PAD_RIGHT, {26, 8}}, {{20, 2}, PAD_RIGHT, {26, 2}},
      {{0, 2}, PAD_RIGHT, {9, 2}},   {{0, 0}, PAD_UP | PAD_DOWN, {0, 0}},
      {{3, 3}, PAD_BUTTON1, {3, 3}},
  };
  for (const Case& c : cases) {
    const HellListPos got = Hell_Sel_Move(c.from, c.repeat);
    EXPECT_EQ(got.first, c.to.first) << c.from.first << "/" << c.from.cursor << " by " << c.repeat;
    EXPECT_EQ(got.cursor, c.to.cursor)
        << c.from.first << "/" << c.from.cursor << " by " << c.repeat;
  }
}

TEST(HellSelectTables, EnemyPanelClassOfEachTypeRange) {
  // Longer ranges are tried at both ends, such as 37 and 38, so a bound that is off by one shows.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},  {1, 1},  {2, 0},  {3, 4},  {4, 3},  {9, 3},  {10, 1},
      {37, 1}, {38, 2}, {48, 2}, {49, 4}, {67, 4}, {68, 1}, {69, 3},
      {70, 2}, {71, 3}, {72, 4}, {73, 5}, {74, 5}, {75, 6}, {79, 6},
  };
  for (const auto& [type, cls] : cases) EXPECT_EQ(Hell_Enemy_Class(type), cls) << "type " << type;
}

TEST(HellSelectTables, DescriptionLinesAreCutAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> chars;  // offset, length
  };
  // 0x82 opens a two-byte Shift_JIS character and takes the next byte with it, so the first text
  // gives offsets 0 and 2. The third text is split into two literals because \xa0 followed
  // directly by 1 would be read as one longer hex escape.
  const Case cases[] = {
      {"\x82\xa0\x82\xa2", {{0, 2}, {2, 2}}},
      // A single-byte character keeps the later pairs on their boundaries.
      {"A\x82\xa0\x82\xa2", {{0, 1}, {1, 2}, {3, 2}}},
      {"\x82\xa0"
       "1\x82\xa2",
       {{0, 2}, {2, 1}, {3, 2}}},
      // A lead byte without its trail byte is dropped.
      {"\x82\xa0\x82", {{0, 2}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    HellTextChar out[HELL_DESCRIPTION_LINE];
    const int32_t n = Hell_Text_Cut(c.text.data(), c.text.size(), out, HELL_DESCRIPTION_LINE);
    // Fatal, because the loop below reads c.chars up to n and a larger count would run past its
    // end.
    ASSERT_EQ(n, static_cast<int32_t>(c.chars.size())) << c.text;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].offset, c.chars[i].first) << c.text << " char " << i;
      EXPECT_EQ(out[i].length, c.chars[i].second) << c.text << " char " << i;
    }
  }
  HellTextChar few[2];
  EXPECT_EQ(Hell_Text_Cut("abcdef", 6, few, 2), 2);
}

// The position is kept on opening, so top row 10 and cursor 3 select stage 13, and the nine rows
// hold 10 to 18.
TEST_F(HellScreenTest, OpeningBuildsTheListWhereItWasLeftAndShowsTheCursorStage) {
  OpenSelect(10, 3);
  EXPECT_EQ(HellCtrl.selected_stage, 13);
  EXPECT_EQ(HellStageSelect.row_stage[0], 10);
  EXPECT_EQ(HellStageSelect.row_stage[8], 18);
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) EXPECT_TRUE(Shown(HellStageSelect.rows[row]));
  EXPECT_EQ(BattleKind, BKIND_HELL);
  // Stage 13 is locked: no portrait, no description, no rank, no enemies.
  EXPECT_FALSE(Shown(HellStageSelect.portrait));
  EXPECT_FALSE(Shown(HellStageSelect.rank_sign));
  for (const HellPart& e : HellStageSelect.enemies) EXPECT_FALSE(Shown(e));
  EXPECT_GE(HellStageSelect.row_height, 1);
}

// An equal serial means the same element was kept, a different one that it was replaced. The list
// starts at stage 0, so the rows given to Hell_Sel_Highlight are also stage numbers.
TEST_F(HellScreenTest, HighlightShowsAnOpenStagesDetailsAndKeepsASharedPortrait) {
  OpenSelect(0, 1);  // stage 1: portrait 1, one enemy type
  EXPECT_TRUE(Shown(HellStageSelect.portrait));
  EXPECT_EQ(HellStageSelect.portrait_sequence, 1);
  EXPECT_TRUE(Shown(HellStageSelect.rank_sign));
  EXPECT_TRUE(Shown(HellStageSelect.enemies[0]));
  EXPECT_FALSE(Shown(HellStageSelect.enemies[1]));
  Frames(40);
  ASSERT_TRUE(Shown(HellStageSelect.panel));
  const HellPart portrait = HellStageSelect.portrait;
  const HellPart panel = HellStageSelect.panel;

  // Stage 3 has the same portrait: only the description panel is new.
  Hell_Sel_Highlight(3);
  EXPECT_EQ(HellCtrl.selected_stage, 3);
  EXPECT_EQ(HellStageSelect.cursor_row, 3);
  EXPECT_TRUE(Shown(portrait));
  EXPECT_EQ(HellStageSelect.portrait.serial, portrait.serial);
  EXPECT_TRUE(Shown(HellStageSelect.panel));
  EXPECT_NE(HellStageSelect.panel.serial, panel.serial);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(Shown(HellStageSelect.enemies[i])) << i;

  // Stage 5 has another portrait: the old one goes at once.
  Hell_Sel_Highlight(5);
  EXPECT_FALSE(Shown(portrait));
  // Sequence 4 is not the 1 shown before, so the portrait cannot be shared, and the old copy finds
  // no task although no frame has run.
  EXPECT_EQ(HellStageSelect.portrait_sequence, 4);

  // Locked stage 2: the portrait leaves and nothing else is shown.
  Hell_Sel_Highlight(2);
  EXPECT_EQ(HellCtrl.selected_stage, 2);
  EXPECT_FALSE(Shown(HellStageSelect.portrait));
  EXPECT_FALSE(Shown(HellStageSelect.panel));
  EXPECT_FALSE(Shown(HellStageSelect.rank_sign));
  for (const HellPart& e : HellStageSelect.enemies) EXPECT_FALSE(Shown(e));
}

TEST_F(HellScreenTest, ALockedStageIsRefusedAndANewOneLosesItsMarkOnlyWhenChosen) {
  HellSave.stage_status[3] = HELL_STAGE_NEW;
  OpenSelect(0, 2);  // locked stage 2
  Press(PAD_BUTTON1);
  EXPECT_TRUE(SE_Is_Playing(14));
  // Silent here, so that hearing sound 12 further down can come from the accepted choice alone.
  EXPECT_FALSE(SE_Is_Playing(12));
  EXPECT_EQ(HellStageSelect.sub_state, HELL_SEL_INPUT);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_LOCKED);

  Press(0, PAD_DOWN);
  EXPECT_EQ(HellCtrl.selected_stage, 3);
  EXPECT_EQ(HellSave.stage_status[3], HELL_STAGE_NEW) << "highlighting is not choosing";
  EXPECT_TRUE(Shown(HellStageSelect.new_marks[3]));
  Press(PAD_BUTTON1);
  EXPECT_EQ(HellSave.stage_status[3], HELL_STAGE_OPEN);
  EXPECT_TRUE(SE_Is_Playing(12));
  EXPECT_EQ(HellStageSelect.sub_state, HELL_SEL_WAIT_OUT);

  Frames(15);
  // A result of 2 means the screen has ended. Its sub-state is back at opening for the next visit,
  // while the chosen stage stays in HellCtrl.
  EXPECT_EQ(Hell_Select_Step(), 2);
  EXPECT_EQ(HellCtrl.selected_stage, 3);
  EXPECT_EQ(HellStageSelect.sub_state, HELL_SEL_OPEN);
  Frames(60);
  EXPECT_EQ(LiveParts(), 0) << "an element stayed after the screen closed";
}

// Minus one stands for no stage. It must last until the screen returns 2, because Hell_Step then
// ends the mode instead of starting a battle.
TEST_F(HellScreenTest, CancelLeavesWithNoStage) {
  OpenSelect(0, 0);
  Press(PAD_BUTTON2);
  EXPECT_EQ(HellCtrl.selected_stage, -1);
  Frames(15);
  EXPECT_EQ(Hell_Select_Step(), 2);
  EXPECT_EQ(HellCtrl.selected_stage, -1);
}

TEST_F(HellScreenTest, AStageClearedLastTimeShowsItsArrivalOnce) {
  HellSave.stage_status[4] = HELL_STAGE_JUST_CLEARED;
  HellSave.stage_status[5] = HELL_STAGE_CLEARED;
  OpenSelect(0, 0);
  // Opening turns just cleared into cleared, so the next opening finds an ordinary mark.
  EXPECT_EQ(HellSave.stage_status[4], HELL_STAGE_CLEARED);
  EXPECT_TRUE(Shown(HellStageSelect.clear_marks[4]));
  EXPECT_TRUE(Shown(HellStageSelect.clear_marks[5]));
  EXPECT_FALSE(Shown(HellStageSelect.clear_marks[3]));
  // The arrival waits 20 frames before it zooms in from 640; the quiet
  // mark of a stage cleared before starts at its plain size.
  const SpriteInstance* arriving = Hell_Part_Sprite(HellStageSelect.clear_marks[4]);
  ASSERT_NE(arriving, nullptr);
  // One frame more than the wait of 20; a scale above 512 shows the mark has not shrunk far from
  // 640.
  Frames(21);
  EXPECT_GT(arriving->scale_x, 512);
}

TEST_F(HellScreenTest, APageMoveRebuildsTheRowsInPlace) {
  OpenSelect(0, 4);
  Press(0, PAD_RIGHT);
  EXPECT_EQ(HellStageSelect.first_row, 9);
  EXPECT_EQ(HellCtrl.selected_stage, 13);
  const SpriteInstance* row = Hell_Part_Sprite(HellStageSelect.rows[0]);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->x, 76);  // in place, not sliding in from the left
  EXPECT_EQ(HellStageSelect.row_stage[0], 9);
}

TEST_F(HellScreenTest, TheMouseChoosesARowAndHoldingAnArrowScrolls) {
  OpenSelect(0, 0);
  Frames(20);  // the rows and the arrows are in place
  // Holding the left button on the down arrow (the fixture's pictures are
  // 2 x 2 about their point): one row a frame.
  auto hold_at = [](int32_t x, int32_t y, uint32_t buttons) {
    // TASK_Mouse_Hit comes before the step, which acts on what lies under the pointer.
    // MOUSE_LEFT_PRESSED marks the start of a press, MOUSE_LEFT alone a button still held.
    MouseX = x;
    MouseY = y;
    TASK_Mouse_Hit(x, y);
    MouseButtonState = buttons;
    Hell_Select_Step();
    MouseButtonState = 0;
  };
  hold_at(250, 342, MOUSE_LEFT | MOUSE_LEFT_PRESSED);
  EXPECT_EQ(HellStageSelect.first_row, 0) << "the press itself does not scroll";
  hold_at(250, 342, MOUSE_LEFT);
  hold_at(250, 342, MOUSE_LEFT);
  EXPECT_EQ(HellStageSelect.first_row, 2);
  // A click on row 1 (stage 3) chooses it.
  hold_at(300, 24 + 36 * 1 + 12, MOUSE_LEFT | MOUSE_LEFT_PRESSED);
  // The list now starts at 2, so row 1 is stage 3. The click's y is 24 + 36 + 12 = 72, with rows
  // 36 apart from 24 on.
  EXPECT_EQ(HellCtrl.selected_stage, 3);
  EXPECT_EQ(HellStageSelect.sub_state, HELL_SEL_WAIT_OUT);
}

TEST_F(HellScreenTest, ClickingTheBackButtonLeaves) {
  OpenSelect(0, 0);
  Frames(20);
  MouseX = 8;  // the fixture's pictures are 2 x 2 about their point
  MouseY = 386;
  TASK_Mouse_Hit(MouseX, MouseY);
  MouseButtonState = MOUSE_LEFT | MOUSE_LEFT_PRESSED;
  Hell_Select_Step();
  MouseButtonState = 0;
  EXPECT_EQ(HellCtrl.selected_stage, -1);
  EXPECT_EQ(HellStageSelect.sub_state, HELL_SEL_WAIT_OUT);
}

// ---------------------------------------------------------------------------
// Power-up screen

TEST(HellPowerUpRules, RouletteLandsOnlyOnGaugesBelowFull) {
  struct Case {
    int8_t gauges[6];
    int32_t from;
    int32_t next;
  };
  // The search starts one past from, wraps after gauge 5 and tries from itself last. From 0 with 1
  // and 2 full it lands on 3; from 4 with only 4 open it comes round to 4. A gauge of 99 is still
  // open, and six full ones give -1.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0, 1},
      {{0, 0, 0, 0, 0, 0}, 5, 0},
      {{0, 100, 100, 0, 0, 0}, 0, 3},
      {{100, 100, 100, 100, 40, 100}, 4, 4},  // the only open one
      {{100, 100, 100, 100, 40, 100}, 1, 4},
      {{99, 100, 100, 100, 100, 100}, 0, 0},
      {{100, 100, 100, 100, 100, 100}, 2, -1},  // nothing to land on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hell_Pw_Next_Open(c.from, c.gauges), c.next) << "from " << c.from;
  }
}

TEST(HellPowerUpRules, PointsFlowOneAtATimeAndTheOverflowIsLost) {
  struct Case {
    uint8_t points;
    int8_t gauge;
    int32_t calls;  // until done
    int8_t gauge_after;
  };
  // The call that moves the last point also reports the end, so 3 onto 10 takes three calls, not
  // four. With 10 onto 95 the fifth call fills the gauge and ends the transfer, and the five
  // points left are set to zero.
  const Case cases[] = {
      {0, 50, 1, 50},     // nothing to move: done at once
      {3, 10, 3, 13},     //
      {10, 95, 5, 100},   // five points lost
      {1, 99, 1, 100},    //
      {18, 82, 18, 100},  // exactly full
  };
  for (const Case& c : cases) {
    HellSave = HellSaveRecord{};
    HellPowerUp = HellPowerUpRecord{};
    HellPowerUp.roulette = 2;
    HellSave.gauges[2] = c.gauge;
    HellState.points = c.points;
    int32_t calls = 0;
    // The limit turns a transfer that does not end into a failed check instead of a hang.
    while (calls < 200) {
      ++calls;
      if (Hell_Pw_Point()) break;
    }
    EXPECT_EQ(calls, c.calls) << int(c.points) << " onto " << int(c.gauge);
    EXPECT_EQ(HellSave.gauges[2], c.gauge_after) << int(c.points) << " onto " << int(c.gauge);
    EXPECT_EQ(HellState.points, 0);
    for (int32_t p : {0, 1, 3, 4, 5}) EXPECT_EQ(HellSave.gauges[p], 0);
  }
}

TEST_F(HellScreenTest, AFullGaugeMarksItsRewardSeenAndSavesTheSettings) {
  std::memset(&gSystemData.cg_seen[0][0], 0, sizeof gSystemData.cg_seen);
  // Reward pictures follow the gauge number from HELL_REWARD_CG_FIRST on; the neighbour is checked
  // to catch an index off by one. Gauges run from 0 to 5, so 6 and -1 must be ignored.
  Hell_Pw_Mark_Reward(5);
  EXPECT_EQ(gSystemData.cg_seen[HELL_REWARD_CG_FIRST + 5][0], 1);
  EXPECT_EQ(gSystemData.cg_seen[HELL_REWARD_CG_FIRST + 4][0], 0);
  EXPECT_TRUE(host::FileExists("Save\\Config.dat"));
  Hell_Pw_Mark_Reward(6);  // no such portrait
  Hell_Pw_Mark_Reward(-1);
  EXPECT_EQ(gSystemData.cg_seen[179][1], 0);
}

TEST_F(HellScreenTest, UnlockedStagesAreListedTogetherOneBelowTheOther) {
  // Ten stages with lower unlock counts are opened by hand; left locked, they would be caught up
  // in the same call and join the list.
  HellSave.battle_count = 25;
  for (int32_t s : {2, 8, 10, 11, 13, 14, 15, 16, 17, 18})
    HellSave.stage_status[s] = HELL_STAGE_OPEN;
  ASSERT_EQ(Hell_Unlock_Apply(), 3);  // 19, 20 and 21
  Hell_Menu_Load();
  Hell_Pw_Unlock();
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_UNLOCK_WAIT);
  EXPECT_EQ(HellPowerUp.unlock_rows, 3);
  for (int32_t n = 0; n < 3; ++n) {
    const SpriteInstance* row = Hell_Part_Sprite(HellStageSelect.tiles[n]);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_EQ(row->y, 200 + 48 * n);
    EXPECT_EQ(row->scale_x, 0) << "a row shows only when its zoom starts";
  }
  EXPECT_FALSE(Shown(HellStageSelect.tiles[3]));

  // At 26 battles no further stage unlocks, so the list is empty and the screen goes straight to
  // its end.
  HellSave.battle_count = 26;
  Hell_Unlock_Apply();
  HellPowerUp = HellPowerUpRecord{};
  Hell_Pw_Unlock();
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_END);
}

TEST_F(HellScreenTest, AWholeVisitPoursThePointsAndEnds) {
  HellState.points = 9;
  // Five full gauges leave the roulette one place to land, so the result does not depend on chance
  // or timing.
  HellSave.gauges[0] = HellSave.gauges[1] = HellSave.gauges[2] = 100;
  HellSave.gauges[3] = HellSave.gauges[4] = 100;
  HellSave.gauges[5] = 20;
  HellCtrl.frame_counter = 0;
  EXPECT_EQ(Hell_PowerUp_Step(), 0);
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_ROULETTE);
  EXPECT_EQ(HellPowerUp.roulette, 5) << "the only open gauge";
  Frames(40);
  for (int32_t i = 0; i < 10; ++i) {
    Hell_PowerUp_Step();
    Frames(1);
  }
  EXPECT_EQ(HellPowerUp.roulette, 5);
  GamePad.pressed = PAD_BUTTON1;
  Hell_PowerUp_Step();
  GamePad.pressed = 0;
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_TRANSFER);
  int32_t frames = 0;
  // The frame limit ends the loop if the pouring does not. All nine points fit, 20 + 9 = 29, so
  // none is lost.
  while (!HellPowerUp.transfer_done && frames < 100) {
    Frames(1);
    Hell_PowerUp_Step();
    ++frames;
  }
  EXPECT_EQ(HellSave.gauges[5], 29);
  EXPECT_EQ(HellState.points, 0);
  GamePad.pressed = PAD_BUTTON1;
  Hell_PowerUp_Step();
  GamePad.pressed = 0;
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_CLOSE_WAIT);
  int32_t result = 0;
  for (int32_t i = 0; i < 40 && result != 2; ++i) {
    Frames(1);
    result = Hell_PowerUp_Step();
  }
  EXPECT_EQ(result, 2);
  EXPECT_EQ(HellPowerUp.sub_state, HELL_PW_OPEN);
  Frames(60);
  EXPECT_EQ(LiveParts(), 0);
}

}  // namespace
