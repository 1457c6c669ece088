/*
 * Checks the challenge mode's rules: guest marks, motion, heat and force factors, the save record,
 * stage descriptions and table, points, unlocks and the top states. Plain functions are run over
 * tables of cases, while HellInitTest puts raw bytes in Save\Hell.dat and looks at what Hell_Init
 * makes of them. HellFlowTest replaces the three screens through HellTestSeams, so Hell_Step can
 * be driven from select to battle to power-up, a result of 2 ending a screen. The state is global
 * (HellSave, HellState, HellCtrl, BattleKind), so tests set the parts they depend on, and fixtures
 * that fill the seams clear them in TearDown.
 */
#include "battle_modes/hell.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle_modes/hell_test_seams.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/util.h"
#include "stage/map.h"
#include "support/test_support.h"

namespace {

// The steps form one sequence on shared marks, so their order matters: type 75 is claimed, refused
// while taken, released, refused when already clear, then claimed again.
TEST(HellGuest, ClaimAndReleaseFollowTheMarkAndIgnoreOtherTypes) {
  HellState = HellStateRecord{};
  struct Step {
    bool claim;  // else release
    int32_t type;
    int32_t result;
  };
  // Types 75 to 79 own marks 0 to 4; 74 and 80 lie just outside. INT32_MIN is there because
  // subtracting 75 before the range check would overflow.
  const Step steps[] = {
      {false, 75, 0},  // releasing a clear mark
      {true, 75, 1},  {true, 75, 0},         {true, 79, 1},        {false, 75, 1}, {false, 75, 0},
      {true, 75, 1},  {true, 74, 0},         {true, 80, 0},        {false, 74, 0}, {false, 80, 0},
      {true, -1, 0},  {false, INT32_MIN, 0}, {true, INT32_MAX, 0},
  };
  for (const Step& s : steps) {
    // A copy taken before the call lets a refusal be checked for leaving all marks as they were,
    // not just for its result.
    HellStateRecord before = HellState;
    int32_t got = s.claim ? Hell_Guest_Claim(s.type) : Hell_Guest_Release(s.type);
    EXPECT_EQ(got, s.result) << (s.claim ? "claim " : "release ") << s.type;
    if (s.result == 0) {
      EXPECT_EQ(std::memcmp(&before.guest_flags, &HellState.guest_flags, sizeof before.guest_flags),
                0)
          << "a refused call changed the marks, type " << s.type;
    }
  }
  // The sequence ends with 75 and 79 claimed, which are marks 0 and 4.
  EXPECT_EQ(HellState.guest_flags[0], 1);
  EXPECT_EQ(HellState.guest_flags[4], 1);
  EXPECT_EQ(HellState.guest_flags[1] + HellState.guest_flags[2] + HellState.guest_flags[3], 0);
}

// The second value is read by subject: for a mecha it is the kind, where 4 is the CPU's, and for a
// bullet it is the team.
constexpr HellTaskClass kPlayerMeka{HELL_SUBJECT_MEKA, 0};
constexpr HellTaskClass kCpuMeka{HELL_SUBJECT_MEKA, 4};
constexpr HellTaskClass kTeam0Tama{HELL_SUBJECT_TAMA, 0};
constexpr HellTaskClass kTeam1Tama{HELL_SUBJECT_TAMA, 1};
// Carries the CPU's number 4 without being a mecha, so code that looked at the number alone would
// wrongly change its value.
constexpr HellTaskClass kOther{HELL_SUBJECT_NONE, 4};

TEST(HellModifiers, MotionFactorsFollowSlotKindAndTeamOnlyInChallengeBattles) {
  // Distinct factors per group, so a wrong group shows.
  const int32_t factors[4] = {128, 512, 384, 640};
  // Factors are in 256ths, in the order player mecha, CPU mecha, team 0 bullets, other bullets. So
  // 1000 becomes 500, 2000, 1500 or 2500 by group.
  struct Case {
    uint8_t kind;
    HellTaskClass task;
    int32_t slot;
    int32_t value;
    int32_t expected;
  };
  // The last case needs a 64-bit product: 0x01000000 x 512 is 2 to the power 33, past 32 bits,
  // though the shifted result 0x02000000 fits again. For -3 x 128 / 256 = -1.5 the shift rounds
  // down to -2.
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
  // Heat is divided when it is positive and the divisor is above zero, so 100 by 3 gives 33 with
  // the rest dropped, and a divisor of 0 leaves 100 without dividing by zero. Force is multiplied
  // whatever its sign, and there a factor of 0 does count and gives 0.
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
    // One column of the table serves as divisor or as factor, depending on which function the case
    // calls.
    int32_t got = c.heat ? Hell_Apply_Heat(c.kind, c.task, c.divisor_or_factor, c.amount)
                         : Hell_Apply_Force(c.kind, c.task, c.divisor_or_factor, c.amount);
    EXPECT_EQ(got, c.expected) << (c.heat ? "heat" : "force") << " kind " << int(c.kind)
                               << " subject " << c.task.subject << "/" << c.task.kind_or_team
                               << " by " << c.divisor_or_factor << " of " << c.amount;
  }
}

