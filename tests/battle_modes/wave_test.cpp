/*
 * Checks the wave mode from buying a wave's enemies to saving, resuming and losing a run.
 * Purchases depend on the waves before them, so the helpers rebuild the shared run state and play
 * it forward from wave 0 instead of setting a wave number. The resume tests build one valid file
 * image, then damage it in memory or on disk and check that a refusal leaves the live state alone.
 * The last tests drive the mode's step and its defeat call, and judge them by the files, message
 * boxes and state they leave.
 */
#include "battle_modes/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/replay.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/input.h"
#include "stage/map.h"
#include "support/test_support.h"

namespace {

// Costs rising along the kind list: row r costs r + 10 (row 10: 20).
void SetRisingCosts() {
  // The strength in the shared type table is an enemy's price. The table outlives a test, so each
  // purchase test sets the prices first and the one that changes them puts them back.
  for (int32_t r = 0; r < WAVE_KIND_COUNT; ++r) {
    MekaTypeTable[WaveKindList[r]].strength = static_cast<int16_t>(r + 10);
  }
}

// Brings the run to the state before wave 0. Pools and control record are separate globals, and a
// purchase reads both, so resetting one alone would mix two runs.
void FreshRun() {
  Wave_Pool_Reset();
  WaveCtrl = WaveCtrlRecord{};
  WaveCtrl.enemy_limit = 1;
  WaveCtrl.previous_map_index = -1;
  std::memcpy(WaveCtrl.kinds, WaveKindList, sizeof WaveCtrl.kinds);
  // Row 0 is a real enemy row, so an empty slot needs -1 and not the zero of a cleared record.
  for (int32_t& r : WaveCtrl.chosen_rows) r = -1;
}

// The purchase of wave `w` of a run played from wave 0.
void MakeWave(int32_t w) {
  FreshRun();
  // Plays the w earlier waves, which use up pool rows and raise the budget; the call after it then
  // buys wave w itself. Afterwards WaveBudget already holds the amount for wave w + 1.
  Wave_Skip_To(w);
  Wave_Make();
}

TEST(WavePurchase, GoldenWavesOfARunWithRisingCosts) {
  SetRisingCosts();
  struct Case {
    int32_t wave;
    int32_t chosen[WAVE_ENEMY_SLOTS];
    int32_t enemies;
    int32_t map_index;
    int32_t map_changed;
    int32_t next_budget;
  };
  // Wave w has 60 + 6 * w to spend, so after wave 2 the next budget is 60 + 6 * 3 = 78. A map
  // lasts three waves: making wave 2 already moves the map index to 1 and sets the changed flag,
  // and wave 3 stays on that map with the flag cleared.
  const Case cases[] = {
      // The first cycle of slot 0 buys rows 10-21, one a wave.
      {0, {10, -1, -1, -1, -1}, 1, 0, 0, 66},
      {2, {12, -1, -1, -1, -1}, 1, 1, 1, 78},
      {3, {13, -1, -1, -1, -1}, 1, 1, 0, 84},
      {11, {21, -1, -1, -1, -1}, 1, 4, 1, 132},
      // Refilled with the even rows blocked; slot 1 opens and buys row 0.
      {12, {11, 0, -1, -1, -1}, 2, 4, 0, 138},
      {13, {13, 2, -1, -1, -1}, 2, 4, 0, 144},
      // Row 22 enters on slot 0; slot 1 still affords row 4.
      {14, {22, 4, -1, -1, -1}, 2, 5, 1, 150},
  };
  for (const Case& c : cases) {
    MakeWave(c.wave);
    for (int32_t k = 0; k < WAVE_ENEMY_SLOTS; ++k) {
      EXPECT_EQ(WaveCtrl.chosen_rows[k], c.chosen[k]) << "wave " << c.wave << " slot " << k;
    }
    EXPECT_EQ(WaveCtrl.enemies_chosen, c.enemies) << "wave " << c.wave;
    EXPECT_EQ(WaveCtrl.map_index, c.map_index) << "wave " << c.wave;
    EXPECT_EQ(WaveMapChanged, c.map_changed) << "wave " << c.wave;
    EXPECT_EQ(WaveBudget, c.next_budget) << "wave " << c.wave;
  }
}

TEST(WavePurchase, EnemyLimitRowsInPlayAndMapsFollowTheWave) {
  SetRisingCosts();
  struct Case {
    int32_t waves_made;
    int32_t enemy_limit;
    int32_t first_pool_rows;
    int32_t map_index;
  };
  // In these cases the first pool has 18 + waves / 3 rows until it stops at 74: 30 waves give 28,
  // 168 give 74, and 400 still give 74. The map index is waves / 3 and wraps after 107 maps, so
  // 400 gives 133 - 107 = 26.
  const Case
      cases[] =
          {
              {12, 1, 22, 4},   {13, 2, 22, 4},   {15, 2, 23, 5},   {30, 3, 28, 10},
              {80, 4, 44, 26},  {120, 5, 58, 40}, {167, 5, 73, 55}, {168, 5, 74, 56},
              {400, 5, 74, 26},  // 133 map changes wrap past the 107th map
          };
  for (const Case& c : cases) {
    FreshRun();
    Wave_Skip_To(c.waves_made);
    EXPECT_EQ(WaveCtrl.wave, c.waves_made);
    EXPECT_EQ(WaveCtrl.enemy_limit, c.enemy_limit) << c.waves_made;
    EXPECT_EQ(WavePool[0].rows, c.first_pool_rows) << c.waves_made;
    EXPECT_EQ(WaveCtrl.map_index, c.map_index) << c.waves_made;
    EXPECT_EQ(WaveBudget, 60 + 6 * c.waves_made);
  }
}

TEST(WavePurchase, FirstSlotBuysBeyondTheBudgetOtherSlotsStop) {
  SetRisingCosts();
  // Row 10 now costs 500 against a budget of 60. The first slot buys it all the same, so a wave
  // cannot end up without an enemy.
  MekaTypeTable[WaveKindList[10]].strength = 500;
  MakeWave(0);
  EXPECT_EQ(WaveCtrl.chosen_rows[0], 10);
  EXPECT_EQ(WaveCtrl.enemies_chosen, 1);
  // At wave 12 every row of slot 1 costs more than is left.
  SetRisingCosts();
  for (int32_t r = 0; r < WAVE_KIND_COUNT; ++r) {
    // Wave 12 has 60 + 6 * 12 = 132 to spend. The first slot takes 130 and leaves 2, so the second
    // slot stays at -1 although the enemy limit would allow it.
    MekaTypeTable[WaveKindList[r]].strength = 130;
  }
  MakeWave(12);
  EXPECT_EQ(WaveCtrl.enemies_chosen, 1);
  EXPECT_EQ(WaveCtrl.chosen_rows[1], -1);
  SetRisingCosts();
}

// Each wave from 119 to 259 is bought in a run of its own from wave 0, well past the point where
// the first pool reaches its full size. The chosen slots must come first and hold a row inside the
// kind list, because later code uses the row as an index.
TEST(WavePurchase, EverySlotOfAFullWaveIsFilledFromItsOwnPool) {
  SetRisingCosts();
  for (int32_t w = 119; w < 260; ++w) {
    MakeWave(w);
    ASSERT_GE(WaveCtrl.enemies_chosen, 1) << w;
    for (int32_t k = 0; k < WaveCtrl.enemies_chosen; ++k) {
      const int32_t row = WaveCtrl.chosen_rows[k];
      ASSERT_GE(row, 0) << w;
      ASSERT_LT(row, WAVE_KIND_COUNT) << w;
    }
  }
}

// Without a map change the wave number picks the track, and the cases sit on both sides of a
// bucket's edge, such as 14 and 15 or 38 and 39. On a map's last wave the first enemy's type
// decides instead, and a type without a track of its own gives -1.
TEST(WaveMusic, TracksByWaveBucketAndByTheFirstEnemyOfAMapsLastWave) {
  struct Case {
    int32_t wave, map_changed, type, track;
  };
  const Case cases[] = {
      {0, 0, 10, 20},   {14, 0, 10, 20},  {15, 0, 10, 10},  {38, 0, 10, 10},  {39, 0, 10, 22},
      {167, 0, 10, 18}, {168, 0, 10, 28}, {170, 0, 10, 28}, {171, 0, 10, 20}, {2, 1, 68, 25},
      {2, 1, 72, 25},   {2, 1, 73, 26},   {2, 1, 74, 26},   {2, 1, 1, 21},    {2, 1, 48, 21},
      {2, 1, 37, 21},   {2, 1, 10, -1},   {2, 1, 67, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wave_Music(c.wave, c.map_changed, c.type), c.track)
        << c.wave << " " << c.map_changed << " " << c.type;
  }
}

TEST(WaveAbort, AnyKeyButTheKanjiKeyOrAnyMouseButtonEndsAPlayback) {
  uint8_t keys[256] = {};
  EXPECT_EQ(Wave_Abort_Input(keys, 0), 0);
  keys[DIK_KANJI] = 0x80;
  EXPECT_EQ(Wave_Abort_Input(keys, 0), 0);
  // The kanji key is still down here, so another key has to count even while that one is held.
  keys[0x01] = 0x80;
  EXPECT_EQ(Wave_Abort_Input(keys, 0), 1);
  keys[0x01] = 0;
  keys[0xFF] = 0x80;
  EXPECT_EQ(Wave_Abort_Input(keys, 0), 1);
  keys[0xFF] = 0x01;  // only bit 7 means down
  EXPECT_EQ(Wave_Abort_Input(keys, 0), 0);
  // The two keys left in the array do not count by themselves, so a result of 1 comes from the
  // mouse bits alone.
  for (uint32_t b : {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_LEFT_PRESSED, MOUSE_MIDDLE}) {
    EXPECT_EQ(Wave_Abort_Input(keys, b), 1) << b;
  }
}

// A resume file's contents from its parts.
struct ResumeFixture {
  PlayerProgress progress;
  WaveStateRecord state;

