/*
 * Exercises how events end a fight, how waits hold and release the script, and how a battle
 * becomes snapshot bytes and comes back. Event tests arm a slot, then either ask
 * Battle_Event_Check directly or run Battle_Clock until it returns nonzero. Wait tests open a wait
 * and poll until wait_kind is BWAIT_NONE. Snapshots go from the live stage into a block with
 * Battle_Save and from there into bytes, and return through decoding and Battle_Load. The state is
 * global, so tests set the counters they depend on themselves.
 */
#include "battle/battle_script.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <vector>

#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/secnt.h"
#include "battle/snapshot_layout.h"
#include "platform/formats/byte_io.h"
#include "stage/map.h"
#include "stage/task.h"

namespace {

using battle_test::BattleScriptTest;

// Offsets of the snapshot as the save file holds it.
constexpr size_t kTotalFrames = 4;
// One record per mecha slot, back to back: slot n starts at 8 + n * 172, and 32 of them end at
// 5512, where the map begins.
constexpr size_t kMeka = 8;
constexpr size_t kMekaSize = 172;
constexpr size_t kMap = 5512;
constexpr size_t kScript = 7284;
constexpr size_t kSpawner = 46432;
constexpr size_t kEmitters = 48492;

int32_t S32At(const std::vector<uint8_t>& b, size_t at) {
  RecordReader r(b.data() + at, 4);
  return r.S32();
}
// Stores the low byte first. The cast to unsigned makes the shift work on the plain bit pattern,
// so -999 becomes 19 FC FF FF in hex.
void PutS32(std::vector<uint8_t>* b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    (*b)[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Writes out the block as it stands and does not gather live state, so a test that changed the
// stage must call Battle_Save first. EXPECT is used because ASSERT cannot return from a function
// with a result.
std::vector<uint8_t> Encode() {
  std::vector<uint8_t> bytes(BATTLE_SNAPSHOT_SIZE);
  EXPECT_TRUE(Battle_Snapshot_Encode(bytes.data()));
  return bytes;
}

TEST(BattleKindTest, StagedFollowsTheKind) {
  const struct {
    int32_t kind;
    uint8_t staged;
  } cases[] = {{BKIND_STORY, 0}, {BKIND_SCRIPT, 1}, {BKIND_STAGE, 1},  {BKIND_PRACTICE, 1},
               {4, 1},           {BKIND_WAVE, 0},   {BKIND_REPLAY, 0}, {BKIND_HELL, 0},
               {200, 1}};
  for (const auto& c : cases) {
    Battle_Kind_Set(c.kind);
    EXPECT_EQ(BattleKind, c.kind);
    EXPECT_EQ(BattleStaged, c.staged) << c.kind;
  }
  // This test runs without the fixture, so it puts the global kind back itself.
  Battle_Kind_Set(BKIND_STORY);
}

class BattleEventTest : public BattleScriptTest {
 protected:
  // Clock frames until the fight ends (the end frame counted), at most n.
  static int32_t FramesToEnd(int32_t n) {
    for (int32_t f = 1; f <= n; ++f) {
      if (Battle_Clock()) return f;
    }
    return -1;
  }
};

TEST_F(BattleEventTest, TimeEventFiresOnItsCountedFrameAndFreezesDoNotCount) {
  Place(0, 0);
  Battle_Event_Set(0, BEVENT_TIME, 300, 0);
  for (int32_t f = 1; f < 300; ++f) ASSERT_EQ(Battle_Clock(), 0);
  // A nonzero SuperWazaCount stops the count: 50 more calls leave it at 299, one short of the
  // event.
  SuperWazaCount = 1;
  for (int32_t f = 0; f < 50; ++f) EXPECT_EQ(Battle_Clock(), 0);
  EXPECT_EQ(BattleFrameCount, 299);
  EXPECT_EQ(Battle_Event_Get(), -1);
  SuperWazaCount = 0;
  // The 300th counted frame raises it, and its countdown of one ends the
  // fight in the same frame.
  EXPECT_EQ(Battle_Clock(), 1);
  EXPECT_EQ(Battle_Event_Get(), 0);
  EXPECT_EQ(BattleTotalFrames, 300);
}

TEST_F(BattleEventTest, LowerSlotWinsAndOnlyOneEventFiresPerFight) {
  Place(0, 0);
  Place(1, 3);
  // Slot 5 is armed before slot 2, yet slot 2 fires, so the slot number decides and not the order
  // of arming. Slot 1 is lower still but waits for another kind.
  Battle_Event_Set(5, BEVENT_KO, 3, 0);
  Battle_Event_Set(2, BEVENT_KO, 3, 0);
  Battle_Event_Set(1, BEVENT_DOWN, 3, 0);
  // The check answers 1 when an event holds, 0 when none does and -1 when it is turned away, here
  // because one event has already fired.
  EXPECT_EQ(Battle_Event_Check(BEVENT_KO, 3, 1), 1);
  EXPECT_EQ(Battle_Event_Get(), 2);
  EXPECT_EQ(Battle_Event_Check(BEVENT_DOWN, 3, 1), -1);
  EXPECT_EQ(Battle_Event_Get(), 2);
  Battle_Event_Clear();
  EXPECT_EQ(Battle_Event_Get(), -1);
  // A slot outside 0-7 is refused.
  Battle_Event_Set(8, BEVENT_KO, 3, 0);
  EXPECT_EQ(Battle_Event_Check(BEVENT_KO, 3, 1), 0);
}

TEST_F(BattleEventTest, EventsFireOnlyInStoryFights) {
  Place(0, 0);
  Place(1, 3);
  Battle_Event_Set(0, BEVENT_DESTROY, 3, 0);
  for (int32_t kind :
       {BKIND_SCRIPT, BKIND_STAGE, BKIND_PRACTICE, BKIND_WAVE, BKIND_REPLAY, BKIND_HELL}) {
    // The event stays armed through all these kinds, so the last check, back in a story fight,
    // shows that only the kind held it back.
    Battle_Kind_Set(kind);
    EXPECT_EQ(Battle_Event_Check(BEVENT_DESTROY, 3, 1), 0) << kind;
  }
  Battle_Kind_Set(BKIND_STORY);
  EXPECT_EQ(Battle_Event_Check(BEVENT_DESTROY, 3, 1), 1);
}

TEST_F(BattleEventTest, CountdownByKindAndPendingRestoreHoldsTheEnd) {
  const struct {
    int32_t kind;
    int32_t restore;
    int32_t frames;
  } cases[] = {{BEVENT_DESTROY, 0, 15}, {BEVENT_KO, 0, 1}, {BEVENT_DOWN, 0, 1}, {BEVENT_KO, 40, 5}};
  for (const auto& c : cases) {
    Battle_Reset();
    BattleEndCount = 0;
    // Mecha placed for an earlier case are used again. Only the script state, the end count and
    // the pending restore are set anew for each case.
    TaskRecord* player = MekaSlots[0] ? MekaSlots[0] : Place(0, 0);
    if (!MekaSlots[3]) Place(1, 3);
    MEKA_Actor(player)->pending_restore = 0;
    Battle_Event_Set(0, c.kind, 3, 0);
    ASSERT_EQ(Battle_Event_Check(c.kind, 3, 1), 1);
    int32_t frames = 0;
    if (c.restore) {
      // A restore of the player's team pending: the end waits for it.
      MEKA_Actor(player)->pending_restore = c.restore;
      for (int32_t f = 0; f < 4; ++f) {
        ++frames;
        ASSERT_EQ(Battle_Clock(), 0);
      }
      MEKA_Actor(player)->pending_restore = 0;
    }
    // In the last case the four held frames do not use up the countdown: 4 held + 1 for the
    // knock-out = 5.
    frames += FramesToEnd(30);
    EXPECT_EQ(frames, c.frames) << c.kind;
  }
}

TEST_F(BattleEventTest, HpEventHoldsAtItsPercent) {
  Place(0, 0);
  TaskRecord* enemy = Place(1, 3);
  MekaActor* a = MEKA_Actor(enemy);
  // A bar holds 2080 and bars counts the full ones below the current one: 1 * 2080 + 1040 = 3120,
  // out of (3 + 1) * 2080 = 8320. At 37.5 percent, a limit of 37 does not hold yet and 38 does.
  a->max_bars = 3;
  a->bars = 1;
  a->bar_remainder = 1040;  // 3120 of 8320: 37.5 %
  Battle_Event_Set(0, BEVENT_HP, 3, 37);
  EXPECT_EQ(Battle_Event_Check(BEVENT_HP, 3, 0), 0);
  Battle_Event_Set(0, BEVENT_HP, 3, 38);
  EXPECT_EQ(Battle_Event_Check(BEVENT_HP, 3, 0), 1);
  EXPECT_EQ(Battle_Event_Get(), -1);  // not raised
}

TEST_F(BattleEventTest, PlayerKnockedOutStopsEventsOfOthers) {
  TaskRecord* player = Place(0, 0);
  Place(1, 3);
  Battle_Event_Set(0, BEVENT_KO, 3, 0);
  // Bars below zero mean knocked out. With slot 0 in that state the check for slot 3 is turned
  // away with -1, though its event is armed.
  MEKA_Actor(player)->bars = -1;
  EXPECT_EQ(Battle_Event_Check(BEVENT_KO, 3, 1), -1);
  // The player's own knock-out still counts.
  Battle_Event_Clear();
  Battle_Event_Set(1, BEVENT_KO, 0, 0);
  EXPECT_EQ(Battle_Event_Check(BEVENT_KO, 0, 1), 1);
}

// Argument 0 gives the armed time event less BattleFrameCount, 900 - 400 = 500. Argument 1 counts
// BattleTotalFrames down from 9000, so 8000 leaves 1000. Both stop at 0, and -999 means that no
// time event is armed.
TEST_F(BattleEventTest, RestTime) {
  EXPECT_EQ(Battle_Rest_Time(0), -999);
  Battle_Event_Set(3, BEVENT_TIME, 900, 0);
  BattleFrameCount = 400;
  EXPECT_EQ(Battle_Rest_Time(0), 500);
  BattleFrameCount = 1000;
  EXPECT_EQ(Battle_Rest_Time(0), 0);
  BattleTotalFrames = 8000;
  EXPECT_EQ(Battle_Rest_Time(1), 1000);
  BattleTotalFrames = 9500;
  EXPECT_EQ(Battle_Rest_Time(1), 0);
}

TEST_F(BattleEventTest, DifficultyIsNeverBelowZero) {
  // Static, so that the lambda can read it without a capture.
  static int32_t setting = 0;
  BattleScriptHooks.difficulty = [] { return setting; };
  for (int32_t s : {-1, 0, 1, 2}) {
    setting = s;
    EXPECT_EQ(Battle_Get_Difficulty(), s < 0 ? 0 : s);
  }
}

TEST_F(BattleEventTest, ItemDevelopAndRevealStayInsideTheirTables) {
  PlayerProgress* p = PlayerProgressBlock(0);
  // Item n belongs to technique record n + 163: 30 gives 193 and 136 gives 299, the last one. The
  // notice shows n - 30, which is -1 for item 29.
  Battle_Item_Develop(30);
  EXPECT_EQ(WazaProgressAt(p, 193)->status, WAZA_ST_OWNED);
  Battle_Item_Develop(136);
  EXPECT_EQ(WazaProgressAt(p, 299)->status, WAZA_ST_OWNED);
  Battle_Item_Develop(137);  // record 300: past the table, nothing
  Battle_Item_Develop(29);
  EXPECT_EQ(Notices(" : -1"), 1);
  // The script's limits: no record, and the notice tells the number as given.
  Battle_Item_Develop(INT32_MAX);
  // INT32_MIN - 30 lies below the 32-bit range, so the number in the notice has to be worked out
  // in a wider type.
  Battle_Item_Develop(INT32_MIN);
  EXPECT_EQ(Notices(" : -2147483678"), 1);
  Battle_Enemy_Reveal(74);
  EXPECT_EQ(EnemyRecordAt(p, 74)->identified, 1);
  EXPECT_EQ(EnemyRecordAt(p, 74)->pilot_known, 1);
  Battle_Enemy_Reveal(75);
  Battle_Enemy_Reveal(-1);
}

class BattleWaitTest : public BattleScriptTest {};

TEST_F(BattleWaitTest, OpenWaitCountsItsTwoPhases) {
  // The wait is met one poll after both phases have run out: 10 + 20 + 1 = 31. Even with two empty
  // phases it takes one poll.
  const struct { int32_t before, after, met_on; } cases[] = {{0, 0, 1}, {10, 20, 31}, {3, 0, 4}};
  for (const auto& c : cases) {
    parks_.clear();
    Battle_Wait_Open(c.before, c.after);
    ASSERT_EQ(parks_, std::vector<int32_t>{0});
    int32_t poll = 0;
    // The limit of 100 keeps a wait that is not met from hanging the test; the poll count then
    // fails the comparison.
    while (BattleScript.wait_kind != BWAIT_NONE && poll < 100) {
      ++poll;
      Battle_Wait_Poll();
    }
    EXPECT_EQ(poll, c.met_on) << c.before << "," << c.after;
    EXPECT_EQ(parks_.back(), 1);
  }
}

TEST_F(BattleWaitTest, WaitsOnMissingThingsAreMet) {
  // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
  // its own type and the braced list would have no common one.
  for (auto wait : {+[] { return Battle_Wait_Land(7); }, +[] { return Battle_Wait_Waza(31); },
                    +[] { return Battle_Wait_Waza(99); }, +[] { return Battle_Wait_Anime(3); },
                    +[] { return Battle_Wait_Zoom(512); }, +[] { return Battle_Wait_Camera(); }}) {
    wait();
    ASSERT_NE(BattleScript.wait_kind, BWAIT_NONE);
    Battle_Wait_Poll();
    EXPECT_EQ(BattleScript.wait_kind, BWAIT_NONE);
  }
}

TEST_F(BattleWaitTest, LandAndMovesWaits) {
  TaskRecord* m = Place(0, 2, 0, 1, 100, 100, 40);
  Battle_Wait_Land(2);
  Battle_Wait_Poll();
  EXPECT_EQ(BattleScript.wait_kind, BWAIT_LAND);
  // Same place, height 0 instead of 40: the mecha now stands on the ground, which is what the wait
  // asks for.
  TASK_Pos_Init(m->motion, 100, 100, 0);
  Battle_Wait_Poll();
  EXPECT_EQ(BattleScript.wait_kind, BWAIT_NONE);

  // No queue runs here; the count is set by hand, and the wait lasts while it is above zero.
  BattleScript.running_queues = 1;
  Battle_Wait_Moves();
  Battle_Wait_Poll();
  EXPECT_EQ(BattleScript.wait_kind, BWAIT_MOVES);
  BattleScript.running_queues = 0;
  Battle_Wait_Poll();
  EXPECT_EQ(BattleScript.wait_kind, BWAIT_NONE);
}

TEST_F(BattleWaitTest, ZoomWaitStoresTheConvertedTarget) {
  Battle_Wait_Zoom(512);  // 256 - 128
  EXPECT_EQ(BattleScript.wait_arg2, 128);
  EXPECT_EQ(BattleScript.wait_arg1, 0);
  Battle_Wait_Zoom(128);  // 256 + 64
  EXPECT_EQ(BattleScript.wait_arg2, 320);
  EXPECT_EQ(BattleScript.wait_arg1, 1);
  // The target is 256 - ((zoom - 256) >> 1). For 255 the shift turns -1 into -1, giving 257, where
  // a division by two would give 0 and leave 256.
  Battle_Wait_Zoom(255);  // the shift rounds down: 256 + 1
  EXPECT_EQ(BattleScript.wait_arg2, 257);
}

class BattleSnapshotTest : public BattleScriptTest {};

TEST_F(BattleSnapshotTest, FieldsLieAtTheirOffsets) {
  TaskRecord* player = Place(0, 0, 0, 1, 120, 200, 0);
  Place(2, 5, 4, 3, 300, 210, 16);
  MEKA_Actor(player)->bar_remainder = 1500;
  mSCR_Chr_Target_Set(0, 5);
  BattleTotalFrames = 1234;
  Battle_Event_Set(1, BEVENT_KO, 5, 0);
  Battle_Save();
  const std::vector<uint8_t> b = Encode();
  EXPECT_EQ(S32At(b, kTotalFrames), 1234);
  const size_t m0 = kMeka, m5 = kMeka + 5 * kMekaSize;
  EXPECT_EQ(b[m0], 1);
  EXPECT_EQ(S32At(b, m0 + 4), 120);
  EXPECT_EQ(S32At(b, m0 + 8), 200);
  EXPECT_EQ(S32At(b, m0 + 36), 5);  // its target's slot
  EXPECT_EQ(S32At(b, m0 + 40), 1500);
  EXPECT_EQ(b[m5], 1);
  EXPECT_EQ(S32At(b, m5 + 12), 16);
  EXPECT_EQ(S32At(b, m5 + 20), 2);
  EXPECT_EQ(S32At(b, m5 + 24), 4);
  EXPECT_EQ(S32At(b, m5 + 28), 3);
  EXPECT_EQ(S32At(b, m5 + 36), -1);
  // The target is target record 1; what an origin path put in record 0 is
  // not.
  player->technique->targets[WAZA_TARGET_MOVE].object = nullptr;
  player->technique->targets[WAZA_TARGET_ORIGIN].object = MekaSlots[5];
  // The target was changed on the live mecha, so it must be saved again before encoding; otherwise
  // the bytes would still show slot 5.
  Battle_Save();
  EXPECT_EQ(S32At(Encode(), m0 + 36), -1);
  player->technique->targets[WAZA_TARGET_ORIGIN].object = nullptr;
  player->technique->targets[WAZA_TARGET_MOVE].object = MekaSlots[5];
  Battle_Save();
  EXPECT_EQ(S32At(Encode(), m0 + 36), 5);
  // From here on the checks read b, the bytes of the first save, taken before the targets were
  // changed.
  EXPECT_EQ(b[kMeka + kMekaSize], 0);  // slot 1 empty
  EXPECT_EQ(b[kMap], 0);               // no map: empty name
  EXPECT_EQ(b[kScript], 0);
  // One byte per team: team 0 at 40 and team 2 at 42, each with the one mecha placed above.
  EXPECT_EQ(b[kScript + 40], 1);  // team counts
  EXPECT_EQ(b[kScript + 42], 1);
  // Events take 12 bytes each from 52 on, with the armed flag first, then the signed kind, and the
  // slot at 4. Eight of them end at 52 + 8 * 12 = 148, the offset used for the weapons below.
  EXPECT_EQ(b[kScript + 52 + 12], 1);  // event 1 armed
  EXPECT_EQ(static_cast<int8_t>(b[kScript + 52 + 13]), BEVENT_KO);
  EXPECT_EQ(S32At(b, kScript + 52 + 16), 5);
  EXPECT_EQ(S32At(b, kScript + 148 + 8), -999);  // type 0's first weapon
  EXPECT_EQ(S32At(b, kSpawner), -1);             // no spawner
  for (int32_t e = 0; e < 8; ++e) EXPECT_EQ(S32At(b, kEmitters + 40 * e + 4), -999);
}

TEST_F(BattleSnapshotTest, DecodeTakesOnlyAWholeBlock) {
  std::vector<uint8_t> b(BATTLE_SNAPSHOT_SIZE, 0);
  PutS32(&b, kTotalFrames, 77);
  EXPECT_FALSE(Battle_Snapshot_Decode(b.data(), b.size() - 1));
  EXPECT_FALSE(Battle_Snapshot_Decode(nullptr, b.size()));
  ASSERT_TRUE(Battle_Snapshot_Decode(b.data(), b.size()));
  // Without a Battle_Save in between, this writes the decoded block itself, so the bytes must come
  // back as they went in.
  EXPECT_EQ(Encode(), b);
}

TEST_F(BattleSnapshotTest, RoundTripRebuildsMechaTeamsAndSpawner) {
  Place(0, 0, 0, 1, 100, 100);
  Place(1, 4, 4, 2, 400, 120);
  Place(1, 9, 4, 2, 500, 130);
  sECNT_Start(1);
  sECNT_SetEnm(90, 2, 1, 2, 0, 0, -1);
  MEKA_Actor(MekaSlots[4])->bars = 1;
  MEKA_Actor(MekaSlots[4])->pending_restore = 300;
  BattleScript.running_queues = 2;
  Battle_Save();
  const std::vector<uint8_t> saved = Encode();

  // Clears the stage first, so that whatever stands after the load can only have come from the
  // saved bytes.
  Battle_End();
  ASSERT_EQ(MekaSlots[4], nullptr);
  ASSERT_EQ(EncountTask, nullptr);
  // Decoding only fills the block; Battle_Load then builds the mecha and the spawner from it, so
  // the order is fixed.
  ASSERT_TRUE(Battle_Snapshot_Decode(saved.data(), saved.size()));
  Battle_Load();
  ASSERT_NE(MekaSlots[0], nullptr);
  ASSERT_NE(MekaSlots[4], nullptr);
  ASSERT_NE(MekaSlots[9], nullptr);
  EXPECT_EQ(MekaSlots[1], nullptr);
  EXPECT_EQ(MEKA_Actor(MekaSlots[4])->bars, 1);
  EXPECT_EQ(MEKA_Actor(MekaSlots[4])->pending_restore, 300);
  EXPECT_EQ(MekaSlots[9]->motion->x, 500);
  EXPECT_EQ(BattleScript.team_counts[0], 1);
  EXPECT_EQ(BattleScript.team_counts[1], 3);  // two mecha and the waiting entry
  ASSERT_NE(sECNT_Data(), nullptr);
  EXPECT_EQ(sECNT_Data()->waiting, 1);
  EXPECT_EQ(sECNT_Data()->repeat, 1);
  // Queues are not saved: a restored count would never fall.
  EXPECT_EQ(BattleScript.running_queues, 0);
  EXPECT_EQ(ScrCamera, nullptr);  // no map saved, none rebuilt
}

TEST_F(BattleSnapshotTest, LoadDropsRecordsThatDoNotFit) {
  std::vector<uint8_t> b(BATTLE_SNAPSHOT_SIZE, 0);
  // Zero does not mean empty in these fields: no spawner is -1 and an unused emitter is -999, so
  // both are written before the bad records.
  PutS32(&b, kSpawner, -1);
  for (int32_t e = 0; e < 8; ++e) PutS32(&b, kEmitters + 40 * e + 4, -999);
  const struct {
    size_t slot;
    int32_t team, type;
  } meka[] = {{0, 0, 1}, {2, 9, 1}, {3, 1, 80}, {4, -1, 1}, {6, 1, 2}};
  // Slot 0 is the one record that fits. Slots 2 and 4 have a team out of range, slot 3 a type out
  // of range, and slot 6 gets its bad target below.
  for (const auto& m : meka) {
    const size_t at = kMeka + m.slot * kMekaSize;
    b[at] = 1;
    PutS32(&b, at + 20, m.team);
    PutS32(&b, at + 28, m.type);
    PutS32(&b, at + 40, 2080);
    PutS32(&b, at + 44, 1);
  }
  PutS32(&b, kMeka + 6 * kMekaSize + 36, 77);  // a target outside the slots
  std::memset(&b[kMap], 'A', 260);             // a name without its NUL
  b[kScript + 1] = 50;                         // no such wait kind
  b[kScript + 48] = 20;                        // no such event slot
  ASSERT_TRUE(Battle_Snapshot_Decode(b.data(), b.size()));
  Battle_Load();
  EXPECT_NE(MekaSlots[0], nullptr);
  EXPECT_EQ(MekaSlots[2], nullptr);
  EXPECT_EQ(MekaSlots[3], nullptr);
  EXPECT_EQ(MekaSlots[4], nullptr);
  EXPECT_EQ(MekaSlots[6], nullptr);
  EXPECT_EQ(BattleScript.wait_kind, BWAIT_NONE);
  EXPECT_EQ(BattleScript.fired_slot, -1);
  // The block holds 0 for this team, yet the result is 1: the counts come from the mecha rebuilt,
  // and dropped records add nothing.
  EXPECT_EQ(BattleScript.team_counts[0], 1);
  EXPECT_EQ(BattleScript.team_counts[1], 0);
}

}  // namespace
