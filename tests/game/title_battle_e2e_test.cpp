// The sample's battle reached from the title as a player reaches it, played
// by tvo-headless on the folder tvo-sample makes: a new game, the first pass
// with its third answer, the passage into the second chapter and its
// database terminal (as the database test plays them), then the sortie: the
// alarm in the classroom, the battle preparation menu, whose start command
// begins the fight; the fight won by walking up to the enemy and striking,
// the win settled on the skill-up screen, the message, the same fight again
// (its checkpoint holding what was settled), won as well, its message and
// the title menu once more.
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

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::kScene;
using tvo_test::Load;
using tvo_test::Mismatches;

const std::string kSource = TVO_SOURCE_DIR;

std::string Key(int32_t frame, const std::string& key) {
  return std::to_string(frame) + " key " + key + "\n";
}

// The route's frames up to the fight; they follow from the scenario alone.
enum : int32_t {
  kTerminalClosed = kScene + 1150,
  kAlarm = kTerminalClosed + 35,  // the alarm's message shown
  kAlarmClick = kAlarm + 20,      // ends it, the pointer moved to the corner
  kMenuUp = kAlarmClick + 70,     // the preparation menu's command list
  kJump = kMenuUp + 10,           // to "戦闘開始"
  kStart = kJump + 10,            // decided
  kFight = kStart + 19,           // the fight's first battle frame
  // The fight's frames under the strikes below: the enemy is down in its
  // last (the story battle test measures the same fight from label 16).
  kFightFrames = 113,
  // After a won fight: the skill-up screen's confirm and the message's
  // click; the next fight starts 35 frames after that.
  kConfirmAfter = 150,
  kMessageAfter = kConfirmAfter + 60,
  kNextFightAfter = kMessageAfter + 35,
  kTitleAfter = kMessageAfter + 90,  // the title menu after the last message
};

// The terminal read as the database test reads it: down to the second
// entry, decide, and decide again on its page, which closes it.
const std::string kTerminal =
    Key(kScene + 760, "0x50") + Key(kScene + 770, "Z") + Key(kScene + 1100, "Z");
const std::string kSortie =
    std::to_string(kAlarmClick) + " click left 0 0\n" + Key(kJump, "0x4D") + Key(kStart, "Z");

// The player walks right up to the enemy and strikes every 12 frames until
// frame `until`, in the fight starting at `fight`.
std::string Strikes(int32_t fight, int32_t until) {
  std::string s =
      std::to_string(fight + 2) + " keydown 0x4D\n" + std::to_string(fight + 10) + " keyup 0x4D\n";
  for (int32_t f = fight + 17; f < until; f += 12) s += Key(f, "Z");
  return s;
}

struct Fight {
  int32_t start, end;  // first and last battle frames
};

// Where the title test crops the title menu's entries and its logo.
constexpr Box kTitleEntries = {0, 16, 200, 280};
constexpr Box kTitleLogo = {100, 340, 440, 140};
constexpr Box kWindow = {40, 340, 560, 120};
// The skill-up screen's rows, above the fight's field.
constexpr Box kSkillUpRows = {0, 0, 640, 150};

class SampleTitleBattle : public tvo_test::SampleRunTest {
 protected:
  void Play(const std::string& name, int32_t frames, const std::string& input,
            const std::vector<int32_t>& captures = {}) {
    ASSERT_TRUE(Plays(
        BattleRun(name, frames,
                  tvo_test::WithNewGame(tvo_test::FirstPassStaying() + kTerminal + kSortie + input),
                  captures)));
    fights_.clear();
    std::ifstream in(Path(name + ".hash"));
    int32_t frame = 0;
    std::string hash;
    while (in >> frame >> hash) {
      if (fights_.empty() || frame != fights_.back().end + 1) fights_.push_back({frame, frame});
      fights_.back().end = frame;
    }
    trace_ = Trace();
  }
  // The frame against tests/game/data/NAME.png, made by the story battle
  // test from the fights it boots into.
  // Only `box` is compared: the skill-up screen stands over the last frame
  // of a fight, whose AI moves by the game's random draws, which differ
  // between the two ways into it.
  void ExpectLike(int32_t f, const std::string& name, Box box = {0, 0, 640, 480}) const {
    const Image expected = Load(kSource + "/tests/game/data/" + name + ".png");
    EXPECT_EQ(Mismatches(Crop(Shown(f), box), Crop(expected, box), 8), 0)
        << name << " at frame " << f;
  }
  // Technique group 0's record in the progress block of the checkpoint.
  WazaProgress CheckpointStrike() const {
    SaveSlotBlocks blocks;
    PlayerProgress progress{};
    EXPECT_TRUE(tvo_test::ReadSaveSlotProgress(game_, SLOT_BEFORE_FIGHT, &blocks, &progress));
    return progress.waza[0];
  }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (size_t at = trace_.find(line); at != std::string::npos; at = trace_.find(line, at + 1))
      ++n;
    return n;
  }

  std::string trace_;
  std::vector<Fight> fights_;
};

