#include "battle_modes/hell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle_script.h"
#include "host/files.h"
#include "support/test_support.h"

namespace {

TEST(HellGuest, ClaimAndReleaseFollowTheMarkAndIgnoreOtherTypes) {
  HellState = HellStateRecord{};
  struct Step {
    bool claim;  // else release
    int32_t type;
    int32_t result;
  };
  const Step steps[] = {
      {false, 75, 0},  // releasing a clear mark
      {true, 75, 1},  {true, 75, 0},         {true, 79, 1},        {false, 75, 1}, {false, 75, 0},
      {true, 75, 1},  {true, 74, 0},         {true, 80, 0},        {false, 74, 0}, {false, 80, 0},
      {true, -1, 0},  {false, INT32_MIN, 0}, {true, INT32_MAX, 0},
  };
  for (const Step& s : steps) {
    HellStateRecord before = HellState;
    int32_t got = s.claim ? Hell_Guest_Claim(s.type) : Hell_Guest_Release(s.type);
    EXPECT_EQ(got, s.result) << (s.claim ? "claim " : "release ") << s.type;
    if (s.result == 0) {
      EXPECT_EQ(std::memcmp(&before.guest_flags, &HellState.guest_flags, sizeof before.guest_flags),
                0)
          << "a refused call changed the marks, type " << s.type;
    }
  }
  EXPECT_EQ(HellState.guest_flags[0], 1);
  EXPECT_EQ(HellState.guest_flags[4], 1);
  EXPECT_EQ(HellState.guest_flags[1] + HellState.guest_flags[2] + HellState.guest_flags[3], 0);
}

constexpr HellTaskClass kPlayerMeka{HELL_SUBJECT_MEKA, 0};
constexpr HellTaskClass kCpuMeka{HELL_SUBJECT_MEKA, 4};
constexpr HellTaskClass kTeam0Tama{HELL_SUBJECT_TAMA, 0};
constexpr HellTaskClass kTeam1Tama{HELL_SUBJECT_TAMA, 1};
constexpr HellTaskClass kOther{HELL_SUBJECT_NONE, 4};

TEST(HellModifiers, MotionFactorsFollowSlotKindAndTeamOnlyInChallengeBattles) {
  // Distinct factors per group, so a wrong group shows.
  const int32_t factors[4] = {128, 512, 384, 640};
  struct Case {
    uint8_t kind;
    HellTaskClass task;
    int32_t slot;
    int32_t value;
    int32_t expected;
  };
  const Case cases[] = {
      // Outside challenge battles nothing changes, whatever the task.
      {BKIND_SCRIPT, kCpuMeka, 0, 1000, 1000},
      {BKIND_WAVE, kTeam0Tama, 3, 1000, 1000},
      {BKIND_STORY, kPlayerMeka, 5, -7, -7},
      // Mecha: slots 0, 3, 5; kind 4 takes the CPU factor.
      {BKIND_HELL, kPlayerMeka, 0, 1000, 500},
      {BKIND_HELL, kPlayerMeka, 3, 1000, 500},
      {BKIND_HELL, kPlayerMeka, 5, 1000, 500},
      {BKIND_HELL, kCpuMeka, 0, 1000, 2000},
      {BKIND_HELL, kCpuMeka, 5, 1000, 2000},
      {BKIND_HELL, HellTaskClass{HELL_SUBJECT_MEKA, 3}, 3, 1000, 500},
      {BKIND_HELL, kCpuMeka, 1, 1000, 1000},
      {BKIND_HELL, kCpuMeka, 2, 1000, 1000},
      {BKIND_HELL, kCpuMeka, 4, 1000, 1000},
      {BKIND_HELL, kCpuMeka, 11, 1000, 1000},
      // Bullets: slots 0 and 3 only; team 0 or any other team.
      {BKIND_HELL, kTeam0Tama, 0, 1000, 1500},
      {BKIND_HELL, kTeam0Tama, 3, 1000, 1500},
      {BKIND_HELL, kTeam1Tama, 0, 1000, 2500},
      {BKIND_HELL, HellTaskClass{HELL_SUBJECT_TAMA, 4}, 3, 1000, 2500},
      {BKIND_HELL, kTeam0Tama, 5, 1000, 1000},
      {BKIND_HELL, kTeam1Tama, 1, 1000, 1000},
      // Neither a mecha nor a bullet.
      {BKIND_HELL, kOther, 0, 1000, 1000},
      // Arithmetic shift: -1 x 384 / 256 = -1.5 becomes -2, not -1.
      {BKIND_HELL, kTeam0Tama, 0, -1, -2},
      {BKIND_HELL, kPlayerMeka, 0, -3, -2},
      // A large speed does not overflow the product.
      {BKIND_HELL, kCpuMeka, 0, 0x01000000, 0x02000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hell_Apply_Motion(c.kind, c.task, c.slot, factors, c.value), c.expected)
        << "kind " << int(c.kind) << " subject " << c.task.subject << "/" << c.task.kind_or_team
        << " slot " << c.slot << " value " << c.value;
  }
}

TEST(HellModifiers, HeatAndForceTouchOnlyCpuMechaInChallengeBattles) {
  struct Case {
    bool heat;  // else force
    uint8_t kind;
    HellTaskClass task;
    int32_t divisor_or_factor;
    int32_t amount;
    int32_t expected;
  };
  const Case cases[] = {
      {true, BKIND_HELL, kCpuMeka, 3, 100, 33},
      {true, BKIND_HELL, kCpuMeka, 1, 100, 100},
      {true, BKIND_HELL, kCpuMeka, 3, -90, -90},  // cooling is not divided
      {true, BKIND_HELL, kCpuMeka, 3, 0, 0},
      {true, BKIND_HELL, kCpuMeka, 0, 100, 100},   // divisor not set yet
      {true, BKIND_HELL, kCpuMeka, -2, 100, 100},  // nor a negative one
      {true, BKIND_HELL, kPlayerMeka, 3, 100, 100},
      {true, BKIND_HELL, kTeam1Tama, 3, 100, 100},
      {true, BKIND_HELL, HellTaskClass{HELL_SUBJECT_TAMA, 4}, 3, 100, 100},
      {true, BKIND_SCRIPT, kCpuMeka, 3, 100, 100},
      {false, BKIND_HELL, kCpuMeka, 3, 100, 300},
      {false, BKIND_HELL, kCpuMeka, 3, -5, -15},
      {false, BKIND_HELL, kCpuMeka, 0, 100, 0},
      {false, BKIND_HELL, kPlayerMeka, 3, 100, 100},
      {false, BKIND_HELL, kOther, 3, 100, 100},
      {false, BKIND_PRACTICE, kCpuMeka, 3, 100, 100},
  };
  for (const Case& c : cases) {
    int32_t got = c.heat ? Hell_Apply_Heat(c.kind, c.task, c.divisor_or_factor, c.amount)
                         : Hell_Apply_Force(c.kind, c.task, c.divisor_or_factor, c.amount);
    EXPECT_EQ(got, c.expected) << (c.heat ? "heat" : "force") << " kind " << int(c.kind)
                               << " subject " << c.task.subject << "/" << c.task.kind_or_team
                               << " by " << c.divisor_or_factor << " of " << c.amount;
  }
}

TEST(HellModifiers, HooksToleratePointersThatAreNotThere) {
  uint8_t saved = BattleKind;
  BattleKind = BKIND_HELL;
  HellState = HellStateRecord{};
  int32_t v = 77;
  Hell_Mod_Speed(nullptr, 0, &v);
  Hell_Mod_Vertical(nullptr, 3, &v);
  Hell_Mod_Heat(nullptr, &v);
  Hell_Mod_Force(nullptr, &v);
  EXPECT_EQ(v, 77);
  Hell_Mod_Speed(nullptr, 0, nullptr);
  Hell_Mod_Heat(nullptr, nullptr);
  BattleKind = saved;
}

TEST(HellSaveLayout, FieldsSitAtTheirOffsets) {
  uint8_t bytes[HELL_SAVE_SIZE] = {};
  bytes[0] = 0x2A;
  bytes[1] = 0x01;  // 298 battles
  bytes[4 + 0] = HELL_STAGE_CLEARED;
  bytes[4 + 34] = HELL_STAGE_NEW;
  bytes[39 + 0] = 100;
  bytes[39 + 5] = 0xFF;  // signed gauge byte
  HellSaveRecord save = {};
  ASSERT_TRUE(Hell_Save_Decode(bytes, sizeof bytes, &save));
  EXPECT_EQ(save.battle_count, 298);
  EXPECT_EQ(save.stage_status[0], HELL_STAGE_CLEARED);
  EXPECT_EQ(save.stage_status[34], HELL_STAGE_NEW);
  EXPECT_EQ(save.gauges[0], 100);
  EXPECT_EQ(save.gauges[5], -1);

  uint8_t again[HELL_SAVE_SIZE];
  std::memset(again, 0xCC, sizeof again);
  Hell_Save_Encode(save, again);
  EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

  HellSaveRecord untouched = save;
  EXPECT_FALSE(Hell_Save_Decode(bytes, HELL_SAVE_SIZE - 1, &untouched));
  EXPECT_FALSE(Hell_Save_Decode(nullptr, HELL_SAVE_SIZE, &untouched));
  EXPECT_EQ(std::memcmp(&untouched, &save, sizeof save), 0);
}

class HellInitTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    HellSave = HellSaveRecord{};
    HellCtrl = HellCtrlRecord{HELL_TOP_BATTLE, 9, 7};
    ASSERT_TRUE(host::CreateDirectory("Save"));
  }

  void WriteRaw(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic("Save\\Hell.dat", bytes.data(), bytes.size()));
  }

  void ExpectDefaults() {
    EXPECT_EQ(HellSave.battle_count, 0);
    // Stages with an unlock count are locked, the others open.
    for (int32_t stage : {0, 1, 3, 4, 5, 6, 7, 9, 12}) {
      EXPECT_EQ(HellSave.stage_status[stage], HELL_STAGE_OPEN) << "stage " << stage;
    }
    for (int32_t stage : {2, 8, 10, 11, 13, 30, 34}) {
      EXPECT_EQ(HellSave.stage_status[stage], HELL_STAGE_LOCKED) << "stage " << stage;
    }
    for (int8_t g : HellSave.gauges) EXPECT_EQ(g, 0);
  }

  void ExpectCtrlReset() {
    EXPECT_EQ(HellCtrl.top_state, HELL_TOP_IDLE);
    EXPECT_EQ(HellCtrl.frame_counter, 0);
    EXPECT_EQ(HellCtrl.selected_stage, 0);
  }
};

