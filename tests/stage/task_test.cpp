/*
 * Checks the task engine from the outside: the order in which the scheduler walks layers, rows and
 * steps, the pool of task records, the step builders counted in frames or in milliseconds, and the
 * mouse hit test. Tests hang small step functions on tasks, run passes with TASK_Run_All and
 * compare what the functions logged, or the state of the record and its sprite, with worked
 * values. The log and counters are globals, reset by the fixture or by the test that uses them.
 * Table tests call TASK_Init again for a case that needs an empty pool.
 */
#include "stage/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"

namespace {

using stage_test::StageTest;

// What the step functions of a test saw, in order.
std::vector<std::string> gLog;
// Number of the pass in progress, counted from 1. RunPasses alone advances it, so it stands still
// when a test calls TASK_Run_All directly.
int32_t gPass = 0;

// Reads the number that MakeTask stored in the task's data; a task created with a smaller data
// block has no tag to read.
int32_t Tag(TaskRecord* task) {
  return *static_cast<int32_t*>(task->data);
}

// Gives nullptr when the pool is exhausted, which the pool tests rely on. The layer is written
// afterwards because TASK_Create takes none and sets its own default.
TaskRecord* MakeTask(int32_t tag, int32_t layer, int32_t group = TASK_GROUP_SYSTEM,
                     int32_t category = TASK_CAT_PARTS) {
  TaskRecord* task = TASK_Create(category, group, sizeof(int32_t));
  if (!task) return nullptr;
  *static_cast<int32_t*>(task->data) = tag;
  // The record keeps its layer in eight bits; the tests use 0 to 8.
  task->layer = static_cast<int8_t>(layer);
  return task;
}

// Row 0 is logged as the bare tag and other rows with a suffix, so tag 1 gives "1" in row 0 and
// "1/3" in row 3. Returning live_next tells the scheduler to go on with the following task.
int32_t LogRun(TaskRecord* task, int32_t row) {
  gLog.push_back(std::to_string(Tag(task)) + (row ? "/" + std::to_string(row) : ""));
  return task->live_next;
}

// The row has to exist before a step can be set in it, so TASK_Exec_Create comes first. Needs a
// free record in the pool.
TaskRecord* MakeLoggingTask(int32_t tag, int32_t layer, int32_t group = TASK_GROUP_SYSTEM) {
  TaskRecord* task = MakeTask(tag, layer, group);
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, LogRun, nullptr);
  return task;
}

class TaskTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    gLog.clear();
    gPass = 0;
  }
  void RunPasses(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // Raised before the pass runs, so step functions see 1 during the first pass.
      ++gPass;
      TASK_Run_All();
    }
  }
};

// ---------------------------------------------------------------------------
// Scheduler order

struct OrderCase {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> tasks;  // (layer, group) in creation order
  // A task runs when its group shares at least one bit with this mask.
  uint8_t run_mask;
  std::vector<std::string> expected;  // tags (creation index) in run order
};