  // The values are chosen to show mistakes: level 2 and reduction 130 are the highest accepted,
  // the use points are negative, and the technique sits in loadout 3, which is found again only if
  // the loadout index survives as well.
  ResumeFixture() {
    ResetPlayerProgress(&progress);
    progress.current_loadout = 3;
    progress.stale_address[0] = 0xAB;
    progress.waza[5].level = 2;
    progress.waza[5].exp = 12345;
    progress.waza[5].cost_reduction = 130;
    progress.loadouts[3].slots[0] = 5;
    progress.best_chain_damage = 777;
    state = WaveStateRecord{};
    state.wave = 21;
    state.hp = 1999;
    state.bars = 3;
    state.force = 10000;
    state.techniques[12].level = 1;
    state.techniques[12].use_points = -4;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b(WAVE_REOPEN_SIZE);
    // The encoder writes through a bare pointer, so the buffer must have its full size beforehand.
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_TRUE(Wave_Reopen_Encode(progress, state, b.data()));
    return b;
  }
};

TEST(WaveResume, FileRoundTripsByteForByte) {
  ResumeFixture f;
  const std::vector<uint8_t> b = f.Bytes();
  // The size is the progress block of 10548 bytes, four 32-bit numbers and thirteen technique
  // records of 24 bytes: 10548 + 16 + 312 = 10876. Numbers are little-endian, and a record's level
  // is its second byte.
  ASSERT_EQ(b.size(), 10876u);
  EXPECT_EQ(b[264], 0xAB);
  EXPECT_EQ(GetLeS32(b.data() + 10548), 21);
  EXPECT_EQ(GetLeS32(b.data() + 10552), 1999);
  EXPECT_EQ(GetLeS32(b.data() + 10556), 3);
  EXPECT_EQ(GetLeS32(b.data() + 10560), 10000);
  EXPECT_EQ(b[10564 + 12 * 24 + 1], 1);
  PlayerProgress p{};
  WaveStateRecord s{};
  ASSERT_TRUE(Wave_Reopen_Decode(b.data(), b.size(), &p, &s));
  EXPECT_EQ(p.current_loadout, 3);
  EXPECT_EQ(CurrentLoadout(&p)->slots[0], 5);
  EXPECT_EQ(p.waza[5].exp, 12345);
  EXPECT_EQ(p.best_chain_damage, 777);
  EXPECT_EQ(s.wave, 21);
  EXPECT_EQ(s.techniques[12].use_points, -4);
  std::vector<uint8_t> again(WAVE_REOPEN_SIZE);
  ASSERT_TRUE(Wave_Reopen_Encode(p, s, again.data()));
  // Encoding the decoded values again covers the fields not compared above, such as the byte at
  // 264: anything lost on the way would differ here.
  EXPECT_EQ(again, b);
}

TEST(WaveResume, DamagedFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    size_t offset;  // where a value is written, or SIZE_MAX to resize
    int32_t value;
    int32_t width;  // 1, 2 or 4 bytes; for a resize the new size
  };
  // The technique records of the run follow the progress block and the four numbers for wave, hp,
  // bars and force.
  const size_t snapshot = PLAYER_PROGRESS_SIZE + 16;
  // The block's own technique records start at 268 with the same 24-byte layout: level at 1, cost
  // reduction at 20.
  const size_t waza5 = 268 + 5 * 24;
  // Most values lie one step outside their range. The index at 262 follows ten loadouts of 26
  // bytes that begin at 2, so 10 is the first bad one. The last case writes to slot 2 of loadout
  // 7, which is not the selected one: all loadouts are checked, not just the one in use.
  const Case cases[] = {
      {"short", SIZE_MAX, 0, 10875},
      {"long", SIZE_MAX, 0, 10877},
      {"empty", SIZE_MAX, 0, 0},
      {"wave -1", PLAYER_PROGRESS_SIZE, -1, 4},
      {"wave 999", PLAYER_PROGRESS_SIZE, 999, 4},
      {"wave 2^31-1", PLAYER_PROGRESS_SIZE, INT32_MAX, 4},
      {"loadout index 10", 262, 10, 2},
      {"loadout index -1", 262, -1, 2},
      {"snapshot level 3", snapshot + 1, 3, 1},
      {"snapshot level -1", snapshot + 1, -1, 1},
      {"snapshot cost 131", snapshot + 20, 131, 2},
      {"block level 3", waza5 + 1, 3, 1},
      {"block cost -1", waza5 + 20, -1, 2},
      {"technique id 300", 2 + 26 * 7 + 4, 300, 2},
  };
  ResumeFixture f;
  for (const Case& c : cases) {
    std::vector<uint8_t> b = f.Bytes();
    if (c.offset == SIZE_MAX) {
      b.resize(static_cast<size_t>(c.width));
    } else if (c.width == 4) {
      PutLe32(b.data() + c.offset, static_cast<uint32_t>(c.value));
    } else if (c.width == 2) {
      PutLe16(b.data() + c.offset, static_cast<uint16_t>(c.value));
    } else {
      b[c.offset] = static_cast<uint8_t>(c.value);
    }
    PlayerProgress p{};
    // Marks both outputs, so that a decoder which fills them before its last check would be
    // noticed: a refusal must leave 42 and 7 in place.
    p.best_chain_hits = 42;
    WaveStateRecord s{};
    s.wave = 7;
    EXPECT_FALSE(Wave_Reopen_Decode(b.data(), b.size(), &p, &s)) << c.what;
    EXPECT_EQ(p.best_chain_hits, 42) << c.what;
    EXPECT_EQ(s.wave, 7) << c.what;
  }
  // The bounds themselves are accepted.
  f.state.wave = 998;
  std::vector<uint8_t> b = f.Bytes();
  PlayerProgress p{};
  WaveStateRecord s{};
  EXPECT_TRUE(Wave_Reopen_Decode(b.data(), b.size(), &p, &s));
}

class WaveFilesTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::CreateDirectory("Save");
    host::CreateDirectory("Replay");
    // The control record is global and still holds the run of whichever test came before.
    WaveCtrl = WaveCtrlRecord{};
  }
};

// The read goes to the live progress block and run state, so it has to check the whole file before
// it writes either. A missing file, a wave out of range and a file one byte short must each return
// 0 and leave 5 and wave 4 in place.
TEST_F(WaveFilesTest, ResumeReadCommitsOnlyAWholeSoundFile) {
  ResumeFixture f;
  PlayerProgress* live = PlayerProgressBlock(0);
  ResetPlayerProgress(live);
  live->best_chain_damage = 5;
  WaveCtrl.wave = 4;
  EXPECT_EQ(Wave_Reopen_Read(7), 0);  // missing
  std::vector<uint8_t> b = f.Bytes();
  // Sets the second byte of the little-endian wave number, which turns 21 into 21 + 16 * 256 =
  // 4117.
  b[PLAYER_PROGRESS_SIZE + 1] = 0x10;  // wave far out of range
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(7), b.data(), b.size()));
  EXPECT_EQ(Wave_Reopen_Read(7), 0);
  EXPECT_EQ(live->best_chain_damage, 5);
  EXPECT_EQ(WaveCtrl.wave, 4);
  b = f.Bytes();
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(7), b.data(), b.size() - 1));
  EXPECT_EQ(Wave_Reopen_Read(7), 0);
  EXPECT_EQ(live->best_chain_damage, 5);
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(7), b.data(), b.size()));
  EXPECT_EQ(Wave_Reopen_Read(7), 1);
  EXPECT_EQ(live->best_chain_damage, 777);
  EXPECT_EQ(WaveCtrl.wave, 21);
  EXPECT_EQ(WaveState.hp, 1999);
  // Slot numbers outside 1-100 name no file.
  EXPECT_EQ(Wave_Reopen_Read(0), 0);
  EXPECT_EQ(Wave_Reopen_Read(101), 0);
}

