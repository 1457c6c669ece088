/*
 * Drives the mSCR script commands on mechas put into slots by the fixture, then reads the outcome
 * straight from the task records, the load table, the team counts and the move queues. The
 * commands name a mecha by its slot number, and a command aimed at an empty slot leaves a notice
 * that Notices can count. Scripted moves need a fixed order: place the mecha, queue entries with
 * the mSCR_Chr_Mov_ commands, call mSCR_Chr_Mov_Start, then advance frame by frame with
 * mSCR_Chr_Mov_Exec. Start already applies the first entry, so several tests check its effect
 * before any frame has run.
 */
#include "battle/mscr.h"

#include <gtest/gtest.h>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::BattleScriptTest;

// "メカロードしてないのに兵器ロードしようとした。"
const char* kWeaponWithoutType =
    "\x83\x81\x83J\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc9\x95\xba\x8a"
    "\xed\x83\x8d\x81[\x83h";
// "すでにロードしてる"
const char* kLoadedTwice = "\x82\xb7\x82\xc5\x82\xc9\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xe9";
// "mSCR_Chr_Mov_Set関数のエラー"
const char* kQueueFull = "mSCR_Chr_Mov_Set\x8a\xd6\x90\x94\x82\xcc\x83G\x83\x89\x81[";
// "メカID %d はセットされてない" for slot 7
const char* kNoMeka7 = "\x83\x81\x83JID 7 \x82\xcd";

class MscrTest : public BattleScriptTest {
 protected:
  // The motion layer keeps the heading in 1/256 degree, so the division gives whole degrees that
  // can be compared with motion->heading.
  static int32_t HeadingOf(TaskRecord* m) {
    return m->motion->layers[0]->comp[VEC_HEADING].current / 256;
  }
  // One frame of the scripted moves.
  static void Tick(TaskRecord* m) { mSCR_Chr_Mov_Exec(m); }
};

TEST_F(MscrTest, HeadingAndFacingConversions) {
  TaskRecord* m = Place(0, 0);
  // Script headings are turned by 90 degrees and wrapped at 360: 300 + 90 = 390 is stored as 30,
  // and 269 + 90 = 359 stays just below the wrap.
  const struct { int32_t given, stored; } headings[] = {{300, 30}, {269, 359}, {0, 90}, {270, 0}};
  for (const auto& c : headings) {
    mSCR_Chr_Dir_Set(0, c.given);
    EXPECT_EQ(m->motion->heading, c.stored) << c.given;
    EXPECT_EQ(HeadingOf(m), c.stored) << c.given;
  }
  // A facing direction counts steps of 45 degrees from 90: direction 7 gives 90 + 315 = 405, which
  // wraps to 45.
  const struct { int32_t direction, angle; } faces[] = {{6, 0}, {1, 135}, {0, 90}, {7, 45}};
  for (const auto& c : faces) {
    mSCR_Chr_Face_Set(0, c.direction);
    EXPECT_EQ(m->motion->facing, c.angle) << c.direction;
  }
}

TEST_F(MscrTest, HpGetAndAdd) {
  TaskRecord* m = Place(0, 0);
  MekaActor* a = MEKA_Actor(m);
  a->max_bars = 3;
  a->bars = 2;
  a->bar_remainder = 1040;
  // The 62 agrees with (2 x 2080 + 1040) / (4 x 2080) = 62.5 percent, cut to a whole number. An
  // empty slot answers -1, which cannot be mistaken for a percentage.
  EXPECT_EQ(mSCR_Chr_Hp_Get(0), 62);
  EXPECT_EQ(mSCR_Chr_Hp_Get(5), -1);
  // Added HP goes into pending_restore and not into the bars. Here 50 becomes 50 x 2080 / 100 =
  // 1040, and the next call adds to what is still pending.
  a->pending_restore = 0;
  mSCR_Chr_Hp_Add(0, 50);
  EXPECT_EQ(a->pending_restore, 1040);
  mSCR_Chr_Hp_Add(0, 100);
  EXPECT_EQ(a->pending_restore, 1040 + 2080);
}