// In the first case the tasks sit on layers 0, 8, 4 and 3, so the run order is 1, 2, 3, 0. A task
// in both the system and battle groups still runs with battle masked out, because one common bit
// is enough; group 0 shares no bit with any mask.
TEST_F(TaskTest, RunAllWalksLayersDownwardAndCreationOrderWithinALayer) {
  const OrderCase cases[] = {
      {"layer 8 before 0 whatever the creation order",
       {{0, 1}, {8, 1}, {4, 1}, {3, 1}},
       0xFF,
       {"1", "2", "3", "0"}},
      {"creation order inside a layer", {{4, 1}, {4, 1}, {4, 1}}, 0xFF, {"0", "1", "2"}},
      {"interleaved layers", {{4, 1}, {5, 1}, {4, 1}, {5, 1}}, 0xFF, {"1", "3", "0", "2"}},
      {"battle group paused by the mask",
       {{4, TASK_GROUP_SYSTEM}, {4, TASK_GROUP_BATTLE}, {4, TASK_GROUP_SYSTEM | TASK_GROUP_BATTLE}},
       static_cast<uint8_t>(0xFF & ~TASK_GROUP_BATTLE),
       {"0", "2"}},
      {"empty mask runs nothing", {{4, 1}, {2, 4}}, 0, {}},
      {"a task without a group never runs", {{4, 0}, {4, 1}}, 0xFF, {"1"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the pool again, so tasks of the case before neither run nor take up records.
    ASSERT_EQ(TASK_Init(), 1);
    gLog.clear();
    for (size_t i = 0; i < c.tasks.size(); ++i) {
      MakeLoggingTask(static_cast<int32_t>(i), c.tasks[i].first, c.tasks[i].second);
    }
    TaskRunMask = c.run_mask;
    TASK_Run_All();
    EXPECT_EQ(gLog, c.expected);
    TaskRunMask = 0xFF;
  }
}

// The rows are created as 7, 0, 3 to show that the row number sets the order and the order of
// creation does not.
TEST_F(TaskTest, RowsRunZeroToSevenAndABlockedRowStopsTheLaterOnes) {
  TaskRecord* task = MakeTask(1, 4);
  for (int32_t row : {7, 0, 3}) {
    TASK_Exec_Create(task, row);
    TASK_Func_Set(task, row, 0, LogRun, nullptr);
  }
  TASK_Run_All();
  EXPECT_EQ(gLog, (std::vector<std::string>{"1", "1/3", "1/7"}));

  gLog.clear();
  // With row 3 blocked, row 0 still runs and row 7 is not reached, so two passes log the tag twice
  // and nothing else.
  task->rows[3]->state = TASK_ROW_BLOCKED;
  TASK_Run_All();
  TASK_Run_All();
  EXPECT_EQ(gLog, (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(task->stop_rows, 0);
}

// Creates tasks on layers 4, 5 and 3 the first time it runs.
int32_t SpawnOnce(TaskRecord* task, int32_t row) {
  LogRun(task, row);
  // LogRun has just added an entry, so a size of 1 marks the first call. Without this test each
  // further run would create three more tasks.
  if (gLog.size() == 1) {
    MakeLoggingTask(10, 4);
    MakeLoggingTask(11, 5);
    MakeLoggingTask(12, 3);
  }
  // Read after the creations, so it already leads to the new tasks; a value saved before them
  // would be -1 and the walk would miss task 10.
  return task->live_next;
}

// Task 10 joins the layer being walked and task 12 a layer still to come, so both run. Task 11 is
// on layer 5, which this pass has already left behind.
TEST_F(TaskTest, TaskCreatedDuringThePassRunsWhenItsLayerIsStillToCome) {
  TaskRecord* task = MakeTask(0, 4);
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, SpawnOnce, nullptr);
  TASK_Run_All();
  EXPECT_EQ(gLog, (std::vector<std::string>{"0", "10", "12"}));
}

// After the deletion the record can no longer tell its successor, so the step returns the number
// that TASK_Delete hands back for that purpose.
int32_t DeleteSelf(TaskRecord* task, int32_t row) {
  LogRun(task, row);
  return TASK_Delete(task);
}

// Reads live_next a second time after the deletion, when it leads past the deleted task. The task
// must have a successor when this runs.
int32_t DeleteSuccessor(TaskRecord* task, int32_t row) {
  LogRun(task, row);
  TASK_Delete(TASK_Get(task->live_next));
  return task->live_next;
}

// Leaves the destruction to the scheduler, where DeleteSelf does it within the step.
int32_t ReturnKill(TaskRecord* task, int32_t row) {
  LogRun(task, row);
  return TASK_KILL;
}

// Any negative value other than TASK_KILL would do here; it stands for no task and asks for no
// deletion.
int32_t EndLayer(TaskRecord* task, int32_t row) {
  LogRun(task, row);
  return -5;
}

// Tasks 0, 1 and 2 share layer 4 and task 3 is alone on layer 2. When task 1 returns -5, task 2 is
// passed over but task 3 still runs, and all four stay alive; when it deletes its successor, task
// 2 is gone and three remain.
TEST_F(TaskTest, WalkGoesOnAfterDeletionsAndEndsTheLayerOnOtherNegatives) {
  struct Case {
    const char* name;
    TaskFunc second;  // the step of the second of four tasks
    std::vector<std::string> expected;
    bool second_alive;
    int32_t live_after;
  };
  const Case cases[] = {
      {"deleting itself continues with the old successor",
       DeleteSelf,
       {"0", "1", "2", "3"},
       false,
       3},
      {"TASK_KILL destroys and continues", ReturnKill, {"0", "1", "2", "3"}, false, 3},
      {"deleting the successor skips it", DeleteSuccessor, {"0", "1", "3"}, true, 3},
      {"another negative ends the layer only", EndLayer, {"0", "1", "3"}, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TASK_Init(), 1);
    gLog.clear();
    MakeLoggingTask(0, 4);
    TaskRecord* second = MakeLoggingTask(1, 4);
    TASK_Func_Set(second, 0, 0, c.second, nullptr);
    MakeLoggingTask(2, 4);
    MakeLoggingTask(3, 2);
    TASK_Run_All();
    EXPECT_EQ(gLog, c.expected);
    // Records belong to the pool, so the pointer can still be read after the task is deleted; live
    // then holds 0.
    EXPECT_EQ(second->live != 0, c.second_alive);
    EXPECT_EQ(TaskCounts[TASK_CAT_PARTS], c.live_after);
  }
}

// ---------------------------------------------------------------------------
// Entering steps

int32_t gEnterResult[TASK_STEPS];
// Steps whose enter function was called, in order of the calls.
std::vector<int32_t> gEntered;

// Gives back the result the test has put down for this step: 0 rests there, TASK_NEXT goes on to
// the following step, and a negative value asks for the task's end.
int32_t RecordEnter(TaskRecord*, int32_t, int32_t step) {
  gEntered.push_back(step);
  return gEnterResult[step];
}

// Fills all sixteen steps of row 0, each resting by default. It also sets every result back to 0,
// so a test writes its own results after this call.
TaskRecord* MakeEnterTask() {
  TaskRecord* task = MakeTask(0, 4);
  TASK_Exec_Create(task, 0);
  for (int32_t s = 0; s < TASK_STEPS; ++s) {
    TASK_Func_Set(task, 0, s, TASK_Func_Nop, RecordEnter);
    gEnterResult[s] = 0;
  }
  gEntered.clear();
  return task;
}

// Steps 1 and 2 report that they are done, so one call enters 1, 2 and 3 and stops at 3, whose
// result is 0. The return value is the successor, which lets a step function return the call's
// result directly.
TEST_F(TaskTest, FuncChangeChainsDoneEnterFunctionsAndStopsOnTheFirstThatRests) {
  TaskRecord* task = MakeEnterTask();
  gEnterResult[1] = TASK_NEXT;
  gEnterResult[2] = TASK_NEXT;
  EXPECT_EQ(TASK_Func_Change(task, 0, 1), task->live_next);
  EXPECT_EQ(gEntered, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(task->rows[0]->current, 3);
}

// The row already stands on step 2 when its enter function fails, and it is not moved back. The
// call itself just reports TASK_KILL.
TEST_F(TaskTest, FuncChangeNegativeEnterGivesKillAndLeavesTheStep) {
  TaskRecord* task = MakeEnterTask();
  gEnterResult[2] = -1;
  EXPECT_EQ(TASK_Func_Change(task, 0, 2), TASK_KILL);
  EXPECT_EQ(task->rows[0]->current, 2);
  EXPECT_EQ(task->live, 1);  // only the scheduler destroys
}

// Hands the result of the change to the scheduler, so a TASK_KILL from it takes effect.
int32_t ChainFrom14(TaskRecord* task, int32_t row) {
  return TASK_Func_Change(task, row, 14);
}

// Steps 14 and 15 are both done at once, so the chain asks for step 16, one past the last. Called
// directly, this yields a trace line and TASK_KILL with the task still alive; the same chain
// inside a pass destroys it.
TEST_F(TaskTest, ChainPastTheLastStepTracesAndKillsOnlyThroughTheScheduler) {
  TaskRecord* task = MakeEnterTask();
  gEnterResult[14] = TASK_NEXT;
  gEnterResult[15] = TASK_NEXT;
  EXPECT_EQ(TASK_Func_Change(task, 0, 14), TASK_KILL);
  // "ERROR:TASK_Func_Change関数（タスク処理関数を範囲外指定(%d)）" with 16
  EXPECT_TRUE(stage_test::TraceContains(
      "ERROR:TASK_Func_Change\x8a\xd6\x90\x94\x81\x69\x83\x5e\x83\x58\x83\x4e\x8f\x88\x97\x9d"
      "\x8a\xd6\x90\x94\x82\xf0\x94\xcd\x88\xcd\x8a\x4f\x8e\x77\x92\xe8(16)\x81\x6a"));
  EXPECT_EQ(task->live, 1);

  TASK_Func_Set(task, 0, 0, ChainFrom14, nullptr);
  // The first chain moved the row off step 0, so it is put back to where ChainFrom14 now sits.
  task->rows[0]->current = 0;
  TASK_Run_All();
  EXPECT_EQ(task->live, 0);
}

// A refused change leaves the current step at 5 and calls no enter function, on either side of the
// valid range 0 to 15.
TEST_F(TaskTest, FuncChangeRefusesStepsOutsideTheRow) {
  for (int32_t step : {-1, -100, 16, 999}) {
    SCOPED_TRACE(step);
    TaskRecord* task = MakeEnterTask();
    task->rows[0]->current = 5;
    EXPECT_EQ(TASK_Func_Change(task, 0, step), TASK_KILL);
    EXPECT_EQ(task->rows[0]->current, 5);
    EXPECT_TRUE(gEntered.empty());
  }
}

// Step 5 has an enter function but nothing to do per frame. Entering it marks the row as ended at
// once, yet the task lives until the scheduler next comes to it; its logging step 0 is not run
// again, so the log stays empty.
TEST_F(TaskTest, StepWithoutFrameFunctionEndsTheRowAndTheTaskDiesAtItsNextRun) {
  TaskRecord* task = MakeLoggingTask(0, 4);
  TASK_Func_Set(task, 0, 5, nullptr, RecordEnter);
  EXPECT_EQ(TASK_Func_Change(task, 0, 5), task->live_next);
  EXPECT_EQ(task->rows[0]->state, TASK_ROW_ENDED);
  EXPECT_EQ(task->live, 1);
  TASK_Run_All();
  EXPECT_EQ(task->live, 0);
  EXPECT_TRUE(gLog.empty());
}

// TASK_Func_Set answers 1 when the step was set and 0 when it was refused. Rows go from 0 to 7 and
// steps from 0 to 15, and a row that has not been created is refused as well.
TEST_F(TaskTest, FuncSetAndExecCreateRefuseBadRowsAndSteps) {
  TaskRecord* task = MakeTask(0, 4);
  EXPECT_EQ(TASK_Func_Set(task, 0, 0, LogRun, nullptr), 0);  // no row yet
  TASK_Exec_Create(task, 0);
  EXPECT_EQ(TASK_Func_Set(task, 0, 16, LogRun, nullptr), 0);
  EXPECT_EQ(TASK_Func_Set(task, 0, -1, LogRun, nullptr), 0);
  EXPECT_EQ(TASK_Func_Set(task, 8, 0, LogRun, nullptr), 0);
  EXPECT_EQ(TASK_Func_Set(task, 0, 15, LogRun, nullptr), 1);

  TaskExec* row = task->rows[0];
  // A mark to recognise the row by: were it built anew by the second creation, the current step
  // would not still be 7.
  row->current = 7;
  TASK_Exec_Create(task, 0);
  EXPECT_EQ(task->rows[0], row);
  EXPECT_EQ(row->current, 7);
  // "Exec使用中(tNo = %d, eNo = %d)"
  EXPECT_TRUE(stage_test::TraceContains(
      "Exec\x8e\x67\x97\x70\x92\x86(tNo = " + std::to_string(task->tNo) + ", eNo = 0)"));
}

// ---------------------------------------------------------------------------
// Pool

TEST_F(TaskTest, ExhaustedPoolGivesNoTaskAndTouchesNoRecord) {
  // Spreads the tasks over layers 0 to 8 and tags each with its number, so a record overwritten by
  // the failed creation would show up below.
  std::vector<TaskRecord*> tasks;
  for (int32_t i = 0; i < TASK_MAX; ++i) {
    TaskRecord* t = MakeTask(i, i % 9);
    ASSERT_NE(t, nullptr) << i;
    tasks.push_back(t);
  }
  EXPECT_EQ(TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 16), nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_PARTS], TASK_MAX);
  // The failed creation must not be counted in its category either.
  EXPECT_EQ(TaskCounts[TASK_CAT_EFFECT], 0);
  for (int32_t i = 0; i < TASK_MAX; ++i) {
    EXPECT_EQ(tasks[i]->live, 1);
    EXPECT_EQ(tasks[i]->category, TASK_CAT_PARTS);
    EXPECT_EQ(tasks[i]->layer, i % 9);
    EXPECT_EQ(Tag(tasks[i]), i);
  }
}

// In a fresh pool the tasks take records 0, 1, 2 and so on, so the numbers returned can be read as
// indices: deleting 5 gives its successor 6, and deleting 9 gives 10. A second deletion of 5 gives
// -1 and changes no count.
TEST_F(TaskTest, FreeListIsFirstInFirstOutAndADoubleDeleteIsHarmless) {
  std::vector<TaskRecord*> tasks;
  for (int32_t i = 0; i < TASK_MAX; ++i) tasks.push_back(MakeTask(i, 4));
  EXPECT_EQ(TASK_Delete(tasks[5]), 6);
  EXPECT_EQ(TASK_Delete(tasks[5]), -1);
  EXPECT_EQ(TASK_Delete(tasks[9]), 10);
  EXPECT_EQ(TaskCounts[TASK_CAT_PARTS], TASK_MAX - 2);
  // The record freed first is handed out first. Two records were freed, so the third creation
  // fails; had the double deletion queued record 5 twice, it would have succeeded.
  EXPECT_EQ(TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0), tasks[5]);
  EXPECT_EQ(TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0), tasks[9]);
  EXPECT_EQ(TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0), nullptr);
  // The recreated records sit at the live tail, in creation order.
  EXPECT_EQ(tasks[TASK_MAX - 1]->live_next, 5);
  EXPECT_EQ(tasks[5]->live_next, 9);
  EXPECT_EQ(tasks[9]->live_next, -1);
}