// A resume or a replay whose replay file cannot be loaded is refused: the
// mode ends in the frame it starts, a box names the file, no recording or
// playback is under way, and the progress block the resume file filled is
// the story's again.
TEST_F(WaveFilesTest, AResumeOrReplayWhoseReplayCannotBeLoadedIsRefused) {
  ResumeFixture f;
  const std::vector<uint8_t> resume = f.Bytes();
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(4), resume.data(), resume.size()));
  const uint8_t damaged[3] = {1, 2, 3};
  struct {
    int8_t kind;
    bool damaged;
  } cases[] = {
      {WAVE_REPLAY, false}, {WAVE_REPLAY, true}, {WAVE_RESUME, false}, {WAVE_RESUME, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " damaged " << c.damaged);
    // A playback reads the kept replay of the slot, a resume the running one. They are different
    // files, and the message must name the right one.
    const int32_t kept = c.kind == WAVE_REPLAY ? 1 : 0;
    // Removes what the case before may have written, so that the undamaged cases really meet a
    // missing file.
    host::DeleteFile(ReplayPath(4, kept));
    if (c.damaged) {
      ASSERT_TRUE(host::WriteFileAtomic(ReplayPath(4, kept), damaged, 3));
    }
    ResetPlayerProgress(PlayerProgressBlock(0));
    // The resume file carries 777 here. Finding 5 after the step shows that the story's block was
    // put back, not left with the run's values.
    PlayerProgressBlock(0)->best_chain_damage = 5;
    WaveCtrl = WaveCtrlRecord{};
    WaveCtrl.start_kind = c.kind;
    WaveCtrl.run_slot = 4;
    host::headless::ClearRecords();
    EXPECT_EQ(Wave_Step(), MODE_STEP_BACK_TO_ADVENTURE);
    EXPECT_EQ(WaveCtrl.state, WAVE_ST_START);
    EXPECT_EQ(Replay_Get_Mode(), REPLAY_OFF);
    EXPECT_EQ(PlayerProgressBlock(0)->best_chain_damage, 5);
    ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
    EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find(ReplayPath(4, kept)),
              std::string::npos);
  }
}