TEST_F(MscrTest, TypeAndWeaponBookkeeping) {
  mSCR_Meka_Load(12, -4, 0);
  mSCR_Meka_Load(12, -4, 0);
  // Notices counts from the start of the test, so finding 1 again after the two loads of type 0
  // means that those added no notice.
  EXPECT_EQ(Notices(kLoadedTwice), 1);
  // The player's model may be loaded again to add weapons.
  mSCR_Meka_Load(0, 3, 0);
  mSCR_Meka_Load(0, 5, 0);
  EXPECT_EQ(Notices(kLoadedTwice), 1);
  // A reference into the live table, so the checks below see each later load and delete without
  // fetching the row again.
  const MekaLoadEntry& row = BattleScript.load_table[0];
  EXPECT_EQ(row.weapons[0], 3);
  EXPECT_EQ(row.weapons[1], 5);
  // The same weapon twice is listed once.
  mSCR_Wpn_Load(0, 3);
  EXPECT_EQ(row.weapons[2], -999);
  mSCR_Wpn_Load(13, 1);
  EXPECT_EQ(Notices(kWeaponWithoutType), 1);
  // Deleting puts -999, the mark of a free place, where the weapon stood; weapon 5 stays at index
  // 1 and does not move up.
  mSCR_Wpn_Del(0, 3);
  EXPECT_EQ(row.weapons[0], -999);
  EXPECT_EQ(row.weapons[1], 5);
  // Types outside 0-79 change nothing.
  mSCR_Meka_Load(80, -4, 0);
  mSCR_Meka_Load(-1, -4, 0);
  mSCR_Meka_Del_All();
  EXPECT_EQ(BattleScript.load_table[0].loaded, 0);
  EXPECT_EQ(BattleScript.load_table[12].loaded, 0);
  EXPECT_EQ(row.weapons[1], -999);
}

TEST_F(MscrTest, GuestTypesAreClaimedThroughTheHook) {
  // Static so that the hook can count without a capture; set to 0 again because a static keeps its
  // value if the test is repeated in one process.
  static int32_t claims = 0;
  claims = 0;
  BattleScriptHooks.guest_claim = [](int32_t) { return ++claims == 1 ? 1 : 0; };
  mSCR_Meka_Load(77, -4, 0);
  const int32_t refs = MEKA_Battle_Data(77)->waza_refs;
  // Refused the second time: nothing more is loaded.
  mSCR_Meka_Load(77, -4, 0);
  EXPECT_EQ(claims, 2);
  EXPECT_EQ(MEKA_Battle_Data(77)->waza_refs, refs);
}