int32_t gDestroyed = 0;
// Runs while its task is being deleted. The nested deletion must not call it again, which the test
// sees from gDestroyed staying at 1.
int32_t CountDestroy(TaskRecord* task) {
  ++gDestroyed;
  TASK_Delete(task);  // a callback deleting its own task again changes nothing
  return 1;
}

// Gives one task each kind of part, a data block, row, sprite, motion and hit area, and then
// checks that a single deletion takes them all away.
TEST_F(TaskTest, CreateGivesAClearedRecordAndDeleteFreesEveryPart) {
  TaskRecord* a = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->layer, 4);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(static_cast<uint8_t*>(a->data)[i], 0);
  a->links[0] = a;
  TASK_Exec_Create(a, 2);
  TaskSprite* sprite = TASK_Spr_Create(a);
  EXPECT_EQ(sprite->surface_slot, -1);
  EXPECT_EQ(sprite->instance, -1);
  EXPECT_EQ(sprite->instance2, -1);
  sprite->surface_slot = stage_test::MakeFilledSlot(4, 4, 0x1234);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Image(sprite->instance, a->tNo, 10, 0, 0, sprite->surface_slot, nullptr), 1);
  // Kept aside because the sprite record is gone after the deletion, while the slot's count still
  // has to be checked.
  int32_t slot = sprite->surface_slot;
  TASK_Motion_Create(a);
  TaskHitArea* hit = TASK_Hit_Create(a);
  EXPECT_EQ(hit->enabled, 1);
  EXPECT_EQ(hit->layer, 4);
  EXPECT_EQ(hit->kind, TASK_HIT_SURFACE);
  a->on_destroy = CountDestroy;
  gDestroyed = 0;

  TASK_Delete(a);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(a->live, 0);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(a->sprite, nullptr);
  EXPECT_EQ(a->motion, nullptr);
  EXPECT_EQ(a->hit, nullptr);
  for (TaskExec* row : a->rows) EXPECT_EQ(row, nullptr);
  // The sprite record held an instance and a surface slot; both must be given back with the task,
  // or each deleted task would use up a place in their tables.
  EXPECT_EQ(SPR_Count(), 0);
  EXPECT_EQ(SurfaceTable[slot].refs, 0);

  TaskRecord* b = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0);
  EXPECT_EQ(b->links[0], nullptr);
  EXPECT_EQ(b->on_destroy, nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_TAMA], 0);
  EXPECT_EQ(TaskCounts[TASK_CAT_EFFECT], 1);
}

