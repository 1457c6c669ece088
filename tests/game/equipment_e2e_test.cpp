// The equipment screen of the story's battle preparation, played by
// tvo-headless from label 17 of the sample (booted through an "Update"
// archive): the preparation's game menu, its equipment command, the slash
// moved into the first slot (where it trades places with the strike), the
// part the script gave ordered for development, the way back to the menu,
// and its last command, after which the fight of label 14 starts with the
// loadout left on the screen.
//
// data/equipment_*.png are frames of it, made by this test:
//   TVO_WRITE_EXPECTED=tests/game/data build/ci/tests_game
//       --gtest_filter='SampleEquipment.*'
// and checked by eye; remake them that way when the screen's drawing
// changes on purpose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adventure/records/save_slot.h"
#include "battle/progress.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "support/test_support.h"

namespace {

using tvo_test::Mismatches;

// Keys: decide, cancel, and the pad's up, down and right.
constexpr const char* kUp = "0x48";
constexpr const char* kDown = "0x50";
constexpr const char* kRight = "0x4D";

std::string Key(int32_t frame, const std::string& key) {
  return std::to_string(frame) + " key " + key + "\n";
}

// The sample's model 0 has the strike (group 0, id 0) and the slash (group
// 1, id 3), the first two slots of every set at the start; the part given
// by item 30 is part 1 (id 193).
constexpr int16_t kStrike = 0;
constexpr int16_t kSlash = 3;
constexpr int32_t kOrderedPart = 193;
// The start loadout's other eleven ids, slots 2 to 12.
constexpr int16_t kRest[] = {12, 69, 99, 168, 6, 78, 51, 96, 102, 135, 192};

// The menu opens with the equipment command focused: decide opens the
// screen. On it slot 0 is focused: decide opens the weapon list on the
// strike, right goes to the slash, decide equips it. Down twice goes by the
// set row to the special slot: decide opens the part list, right goes to
// part 1, decide asks, decide answers yes. Cancel twice leaves the list and
// the screen. Back on the menu, up wraps to its last command, the dive.
constexpr int32_t kOpen = 110, kList = 200, kEquip = 250, kParts = 320, kAsk = 360, kYes = 400,
                  kLeaveList = 440, kLeave = 470, kDive = 625;
const std::string kInput = Key(kOpen, "Z") + Key(kList, "Z") + Key(230, kRight) + Key(kEquip, "Z") +
                           Key(300, kDown) + Key(310, kDown) + Key(kParts, "Z") + Key(345, kRight) +
                           Key(kAsk, "Z") + Key(kYes, "Z") + Key(kLeaveList, "X") +
                           Key(kLeave, "X") + Key(610, kUp) + Key(kDive, "Z");

// The frames looked at: the screen with its top panel in place, the two
// slots traded, the question over the part's empty description, the part
// list with the ordered part marked, the menu back and the fight.
constexpr int32_t kShown = 190, kSwapped = 290, kAsking = 395, kOrdered = 430, kBack = 600,
                  kFight = 700;

class SampleEquipment : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, 17), 0);
  }

  void Play(int32_t frames, const std::string& input, const std::vector<int32_t>& captures) {
    ASSERT_TRUE(Plays(BattleRun("run", frames, input, captures)));
  }

  // The trace lines that give a fight's loadout.
  std::vector<std::string> LoadoutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Trace());
    for (std::string line; std::getline(in, line);) {
      if (line.find("装備技") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  int32_t FirstBattleFrame() const {
    std::ifstream in(Path("run.hash"));
    int32_t frame = -1;
    std::string hash;
    return in >> frame >> hash ? frame : -1;
  }

  // Save slot `slot`'s file with its first progress block decoded.
  bool ReadSlot(int32_t slot, SaveSlotBlocks* blocks, PlayerProgress* progress) const {
    return tvo_test::ReadSaveSlotProgress(game_, slot, blocks, progress);
  }
};

void ExpectLoadout(const WazaLoadout& set, int16_t slot0, int16_t slot1) {
  EXPECT_EQ(set.slots[0], slot0);
  EXPECT_EQ(set.slots[1], slot1);
  for (int32_t s = 2; s < WAZA_LOADOUT_SLOTS; ++s) EXPECT_EQ(set.slots[s], kRest[s - 2]) << s;
}

TEST_F(SampleEquipment, TheLoadoutAndTheOrderLeftOnTheScreenGoIntoTheCheckpointsAndTheFight) {
  Play(kFight + 1, kInput, {kShown, kSwapped, kAsking, kOrdered, kBack, kFight});
  ExpectFrame(kShown, "equipment_top_panel");
  ExpectFrame(kSwapped, "equipment_slots_traded");
  ExpectFrame(kAsking, "equipment_development_question");
  ExpectFrame(kOrdered, "equipment_part_ordered");
  EXPECT_GT(Mismatches(Shown(kBack), Shown(kShown), 8), 10000)
      << "the screen has gone and the menu is back";

  // The dive starts the fight with the traded slots.
  EXPECT_GT(FirstBattleFrame(), kDive);
  EXPECT_LT(FirstBattleFrame(), kFight);
  const std::vector<std::string> lines = LoadoutLines();
  ASSERT_EQ(lines.size(), 1u) << Trace();
  EXPECT_NE(lines[0].find("No. 0］3 0 12 69 99 168 6 78 51 96 102 135 192"), std::string::npos)
      << lines[0];

  // The preparation's checkpoint has the new loadout in its progress block
  // and the story as it stood when the preparation began, before the order.
  SaveSlotBlocks blocks;
  PlayerProgress progress{};
  ASSERT_TRUE(ReadSlot(SLOT_CHECKPOINT, &blocks, &progress));
  EXPECT_EQ(progress.current_loadout, 0);
  ExpectLoadout(progress.loadouts[0], kSlash, kStrike);
  for (int32_t set = 1; set < WAZA_LOADOUTS; ++set) {
    SCOPED_TRACE(set);
    ExpectLoadout(progress.loadouts[set], kStrike, kSlash);
  }
  EXPECT_EQ(blocks.record.pending_development, -1);

  // The fight's own save, made as it starts, has both.
  ASSERT_TRUE(ReadSlot(SLOT_BEFORE_FIGHT, &blocks, &progress));
  ExpectLoadout(progress.loadouts[0], kSlash, kStrike);
  EXPECT_EQ(blocks.record.pending_development, kOrderedPart);
  EXPECT_EQ(progress.waza[kOrderedPart].status, WAZA_ST_NONE)
      << "an ordered part stays undeveloped until the script completes it";
  EXPECT_EQ(progress.waza[kSlash].status, WAZA_ST_OWNED);
}

// Leaving the screen at once keeps the start loadout: the fight's trace
// gives the ids every set starts with, and nothing is ordered.
TEST_F(SampleEquipment, LeavingTheScreenUntouchedKeepsTheStartLoadout) {
  const std::string input = Key(kOpen, "Z") + Key(kList, "X") + Key(340, kUp) + Key(355, "Z");
  Play(480, input, {});
  const std::vector<std::string> lines = LoadoutLines();
  ASSERT_EQ(lines.size(), 1u) << Trace();
  EXPECT_NE(lines[0].find("No. 0］0 3 12 69 99 168 6 78 51 96 102 135 192"), std::string::npos)
      << lines[0];
  SaveSlotBlocks blocks;
  PlayerProgress progress{};
  ASSERT_TRUE(ReadSlot(SLOT_BEFORE_FIGHT, &blocks, &progress));
  ExpectLoadout(progress.loadouts[0], kStrike, kSlash);
  EXPECT_EQ(blocks.record.pending_development, -1);
}

}  // namespace