TEST_F(MscrTest, SetAndDeleteKeepTeamCounts) {
  Place(0, 0);
  Place(1, 1);
  Place(1, 2);
  Place(2, 3);
  // Every mecha of another team counts as an enemy: slot 0 of team 0 faces 2 + 1, and slot 3 of
  // team 2 faces 1 + 2.
  EXPECT_EQ(mSCR_Enemy_Count(MekaSlots[0]), 3);
  EXPECT_EQ(mSCR_Enemy_Count(MekaSlots[3]), 3);
  mSCR_Chr_Del(2);
  EXPECT_EQ(BattleScript.team_counts[1], 1);
  mSCR_Chr_Del(-2);  // every mecha of team 1
  EXPECT_EQ(MekaSlots[1], nullptr);
  EXPECT_NE(MekaSlots[3], nullptr);
  EXPECT_EQ(BattleScript.team_counts[1], 0);
  mSCR_Chr_Del(7);
  EXPECT_EQ(Notices(kNoMeka7), 1);
  mSCR_Chr_Del(-1);
  for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(BattleScript.team_counts[t], 0);
  // A team outside 0-3 places nothing.
  mSCR_Chr_Set(4, 5, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(MekaSlots[5], nullptr);
}

TEST_F(MscrTest, CommandsOnEmptySlotsOnlyNotify) {
  mSCR_Chr_Pos_Set(7, 1, 2, 3);
  mSCR_Chr_Dir_Set(7, 10);
  mSCR_Chr_Face_Set(7, 1);
  mSCR_Chr_Speed_Set(7, 1, 1);
  mSCR_Chr_Target_Set(7, 0);
  mSCR_Chr_Show(7, 1);
  mSCR_Chr_Mov_Wait(7, 0, 5);
  EXPECT_EQ(Notices(kNoMeka7), 7);
  // These two calls have no expectation of their own: a slot number far above those in use and a
  // negative one just have to return.
  mSCR_Chr_Pos_Set(40, 1, 2, 3);
  mSCR_Chr_Mov_Goto(-3, 1, 2, 0, 1);
}

TEST_F(MscrTest, QueueTakesTwentyFourMoves) {
  TaskRecord* m = Place(0, 0);
  // The 25th wait finds the queue full and is dropped with a notice. The 24 that were kept last
  // one frame each, which gives the 24 frames counted below.
  for (int32_t i = 0; i < 25; ++i) mSCR_Chr_Mov_Wait(0, 2, 1);
  EXPECT_EQ(Notices(kQueueFull), 1);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(BattleScript.running_queues, 1);
  int32_t frames = 0;
  // The limit of 50 frames makes a queue that does not end fail the test instead of hanging it.
  while (ChrMovQueues[0].running && frames < 50) {
    Tick(m);
    ++frames;
  }
  EXPECT_EQ(frames, 24);
  EXPECT_EQ(BattleScript.running_queues, 0);
}

// A wait turns the mecha to its direction only when it has no target
// (target record 1): an origin in record 0 does not count as one.
TEST_F(MscrTest, AWaitFacesItsDirectionOnlyWithoutATarget) {
  struct Case {
    int32_t record;
    int32_t facing;
  } cases[] = {{-1, 225}, {WAZA_TARGET_ORIGIN, 225}, {WAZA_TARGET_MOVE, 0}};
  for (const Case& c : cases) {
    TaskRecord* m = Place(0, 0);
    TaskRecord* other = Place(1, 1, 0, 1, 300, 100);
    // Direction 6 is angle 0, so a turn to 225 degrees can be told from no turn.
    mSCR_Chr_Face_Set(0, 6);
    if (c.record >= 0) m->technique->targets[c.record].object = other;
    mSCR_Chr_Mov_Wait(0, 3, 5);
    mSCR_Chr_Mov_Start();
    EXPECT_EQ(m->motion->facing, c.facing) << c.record;  // direction 3 faces 225 degrees
    // Removes both mechas so that the next case places new ones and inherits no target.
    mSCR_Chr_Del(-1);
  }
}

TEST_F(MscrTest, GotoEndsWithinReachAndSnaps) {
  TaskRecord* m = Place(0, 0, 0, 1, 100, 100);
  mSCR_Chr_Mov_Goto(0, 140, 100, 0, 5);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(HeadingOf(m), 0);
  const struct {
    int32_t x, speed;
    bool ends;
  } steps[] = {{130, 5, false}, {133, 5, false}, {134, 5, true}};
  // The mecha is put at each x by hand, which makes the distance exact. At speed 5 the distances
  // 10 and 7 go on and 6 ends, so the reach is slightly more than one frame of travel. Ending
  // moves it from 134 to 140 and stops it.
  for (const auto& s : steps) {
    TASK_Pos_Init(m->motion, s.x, 100, 0);
    m->motion->speed = s.speed;
    Tick(m);
    EXPECT_EQ(ChrMovQueues[0].running == 0, s.ends) << s.x;
  }
  EXPECT_EQ(m->motion->x, 140);
  EXPECT_EQ(m->motion->speed, 0);
  EXPECT_EQ(BattleScript.running_queues, 0);
}

TEST_F(MscrTest, DeletingAMechaEndsItsQueue) {
  Place(0, 0);
  Place(1, 1);
  mSCR_Chr_Mov_Wait(0, 0, 50);
  mSCR_Chr_Mov_Wait(1, 0, 50);
  mSCR_Chr_Mov_Start();
  ASSERT_EQ(BattleScript.running_queues, 2);
  // The delete must also take the queue out of running_queues, or the count would stay above zero
  // with no mecha left to finish its moves.
  mSCR_Chr_Del(1);
  EXPECT_EQ(BattleScript.running_queues, 1);
  EXPECT_EQ(ChrMovQueues[1].running, 0);
}

TEST_F(MscrTest, GotoAlreadyOnItsPointEnds) {
  TaskRecord* m = Place(0, 0, 0, 1, 100, 100);
  // With distance 0 and speed 0 the mecha can come no closer, so the move has to end on its first
  // frame.
  mSCR_Chr_Mov_Goto(0, 100, 100, 0, 0);
  mSCR_Chr_Mov_Start();
  Tick(m);
  EXPECT_EQ(ChrMovQueues[0].running, 0);
  EXPECT_EQ(BattleScript.running_queues, 0);
}

TEST_F(MscrTest, GroundedMechaInTheAirHoldItsMoves) {
  TaskRecord* m = Place(0, 0, 0, 1, 100, 100, 30);
  MEKA_Actor(m)->flight_height = 0;
  // The point is 2 away, within reach at speed 5, so height 30 is what keeps the move open for
  // five frames. It ends on the first frame after the mecha is put at height 0.
  mSCR_Chr_Mov_Goto(0, 102, 100, 0, 5);
  mSCR_Chr_Mov_Start();
  m->motion->speed = 5;
  for (int32_t f = 0; f < 5; ++f) Tick(m);
  EXPECT_EQ(ChrMovQueues[0].running, 1);
  TASK_Pos_Init(m->motion, 100, 100, 0);
  Tick(m);
  EXPECT_EQ(ChrMovQueues[0].running, 0);
}

TEST_F(MscrTest, HideAndDestroyEntries) {
  TaskRecord* m = Place(0, 0);
  // HIDE has no command: it is queued as the entry kind itself.
  ChrMovQueues[0].entries[0] = ChrMovEntry{1, CHRMOV_HIDE, {0, 0, 2, 0, 0}};
  // Queued after the hide entry was written, so it runs second. The hide lasts 2 frames, and the
  // second Tick both ends it and carries out the destroy entry.
  mSCR_Chr_Mov_Destroy(0);
  mSCR_Chr_Mov_Start();
  const SpriteInstance* sp = SPR_Get(m->sprite->instance);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->visible, 0);
  Tick(m);
  EXPECT_EQ(ChrMovQueues[0].running, 1);
  Tick(m);
  // Shown again; the destroy entry arms the countdown and ends the queue.
  EXPECT_EQ(sp->visible, 1);
  EXPECT_EQ(MEKA_Actor(m)->destroy_countdown, 1);
  EXPECT_EQ(ChrMovQueues[0].running, 0);
}