TEST_F(TaskTest, InitTracesThePoolSize) {
  // "TASK_DATA に %d Byte のメモリを確保しました"
  const std::string expected =
      "TASK_DATA \x82\xc9 " + std::to_string(sizeof(TaskRecord) * TASK_MAX) +
      " Byte "
      "\x82\xcc\x83\x81\x83\x82\x83\x8a\x82\xf0\x8a\x6d\x95\xdb\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
  // Drops earlier trace lines, so the line found below can come from this TASK_Init alone.
  host::headless::ClearRecords();
  ASSERT_EQ(TASK_Init(), 1);
  EXPECT_TRUE(stage_test::TraceContains(expected));
}

// Of the six tasks, two TAMA, one EFFECT and one BATGAGE make up the count of 4. MEKA and
// EFFECT_LOOP are outside that set and survive the joint deletion.
TEST_F(TaskTest, TamaEffectAndGaugeTasksAreCountedAndDeletedTogether) {
  for (int32_t category : {TASK_CAT_TAMA, TASK_CAT_MEKA, TASK_CAT_EFFECT, TASK_CAT_BATGAGE,
                           TASK_CAT_EFFECT_LOOP, TASK_CAT_TAMA}) {
    TASK_Create(category, TASK_GROUP_BATTLE, 0);
  }
  EXPECT_EQ(TASK_Count_Tama_Eft(), 4);
  TASK_Del_Tama_Eft();
  EXPECT_EQ(TASK_Count_Tama_Eft(), 0);
  EXPECT_EQ(TaskCounts[TASK_CAT_MEKA], 1);
  EXPECT_EQ(TaskCounts[TASK_CAT_EFFECT_LOOP], 1);
}

// ---------------------------------------------------------------------------
// Step builders

// A task with a sprite instance at (x, y) to act on.
TaskRecord* MakeSpriteTask(int32_t x, int32_t y) {
  TaskRecord* task = MakeTask(0, 4);
  TaskSprite* sprite = TASK_Spr_Create(task);
  // The sprite record holds both the slot and the instance, so deleting the task gives them back.
  sprite->surface_slot = stage_test::MakeFilledSlot(2, 2, 0x1111);
  sprite->instance = SPR_Find_Free();
  SPR_Create_Image(sprite->instance, task->tNo, 10, x, y, sprite->surface_slot, nullptr);
  return task;
}

// Looks the instance up by number at each call; the task must have a sprite record.
SpriteInstance* Sprite(TaskRecord* task) {
  return SPR_Get(task->sprite->instance);
}

int32_t gBodyRuns = 0;
// Returning 1 ends the waiting step, so one visit to the step counts as one run of the body.
int32_t CountBody(TaskRecord*) {
  ++gBodyRuns;
  return 1;
}
int32_t gReachedPass = 0;
// Returning 0 keeps the step waiting, so it is called again in later passes; the test for 0 keeps
// the first pass on record.
int32_t MarkReached(TaskRecord*) {
  if (gReachedPass == 0) gReachedPass = gPass;
  return 0;
}

// Counts below 1 are taken as 1, so -3, 0 and 1 all let the next step run in pass 2. Longer waits
// follow the same sum: 2 frames lead to pass 3 and 5 frames to pass 6.
TEST_F(TaskTest, WaitStepsLastAtLeastOneFrame) {
  struct Case {
    int32_t frames;
    int32_t reached_in_pass;
  };
  for (const Case& c : {Case{-3, 2}, Case{0, 2}, Case{1, 2}, Case{2, 3}, Case{5, 6}}) {
    SCOPED_TRACE(c.frames);
    ASSERT_EQ(TASK_Init(), 1);
    gPass = 0;
    gReachedPass = 0;
    TaskRecord* task = MakeTask(0, 4);
    TASK_Seq_Wait(task, 0, c.frames);
    TASK_Seq_Until(task, 0, MarkReached);
    RunPasses(8);
    EXPECT_EQ(gReachedPass, c.reached_in_pass);
  }
}

