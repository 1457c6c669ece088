// The skill-up step: a slot's settlement, the level-up pass, unlocks for
// development and the hand-back by battle kind.
#include "battle_modes/skill_up.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure/gfx/screen_slots.h"
#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "platform/shell/app.h"
#include "stage/task.h"

namespace {

constexpr int32_t kGroups = 13;  // twelve normal groups and the super technique at 36

// Wait kinds handed to the battle script hook, in call order. The hand-back test looks at the
// list's size: one entry means the story script was resumed, none means it was left alone. The
// hook lambda captures nothing, so the list has to live outside the fixture.
std::vector<int32_t> g_parks;

// Puts one mecha in slot 0 and gives loadout slot s technique 3 * s. A test sets the slot's damage
// and use counters on the actor, runs the settlement, then reads the technique's record through
// Group and the result line from SkillUpLines. Lines, caps, step index, battle kind and screens
// are globals, so SetUp brings each back to a known value.
class SkillUpTest : public battle_test::MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    MEKA_Battle_Data_Clear();
    std::vector<WazaRecord>& waza = MEKA_Battle_Data(0)->waza;
    // Thirteen groups of three make 39 records, trimmed to 37 below: the last group keeps the
    // single record 36, and 37 becomes the first index outside the techniques. Each name carries
    // its index, so a result line's name tells which record filled it.
    waza.assign(kGroups * 3, WazaRecord{});
    for (size_t i = 0; i < waza.size(); ++i) {
      std::snprintf(waza[i].name, WAZA_NAME_SIZE, "Waza%02zu", i);
      waza[i].heat_cost = 30;
    }
    waza[36].group = 1;  // the super technique
    waza.resize(37);
    mecha_ = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, sizeof(MekaActor));
    TASK_Waza_Create(mecha_)->mecha_type = 0;
    MekaSlots[0] = mecha_;
    progress_ = PlayerProgressBlock(0);
    ResetPlayerProgress(progress_);
    for (int32_t s = 0; s < WAZA_LOADOUT_SLOTS; ++s) {
      // Slot s points at the first record of group s: slot 2 at 6, slot 12 at 36. Written after
      // the reset, so that the reset cannot replace it.
      CurrentLoadout(progress_)->slots[s] = static_cast<int16_t>(3 * s);
    }
    for (SkillUpLine& line : SkillUpLines) line = SkillUpLine{};
    SkillUpWaveCaps = nullptr;
    SkillUpStepIndex = 0;
    BattleKind = BKIND_SCRIPT;
    gCurrentScreens = CurrentScreens{};
    g_parks.clear();
    BattleScriptHooks.set_wait_kind = [](int32_t kind) { g_parks.push_back(kind); };
  }
  void TearDown() override {
    BattleScriptHooks = BattleScriptHookTable{};
    gCurrentScreens = CurrentScreens{};
    BattleKind = BKIND_STORY;
    // The settlement table leaves this pointing at an array local to its loop, so it has to be
    // cleared before anything else settles a slot.
    SkillUpWaveCaps = nullptr;
    MEKA_Battle_Data_Clear();
    ResetPlayerProgress(progress_);
    MekaWorldTest::TearDown();
  }

  MekaActor* Actor() { return MEKA_Actor(mecha_); }
  // Progress is kept by technique, not by slot. The mapping holds while the slot has the technique
  // SetUp gave it; a test that puts 3 into slot 5 finds that slot's result in Group(1).
  WazaProgress& Group(int32_t slot) { return progress_->waza[3 * slot]; }

  TaskRecord* mecha_ = nullptr;
  PlayerProgress* progress_ = nullptr;
};

