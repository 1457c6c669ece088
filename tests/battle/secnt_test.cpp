/*
 * Steps the enemy spawner by hand, one call of its task function per frame, and checks when, where
 * and with how many bars the queued enemies appear. Entries are queued with a frame count, a cap
 * on mecha alive, a team, a model and a bars rule; the spawner's frame counter is then compared
 * with each entry's count. The tests read the results from the shared mecha slots, the team counts
 * of the battle script and the spawner's own data. A spawner has to be started before entries are
 * queued, so the fixture starts one and some tests replace it.
 */
#include "battle/secnt.h"
#include "battle/meka_control.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "platform/shell/random.h"
#include "stage/map.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::BattleScriptTest;

class SpawnerTest : public BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    // Most tests leave this as the one usable point, which is what makes the landing position
    // predictable.
    BattleMap.spawn_points[5] = MapSpawnPoint{700, 300};
    player_ = Place(0, 0);
    sECNT_Start(0);
  }
  static int32_t TeamOneAlive() {
    // Starts at 1 to pass over slot 0, where the player stands.
    int32_t n = 0;
    for (int32_t s = 1; s < MEKA_SLOT_COUNT; ++s) {
      const MekaActor* a = MEKA_Live_Actor(s);
      if (a && a->team == 1) ++n;
    }
    return n;
  }
  // Spawner frames until the first new mecha, at most n; -1 when none came.
  static int32_t FramesToSpawn(int32_t n) {
    const int32_t before = TeamOneAlive();
    for (int32_t f = 1; f <= n; ++f) {
      sECNT_Task(EncountTask, 0);
      if (TeamOneAlive() > before) return f;
    }
    return -1;
  }
  TaskRecord* player_ = nullptr;
};

TEST_F(SpawnerTest, EntrySpawnsOnItsCountedFrameAtAPoint) {
  // The first call runs with the counter at 0, so an entry of count 90 comes due on call 91.
  sECNT_SetEnm(90, 2, 1, 2, 0, 0, -1);
  // The team count rises when the entry is queued, before any mecha exists.
  EXPECT_EQ(BattleScript.team_counts[1], 1);
  EXPECT_EQ(FramesToSpawn(200), 91);
  TaskRecord* m = MekaSlots[1];
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->motion->x, 700);
  EXPECT_EQ(m->motion->y, 300);
  EXPECT_EQ(TASK_Exec_Get(m, 1)->current, 4);
  EXPECT_EQ(m->technique->targets[0].object, m);
  EXPECT_EQ(sECNT_Data()->waiting, 0);
  EXPECT_EQ(sECNT_Data()->entries[0].state, ENCOUNT_SPAWNED);
}

TEST_F(SpawnerTest, FramesThatDoNotCount) {
  // A count this high keeps the entry waiting through the whole test, so a still counter can only
  // come from the condition being tried.
  sECNT_SetEnm(1000, 1, 1, 2, 0, 0, -1);
  const struct {
    const char* what;
    void (*set)();
    void (*unset)();
  } cases[] = {
      {"script kind", [] { Battle_Kind_Set(BKIND_SCRIPT); }, [] { Battle_Kind_Set(BKIND_STORY); }},
      {"wave kind", [] { Battle_Kind_Set(BKIND_WAVE); }, [] { Battle_Kind_Set(BKIND_STORY); }},
      {"super freeze", [] { SuperWazaCount = 1; }, [] { SuperWazaCount = 0; }},
  };
  for (const auto& c : cases) {
    const int32_t before = sECNT_Data()->frame_counter;
    c.set();
    for (int32_t f = 0; f < 5; ++f) sECNT_Task(EncountTask, 0);
    c.unset();
    EXPECT_EQ(sECNT_Data()->frame_counter, before) << c.what;
  }
  // The challenge kind counts.
  Battle_Kind_Set(BKIND_HELL);
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(sECNT_Data()->frame_counter, 1);
  Battle_Kind_Set(BKIND_STORY);
  // No player: nothing counts.
  TASK_Delete(player_);
  // The slot is emptied by hand so that the spawner finds no player there.
  MekaSlots[0] = nullptr;
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(sECNT_Data()->frame_counter, 1);
}

TEST_F(SpawnerTest, NothingCountsWithoutWaitingEntries) {
  for (int32_t f = 0; f < 5; ++f) sECNT_Task(EncountTask, 0);
  EXPECT_EQ(sECNT_Data()->frame_counter, 0);
}