// The inner repeat gives three runs and the outer one does it all twice, hence 6. The second round
// works only if the inner step has put its counter back to 3 on finishing. The end step then
// destroys the task.
TEST_F(TaskTest, RepeatRunsItsBodyCountTimesAndRestoresItsCounter) {
  TaskRecord* task = MakeTask(0, 4);
  TASK_Seq_Until(task, 0, CountBody);  // 0
  TASK_Seq_Loop(task, 0, 3, 0);        // 1: the body three times
  TASK_Seq_Loop(task, 0, 2, 0);        // 2: all of it twice
  TASK_Seq_End(task, 0);               // 3
  gBodyRuns = 0;
  RunPasses(40);
  EXPECT_EQ(gBodyRuns, 6);
  EXPECT_EQ(task->live, 0);
}

// Each round takes two passes, one for the body and one for the repeat step, so 20 passes give 10
// runs. The end step is not reached and the task stays alive.
TEST_F(TaskTest, RepeatWithANegativeCountNeverEnds) {
  TaskRecord* task = MakeTask(0, 4);
  TASK_Seq_Until(task, 0, CountBody);
  TASK_Seq_Loop(task, 0, -1, 0);
  TASK_Seq_End(task, 0);
  gBodyRuns = 0;
  RunPasses(20);
  EXPECT_EQ(gBodyRuns, 10);
  EXPECT_EQ(task->live, 1);
}