// The settlement takes the experience gained since the fight's start plus one point for 19 damage,
// keeps a half of it (one and a half in a wave run), rounds down and adds that to the start value.
// Uses earn a cost reduction separately.
TEST_F(SkillUpTest, SlotSettlementTable) {
  struct Case {
    const char* what;
    bool wave;
    int8_t level;
    // Experience when the fight began, experience when it ended but before settlement, and the
    // damage dealt with the slot.
    int32_t start, exp, damage;
    int16_t uses, cost, reduction;
    // The cap record of a wave run (level -1: no caps).
    int8_t cap_level;
    int32_t cap_exp;
    int16_t cap_reduction;
    // Expected.
    int32_t exp_after, exp_before, exp_gain;
    // The effective cost is the one paid during the fight, so it uses the reduction from before
    // the settlement: 30 - 19 = 11 although one more point is earned. It does not fall below a
    // third of the base cost: 30 with a reduction of 25 gives 10, not 5.
    int16_t eff, cost_gain, reduction_after;
    uint8_t exp_capped, cost_capped;
  };
  // The first case traced: 1400 + 190 / 19 = 1410 is 410 above the start, half is 205, and 1000 +
  // 205 = 1205. The wave run keeps 615 and ends at 1615. Rounding goes down for losses too: a loss
  // of 5 becomes -3 or -8, not -2 or -7.
  const Case cases[] = {
      {"story keeps half",
       false,
       0,
       1000,
       1400,
       190,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       1205,
       1000,
       205,
       30,
       0,
       0,
       0,
       0},
      {"wave keeps one and a half",
       true,
       0,
       1000,
       1400,
       190,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       1615,
       1000,
       615,
       30,
       0,
       0,
       0,
       0},
      {"story loss floors",
       false,
       0,
       1000,
       995,
       0,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       997,
       1000,
       -3,
       30,
       0,
       0,
       0,
       0},
      {"wave loss floors",
       true,
       0,
       1000,
       995,
       0,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       992,
       1000,
       -8,
       30,
       0,
       0,
       0,
       0},
      {"no use, no damage",
       false,
       1,
       500,
       500,
       0,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       500,
       500,
       0,
       30,
       0,
       0,
       0,
       0},
      {"level 2 shows a full bar",
       false,
       2,
       3000,
       3400,
       0,
       0,
       30,
       0,
       -1,
       0,
       0,  //
       3200,
       10000,
       0,
       30,
       0,
       0,
       0,
       0},
      {"v 0: 3 uses",
       false,
       0,
       0,
       0,
       0,
       3,
       30,
       0,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       30,
       3,
       3,
       0,
       0},
      {"v 0: 4 uses",
       false,
       0,
       0,
       0,
       0,
       4,
       30,
       0,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       30,
       3,
       3,
       0,
       0},
      {"v 0: 9 uses",
       false,
       0,
       0,
       0,
       0,
       9,
       30,
       0,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       30,
       6,
       6,
       0,
       0},
      {"v 0: 10 uses",
       false,
       0,
       0,
       0,
       0,
       10,
       30,
       0,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       30,
       6,
       6,
       0,
       0},
      {"v 3: 3 uses",
       false,
       0,
       0,
       0,
       0,
       3,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       0,
       100,
       0,
       0},
      {"v 3: 4 uses",
       false,
       0,
       0,
       0,
       0,
       4,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       1,
       101,
       0,
       0},
      {"v 3: 12 uses",
       false,
       0,
       0,
       0,
       0,
       12,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       3,
       103,
       0,
       0},
      {"v 3: 16 uses",
       false,
       0,
       0,
       0,
       0,
       16,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       3,
       103,
       0,
       0},
      {"v 3: 17 uses",
       false,
       0,
       0,
       0,
       0,
       17,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       4,
       104,
       0,
       0},
      {"wave one step cheaper: 9 uses",
       true,
       0,
       0,
       0,
       0,
       9,
       200,
       100,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       100,
       3,
       103,
       0,
       0},
      {"floor at a third",
       false,
       0,
       0,
       0,
       0,
       100,
       30,
       19,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       11,
       1,
       20,
       0,
       0},
      {"already at a third",
       false,
       0,
       0,
       0,
       0,
       100,
       30,
       25,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       10,
       0,
       25,
       0,
       0},
      {"total held at 130",
       false,
       0,
       0,
       0,
       0,
       100,
       1000,
       128,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       872,
       20,
       130,
       0,
       0},
      {"negative cost counts as none",
       false,
       0,
       0,
       0,
       0,
       50,
       -5,
       0,
       -1,
       0,
       0,  //
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {"wave caps reached",
       true,
       1,
       1500,
       1900,
       0,
       10,
       30,
       4,
       1,
       2000,
       5,  //
       2000,
       1500,
       600,
       26,
       6,
       5,
       1,
       1},
      {"wave caps of another level",
       true,
       0,
       1500,
       1900,
       0,
       1,
       30,
       0,
       1,
       2000,
       5,  //
       2100,
       1500,
       600,
       30,
       1,
       1,
       0,
       0},
  };
  // All cases reuse one mecha and one progress record, so each input is written again on every
  // pass; a value left by the case before would otherwise leak in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases called story run as a script fight. The kind also changes what uses earn: at a
    // reduction of 100, nine uses in a wave run earn 3, as much as twelve do in a script fight.
    BattleKind = c.wave ? BKIND_WAVE : BKIND_SCRIPT;
    MEKA_Battle_Data(0)->waza[6].heat_cost = c.cost;
    WazaProgress& p = Group(2);
    p.level = c.level;
    p.exp_at_fight_start = c.start;
    p.exp = c.exp;
    p.cost_reduction = c.reduction;
    Actor()->slot_damage[2] = c.damage;
    Actor()->slot_uses[2] = c.uses;
    WazaProgress caps[WAZA_LOADOUT_SLOTS]{};
    // Caps count only for a technique at the cap's own level. At level 1, 1500 + 600 = 2100 is
    // held at 2000 and 4 + 6 = 10 at 5, while the line still reports the full 600 and 6 beside the
    // capped flags. At level 0 the same 2100 stands.
    caps[2].level = c.cap_level;
    caps[2].exp = c.cap_exp;
    caps[2].cost_reduction = c.cap_reduction;
    // The array lasts for one pass of the loop, so the pointer must be set again before each call.
    SkillUpWaveCaps = c.cap_level >= 0 ? caps : nullptr;

    SkillUp_Calc_Slot(2);
    const SkillUpLine& line = SkillUpLines[2];
    EXPECT_EQ(p.exp, c.exp_after);
    EXPECT_EQ(line.level, c.level);
    // At level 2 the line shows 10000 and no gain, although the record itself still moves, here
    // from 3000 to 3200.
    EXPECT_EQ(line.exp_before, c.exp_before);
    EXPECT_EQ(line.exp_gain, c.exp_gain);
    EXPECT_EQ(line.base_cost, c.cost < 0 ? 0 : c.cost);
    EXPECT_EQ(line.eff_cost, c.eff);
    EXPECT_EQ(line.cost_gain, c.cost_gain);
    // The two limits act differently. The one-third floor cuts the gain itself: cost 30 with a
    // reduction of 19 has room for 1 more. The limit of 130 cuts the stored total: 128 with a gain
    // of 20 is stored as 130, and the line still says 20.
    EXPECT_EQ(p.cost_reduction, c.reduction_after);
    EXPECT_EQ(line.exp_capped, c.exp_capped);
    EXPECT_EQ(line.cost_capped, c.cost_capped);
    EXPECT_STREQ(line.name, "Waza06");
  }
}