TEST_F(SpawnerTest, MostAliveCapsTheSpawns) {
  // Both entries are due on the first frame, but their cap of 1 lets only one appear and the other
  // stays waiting.
  sECNT_SetEnm(0, 1, 1, 2, 0, 0, -1);
  sECNT_SetEnm(0, 1, 1, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(TeamOneAlive(), 1);
  EXPECT_EQ(sECNT_Data()->waiting, 1);
}

TEST_F(SpawnerTest, BarsRule) {
  // The model's own maximum, as -1 keeps it.
  sECNT_SetEnm(0, 99, 1, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  ASSERT_NE(MEKA_Live_Actor(1), nullptr);
  const int32_t own = MEKA_Live_Actor(1)->max_bars;
  // A negative value -n takes n - 1 bars off the model's maximum, stopping at 0: -1 takes none, -3
  // takes 2, -99 ends at 0. Zero and above replace the maximum outright.
  const struct {
    int32_t bars, expected;
  } cases[] = {{-3, std::max(own - 2, 0)}, {-99, 0}, {3, 3}, {0, 0}};
  // Slot 1 holds the mecha that gave the reference value, and each case fills the next slot.
  int32_t slot = 2;
  for (const auto& c : cases) {
    sECNT_SetEnm(0, 99, 1, 2, 0, 0, c.bars);
    sECNT_Task(EncountTask, 0);
    const MekaActor* a = MEKA_Live_Actor(slot++);
    ASSERT_NE(a, nullptr) << c.bars;
    EXPECT_EQ(a->max_bars, c.expected) << c.bars;
    EXPECT_EQ(a->bars, c.expected) << c.bars;
  }
}

TEST_F(SpawnerTest, LowersTheMaximumOfFourToTwo) {
  // Model 3 with four bars: the AI header's base bars.
  CpuData data = battle_test::CpuBuilder(0, {}, 0, false);
  data.param.durability[0] = 4;
  data.param.durability[1] = 0;
  WriteCpu(3, data);
  MEKA_Type_Load(3, 0);
  // 4 - 2 = 2, a result the floor at 0 cannot produce by itself.
  sECNT_SetEnm(0, 99, 1, 3, 0, 0, -3);
  sECNT_Task(EncountTask, 0);
  const MekaActor* a = MEKA_Live_Actor(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->max_bars, 2);
  EXPECT_EQ(a->bars, 2);
  MEKA_Type_Unload(3);
}

TEST_F(SpawnerTest, LastEnemyDownBringsTheNextWaveForward) {
  sECNT_SetEnm(0, 5, 1, 2, 0, 0, -1);
  // Queued out of order on purpose: the counter must jump to the nearest waiting count, 300, not
  // to the first one in the table.
  sECNT_SetEnm(500, 5, 1, 2, 0, 0, -1);
  sECNT_SetEnm(300, 5, 1, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  ASSERT_NE(MekaSlots[1], nullptr);
  EXPECT_EQ(sECNT_Enemy_Down(), 0);  // it still stands
  // Zero bars still counts as standing elsewhere in these tests; -1 is what marks a mecha as down.
  MEKA_Actor(MekaSlots[1])->bars = -1;
  EXPECT_EQ(sECNT_Enemy_Down(), 1);
  EXPECT_EQ(sECNT_Data()->frame_counter, 300);
}

TEST_F(SpawnerTest, RepeatModeRearmsEveryEntry) {
  // The fixture's spawner runs in mode 0, so it is replaced by one in mode 1, which repeats.
  sECNT_Delete();
  sECNT_Start(1);
  sECNT_SetEnm(0, 9, 1, 2, 0, 0, -1);
  sECNT_SetEnm(2, 9, 2, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(sECNT_Data()->waiting, 1);
  // The third call sees counter 2, which brings out the last entry and triggers the rearming.
  // Rearming adds to the team counts again, hence 2 for each team below.
  sECNT_Task(EncountTask, 0);
  // Both appeared: both wait again from counter 0 (then counted once).
  EXPECT_EQ(sECNT_Data()->waiting, 2);
  EXPECT_EQ(sECNT_Data()->frame_counter, 1);
  EXPECT_EQ(BattleScript.team_counts[1], 2);
  EXPECT_EQ(BattleScript.team_counts[2], 2);
}

TEST_F(SpawnerTest, NoUsablePointMakesTheEntryWait) {
  BattleMap.spawn_points[5] = MapSpawnPoint{};
  sECNT_SetEnm(0, 5, 1, 2, 0, 0, -1);
  for (int32_t f = 0; f < 3; ++f) sECNT_Task(EncountTask, 0);
  EXPECT_EQ(TeamOneAlive(), 0);
  // An entry that is due but has no place to land holds the counter back, so it is tried again on
  // the next frame.
  EXPECT_EQ(sECNT_Data()->frame_counter, 0);
  BattleMap.spawn_points[9] = MapSpawnPoint{50, 60};
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(TeamOneAlive(), 1);
}

TEST_F(SpawnerTest, ShuffleDrawsUntilEachPointIsNew) {
  // The order of points decides where the enemy lands: with two usable
  // points the generator's sequence picks one, the same one each run.
  BattleMap.spawn_points[2] = MapSpawnPoint{200, 20};
  GameSrand(7);
  sECNT_SetEnm(0, 5, 1, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  const int32_t first_x = MekaSlots[1]->motion->x;
  const uint32_t state = GameRandState();
  // The second run needs slot 1 free and a new spawner to repeat the first from the same seed.
  TASK_Delete(MekaSlots[1]);
  MekaSlots[1] = nullptr;
  sECNT_Delete();
  sECNT_Start(0);
  GameSrand(7);
  sECNT_SetEnm(0, 5, 1, 2, 0, 0, -1);
  sECNT_Task(EncountTask, 0);
  EXPECT_EQ(MekaSlots[1]->motion->x, first_x);
  // An equal generator state shows that both runs also drew the same number of random values.
  EXPECT_EQ(GameRandState(), state);
}

TEST_F(SpawnerTest, CommandsWithoutASpawnerAndBadEntries) {
  sECNT_Delete();
  EXPECT_EQ(sECNT_Time_Reset(), 0);
  EXPECT_EQ(sECNT_SetEnm(0, 1, 1, 2, 0, 0, -1), 0);
  EXPECT_EQ(sECNT_Enemy_Down(), 0);
  sECNT_Start(0);
  TaskRecord* first = EncountTask;
  sECNT_Start(0);  // replaces, never two
  EXPECT_NE(EncountTask, nullptr);
  // The old record may be handed out again for the new spawner, so a live one is accepted only if
  // it is the current task.
  EXPECT_FALSE(first->live && first != EncountTask);
  // Team 4 and, on the next line, model 80 are out of range and take no place in the table.
  sECNT_SetEnm(0, 1, 4, 2, 0, 0, -1);
  sECNT_SetEnm(0, 1, 1, 80, 0, 0, -1);
  EXPECT_EQ(sECNT_Data()->waiting, 0);
  for (int32_t i = 0; i < ENCOUNT_ENTRIES; ++i) sECNT_SetEnm(9999, 1, 1, 2, 0, 0, -1);
  EXPECT_EQ(sECNT_Data()->waiting, ENCOUNT_ENTRIES);
  // Refused: the one without a spawner, the two bad ones, then a full table.
  EXPECT_EQ(TraceCount("(Error!!)  sECNT_SetEnm"), 3);
  sECNT_SetEnm(9999, 1, 1, 2, 0, 0, -1);
  EXPECT_EQ(TraceCount("(Error!!)  sECNT_SetEnm"), 4);
}

// A knocked-out enemy going down (and so the last one standing) brings
// the next waiting entry forward; one still standing does not.
TEST_F(SpawnerTest, AKnockedOutEnemyGoingDownBringsTheNextEntryForward) {
  sECNT_Start(0);
  sECNT_SetEnm(500, 5, 1, 2, 0, 0, -1);
  Place(0, 0);
  TaskRecord* enemy = Place(1, 1);
  ASSERT_NE(enemy, nullptr);
  EncountData* d = sECNT_Data();
  // At 0 bars the change to motion 6 leaves the counter alone; at -1 the same change moves it to
  // 500, with no direct call to the spawner.
  MEKA_Actor(enemy)->bars = 0;
  MEKA_Motion_Change(enemy, 6);
  EXPECT_EQ(d->frame_counter, 0);
  // Leaves motion 6 so that the second change enters it anew.
  MEKA_Motion_Change(enemy, 0);
  MEKA_Actor(enemy)->bars = -1;
  MEKA_Motion_Change(enemy, 6);
  EXPECT_EQ(d->frame_counter, 500);
}

}  // namespace