TEST(HellModifiers, HooksToleratePointersThatAreNotThere) {
  uint8_t saved = BattleKind;
  // The kind must be the challenge's, as in other battles the value would stay 77 anyway. The
  // cleared record has factors of 0, so a speed, vertical or force factor applied by mistake would
  // turn 77 into 0.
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
  // BattleKind is global and this test has no fixture to restore it. The checks above are EXPECTs,
  // so a failed one does not skip this line.
  BattleKind = saved;
}

TEST(HellSaveLayout, FieldsSitAtTheirOffsets) {
  // The record is a 32-bit battle count with its low byte first, 35 status bytes from 4, six
  // gauges from 39 and reserved bytes from 45. The count here is 0x2A + 0x01 x 256 = 42 + 256 =
  // 298.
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
  // Filled with a value other than the expected bytes, so a byte that the encoder leaves out,
  // reserved ones included, fails the comparison.
  std::memset(again, 0xCC, sizeof again);
  Hell_Save_Encode(save, again);
  EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

  // Starts as a copy of the good record: a decode refused for a short size or a null pointer must
  // leave its output alone.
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
    // None of these values is one that Hell_Init should leave, so ExpectCtrlReset cannot pass just
    // because nothing was touched.
    HellCtrl = HellCtrlRecord{HELL_TOP_BATTLE, 9, 7};
    ASSERT_TRUE(host::CreateDirectory("Save"));
  }

  // Goes round the encoder, so a test can store short files and values out of range.
  void WriteRaw(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic("Save\\Hell.dat", bytes.data(), bytes.size()));
  }

  // The state of a first start, also used for an empty file. The stages are samples from both
  // groups, those with an unlock count and those without.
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
  // A count left in memory must be wiped when there is no file, not carried into the new record.
  HellSave.battle_count = 12;
  Hell_Init();
  ExpectCtrlReset();
  ExpectDefaults();
}

TEST_F(HellInitTest, AShortFileKeepsItsBytesAndTheRestIsZero) {
  // 20 bytes: the battle count and the status of stages 0-15.
  std::vector<uint8_t> bytes(20, HELL_STAGE_CLEARED);
  // The fill value would otherwise make a huge battle count. The four bytes, low one first, now
  // read 7.
  bytes[0] = 7, bytes[1] = bytes[2] = bytes[3] = 0;
  bytes[4 + 2] = HELL_STAGE_LOCKED;
  WriteRaw(bytes);
  // Gauge bytes lie past the 20 stored ones, so this leftover must come back as 0 and not survive
  // the load.
  HellSave.gauges[1] = 33;
  Hell_Init();
  ExpectCtrlReset();
  EXPECT_EQ(HellSave.battle_count, 7);
  for (int32_t stage = 0; stage < 16; ++stage) {
    EXPECT_EQ(HellSave.stage_status[stage], stage == 2 ? HELL_STAGE_LOCKED : HELL_STAGE_CLEARED)
        << "stage " << stage;
  }
  // A missing status byte becomes zero, which is the open status, even for stages with an unlock
  // count. Locking by default applies when there is no record at all or a status is out of range.
  for (int32_t stage = 16; stage < HELL_STAGE_COUNT; ++stage) {
    EXPECT_EQ(HellSave.stage_status[stage], HELL_STAGE_OPEN) << "stage " << stage;
  }
  for (int8_t g : HellSave.gauges) EXPECT_EQ(g, 0);

  // 47 bytes lose only the last reserved byte; an empty file is no record.
  bytes.assign(HELL_SAVE_SIZE - 1, 0);
  bytes[0] = 40;
  // Gauge 5 sits at offset 44, the last byte in use before the reserved ones, so it is still read
  // from a 47-byte file.
  bytes[39 + 5] = 60;
  WriteRaw(bytes);
  Hell_Init();
  EXPECT_EQ(HellSave.battle_count, 40);
  EXPECT_EQ(HellSave.gauges[5], 60);
  WriteRaw({});
  Hell_Init();
  ExpectDefaults();
}