// Clamping the gain and only then adding it to the start would give INT32_MIN + 10 + INT32_MAX =
// 9. The expected INT32_MAX therefore needs the whole sum formed in a wider type and clamped at
// the end; signed overflow would be undefined in C++.
TEST_F(SkillUpTest, ExperienceSumsSaturateInsteadOfWrapping) {
  BattleKind = BKIND_WAVE;
  WazaProgress& p = Group(1);
  p.exp_at_fight_start = INT32_MIN + 10;
  p.exp = INT32_MAX - 5;
  Actor()->slot_damage[1] = INT32_MAX;
  SkillUp_Calc_Slot(1);
  EXPECT_EQ(p.exp, INT32_MAX);
  EXPECT_EQ(SkillUpLines[1].exp_gain, INT32_MAX);
}

// Slot 12 holds technique 36. Its settlement zeroes level, experience and cost reduction and
// leaves early values in the result line, so five uses change neither the name nor the gain of 77.
TEST_F(SkillUpTest, SuperTechniqueIsResetAndItsLineKept) {
  WazaProgress& p = progress_->waza[36];
  p.level = 2;
  p.exp = 7000;
  p.cost_reduction = 9;
  std::strcpy(SkillUpLines[12].name, "earlier");
  SkillUpLines[12].exp_gain = 77;
  Actor()->slot_uses[12] = 5;
  SkillUp_Calc_Slot(12);
  EXPECT_EQ(p.level, 0);
  EXPECT_EQ(p.exp, 0);
  EXPECT_EQ(p.cost_reduction, 0);
  EXPECT_STREQ(SkillUpLines[12].name, "earlier");
  EXPECT_EQ(SkillUpLines[12].exp_gain, 77);
}