// Positions are kept in 1/256 units. Moving 10 pixels in 4 frames adds 2560 / 4 = 640 a frame, so
// x shows 640 >> 8 = 2, then 5, 7 and 10. The target -999 leaves y alone. The decaying shake
// starts at 3 pixels and loses one a frame, giving 7 + 3 = 10, 7 - 2 = 5 and then the base of 7.
TEST_F(TaskTest, SpriteStepsInterpolateInEightEightFixedPoint) {
  struct Case {
    const char* name;
    void (*build)(TaskRecord*);
    // Expected needs at least this many entries, as it is indexed by pass.
    int32_t passes;
    std::vector<std::vector<int32_t>> expected;  // per pass: x, y, level, scale x
  };
  const Case cases[] = {
      {"move over 4 frames from 0 to 10",
       [](TaskRecord* t) { TASK_Seq_Move(t, 0, 10, -999, 4); },
       5,
       {{2, 7, 0, 256}, {5, 7, 0, 256}, {7, 7, 0, 256}, {10, 7, 0, 256}, {10, 7, 0, 256}}},
      {"move over 0 frames jumps",
       [](TaskRecord* t) { TASK_Seq_Move(t, 0, 30, 40, 0); },
       1,
       {{30, 40, 0, 256}}},
      {"shake alternates sign and comes back to its base",
       [](TaskRecord* t) { TASK_Seq_Shake(t, 0, 0, 2 << 8, 0, 4); },
       5,
       {{-2, 7, 0, 256}, {2, 7, 0, 256}, {-2, 7, 0, 256}, {0, 7, 0, 256}, {0, 7, 0, 256}}},
      {"shake on y with a decaying amplitude",
       [](TaskRecord* t) { TASK_Seq_Shake(t, 0, 1, 3 << 8, -256, 3); },
       3,
       {{0, 10, 0, 256}, {0, 5, 0, 256}, {0, 7, 0, 256}}},
      {"fade moves the level",
       [](TaskRecord* t) { TASK_Seq_Fade(t, 0, DM_ALPHA, 0, 30, 3); },
       3,
       {{0, 7, 10, 256}, {0, 7, 20, 256}, {0, 7, 30, 256}}},
      {"zoom moves both scales",
       [](TaskRecord* t) { TASK_Seq_Zoom(t, 0, 256, 128, 2); },
       2,
       {{0, 7, 0, 192}, {0, 7, 0, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TASK_Init(), 1);
    // Starts with y at 7 and not 0, so a step that wrongly touched y would show.
    TaskRecord* task = MakeSpriteTask(0, 7);
    c.build(task);
    for (int32_t p = 0; p < c.passes; ++p) {
      TASK_Run_All();
      const SpriteInstance* sp = Sprite(task);
      EXPECT_EQ((std::vector<int32_t>{sp->x, sp->y, sp->level1, sp->scale_x}), c.expected[p])
          << "pass " << p + 1;
    }
  }
}

// Waits change nothing on the sprite, so a step added behind them is entered straight away and the
// sprite has its draw mode while it still waits. A move in between holds this back until the row
// gets there.
TEST_F(TaskTest, AppendEntersANewStepAtOnceOnlyBehindWaits) {
  struct Case {
    const char* name;
    void (*prefix)(TaskRecord*);
    bool entered;
  };
  const Case cases[] = {
      {"first step", [](TaskRecord*) {}, true},
      {"behind waits",
       [](TaskRecord* t) {
         TASK_Seq_Wait(t, 0, 3);
         TASK_Seq_Wait(t, 0, 1);
       },
       true},
      {"behind a move", [](TaskRecord* t) { TASK_Seq_Move(t, 0, 5, 5, 2); }, false},
      {"behind a wait and a move",
       [](TaskRecord* t) {
         TASK_Seq_Wait(t, 0, 3);
         TASK_Seq_Move(t, 0, 5, 5, 2);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TASK_Init(), 1);
    TaskRecord* task = MakeSpriteTask(0, 0);
    c.prefix(task);
    TASK_Seq_Fade(task, 0, DM_ADD_LEVEL, 5, 9, 4);  // entering sets the draw mode
    // No pass has run yet, so the draw mode can come from nothing but the append itself.
    EXPECT_EQ(Sprite(task)->draw_mode == DM_ADD_LEVEL, c.entered);
  }
}

// Appending a sound as the first step does not enter it, unlike the fade in the test before; here
// the sound is drawn when TASK_Func_Change goes to its step.
TEST_F(TaskTest, SoundStepIsEnteredOnlyByFuncChange) {
  // Sound 39 stands for a group of variants: playing it draws the variant
  // from the game's random generator, which shows whether it was played.
  TaskRecord* task = MakeTask(0, 4);
  uint32_t before = GameRandState();
  TASK_Seq_Se(task, 0, 39, 0);
  EXPECT_EQ(GameRandState(), before);
  EXPECT_EQ(task->rows[0]->steps[0].kind, TASK_STEP_SE);
  EXPECT_EQ(TASK_Func_Change(task, 0, 0), task->live_next);
  EXPECT_NE(GameRandState(), before);
  EXPECT_EQ(task->rows[0]->current, 1);  // the sound step is done at once
}

// A builder returns the number of steps now in the row, 1 to 16, and -1 once the row is full. A
// refused step leaves the count at 16.
TEST_F(TaskTest, RowTakesSixteenStepsAndRefusesTheSeventeenth) {
  TaskRecord* task = MakeTask(0, 4);
  for (int32_t i = 0; i < TASK_STEPS; ++i) EXPECT_EQ(TASK_Seq_Wait(task, 0, 1), i + 1);
  EXPECT_EQ(TASK_Seq_Wait(task, 0, 1), -1);
  EXPECT_EQ(TASK_Seq_End(task, 0), -1);
  EXPECT_EQ(task->rows[0]->count, TASK_STEPS);
}

// Row -1 stands for all rows that exist, here 0 and 2, which the builders created on first use.
// Naming a single row creates it when it is missing.
TEST_F(TaskTest, SeqResetPutsBackIdleSteps) {
  TaskRecord* task = MakeTask(0, 4);
  TASK_Seq_Wait(task, 0, 3);
  TASK_Seq_End(task, 0);
  TASK_Seq_Wait(task, 2, 3);
  TASK_Seq_Reset(task, -1);
  for (int32_t row : {0, 2}) {
    EXPECT_EQ(task->rows[row]->count, 0);
    EXPECT_EQ(task->rows[row]->current, 0);
    for (const TaskStep& s : task->rows[row]->steps) {
      EXPECT_EQ(s.per_frame, TASK_Func_Nop);
      EXPECT_EQ(s.enter, nullptr);
    }
  }
  EXPECT_EQ(task->rows[1], nullptr);  // -1 creates no rows
  TASK_Seq_Reset(task, 1);
  EXPECT_NE(task->rows[1], nullptr);
}

// ---------------------------------------------------------------------------
// Timed steps

class TimedStepTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    // A fixed starting time that At() counts from, so the tests do not depend on the real clock.
    host::headless::SetClock(1000);
    task_ = MakeSpriteTask(0, 0);
    // The timed builders refuse a missing row, so it is made here for all of these tests.
    TASK_Exec_Create(task_, 0);
  }
  // Takes the time since the start at 1000, not since the previous call: At(50) followed by
  // At(400) moves the clock on by 350.
  void At(uint32_t ms) {
    host::headless::SetClock(1000 + ms);
    TASK_Run_All();
  }
  TaskRecord* task_ = nullptr;
};

// The result 2 is the step after the one filled, where a caller would put its next step. The ramp
// starts when the step is entered. At 400 ms progress is held at 100 of 100, since an unlimited
// one would take the level to 31 - 124 = -93.
TEST_F(TimedStepTest, FadeRampFollowsTheClockAndClampsItsProgress) {
  EXPECT_EQ(TASK_Step_Fade(task_, 0, 1, 31, 0, 100), 2);
  TASK_Func_Change(task_, 0, 1);
  EXPECT_EQ(Sprite(task_)->draw_mode, DM_ALPHA);
  EXPECT_EQ(Sprite(task_)->level1, 31);
  At(50);
  EXPECT_EQ(Sprite(task_)->level1, 16);  // 31 - 31 * 50 / 100
  EXPECT_EQ(task_->rows[0]->current, 1);
  At(400);
  EXPECT_EQ(Sprite(task_)->level1, 0);
  EXPECT_EQ(task_->rows[0]->current, 2);
}

// Level 15 can be shown by DM_HALF and level 31 by plain drawing, so a fade to either takes a
// second step that sets the mode, and the builder returns 3. Both steps finish in the pass at 10
// ms.
TEST_F(TimedStepTest, FadeToHalfOrFullSwitchesTheDrawModeAfterwards) {
  struct Case {
    int32_t from, to;
    uint32_t mode_after;
  };
  for (const Case& c : {Case{0, 15, DM_HALF}, Case{0, 31, 0}, Case{31, 15, DM_HALF}}) {
    SCOPED_TRACE(c.to);
    // The cases share one task, so its row is emptied and the clock taken back to the start before
    // the next fade.
    TASK_Seq_Reset(task_, 0);
    host::headless::SetClock(1000);
    EXPECT_EQ(TASK_Step_Fade(task_, 0, 1, c.from, c.to, 10), 3);
    TASK_Func_Change(task_, 0, 1);
    At(5);
    EXPECT_EQ(Sprite(task_)->draw_mode, DM_ALPHA);
    At(10);
    EXPECT_EQ(Sprite(task_)->level1, c.to);
    EXPECT_EQ(static_cast<uint32_t>(Sprite(task_)->draw_mode), c.mode_after);
    EXPECT_EQ(task_->rows[0]->current, 3);
  }
}

// There is nothing to fade, so the builder returns the step number it was given and the caller's
// next step goes into that place. The step itself keeps its old functions.
TEST_F(TimedStepTest, FadeWithEqualLevelsAddsNoStepAndShowsTheNotice) {
  DebugModeFlag = 1;
  TaskStep before = task_->rows[0]->steps[1];
  EXPECT_EQ(TASK_Step_Fade(task_, 0, 1, 12, 12, 100), 1);
  EXPECT_EQ(task_->rows[0]->steps[1].per_frame, before.per_frame);
  EXPECT_EQ(task_->rows[0]->steps[1].enter, before.enter);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "フェード処理のここってマズいのでは？"
  EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find(
                "\x83\x74\x83\x46\x81\x5b\x83\x68\x8f\x88\x97\x9d\x82\xcc\x82\xb1\x82\xb1\x82\xc1"
                "\x82\xc4\x83\x7d\x83\x59\x82\xa2\x82\xcc\x82\xc5\x82\xcd\x81\x48"),
            std::string::npos);
  // The sprite in draw mode 0 counts as level 31.
  EXPECT_EQ(TASK_Step_Fade(task_, 0, 1, -1, 31, 100), 1);
  EXPECT_EQ(TASK_Step_Fade_Add(task_, 0, 1, 7, 7, 100), 1);
}