TEST_F(HellInitTest, WrittenProgressIsReadBackAtStartUp) {
  HellSave.battle_count = 41;
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) HellSave.stage_status[i] = HELL_STAGE_CLEARED;
  // Stage 33 stays locked after loading and the others stay cleared, although many have unlock
  // counts: a stored status in range wins over the default.
  HellSave.stage_status[33] = HELL_STAGE_LOCKED;
  HellSave.gauges[2] = 57;
  ASSERT_TRUE(WriteHellSave());
  std::vector<uint8_t> on_disk;
  // Spelled in another case than the name written, so this also needs the host layer to match file
  // names without regard to case.
  ASSERT_TRUE(host::ReadWholeFile("save\\HELL.DAT", &on_disk));
  EXPECT_EQ(on_disk.size(), size_t{HELL_SAVE_SIZE});

  // Memory is cleared so that the values checked below can come only from the file.
  HellSave = HellSaveRecord{};
  Hell_Init();
  ExpectCtrlReset();
  EXPECT_EQ(HellSave.battle_count, 41);
  EXPECT_EQ(HellSave.stage_status[0], HELL_STAGE_CLEARED);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_CLEARED);
  EXPECT_EQ(HellSave.stage_status[33], HELL_STAGE_LOCKED);
  EXPECT_EQ(HellSave.gauges[2], 57);
}

TEST_F(HellInitTest, StoredValuesOutOfRangeAreBroughtBackIntoRange) {
  // A bad status is replaced by the stage's default and not clamped: 9 gives open for stage 0,
  // while 5 gives locked for stage 2. Gauges are clamped to 0 to 100, so 120 becomes 100 and 0xC8,
  // signed 200 - 256 = -56, becomes 0.
  std::vector<uint8_t> bytes(HELL_SAVE_SIZE, 0);
  bytes[0] = 3;
  bytes[4 + 0] = 9;                        // no unlock count: open
  bytes[4 + 2] = 5;                        // unlock count 5: locked
  bytes[4 + 8] = 0xFF;                     // unlock count 8: locked
  bytes[4 + 9] = HELL_STAGE_JUST_CLEARED;  // in range, kept
  bytes[39 + 0] = 120;
  bytes[39 + 1] = 0xC8;  // -56
  bytes[39 + 2] = 100;
  bytes[39 + 3] = 37;
  bytes[45] = 0x55;
  WriteRaw(bytes);
  Hell_Init();
  EXPECT_EQ(HellSave.battle_count, 3);
  EXPECT_EQ(HellSave.stage_status[0], HELL_STAGE_OPEN);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_LOCKED);
  EXPECT_EQ(HellSave.stage_status[8], HELL_STAGE_LOCKED);
  EXPECT_EQ(HellSave.stage_status[9], HELL_STAGE_JUST_CLEARED);
  EXPECT_EQ(HellSave.gauges[0], 100);
  EXPECT_EQ(HellSave.gauges[1], 0);
  EXPECT_EQ(HellSave.gauges[2], 100);
  EXPECT_EQ(HellSave.gauges[3], 37);
  EXPECT_EQ(HellSave.reserved[0], 0);
}

TEST_F(HellInitTest, BytesPastTheRecordAreIgnored) {
  std::vector<uint8_t> bytes(HELL_SAVE_SIZE + 16, 0xEE);
  // The 48 bytes of the record are zeroed and the 16 after them keep 0xEE. Stage 2 then reads as
  // open despite its unlock count, because a stored zero is a valid status.
  std::memset(bytes.data(), 0, HELL_SAVE_SIZE);
  bytes[0] = 5;
  WriteRaw(bytes);
  Hell_Init();
  EXPECT_EQ(HellSave.battle_count, 5);
  EXPECT_EQ(HellSave.stage_status[2], HELL_STAGE_OPEN);
}