// The ids lie below zero, just past the last record and far beyond it. Twenty uses would earn a
// reduction if the slot were settled, so an unchanged progress block shows that no record was
// touched. The line's name is emptied, which keeps an older result from being shown for this slot.
TEST_F(SkillUpTest, LoadoutEntriesOutsideTheTechniquesSettleNothing) {
  for (int16_t bad : {int16_t{-1}, int16_t{37}, int16_t{299}, int16_t{32767}}) {
    CurrentLoadout(progress_)->slots[4] = bad;
    std::strcpy(SkillUpLines[4].name, "stale");
    const PlayerProgress before = *progress_;
    Actor()->slot_uses[4] = 20;
    SkillUp_Calc_Slot(4);
    EXPECT_EQ(std::memcmp(&before, progress_, sizeof before), 0) << bad;
    EXPECT_STREQ(SkillUpLines[4].name, "") << bad;
  }
}

// A level costs 10000 points and the pass repeats until level 2. From level 0, 25000 pays for two
// levels and leaves 5000; 40000 leaves 20000, which stays in the record because no further level
// can be bought.
TEST_F(SkillUpTest, LevelUpPassStopsAtLevelTwoAndKeepsTheRest) {
  struct Case {
    int8_t level;
    int32_t exp;  // after the settlement (no fight gain)
    int8_t level_after;
    int32_t exp_after;
  };
  const Case cases[] = {
      {0, 25000, 2, 5000}, {0, 9999, 0, 9999},   {1, 10000, 2, 0},
      {1, 19999, 2, 9999}, {2, 15000, 2, 15000}, {0, 40000, 2, 20000},
  };
  for (int32_t i = 0; i < 6; ++i) {
    Group(i).level = cases[i].level;
    // With the start equal to the current value, the settlement adds nothing of its own and the
    // level-up pass works on exactly the number in the table.
    Group(i).exp = Group(i).exp_at_fight_start = cases[i].exp;
    Actor()->slot_damage[i] = 19;
    Actor()->slot_uses[i] = 3;
  }
  SkillUp_Calc();
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Group(i).level, cases[i].level_after);
    // Damage 19 brought 1 point, of which a story fight keeps the floor of half: 0.
    EXPECT_EQ(Group(i).exp, cases[i].exp_after);
    EXPECT_EQ(SkillUpLines[i].level, cases[i].level) << "the line shows the level before";
    // The pass clears the fight's counters after using them, so a later settlement cannot count
    // the same damage and uses again.
    EXPECT_EQ(Actor()->slot_damage[i], 0);
    EXPECT_EQ(Actor()->slot_uses[i], 0);
  }
}