TEST_F(WaveFilesTest, ResumePathUsesTwoDigitsAndThreeFor100) {
  EXPECT_EQ(Wave_Reopen_Path(1), "Save\\Reopen01.dat");
  EXPECT_EQ(Wave_Reopen_Path(100), "Save\\Reopen100.dat");
}

TEST_F(WaveFilesTest, DeleteByRunSlotSparesOtherSavesDuringAPlayback) {
  const uint8_t byte = 1;
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(12), &byte, 1));
  WaveCtrl.run_slot = 12;
  // A playback's run slot is the kept replay's number.
  WaveCtrl.start_kind = WAVE_REPLAY;
  // A slot of -1 means the current run's slot. During a playback that number counts kept replays,
  // so using it here would delete the resume file of an unrelated run.
  Wave_Reopen_Delete(-1);
  EXPECT_TRUE(host::FileExists(Wave_Reopen_Path(12)));
  WaveCtrl.start_kind = WAVE_NEW;
  Wave_Reopen_Delete(-1);
  EXPECT_FALSE(host::FileExists(Wave_Reopen_Path(12)));
}

// The start wave is held between 0 and 999, and the returned value must be the one stored, since a
// caller may show it.
TEST_F(WaveFilesTest, StartWaveIsKeptWithinTheRecordedWaves) {
  const int32_t cases[][2] = {{-5, 0}, {0, 0}, {17, 17}, {999, 999}, {1000, 999}, {INT32_MAX, 999}};
  for (const auto& c : cases) {
    EXPECT_EQ(Wave_Set_StartWave(c[0]), c[1]) << c[0];
    EXPECT_EQ(WaveCtrl.replay_start_wave, c[1]);
  }
}