TEST_F(HellInitTest, MissingFileLocksTheStagesThatNeedUnlocking) {
  HellSave.battle_count = 12;
  Hell_Init();
  ExpectCtrlReset();
  ExpectDefaults();
}

TEST_F(HellInitTest, ShortFileIsTreatedAsMissing) {
  std::vector<uint8_t> bytes(HELL_SAVE_SIZE - 1, 0);
  bytes[0] = 40;  // would open stages 2 ... 29 if its zeros were taken
  WriteRaw(bytes);
  Hell_Init();
  ExpectDefaults();
}

TEST_F(HellInitTest, WrittenProgressIsReadBackAtStartUp) {
  HellSave.battle_count = 41;
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) HellSave.stage_status[i] = HELL_STAGE_CLEARED;
  HellSave.stage_status[33] = HELL_STAGE_LOCKED;
  HellSave.gauges[2] = 57;
  ASSERT_TRUE(WriteHellSave());
  std::vector<uint8_t> on_disk;
  ASSERT_TRUE(host::ReadWholeFile("save\\HELL.DAT", &on_disk));
  EXPECT_EQ(on_disk.size(), size_t{HELL_SAVE_SIZE});

  HellSave = HellSaveRecord{};
  Hell_Init();
  ExpectCtrlReset();
  EXPECT_EQ(HellSave.battle_count, 41);
  EXPECT_EQ(HellSave.stage_status[0], HELL_STAGE_CLEARED);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_CLEARED);
  EXPECT_EQ(HellSave.stage_status[33], HELL_STAGE_LOCKED);
  EXPECT_EQ(HellSave.gauges[2], 57);
}

TEST_F(HellInitTest, BytesPastTheRecordAreIgnored) {
  std::vector<uint8_t> bytes(HELL_SAVE_SIZE + 16, 0xEE);
  std::memset(bytes.data(), 0, HELL_SAVE_SIZE);
  bytes[0] = 5;
  WriteRaw(bytes);
  Hell_Init();
  EXPECT_EQ(HellSave.battle_count, 5);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_OPEN);
}

}  // namespace