TEST(HellDescriptions, FileLinesBecomeTheFourLinesCutAtACharactersEnd) {
  const std::string kana = "\x82\xa0";  // one double-byte character
  std::string kanas;
  for (int32_t i = 0; i < 25; ++i) kanas += kana;
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;
  };
  // A line holds 50 bytes with its terminator, so 49 of the 60 single bytes stay. Of 25 two-byte
  // characters 24 fit, 48 bytes, as the next would need byte 50. What is cut from a long line is
  // dropped up to its line feed, so "next" still becomes line two. The last text gives its length,
  // 7, because a plain literal would stop at the NUL.
  const Case cases[] = {
      {"empty", "", {"", "", "", ""}},
      {"LF, no end", "one\ntwo", {"one", "two", "", ""}},
      {"CR LF, a blank line", "one\r\n\r\nthree\r\n", {"one", "", "three", ""}},
      {"past four lines", "1\n2\n3\n4\n5\n", {"1", "2", "3", "4"}},
      {"60 single bytes", std::string(60, 'x'), {std::string(49, 'x'), "", "", ""}},
      {"25 double-byte characters", kanas, {kanas.substr(0, 48), "", "", ""}},
      {"a character across the limit",
       std::string(48, 'x') + kana + "\nnext",
       {std::string(48, 'x'), "next", "", ""}},
      {"a lead byte at the line's end", "ab\x82\nc", {"ab", "c", "", ""}},
      {"a NUL ends the line", std::string("ab\0cd\ne", 7), {"ab", "e", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char out[HELL_DESCRIPTION_LINES][HELL_DESCRIPTION_LINE];
    // A visible fill shows a line that was not written or not terminated; empty lines have to be
    // written too.
    std::memset(out, 'Q', sizeof out);
    Hell_Description_Parse(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), out);
    for (int32_t line = 0; line < HELL_DESCRIPTION_LINES; ++line) {
      // strnlen keeps the read inside the line even if the terminator is missing.
      EXPECT_EQ(std::string(out[line], strnlen(out[line], HELL_DESCRIPTION_LINE)), c.lines[line])
          << "line " << line;
      EXPECT_EQ(out[line][HELL_DESCRIPTION_LINE - 1], '\0') << "line " << line;
    }
  }
}

TEST_F(HellInitTest, StageDescriptionsAreReadFromTheGameFolder) {
  EXPECT_EQ(Hell_Description_Path(7), "Dat\\Hell\\Stage07.txt");
  ASSERT_TRUE(host::CreateDirectory("Dat"));
  // The parent folder is made first, then the one inside it. The stage number in the file name has
  // two digits, so stage 7 reads Stage07.txt.
  ASSERT_TRUE(host::CreateDirectory("Dat\\Hell"));
  const std::string text = "first\r\nsecond\r\n";
  ASSERT_TRUE(host::WriteFileAtomic("Dat\\Hell\\Stage07.txt", text.data(), text.size()));
  // Descriptions are filled into the global stage table by Hell_Init, so the file has to be there
  // before this call.
  Hell_Init();
  EXPECT_STREQ(HellStageTable[7].description[0], "first");
  EXPECT_STREQ(HellStageTable[7].description[1], "second");
  EXPECT_STREQ(HellStageTable[7].description[2], "");
  EXPECT_STREQ(HellStageTable[6].description[0], "") << "no file, no description";
  // Gone from the folder, gone from the table at the next start.
  ASSERT_TRUE(host::DeleteFile("Dat\\Hell\\Stage07.txt"));
  Hell_Init();
  EXPECT_STREQ(HellStageTable[7].description[0], "");
}

// ---------------------------------------------------------------------------
// The stage table