// The zoom at 25 of 100 ms stands at 256 + 256 * 25 / 100 = 320. The shake swings to the other
// side at each pass while its size falls with the time left: 4 at the start, 4 * 50 / 100 = 2
// halfway, and 0 at the end.
TEST_F(TimedStepTest, ZoomShakeAndWaitRampsEndWhenTheirTimeIsUp) {
  EXPECT_EQ(TASK_Step_Zoom(task_, 0, 1, 256, 512, 100), 2);
  TASK_Func_Change(task_, 0, 1);
  EXPECT_EQ(Sprite(task_)->scale_x, 256);
  At(25);
  EXPECT_EQ(Sprite(task_)->scale_x, 320);
  EXPECT_EQ(Sprite(task_)->scale_y, 320);
  At(100);
  EXPECT_EQ(Sprite(task_)->scale_x, 512);
  EXPECT_EQ(task_->rows[0]->current, 2);

  TASK_Seq_Reset(task_, 0);
  // A base other than 0, so coming back to it differs from being set to 0.
  Sprite(task_)->y = 50;
  host::headless::SetClock(1000);
  EXPECT_EQ(TASK_Step_Shake(task_, 0, 1, 4, 100), 2);
  TASK_Func_Change(task_, 0, 1);
  // Read once the step is entered and before a pass runs, as the first swing may go either way.
  // With a sign of 1, y goes 54, 48, 50.
  int32_t sign = task_->rows[0]->steps[1].p[2];
  At(0);
  EXPECT_EQ(Sprite(task_)->y, 50 + sign * 4);
  At(50);
  EXPECT_EQ(Sprite(task_)->y, 50 - sign * 2);
  At(100);
  EXPECT_EQ(Sprite(task_)->y, 50);
  EXPECT_EQ(task_->rows[0]->current, 2);

  TASK_Seq_Reset(task_, 0);
  host::headless::SetClock(1000);
  EXPECT_EQ(TASK_Step_Wait(task_, 0, 1, 30), 2);
  TASK_Func_Change(task_, 0, 1);
  // One millisecond short of the wait still holds the step; reaching exactly 30 ends it.
  At(29);
  EXPECT_EQ(task_->rows[0]->current, 1);
  At(30);
  EXPECT_EQ(task_->rows[0]->current, 2);
}

// The pass comes at 10 of 100 ms, so the task dies for lack of a sprite record and not because the
// ramp was over.
TEST_F(TimedStepTest, LevelRampWithoutASpriteRecordDestroysItsTask) {
  TaskRecord* bare = MakeTask(0, 4);
  TASK_Exec_Create(bare, 0);
  TASK_Step_Set(bare, 0, 1, TASK_TIMED_LEVEL_UP, DM_ALPHA, 0, 31, 100);
  TASK_Func_Change(bare, 0, 1);
  At(10);
  EXPECT_EQ(bare->live, 0);
}

TEST_F(TimedStepTest, FollowStepCopiesTheLinkedSpriteUntilTheLinkGoes) {
  TaskRecord* leader = MakeSpriteTask(100, 200);
  task_->links[3] = leader;
  // Filled by hand: p[0] is the link to follow, p[1] and p[2] the distance to keep. The leader at
  // (100, 200) with 5 and -6 puts the follower at (105, 194).
  TaskStep& s = task_->rows[0]->steps[1];
  s.kind = TASK_TIMED_FOLLOW;
  s.p[0] = 3;
  s.p[1] = 5;
  s.p[2] = -6;
  TASK_Func_Set(task_, 0, 1, TASK_Step_Tick, TASK_Step_Start);
  TASK_Func_Change(task_, 0, 1);
  At(0);
  EXPECT_EQ(Sprite(task_)->x, 105);
  EXPECT_EQ(Sprite(task_)->y, 194);
  // With the leader unlinked there is nothing to copy, and the step counts as done, so the row
  // moves on to step 2.
  task_->links[3] = nullptr;
  At(1);
  EXPECT_EQ(task_->rows[0]->current, 2);
  // A link number outside the nine links counts as an empty link.
  task_->rows[0]->steps[1].p[0] = 40;
  TASK_Func_Change(task_, 0, 1);
  At(2);
  EXPECT_EQ(task_->rows[0]->current, 2);
}

// A refusal gives 0, which cannot be mistaken for the number of a following step, as that is at
// least 1. Rows 8 and 9 and steps -1, 16 and 99 are out of range; row 3 is in range but was not
// created.
TEST_F(TimedStepTest, FillFunctionsRefuseBadRowsAndSteps) {
  EXPECT_EQ(TASK_Step_Set(task_, 0, 16, TASK_TIMED_WAIT, 0, 0, 0, 5), 0);
  EXPECT_EQ(TASK_Step_Set(task_, 8, 0, TASK_TIMED_WAIT, 0, 0, 0, 5), 0);
  EXPECT_EQ(TASK_Step_Set(task_, 3, 0, TASK_TIMED_WAIT, 0, 0, 0, 5), 0);  // missing row
  EXPECT_EQ(TASK_Step_Zoom_Set(task_, 0, -1, 0, 0, 5), 0);
  EXPECT_EQ(TASK_Step_Shake_Set(task_, 0, 16, 0, 5), 0);
  EXPECT_EQ(TASK_Step_Vector(task_, 9, 0), 0);
  EXPECT_EQ(TASK_Step_Wait(task_, 0, 99, 5), 0);
}

// ---------------------------------------------------------------------------
// Hit test

TaskRecord* MakeAreaTask(int32_t layer, Rect rect) {
  TaskRecord* task = MakeTask(0, 4);
  // The area has a layer of its own for the mouse test; the task's own layer stays 4 in all these
  // tasks.
  TASK_Hit_Set(task, TASK_HIT_RECT, layer, &rect);
  return task;
}

// A smaller layer number lies on top. On equal layers the task created last wins, so layers 2, 2
// and 6 give the second task.
TEST_F(TaskTest, MouseHitPicksTheLowestLayerThenTheLatestCreated) {
  struct Case {
    const char* name;
    std::vector<int32_t> layers;  // one overlapping area per task, in creation order
    int32_t winner;
  };
  const Case cases[] = {
      {"layer 3 over layer 5", {3, 5}, 0},
      {"layer 3 over layer 5, created later", {5, 3}, 1},
      {"same layer: the later one", {4, 4, 4}, 2},
      {"same layer: the later one beneath a higher layer", {2, 2, 6}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TASK_Init(), 1);
    std::vector<TaskRecord*> tasks;
    for (int32_t layer : c.layers) tasks.push_back(MakeAreaTask(layer, Rect{0, 0, 10, 10}));
    EXPECT_EQ(TASK_Mouse_Hit(5, 5), tasks[c.winner]);
    // area_state tells whether the point is in the area, so all the overlapping ones are entered;
    // hover_state belongs to the winner alone.
    for (size_t i = 0; i < tasks.size(); ++i) {
      EXPECT_EQ(tasks[i]->hit->area_state, HOVER_ENTERED);
      EXPECT_EQ(tasks[i]->hit->hover_state,
                static_cast<int32_t>(i) == c.winner ? HOVER_ENTERED : HOVER_NONE);
    }
  }
}

