// A survival run of the sample game kept as a replay and watched again, by
// tvo-headless from the title as a player would: two waves won, the run
// ended on the skill-up screen, its result placed in a ranking that already
// holds results above and below it, and the run kept in the replay menu's
// first slot. Fresh processes on the same folder then play the kept run
// back through the survival menu's replay entry, from the first wave and
// from the second: the battle hash of every frame is the recording's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/headless_run.h"
#include "game/survival_run.h"
#include "host/files.h"

namespace {

using tvo_test::HashLine;
using tvo_test::HashRuns;
using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;

using tvo_test::kToSurvivalMenu;

// The recording: the menu's start entry; the player walks up to each
// wave's enemy (waves 0 and 1 are up from frames 419 and 797) and strikes
// until both are won; on the skill-up screen after wave 1 Escape opens the
// quit box and a decide ends the run. The ranking comes up with the result
// (waits for a skip from its 72nd frame), then the replay menu in its
// saving mode, whose first row takes the run.
std::string RecordInput() {
  std::string s = kToSurvivalMenu;
  s += "400 key Z\n500 keydown 0x4D\n560 keyup 0x4D\n878 keydown 0x4D\n938 keyup 0x4D\n";
  for (int32_t f = 566; f <= 1100; f += 12) s += std::to_string(f) + " key Z\n";
  s += "1150 key ESCAPE\n1180 key Z\n1330 key Z\n1380 key Z\n1400 key Z\n";
  return s;
}
constexpr int32_t kRecordFrames = 1410;
constexpr int32_t kRankingShown = 1328;

// The playbacks' lengths: to just past the end of wave 1.
constexpr int32_t kFirstFrames = 1180;
constexpr int32_t kLaterFrames = 870;

// The playback: the survival menu's replay entry (five rows down), the
// kept replay's row, and the start wave chosen on the selector (up once
// more for each wave later) before the yes.
std::string PlaybackInput(int32_t later_waves) {
  std::string s = kToSurvivalMenu;
  for (int32_t i = 0; i < 5; ++i) s += std::to_string(400 + 5 * i) + " key 0x50\n";
  s += "430 key Z\n480 key Z\n";
  for (int32_t i = 0; i < later_waves; ++i) s += std::to_string(520 + 5 * i) + " key 0x48\n";
  s += std::to_string(535 + 5 * later_waves) + " key Z\n";
  return s;
}

struct RankingEntry {
  int32_t score, year, month, day, hour, minute, second;
};

class WaveReplayEndToEnd : public tvo_test::SurvivalRunTest {
 protected:
  // The ranking file made by the tool from its text form.
  void SeedRanking(const std::vector<RankingEntry>& entries) {
    std::string text;
    for (const RankingEntry& e : entries) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "entry\n  score %d\n  year %d\n  month %d\n  day %d\n  hour %d\n  minute %d\n"
                    "  second %d\n",
                    e.score, e.year, e.month, e.day, e.hour, e.minute, e.second);
      text += line;
    }
    std::ofstream(Path("ranking.txt")) << text;
    ASSERT_EQ(Shell(Quote(TVO_BINARY_DIR "/tvo-ranking") + " build " + Quote(Path("ranking.txt")) +
                    " -o " + Quote(game_ + "/Save/Ranking.dat")),
              0);
  }

  // The ranking file read back by the tool.
  std::vector<RankingEntry> ReadRanking() {
    const std::string out = Path("ranking-dump.txt");
    EXPECT_EQ(Shell(Quote(TVO_BINARY_DIR "/tvo-ranking") + " dump " +
                    Quote(game_ + "/Save/Ranking.dat") + " > " + Quote(out)),
              0);
    std::vector<RankingEntry> entries;
    std::ifstream in(out);
    std::string word;
    int32_t value = 0;
    while (in >> word) {
      if (word == "entry") {
        entries.push_back({});
        continue;
      }
      if (!(in >> value) || entries.empty()) break;
      RankingEntry& e = entries.back();
      int32_t* fields[] = {&e.score, &e.year, &e.month, &e.day, &e.hour, &e.minute, &e.second};
      const char* names[] = {"score", "year", "month", "day", "hour", "minute", "second"};
      for (int i = 0; i < 7; ++i) {
        if (word == names[i]) *fields[i] = value;
      }
    }
    return entries;
  }
};