TEST(HellStages, LoadCountsMatchTheSpawnerListsAndEveryEnemyIsLoaded) {
  for (int32_t stage = 0; stage < HELL_STAGE_COUNT; ++stage) {
    const HellStage& st = HellStageTable[stage];
    int32_t count = 0;
    const HellSpawn* spawns = Hell_Stage_Spawns(stage, &count);
    ASSERT_NE(spawns, nullptr);
    ASSERT_GT(count, 0) << "stage " << stage;
    EXPECT_LE(count, 64) << "more entries than the spawner holds, stage " << stage;
    int32_t loaded = 0;
    // The list of types ends at the first negative type or zero count, or when the array is used
    // up.
    for (int32_t i = 0; i < HELL_STAGE_TYPES && st.types[i] >= 0 && st.counts[i] > 0; ++i) {
      int32_t entries = 0;
      for (int32_t e = 0; e < count; ++e) entries += spawns[e].type == st.types[i] ? 1 : 0;
      EXPECT_EQ(entries, st.counts[i]) << "stage " << stage << " type " << st.types[i];
      loaded += entries;
    }
    // The loop counts spawns of listed types only, so a spawn of an unlisted type leaves loaded
    // below count.
    EXPECT_EQ(loaded, count) << "stage " << stage << " spawns a type it does not load";
    // A divisor below 1 would leave the CPU's heat undivided, as Hell_Apply_Heat ignores such
    // values.
    EXPECT_GE(st.heat_divisor, 1) << "stage " << stage;
    EXPECT_GE(st.rank, 0);
    EXPECT_LE(st.rank, 5);
  }
  // Starts at -1 so that the 0 below proves an unknown stage clears the count as well as returning
  // null.
  int32_t count = -1;
  EXPECT_EQ(Hell_Stage_Spawns(HELL_STAGE_COUNT, &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Hell_Stage(-1), nullptr);
}

TEST(HellStages, SpotValuesOfTheTable) {
  EXPECT_STREQ(HellStageTable[0].map, "11_00_00");
  EXPECT_EQ(HellStageTable[0].vertical_factors[HELL_FACTOR_CPU_MEKA], 384);
  EXPECT_EQ(HellStageTable[18].speed_factors[HELL_FACTOR_OTHER_TAMA], 376);
  EXPECT_EQ(HellStageTable[30].unlock_count, 39);  // out of order in the table
  EXPECT_EQ(HellStageTable[34].force_factor, 3);
  int32_t count = 0;
  const HellSpawn* nine = Hell_Stage_Spawns(9, &count);
  ASSERT_EQ(count, 8);
  // Entry 7 is the last of the eight, which is why the count is asserted before it is read.
  EXPECT_EQ(nine[7].time, 1060);
  const HellSpawn* four = Hell_Stage_Spawns(4, &count);
  EXPECT_EQ(four[0].level, 9);
  EXPECT_EQ(four[7].bars, 1);
  const HellSpawn* last = Hell_Stage_Spawns(34, &count);
  EXPECT_EQ(last[0].bars, 4);
  // Negative bars do occur in the table, so the field must stay signed.
  EXPECT_EQ(last[2].bars, -4);
}

// ---------------------------------------------------------------------------
// Points, marks and unlocks

TEST(HellResults, PointsAndStageMarksOfAFinishedBattle) {
  struct Case {
    int32_t rank;
    bool won;
    uint8_t status_before;
    int32_t points;
    uint8_t status_after;
  };
  // A loss is worth rank + 1 points and a win three times that: rank 5 gives 6 or 18. A win turns
  // open or new into just cleared, but a stage already cleared keeps its mark, so its arrival is
  // not shown again on the select screen.
  const Case cases[] = {
      {0, true, HELL_STAGE_OPEN, 3, HELL_STAGE_JUST_CLEARED},
      {0, false, HELL_STAGE_OPEN, 1, HELL_STAGE_OPEN},
      {5, true, HELL_STAGE_NEW, 18, HELL_STAGE_JUST_CLEARED},
      {5, false, HELL_STAGE_JUST_CLEARED, 6, HELL_STAGE_JUST_CLEARED},
      {3, true, HELL_STAGE_CLEARED, 12, HELL_STAGE_CLEARED},
      {2, true, HELL_STAGE_JUST_CLEARED, 9, HELL_STAGE_JUST_CLEARED},
  };
  for (const Case& c : cases) {
    HellSave = HellSaveRecord{};
    HellSave.stage_status[7] = c.status_before;
    EXPECT_EQ(Hell_Battle_Points(c.rank, c.won), c.points) << "rank " << c.rank;
    Hell_Stage_Result(7, c.won);
    EXPECT_EQ(HellSave.stage_status[7], c.status_after)
        << "rank " << c.rank << " won " << c.won << " from " << int(c.status_before);
  }
  HellSave = HellSaveRecord{};
  // Stage numbers just outside the table must be ignored; the loop below finds the zeroed record
  // still open throughout.
  Hell_Stage_Result(HELL_STAGE_COUNT, true);
  Hell_Stage_Result(-1, true);
  for (uint8_t status : HellSave.stage_status) EXPECT_EQ(status, HELL_STAGE_OPEN);
}

TEST(HellResults, ReachedStagesUnlockTogetherAndMissedOnesAreCaughtUp) {
  HellSave = HellSaveRecord{};
  // Hell_Init is not run in this test, so the locks it would set are built by hand from the unlock
  // counts.
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
    HellSave.stage_status[i] =
        HellStageTable[i].unlock_count != 0 ? HELL_STAGE_LOCKED : HELL_STAGE_OPEN;
  }
  HellSave.stage_status[14] = HELL_STAGE_CLEARED;  // count 20, already opened
  HellSave.battle_count = 25;
  int32_t list[HELL_STAGE_COUNT];
  // Stages 19, 20, 21 need 25; 2, 8, 10, 11, 13, 15, 16, 17, 18 were missed.
  ASSERT_EQ(Hell_Unlock_Apply(), 12);
  ASSERT_EQ(Hell_Unlocked(list), 12);
  const int32_t expected[] = {2, 8, 10, 11, 13, 15, 16, 17, 18, 19, 20, 21};
  // The list comes in stage order, and a stage joins it when it is locked and its count is at most
  // 25, not only when it is exactly 25.
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(list[i], expected[i]);
    EXPECT_EQ(HellSave.stage_status[expected[i]], HELL_STAGE_NEW);
  }
  EXPECT_EQ(HellSave.stage_status[14], HELL_STAGE_CLEARED);
  EXPECT_EQ(HellSave.stage_status[22], HELL_STAGE_LOCKED);  // needs 27
  EXPECT_EQ(HellSave.stage_status[0], HELL_STAGE_OPEN);

  HellSave.battle_count = 26;
  // The twelve stages are now new and no longer locked, so a second call finds nothing and also
  // empties the list of the first.
  EXPECT_EQ(Hell_Unlock_Apply(), 0);
  EXPECT_EQ(Hell_Unlocked(list), 0);
}