TEST_F(WaveFilesTest, ALostRunKeepsItsRunningReplayAndCannotBeResumed) {
  int32_t lost_slot = -1;
  static int32_t* lost = nullptr;
  // The hook lambda captures nothing, so it reaches the local variable through a static pointer,
  // which is set again on each run of the test.
  lost = &lost_slot;
  WaveHooks.run_lost = [](int32_t slot) { *lost = slot; };
  const uint8_t byte = 1;
  for (int32_t playback = 0; playback < 2; ++playback) {
    SCOPED_TRACE(playback);
    ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(3), &byte, 1));
    // Deleted first, so that a replay found after the call must have been written by it.
    host::DeleteFile(ReplayPath(3, 0));
    lost_slot = -1;
    Replay_Clear();
    WaveCtrl.run_slot = 3;
    WaveCtrl.wave = 17;
    WaveCtrl.start_kind = playback ? WAVE_REPLAY : WAVE_NEW;
    BattleKind = BKIND_WAVE;
    Wave_Player_Destroyed();
    // A playback writes and deletes nothing: its run slot is a kept replay's.
    EXPECT_EQ(host::FileExists(Wave_Reopen_Path(3)), playback == 1);
    EXPECT_EQ(host::FileExists(ReplayPath(3, 0)), playback == 0);
    EXPECT_EQ(lost_slot, playback ? -1 : 3);
  }
  auto record = std::make_unique<ReplayData>();
  WaveCtrl.start_kind = WAVE_NEW;
  // The playback pass left no running replay and an empty recording, so the file read next comes
  // from this call and holds a single word, the end mark.
  Wave_Player_Destroyed();
  ASSERT_TRUE(ReplayReadFile(ReplayPath(3, 0), record.get()));
  EXPECT_EQ(record->wave_reached, 17);
  ASSERT_EQ(record->word_count, 1u);
  EXPECT_EQ(record->words[0], REPLAY_WAVE_END);
  // Outside a wave fight the battle rules' call does nothing.
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(3), &byte, 1));
  BattleKind = BKIND_STORY;
  Wave_Player_Destroyed();
  EXPECT_TRUE(host::FileExists(Wave_Reopen_Path(3)));
  // The hook writes to a variable of this function, so it must be gone before the function
  // returns.
  WaveHooks.run_lost = nullptr;
  Replay_Clear();
}

}  // namespace

namespace {

// A run whose first map cannot be read: no fight starts, the player is told
// which map, the mode goes back to the story as after a lost run, and the
// resume file stays for when the map is mended.
class WaveMissingMap : public battle_test::BattleScriptTest {};

TEST_F(WaveMissingMap, ARunWhoseMapCannotBeReadEndsBeforeItsFirstFight) {
  host::CreateDirectory("Save");
  const uint8_t byte = 1;
  ASSERT_TRUE(host::WriteFileAtomic(Wave_Reopen_Path(2), &byte, 1));
  WaveCtrl = WaveCtrlRecord{};
  WaveCtrl.run_slot = 2;
  WaveCtrl.state = WAVE_ST_START;
  // Boxes from earlier steps may already be recorded, so the test counts from here and expects
  // exactly one more.
  const size_t boxes = host::headless::MessageBoxes().size();
  int32_t result = 0;
  // The mode may need several frames to reach the map. The limit of ten makes a run that does not
  // end fail the checks below instead of looping forever.
  for (int32_t frame = 0; frame < 10 && result != MODE_STEP_BACK_TO_ADVENTURE; ++frame) {
    result = Wave_Step();
  }
  EXPECT_EQ(result, MODE_STEP_BACK_TO_ADVENTURE);
  EXPECT_EQ(WaveCtrl.state, WAVE_ST_START);
  EXPECT_FALSE(Map_Is_Loaded());
  EXPECT_EQ(MekaSlots[0], nullptr);
  // A lost run deletes its resume file; this ending must not, as the player has not been beaten.
  EXPECT_TRUE(host::FileExists(Wave_Reopen_Path(2)));
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find(WaveMapList[0]),
            std::string::npos);
  // Leaves no run slot behind for the tests that follow.
  WaveCtrl = WaveCtrlRecord{};
}

}  // namespace
