// The sample's story around its battle, played by tvo-headless from labels
// booted through an "Update" archive:
// - label 15, the fight won and settled on the skill-up screen: main mode 6
//   with the screen over the dimmed battle picture, a confirm that closes
//   it, the message, and the next fight, whose checkpoint
//   ("Save\Save999.dat") holds the progress the skill-up settled;
// - label 16, the battle preparation menu: its command list, a practice
//   fight, the mecha list, and the start command that lets the script run
//   on into the fight and past it.
//
// data/skill_up_*.png and data/prepare_*.png are frames of the two, made by
// this test:
//   TVO_WRITE_EXPECTED=tests/game/data build/ci/tests_game
//       --gtest_filter='SampleStoryBattle.*'
// and checked by eye; remake them that way when the screen's drawing
// changes on purpose.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adventure/records/save_slot.h"
#include "battle/progress.h"
#include "battle/progress_layout.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "support/test_support.h"

namespace {

using tvo_test::Image;
using tvo_test::Mismatches;

// The player walks right up to the enemy and strikes every 12 frames until
// frame `until`.
std::string FightInput(int32_t until) {
  std::string s = "40 keydown 0x4D\n48 keyup 0x4D\n";
  for (int32_t f = 55; f < until; f += 12) s += std::to_string(f) + " key Z\n";
  return s;
}

struct HashLine {
  int32_t frame;
  std::string hash;
};

class SampleStoryBattle : public tvo_test::SampleRunTest {
 protected:
  void Play(const std::string& name, int32_t frames, const std::string& input,
            const std::vector<int32_t>& captures = {}) {
    ASSERT_TRUE(Plays(BattleRun(name, frames, input, captures)));
    hashes_.clear();
    std::ifstream in(Path(name + ".hash"));
    HashLine line;
    while (in >> line.frame >> line.hash) hashes_.push_back(line);
  }
  // The first and last battle frames of the first fight, and the first of
  // the next one (-1 when it did not start).
  void Fights(int32_t* start, int32_t* end, int32_t* next) const {
    *start = *end = *next = -1;
    for (size_t i = 0; i < hashes_.size(); ++i) {
      if (i == 0) *start = hashes_[i].frame;
      if (i > 0 && hashes_[i].frame != hashes_[i - 1].frame + 1) {
        *next = hashes_[i].frame;
        break;
      }
      *end = hashes_[i].frame;
    }
  }

  // Technique group 0's record in the progress block of the checkpoint.
  WazaProgress CheckpointStrike() const {
    SaveSlotBlocks blocks;
    PlayerProgress progress{};
    EXPECT_TRUE(tvo_test::ReadSaveSlotProgress(game_, SLOT_BEFORE_FIGHT, &blocks, &progress));
    return progress.waza[0];
  }

  std::vector<HashLine> hashes_;
};

TEST_F(SampleStoryBattle, AWonFightIsSettledOnTheScreenAndTheNextCheckpointHoldsIt) {
  ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, 15), 0);
  // Striking on until the enemy is down: the fight's length.
  Play("measure", 1500, FightInput(1500));
  int32_t start = 0, end = 0, next = 0;
  Fights(&start, &end, &next);
  ASSERT_GT(start, 0);
  ASSERT_LT(end, 1400) << "the enemy is knocked out";

  // The strikes stop with the fight; the screen builds with no input, a
  // decide press closes it, another one ends the message and the next
  // fight starts.
  const int32_t closing = end + 150;
  const std::string input = FightInput(end + 1) + std::to_string(closing) + " key Z\n" +
                            std::to_string(closing + 60) + " key Z\n";
  const std::vector<int32_t> looks = {end + 12, end + 60, closing - 1, closing + 40};
  Play("won", closing + 200, input, looks);
  int32_t won_start = 0, won_end = 0;
  Fights(&won_start, &won_end, &next);
  EXPECT_EQ(won_start, start);
  EXPECT_EQ(won_end, end);
  ASSERT_GT(next, closing) << "the next fight starts after the screen and the message";

  // The screen's parts slide in, then stand still until the confirm.
  ExpectFrame(end + 12, "skill_up_building");
  ExpectFrame(end + 60, "skill_up_built");
  EXPECT_EQ(Mismatches(Shown(end + 60), Shown(closing - 1), 0), 0)
      << "nothing moves while the screen waits";
  EXPECT_GT(Mismatches(Shown(closing - 1), Shown(closing + 40), 8), 1000)
      << "the screen has gone after the confirm";

  // The fight's strikes brought 20 or 21 points (their uses' experience and
  // damage / 19) and a story fight keeps half; the other loadout slots
  // settle nothing: the slash was not used, the rest name techniques the
  // sample's model lacks.
  const WazaProgress strike = CheckpointStrike();
  EXPECT_EQ(strike.level, 0);
  EXPECT_EQ(strike.exp, 10);
  EXPECT_GT(strike.use_count, 0);
  EXPECT_EQ(strike.cost_reduction, 0) << "the sample's strike has no heat cost to reduce";
}