// ---------------------------------------------------------------------------
// The top states, with the three screens faked

class HellFlowTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(host::CreateDirectory("Save"));
    Hell_Init();
    // The fakes capture nothing and reach this record because it is static. Being shared by the
    // tests, it has to be reset for each.
    calls_ = {};
    HellHooks = HellHookTable{};
    HellTestSeams.select_step = [] {
      ++calls_.select;
      // Without a choice the fake screen stays open by returning 0. A choice is used once and then
      // cleared, so the next visit waits again.
      if (calls_.select_stage == kNoChoice) return 0;
      HellCtrl.selected_stage = calls_.select_stage;
      calls_.select_stage = kNoChoice;
      return 2;
    };
    HellTestSeams.battle_step = [] {
      ++calls_.battle;
      if (!calls_.battle_ends) return 0;
      // Ends one battle only; a flag left set would end the following one as soon as it was
      // stepped.
      calls_.battle_ends = false;
      return 2;
    };
    HellTestSeams.power_up_step = [] {
      ++calls_.power_up;
      if (!calls_.power_up_ends) return 0;
      calls_.power_up_ends = false;
      return 2;
    };
  }
  // The fakes are global and would otherwise still stand in for the screens in later tests.
  void TearDown() override {
    HellHooks = HellHookTable{};
    HellTestSeams = HellTestSeamTable{};
    HostTest::TearDown();
  }
  // Reads the file and not HellSave, so it shows what was really written. The checks are EXPECTs
  // because ASSERT cannot be used in a function that returns a value.
  static HellSaveRecord OnDisk() {
    std::vector<uint8_t> bytes;
    HellSaveRecord save = {};
    EXPECT_TRUE(host::ReadWholeFile("Save\\Hell.dat", &bytes));
    EXPECT_TRUE(Hell_Save_Decode(bytes.data(), bytes.size(), &save));
    return save;
  }

  // A number apart from -1, since -1 is a real answer: the player left without a stage.
  static constexpr int32_t kNoChoice = -999;
  struct Calls {
    int32_t select = 0, battle = 0, power_up = 0;
    int32_t select_stage = kNoChoice;
    bool battle_ends = false, power_up_ends = false;
  };
  static Calls calls_;
};
// A static member declared in the class still needs this one definition outside it.
HellFlowTest::Calls HellFlowTest::calls_;