// Both slots share one record and one start value of 100. Slot 1 makes 200 of it, keeps half of
// the 100 gained and stores 150. Slot 5 then adds 200 for 350, which is 250 above the start, and
// stores 100 + 125 = 225. The order of the slots therefore matters.
TEST_F(SkillUpTest, TheSameTechniqueInTwoSlotsIsSettledTwice) {
  CurrentLoadout(progress_)->slots[5] = 3;  // slot 1's technique again
  Group(1).exp = Group(1).exp_at_fight_start = 100;
  Actor()->slot_damage[1] = 1900;  // +100, half kept
  Actor()->slot_damage[5] = 3800;  // +200 on top of the first settlement
  SkillUp_Calc();
  EXPECT_EQ(SkillUpLines[1].exp_gain, 50);
  // The second settlement halves everything since the fight's start again.
  EXPECT_EQ(SkillUpLines[5].exp_gain, 125);
  EXPECT_EQ(Group(1).exp, 225);
}

// Record 27 belongs to group 9, which needs group 7 (record 21) owned with 25 use points and group
// 4 (record 12) owned with 75. Both limits are inclusive, and one failing prerequisite is enough
// to keep the group at known.
TEST_F(SkillUpTest, UnlockNeedsEveryPrerequisiteOwnedWithUsePoints) {
  struct Case {
    uint8_t kind;
    uint8_t status7, status4;
    int32_t points7, points4;
    uint8_t expected;
  };
  const Case cases[] = {
      {BKIND_SCRIPT, WAZA_ST_OWNED, WAZA_ST_OWNED, 25, 75, WAZA_ST_DEVELOPABLE},
      {BKIND_SCRIPT, WAZA_ST_OWNED, WAZA_ST_OWNED, 24, 75, WAZA_ST_KNOWN},
      {BKIND_SCRIPT, WAZA_ST_OWNED, WAZA_ST_OWNED, 25, 74, WAZA_ST_KNOWN},
      {BKIND_SCRIPT, WAZA_ST_DEVELOPABLE, WAZA_ST_OWNED, 99, 99, WAZA_ST_KNOWN},
      {BKIND_WAVE, WAZA_ST_OWNED, WAZA_ST_OWNED, 99, 99, WAZA_ST_KNOWN},
      {BKIND_REPLAY, WAZA_ST_OWNED, WAZA_ST_OWNED, 99, 99, WAZA_ST_KNOWN},
      {BKIND_STORY, WAZA_ST_OWNED, WAZA_ST_OWNED, 99, 99, WAZA_ST_KNOWN},
  };
  for (const Case& c : cases) {
    BattleKind = c.kind;
    // The first case turns this status into developable, so it has to go back to known before each
    // pass.
    progress_->waza[27].status = WAZA_ST_KNOWN;
    progress_->waza[21].status = c.status7;
    progress_->waza[21].use_points = c.points7;
    progress_->waza[12].status = c.status4;
    progress_->waza[12].use_points = c.points4;
    SkillUp_Unlock();
    EXPECT_EQ(progress_->waza[27].status, c.expected)
        << int{c.kind} << " " << c.points7 << " " << c.points4;
  }
  // Only groups still known are looked at.
  BattleKind = BKIND_SCRIPT;
  // The prerequisites still hold 99 points each from the last case and the kind is a script fight
  // again, so the status alone keeps the group from being unlocked.
  progress_->waza[27].status = WAZA_ST_NONE;
  SkillUp_Unlock();
  EXPECT_EQ(progress_->waza[27].status, WAZA_ST_NONE);
}