// The preparation menu's keys: down the command list, decide, cancel, the
// jump to its last command ("戦闘開始") and Escape, which ends a practice.
constexpr const char* kDown = "0x50";
constexpr const char* kJump = "0x4D";
constexpr const char* kEscape = "0x01";

std::string Key(int32_t frame, const std::string& key) {
  return std::to_string(frame) + " key " + key + "\n";
}

TEST_F(SampleStoryBattle, TheBattleIsEnteredThroughThePreparationMenu) {
  ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, 16), 0);
  // "練習" (row 1) for four seconds, Escape; the list opens again on its
  // first row: three rows down to "情報", the mecha list, cancel; then the
  // jump to "戦闘開始" and decide.
  const std::string menu = Key(60, kDown) + Key(70, "Z") + Key(200, kEscape) + Key(280, kDown) +
                           Key(290, kDown) + Key(300, kDown) + Key(310, "Z") + Key(380, "X") +
                           Key(420, kJump) + Key(430, "Z");
  const std::vector<int32_t> looks = {50, 190, 230, 350, 415};
  Play("menu", 440, menu, looks);
  EXPECT_TRUE(hashes_.empty()) << "neither the practice nor the menu is a story battle frame";
  ExpectFrame(50, "prepare_commands");
  ExpectFrame(190, "prepare_practice");
  ExpectFrame(230, "prepare_after_practice");
  ExpectFrame(350, "prepare_meka_list");
  EXPECT_EQ(Mismatches(Shown(50), Shown(415), 0), 0)
      << "the command list is back as it first opened";

  // The start command hands back to the script, which sets up the fight of
  // label 14; the player walks up and strikes until the enemy is down, and
  // the script goes on to the message after the fight.
  const int32_t fight = 449;
  auto strikes = [&](int32_t until) {
    std::string s = menu + std::to_string(fight + 2) + " keydown 0x4D\n" +
                    std::to_string(fight + 10) + " keyup 0x4D\n";
    for (int32_t f = fight + 17; f < until; f += 12) s += Key(f, "Z");
    return s;
  };
  Play("fight", 2000, strikes(2000));
  int32_t start = 0, end = 0, next = 0;
  Fights(&start, &end, &next);
  EXPECT_EQ(start, fight) << "the fight starts right after the menu";
  ASSERT_GT(end, start);
  ASSERT_LT(end, 1900) << "the enemy is knocked out";
  EXPECT_EQ(next, -1);
  EXPECT_TRUE(host::FileExists(game_ + "/Save/Save999.dat")) << "the fight's checkpoint";
  // The message after the fight, which the strikes after it do not end at
  // once, in the window at the bottom.
  Play("won", end + 41, strikes(end + 1), {end, end + 40});
  const tvo_test::Box window = {40, 340, 560, 120};
  EXPECT_GT(
      Mismatches(tvo_test::Crop(Shown(end), window), tvo_test::Crop(Shown(end + 40), window), 8),
      50)
      << "the message window after the fight";
}

}  // namespace