TEST_F(SampleTitleBattle, TheSortieIsPreparedFoughtSettledAndEndsOnTheTitle) {
  // The strikes stop with the fight; the skill-up screen builds with no
  // input and a decide closes it, another ends the message. The next fight
  // is the same one with the same input, which wins it in as many frames.
  const int32_t end = kFight + kFightFrames - 1;
  const int32_t next = end + kNextFightAfter;
  const int32_t next_end = next + kFightFrames - 1;
  const int32_t title = next_end + kTitleAfter;
  const std::string input = Strikes(kFight, end + 1) + Key(end + kConfirmAfter, "Z") +
                            Key(end + kMessageAfter, "Z") + Strikes(next, next_end + 1) +
                            Key(next_end + kMessageAfter, "Z");
  const int32_t message = end + kConfirmAfter + 40;
  const int32_t last_message = next_end + kMessageAfter - 1;
  Play("route", title + 1, input,
       {kTerminalClosed, kAlarm, kMenuUp, end + 12, end + 60, message, last_message, title});
  ASSERT_FALSE(fights_.empty()) << "no fight after the preparation menu";
  EXPECT_EQ(fights_[0].start, kFight) << "the fight starts right after the menu's start command";
  ASSERT_EQ(fights_[0].end, end) << "the enemy is knocked out (when the sample's fight changes, "
                                    "kFightFrames is the number of its frames in this run)";
  ASSERT_EQ(fights_.size(), 2u) << "the settled win's fight comes again, then the title";
  EXPECT_EQ(fights_[1].start, next) << "after the screen and the message";
  EXPECT_EQ(fights_[1].end, next_end);

  // The choice of the first chapter, the practice opponent the preparation
  // menu loads, then each fight's two models loaded and let go again.
  EXPECT_NE(trace_.find("変数100に2"), std::string::npos) << trace_;
  // (A load line names the model and its technique count, a release line
  // only the model.)
  const std::string target = "［メカNo.14:TARGET:";
  const std::string player = "［メカNo. 0:VANGUARD:";
  EXPECT_EQ(Count(target), 1u);
  EXPECT_EQ(Count(player), 2u);
  EXPECT_EQ(Count("［メカNo. 0:VANGUARD］"), 2u);
  EXPECT_EQ(Count("［メカNo. 1:RAIDER:"), 2u);
  EXPECT_EQ(Count("［メカNo. 1:RAIDER］"), 2u);
  EXPECT_LT(trace_.find(target), trace_.find(player));

  // The alarm's message types into the empty window the terminal left.
  EXPECT_GT(Mismatches(Crop(Shown(kTerminalClosed), kWindow), Crop(Shown(kAlarm), kWindow), 8),
            200);
  // The menu, the screen building and built: as the story battle test has
  // them from the labels it boots.
  ExpectLike(kMenuUp, "prepare_commands");
  ExpectLike(end + 12, "skill_up_building", kSkillUpRows);
  ExpectLike(end + 60, "skill_up_built", kSkillUpRows);
  EXPECT_GT(Mismatches(Crop(Shown(end + 60), kWindow), Crop(Shown(message), kWindow), 8), 1000)
      << "the win's message after the screen";
  EXPECT_GT(Mismatches(Crop(Shown(last_message), kWindow), Crop(Shown(title), kWindow), 8), 1000)
      << "the last message";

  const Image menu = Load(kSource + "/tests/game/data/e2e_title_window.png");
  const Image shown = Shown(title);
  EXPECT_EQ(Mismatches(Crop(shown, kTitleEntries), Crop(menu, kTitleEntries), 8), 0)
      << "the title menu again";
  EXPECT_EQ(Mismatches(Crop(shown, kTitleLogo), Crop(menu, kTitleLogo), 8), 0);

  // The second fight's checkpoint holds the first one's settled strikes:
  // half their points, as the story battle test finds from label 15.
  const WazaProgress strike = CheckpointStrike();
  EXPECT_EQ(strike.exp, 10);
  EXPECT_GT(strike.use_count, 0);
}

}  // namespace