// The units digit that row `row` of the ranking screen shows, read against
// the digit cells of the sample's ranking picture: the row's plate under
// it, as the tens place of a one-digit score shows it, plus the cell. The
// digit that matches best, or -1 when none does.
int32_t ShownDigit(const tvo_test::Image& shown, const tvo_test::Image& cells, int32_t row) {
  const int32_t x = 270 + 171 + 56, y = 44 * row + 42 + 11 + 13;
  if (shown.w < x + 16 || shown.h < y + 12 || cells.h < 136) return -1;
  const uint8_t* plate = shown.At(x - 8, y + 6);
  int32_t best = -1, best_misses = 16 * 12 / 10;
  for (int32_t d = 0; d < 10; ++d) {
    int32_t misses = 0;
    for (int32_t j = 0; j < 12; ++j) {
      for (int32_t i = 0; i < 16; ++i) {
        const uint8_t* p = shown.At(x + i, y + j);
        const uint8_t* c = cells.At(16 * d + i, 124 + j);
        for (int k = 0; k < 3; ++k) {
          if (std::abs(std::min(255, plate[k] + c[k]) - p[k]) > 24) {
            ++misses;
            break;
          }
        }
      }
    }
    if (misses < best_misses) best = d, best_misses = misses;
  }
  return best;
}

// The frames of two runs of one wave, each from its own first frame, until
// the shorter ends: the same hash in every one.
void ExpectSameFrames(const std::vector<HashLine>& recorded, size_t recorded_from,
                      const std::vector<HashLine>& played, size_t count, const char* what) {
  ASSERT_LE(recorded_from + count, recorded.size()) << what;
  ASSERT_LE(count, played.size()) << what;
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(played[i].hash, recorded[recorded_from + i].hash)
        << what << ": frame " << i << " of the wave (played " << played[i].frame << ", recorded "
        << recorded[recorded_from + i].frame << ")";
  }
}