TEST_F(MscrTest, ControllersFollowTheAiFlag) {
  TaskRecord* player = Place(0, 0, 0);
  TaskRecord* enemy = Place(1, 1, 4);
  // Controller state 1 drives the player and state 4 the enemy; switching control off puts both
  // into state 5.
  mSCR_Chr_Ctrl_On();
  EXPECT_EQ(TASK_Exec_Get(player, 1)->current, 1);
  EXPECT_EQ(TASK_Exec_Get(enemy, 1)->current, 4);
  mSCR_Chr_Ctrl_Off();
  EXPECT_EQ(TASK_Exec_Get(player, 1)->current, 5);
  EXPECT_EQ(TASK_Exec_Get(enemy, 1)->current, 5);
}

TEST_F(MscrTest, TargetSetFillsAllFourEntries) {
  TaskRecord* m = Place(0, 0, 0, 1, 100, 100);
  TaskRecord* t = Place(1, 1, 0, 1, 160, 90);
  mSCR_Chr_Target_Set(0, 1);
  for (const WazaTarget& e : m->technique->targets) {
    EXPECT_EQ(e.object, t);
    // The offsets are the mecha's own position minus the target's: 100 - 160 = -60 and 100 - 90 =
    // 10.
    EXPECT_EQ(e.dx, -60);
    EXPECT_EQ(e.dy, 10);
  }
  EXPECT_EQ(TASK_Exec_Get(m, 3)->current, 4);
  // Target -1 clears the entries and takes the third exec from state 4 back to 1.
  mSCR_Chr_Target_Set(0, -1);
  for (const WazaTarget& e : m->technique->targets) EXPECT_EQ(e.object, nullptr);
  EXPECT_EQ(TASK_Exec_Get(m, 3)->current, 1);
}

}  // namespace