// Both corners belong to the area: (10, 10) and (20, 20) hit, (21, 15) does not. Each call moves
// the states on by one, so the steps depend on their order, and HOVER_LEFT is replaced by
// HOVER_NONE at the next miss.
TEST_F(TaskTest, HoverEntersStaysAndLeavesForExactlyOneTest) {
  TaskRecord* task = MakeAreaTask(4, Rect{10, 10, 20, 20});
  struct Step {
    int32_t x, y;
    bool hit;
    uint8_t hover, area;
  };
  const Step steps[] = {
      {0, 0, false, HOVER_NONE, HOVER_NONE},        {10, 10, true, HOVER_ENTERED, HOVER_ENTERED},
      {20, 20, true, HOVER_STAYING, HOVER_STAYING}, {15, 15, true, HOVER_STAYING, HOVER_STAYING},
      {21, 15, false, HOVER_LEFT, HOVER_LEFT},      {30, 30, false, HOVER_NONE, HOVER_NONE},
      {30, 30, false, HOVER_NONE, HOVER_NONE},      {12, 19, true, HOVER_ENTERED, HOVER_ENTERED},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    EXPECT_EQ(TASK_Mouse_Hit(s.x, s.y), s.hit ? task : nullptr);
    EXPECT_EQ(task->hit->hover_state, s.hover);
    EXPECT_EQ(task->hit->area_state, s.area);
  }
}

// At (55, 55) the point is in both areas and layer 3 wins. The lower one then loses its hover,
// leaving for one test, although its area still contains the point and stays so.
TEST_F(TaskTest, HoverPassesFromTheOldWinnerToTheNewOne) {
  TaskRecord* low = MakeAreaTask(5, Rect{0, 0, 100, 100});
  TaskRecord* top = MakeAreaTask(3, Rect{50, 50, 60, 60});
  EXPECT_EQ(TASK_Mouse_Hit(10, 10), low);
  EXPECT_EQ(TASK_Mouse_Hit(55, 55), top);
  EXPECT_EQ(low->hit->hover_state, HOVER_LEFT);
  EXPECT_EQ(top->hit->hover_state, HOVER_ENTERED);
  EXPECT_EQ(low->hit->area_state, HOVER_STAYING);
  EXPECT_EQ(TASK_Mouse_Hit(55, 55), top);
  EXPECT_EQ(low->hit->hover_state, HOVER_NONE);
  // A disabled area is passed over.
  top->hit->enabled = 0;
  EXPECT_EQ(TASK_Mouse_Hit(55, 55), low);
}

// Stored offsets are added to the edges of what is measured. The image at (100, 50) with anchor
// (-5, -3) starts at (95, 47), and its 30 x 20 surface plus offsets of 1 ends at (126, 68). The
// frame part spans (96, 44) to (104, 50), and offsets of one outward make that (95, 43) to (105,
// 51).
TEST_F(TaskTest, HitRectangleOfEachAreaKind) {
  int32_t slot = stage_test::MakeFilledSlot(30, 20, 0x0F0F);
  // A frame set in memory: one 8 x 6 part at (-4, -6) from the origin.
  SpriteSet& set = SpriteSets[3];
  set.loaded = true;
  set.image_count = 1;
  set.images[0] = slot;
  set.frame_count = 1;
  set.frames.assign(1, SpriteFrame{});
  set.frames[0].parts.push_back(SpritePart{0, Rect{-4, -6, 4, 0}, Rect{0, 0, 8, 6}, 0});

  struct Case {
    const char* name;
    int32_t kind;
    int32_t instance_kind;  // 0 none
    Rect stored;
    int32_t result;
    Rect expected;
  };
  const Case cases[] = {
      {"fixed rectangle", TASK_HIT_RECT, 0, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
      {"surface size plus offsets", TASK_HIT_SURFACE, 0, {-1, -2, 3, 4}, 1, {-1, -2, 33, 24}},
      {"surface of an image instance at its anchor",
       TASK_HIT_SURFACE,
       SPR_KIND_IMAGE,
       {0, 0, 1, 1},
       1,
       {95, 47, 126, 68}},
      {"sprite bounds of a frame instance",
       TASK_HIT_SPRITE,
       SPR_KIND_FRAME,
       {-1, -1, 1, 1},
       1,
       {95, 43, 105, 51}},
      {"sprite bounds of an image instance",
       TASK_HIT_SPRITE,
       SPR_KIND_IMAGE,
       {0, 0, 0, 0},
       1,
       {95, 47, 125, 67}},
      {"sprite area without an instance", TASK_HIT_SPRITE, 0, {0, 0, 0, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskRecord* task = MakeTask(0, 4);
    TASK_Hit_Set(task, c.kind, 4, &c.stored);
    TaskSprite* sprite = TASK_Spr_Create(task);
    if (c.kind == TASK_HIT_SURFACE) {
      sprite->surface_slot = slot;
      // The task's deletion below gives back the sprite record's hold on the slot, so that hold is
      // counted here; otherwise the slot shared by all cases would lose a reference it still
      // needs.
      ++SurfaceTable[slot].refs;
    }
    // This only picks a number. In the cases without an instance nothing is created under it, so
    // the sprite area has no bounds to report and the result is 0.
    sprite->instance = SPR_Find_Free();
    if (c.instance_kind == SPR_KIND_IMAGE) {
      SPR_Create_Image(sprite->instance, task->tNo, 10, 100, 50, slot, nullptr);
      SPR_Get(sprite->instance)->anchor_x = -5;
      SPR_Get(sprite->instance)->anchor_y = -3;
    } else if (c.instance_kind == SPR_KIND_FRAME) {
      SPR_Create_Frame(sprite->instance, task->tNo, 10, 100, 50, 3, 0);
    }
    Rect r{};
    EXPECT_EQ(TASK_Hit_Rect(task, &r), c.result);
    if (c.result) {
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                (std::vector<int32_t>{c.expected.left, c.expected.top, c.expected.right,
                                      c.expected.bottom}));
    }
    // Frees the instance and the slot reference of this case before the next one uses the same
    // slot.
    TASK_Delete(task);
  }
}

}  // namespace