// Ties the unlock table to the progress reset: a group with no prerequisites must start as owned,
// since it has nothing to earn, and a group with some must not. Changing one of the two without
// the other fails here.
TEST_F(SkillUpTest, GroupsWithoutPrerequisitesAreTheStartingLoadout) {
  PlayerProgress fresh{};
  ResetPlayerProgress(&fresh);
  int32_t free_groups = 0;
  for (int32_t k = 0; k < SKILL_UP_GROUPS; ++k) {
    bool none = true;
    for (const SkillUpPrerequisite& need : SkillUpUnlockTable[k]) {
      // An entry of -999 is unused. A group counts as free when all its entries are.
      if (need.group != -999) {
        none = false;
        EXPECT_GE(need.group, 0);
        EXPECT_LT(need.group, SKILL_UP_GROUPS);
        // A group that required itself could not be owned first and so would stay locked.
        EXPECT_NE(need.group, k);
      }
    }
    free_groups += none;
    EXPECT_EQ(none, fresh.waza[3 * k].status == WAZA_ST_OWNED) << "group " << k;
  }
  EXPECT_EQ(free_groups, 12);
}

TEST_F(SkillUpTest, HandBackByBattleKind) {
  struct Case {
    uint8_t kind;
    int32_t mode;
    bool resumed;
  };
  const Case cases[] = {
      {BKIND_SCRIPT, MAIN_MODE_ADVENTURE, true},
      {BKIND_WAVE, MAIN_MODE_WAVE, false},
      {BKIND_REPLAY, MAIN_MODE_WAVE, false},
      // Kinds that never reach this mode go back to the story rather than
      // settling the fight again on every frame.
      {BKIND_STORY, MAIN_MODE_ADVENTURE, true},
      {BKIND_HELL, MAIN_MODE_ADVENTURE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.kind});
    BattleKind = c.kind;
    SetMainMode(MAIN_MODE_SKILL_UP);
    // Emptied for each case, so that the size below counts the calls of this hand-back alone.
    g_parks.clear();
    SkillUpStepIndex = 0;
    SkillUp_Step();
    EXPECT_EQ(CurMainMode, c.mode);
    EXPECT_EQ(SkillUpStepIndex, 0);
    EXPECT_EQ(g_parks.size(), c.resumed ? 1u : 0u);
  }
}

// Step index 0 settles the fight and index 1 waits for the skill-up screen to close. Splitting the
// two keeps the settlement from running again on each frame of the wait.
TEST_F(SkillUpTest, TheEndWaitsForTheScreenAndSettlesOnce) {
  // Any non-null address will do for a screen that is up. This holds as long as the step compares
  // the pointer and does not read through it.
  ScreenObject* screen = reinterpret_cast<ScreenObject*>(this);
  SetMainMode(MAIN_MODE_SKILL_UP);
  Actor()->slot_damage[0] = 1900;
  SkillUp_Step();
  gCurrentScreens.skill_up_screen = screen;  // as if the screen were up
  ASSERT_EQ(CurMainMode, MAIN_MODE_ADVENTURE) << "no screen yet: the step hands back at once";

  SetMainMode(MAIN_MODE_SKILL_UP);
  // Enters the wait directly, with the settlement of the first call already done and the screen
  // pointer set.
  SkillUpStepIndex = 1;
  for (int32_t frame = 0; frame < 3; ++frame) SkillUp_Step();
  EXPECT_EQ(CurMainMode, MAIN_MODE_SKILL_UP);
  EXPECT_EQ(SkillUpStepIndex, 1);
  // Damage 1900 gives 100 points, of which 50 are kept; three more frames leave that number alone.
  EXPECT_EQ(Group(0).exp, 50) << "settled once";
  gCurrentScreens.skill_up_screen = nullptr;
  FrameSkipCount = 0;
  // With the pointer gone the step hands back in the same call, raises the frame skip count to 1
  // and returns its index to 0 for the next fight.
  SkillUp_Step();
  EXPECT_EQ(CurMainMode, MAIN_MODE_ADVENTURE);
  EXPECT_EQ(FrameSkipCount, 1);
  EXPECT_EQ(SkillUpStepIndex, 0);
}

}  // namespace