TEST_F(HellFlowTest, EveryBattleCountsAndThePowerUpWritesTheSave) {
  Hell_Enter();
  EXPECT_EQ(Hell_Step(), 0);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  calls_.select_stage = 4;
  EXPECT_EQ(Hell_Step(), 0);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_BATTLE);
  EXPECT_EQ(HellCtrl.selected_stage, 4);
  // The count goes up when a battle ends, not when it starts.
  EXPECT_EQ(HellSave.battle_count, 0);
  calls_.battle_ends = true;
  EXPECT_EQ(Hell_Step(), 0);
  EXPECT_EQ(HellSave.battle_count, 1);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_POWERUP);
  // Nothing is on disk yet: the save is written once the power-up screen has ended.
  EXPECT_FALSE(host::FileExists("Save\\Hell.dat"));
  calls_.power_up_ends = true;
  EXPECT_EQ(Hell_Step(), 0);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  EXPECT_EQ(OnDisk().battle_count, 1);
  // Two calls in two steps: the step that ended the battle went on to run the power-up screen
  // once.
  EXPECT_EQ(calls_.power_up, 2);
  // A second battle counts again.
  calls_.select_stage = 0;
  Hell_Step();
  calls_.battle_ends = true;
  Hell_Step();
  EXPECT_EQ(HellSave.battle_count, 2);
  EXPECT_GT(HellCtrl.frame_counter, 0);
}

TEST_F(HellFlowTest, BattleCountsAtTheLimitsStayInRange) {
  const struct {
    // Negative counts are read as 0. At INT32_MAX one more battle must leave the count alone,
    // since adding 1 would overflow a signed integer.
    int32_t stored, read, after_a_battle;
  } cases[] = {{INT32_MIN, 0, 1}, {-1, 0, 1}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<uint8_t> bytes(HELL_SAVE_SIZE, 0);
    PutLe32(bytes.data(), static_cast<uint32_t>(c.stored));
    ASSERT_TRUE(host::WriteFileAtomic("Save\\Hell.dat", bytes.data(), bytes.size()));
    Hell_Init();
    EXPECT_EQ(HellSave.battle_count, c.read);
    // Set directly to go past the stage select; one step of the fake battle then ends it and
    // counts it.
    HellCtrl.top_state = HELL_TOP_BATTLE;
    calls_.battle_ends = true;
    Hell_Step();
    EXPECT_EQ(HellSave.battle_count, c.after_a_battle);
  }
}

TEST_F(HellFlowTest, AFailedWriteIsToldAndKeepsTheOldFile) {
  // A good file is written first, so there is something the failed writes could damage.
  ASSERT_TRUE(WriteHellSave());
  std::vector<uint8_t> before;
  ASSERT_TRUE(host::ReadWholeFile("Save\\Hell.dat", &before));
  tvo_test::BlockWrites("Save\\Hell.dat");
  // The box is shown once per run. Without this reset a write failure in an earlier test could
  // have used it up, and the reset at the end does the same for later tests.
  ResetWriteFailureReport();
  const size_t boxes = host::headless::MessageBoxes().size();
  HellSave.battle_count = 77;
  EXPECT_FALSE(WriteHellSave());
  EXPECT_FALSE(WriteHellSave());
  // The box the first time in the run, a trace after.
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find("Save\\Hell.dat"),
            std::string::npos);
  std::vector<uint8_t> after;
  ASSERT_TRUE(host::ReadWholeFile("Save\\Hell.dat", &after));
  EXPECT_EQ(after, before);
  ResetWriteFailureReport();
}

TEST_F(HellFlowTest, FullGaugesSkipThePowerUpButStillUnlockAndSave) {
  // With six full gauges the points have nowhere to go, so the fake power-up must not be called.
  // The battle raises 49 to 50, the count stage 33 waits for, and that unlock must reach the file
  // in the same step.
  for (int8_t& g : HellSave.gauges) g = 100;
  HellSave.battle_count = 49;
  ASSERT_EQ(HellSave.stage_status[33], HELL_STAGE_LOCKED);  // needs 50
  HellCtrl.top_state = HELL_TOP_BATTLE;
  calls_.battle_ends = true;
  EXPECT_EQ(Hell_Step(), 0);
  EXPECT_EQ(calls_.power_up, 0);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  const HellSaveRecord saved = OnDisk();
  EXPECT_EQ(saved.battle_count, 50);
  EXPECT_EQ(saved.stage_status[33], HELL_STAGE_NEW);
}