TEST_F(WaveReplayEndToEnd, AKeptRunPlaysBackFrameForFrameAndItsResultTakesItsPlaceInTheRanking) {
  // Results above and below the run's: it reaches wave 3 (two won, the
  // third to come when it ended) and belongs between the 5 and the 2.
  const std::vector<RankingEntry> seeded = {
      {9, 2025, 1, 2, 3, 4, 5},      {7, 2025, 2, 3, 4, 5, 6},    {5, 2025, 3, 4, 5, 6, 7},
      {2, 2025, 4, 5, 6, 7, 8},      {1, 2025, 5, 6, 7, 8, 9},    {1, 2025, 6, 7, 8, 9, 10},
      {1, 2025, 7, 8, 9, 10, 11},    {1, 2025, 8, 9, 10, 11, 12}, {1, 2025, 9, 10, 11, 12, 13},
      {1, 2025, 10, 11, 12, 13, 14},
  };
  SeedRanking(seeded);

  ASSERT_EQ(Play("record", kRecordFrames, RecordInput(), {kRankingShown}), 0) << Trace("record");
  const auto recorded = HashRuns(Path("record.hash"));
  // Waves 0 and 1 fought and won, then the two frames in which the mode
  // comes back from the skill-up screen and ends the run.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].front().frame, 419);
  EXPECT_EQ(recorded[2].size(), 2u) << "the run ends without another wave";

  // The ranking: the new result at row 3 with today's date, the rows from
  // there one down and the last one dropped.
  const std::vector<RankingEntry> ranking = ReadRanking();
  ASSERT_EQ(ranking.size(), 10u);
  for (size_t row = 0; row < 3; ++row) EXPECT_EQ(ranking[row].score, seeded[row].score) << row;
  EXPECT_EQ(ranking[3].score, 3);
  EXPECT_GE(ranking[3].year, 2000);
  EXPECT_GE(ranking[3].month, 1);
  for (size_t row = 4; row < 10; ++row) {
    EXPECT_EQ(ranking[row].score, seeded[row - 1].score) << row;
    EXPECT_EQ(ranking[row].month, seeded[row - 1].month) << row;
  }

  // On the screen, once the new row has settled: the scores best first,
  // the new one in its place.
  const tvo_test::Image shown = Shown("record", kRankingShown);
  const tvo_test::Image cells = tvo_test::Load(TVO_SOURCE_DIR "/sample/media/ranking.png");
  const int32_t shown_scores[] = {9, 7, 5, 3, 2, 1, 1};
  for (int32_t row = 0; row < 7; ++row) {
    EXPECT_EQ(ShownDigit(shown, cells, row), shown_scores[row]) << "row " << row;
  }

  // The run kept in slot 1, as far as it went.
  ASSERT_TRUE(host::FileExists(game_ + "/Replay/Replay001.dat"));
  const std::string dump = Path("replay.txt");
  ASSERT_EQ(Shell(Quote(TVO_BINARY_DIR "/tvo-replay") + " dump " +
                  Quote(game_ + "/Replay/Replay001.dat") + " > " + Quote(dump)),
            0);
  EXPECT_NE(ReadText(dump).find("wave_reached 2\n"), std::string::npos) << ReadText(dump);

  // Two playbacks, each a fresh process on the folder as the run left it
  // (the second on a copy, so that both can run at once): from the first
  // wave and from the second, chosen on the stage selector.
  const std::string copy = dir_ + "/game-copy";
  ASSERT_EQ(Shell("cp -R " + Quote(game_) + " " + Quote(copy)), 0);
  const std::string first_command = Command(Survival("first", kFirstFrames, PlaybackInput(0)));
  const std::string later_command =
      Command(Survival("later", kLaterFrames, PlaybackInput(1), {}, copy));
  ASSERT_EQ(Shell("(" + first_command + "; echo $? > " + Quote(Path("first.status")) + ") & (" +
                  later_command + "; echo $? > " + Quote(Path("later.status")) + ") & wait"),
            0);
  ASSERT_EQ(ReadText(Path("first.status")), "0\n") << Trace("first");
  ASSERT_EQ(ReadText(Path("later.status")), "0\n") << Trace("later");

  // From the first wave: both waves again, each frame as recorded. A wave
  // is aligned on its own frames, counted from the first frame the mode
  // steps for it; the process frames differ, the menus before taking
  // their own time.
  const auto first = HashRuns(Path("first.hash"));
  ASSERT_GE(first.size(), 2u);
  for (size_t w = 0; w < 2; ++w) {
    EXPECT_EQ(first[w].size(), recorded[w].size()) << "wave " << w;
    ExpectSameFrames(recorded[w], 0, first[w], recorded[w].size(), w == 0 ? "wave 0" : "wave 1");
  }

  // From the second wave: wave 1 again from its set-up to its end. The
  // run's frames of that wave begin with the one in which the mode came
  // back from the skill-up step, before the set-up; a playback sets up in
  // its first frame, here one of the other parity than the run's.
  const auto later = HashRuns(Path("later.hash"));
  ASSERT_GE(later.size(), 2u) << "wave 1 is won and the next set up";
  EXPECT_NE(later[0].front().frame % 2, recorded[1][1].frame % 2);
  EXPECT_EQ(later[0].size(), recorded[1].size() - 1);
  ExpectSameFrames(recorded[1], 1, later[0], recorded[1].size() - 1, "wave 1 from its set-up");
}

}  // namespace