TEST_F(HellFlowTest, LeavingTheStageSelectEndsTheMode) {
  Hell_Enter();
  calls_.select_stage = -1;
  // Selecting -1 and ending the screen is how the mode is left, and the 2 is passed on to the
  // caller.
  EXPECT_EQ(Hell_Step(), 2);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  EXPECT_EQ(calls_.battle, 0);
  // An idle mode does nothing.
  HellCtrl.top_state = HELL_TOP_IDLE;
  EXPECT_EQ(Hell_Step(), 0);
}

}  // namespace

namespace {

// The hooks on real mecha: the kind in the mecha's record picks the factor.
class HellHookTasks : public battle_test::BattleScriptTest {};

TEST_F(HellHookTasks, TheMechaRecordDecidesWhichFactorApplies) {
  // The last argument is the mecha's kind, 0 for the player and 4 for the CPU, and the hooks read
  // it back from the task.
  TaskRecord* player = Place(0, 0, 0);
  TaskRecord* cpu = Place(1, 1, 4);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(cpu, nullptr);
  HellState = HellStateRecord{};
  const int32_t speed[4] = {128, 512, 0, 0};
  std::copy_n(speed, 4, HellState.speed_factors);
  HellState.heat_divisor = 4;
  HellState.force_factor = 3;
  BattleKind = BKIND_HELL;
  // Factors of 128 and 512 over 256 turn 1000 into 500 and 2000. Heat of 100 divided by 4 is 25
  // for the CPU, while the player's stays 100, and a force of 10 is tripled to 30.
  int32_t a = 1000, b = 1000, c = 1000, heat_cpu = 100, heat_player = 100, force = 10;
  Hell_Mod_Speed(player, 3, &a);
  Hell_Mod_Speed(cpu, 5, &b);
  Hell_Mod_Vertical(cpu, 0, &c);  // vertical factors are 0: the product is 0
  Hell_Mod_Heat(cpu, &heat_cpu);
  Hell_Mod_Heat(player, &heat_player);
  Hell_Mod_Force(cpu, &force);
  EXPECT_EQ(a, 500);
  EXPECT_EQ(b, 2000);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(heat_cpu, 25);
  EXPECT_EQ(heat_player, 100);
  EXPECT_EQ(force, 30);
  // With the same mecha and factors, the battle kind alone switches the hooks off.
  BattleKind = BKIND_SCRIPT;
  int32_t d = 1000;
  Hell_Mod_Speed(cpu, 0, &d);
  EXPECT_EQ(d, 1000);
}

}  // namespace

namespace {

// A stage whose map cannot be read: the battle ends before it begins, the
// player is told which map, and the challenge goes back to the stage select
// without counting a battle.
class HellMissingMap : public battle_test::BattleScriptTest {
 protected:
  void TearDown() override {
    HellHooks = HellHookTable{};
    HellTestSeams = HellTestSeamTable{};
    BattleScriptTest::TearDown();
  }
};

TEST_F(HellMissingMap, AStageWithoutItsMapIsNoBattle) {
  const HellStage* stage = Hell_Stage(0);
  ASSERT_NE(stage, nullptr);
  // The test depends on the map being absent, so this is checked before anything is run.
  ASSERT_FALSE(host::FileExists(std::string("Bmp\\Map\\") + stage->map + ".map"));
  HellHooks = HellHookTable{};
  HellTestSeams = HellTestSeamTable{};
  HellTestSeams.select_step = [] { return 0; };
  // The real battle step runs here, while the select is a fake that stays open, so the state can
  // be checked after the return.
  HellTestSeams.battle_step = Hell_Battle_Step;
  HellSave.battle_count = 5;
  HellCtrl.selected_stage = 0;
  HellCtrl.top_state = HELL_TOP_BATTLE;
  HellState = HellStateRecord{};
  const size_t boxes = host::headless::MessageBoxes().size();
  // Ten frames are a limit in case the battle does not give up; the loop stops as soon as the top
  // state changes.
  for (int32_t frame = 0; frame < 10 && HellCtrl.top_state == HELL_TOP_BATTLE; ++frame) Hell_Step();
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  EXPECT_EQ(HellSave.battle_count, 5);
  // Back at the start step, so the next battle begins from the beginning.
  EXPECT_EQ(HellState.step, HELL_BT_START);
  EXPECT_FALSE(Map_Is_Loaded());
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find(stage->map), std::string::npos);
}

}  // namespace
