// The tour of the sample game: every mode and screen reached from the
// title, as sample/tour.txt plays them with tvo-headless, each frame shown
// compared with its picture in docs/screens/. A screen that goes blank,
// smears or loses its pictures fails here; a run that traces a missing file
// or a character its fonts lack fails too.
//
// The pictures are taken again (after a change meant to alter what a screen
// shows) with
//   scripts/tour
// which runs these tests with TVO_WRITE_EXPECTED=docs/screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "game/sample_left_out.h"
#include "game/sample_run_fixture.h"
#include "support/test_support.h"

namespace {

using tvo_test::Image;
using tvo_test::Load;
using tvo_test::Mismatches;
using tvo_test::Quote;

const std::string kTourFile = TVO_SOURCE_DIR "/sample/tour.txt";
const std::string kScreens = TVO_SOURCE_DIR "/docs/screens/";

struct Shot {
  int32_t frame;
  std::string name;
  tvo_test::Box mask{0, 0, 0, 0};  // left out of the comparison (a date of the clock)
};

// One run of tvo-headless: the input played and the frames kept.
struct TourRun {
  std::string input;  // tvo-headless input lines
  std::vector<Shot> shots;
  int32_t frames = 0;
};

// One route of the tour: a fresh sample folder, the settings it starts
// with, and its runs in turn on that folder (a save made by one is there
// for the next).
struct Route {
  std::string name;
  int32_t boot_label = -1;
  bool unlock = false;                // the title's survival and challenge entries open
  std::vector<std::string> settings;  // "WORD ARGS..." lines, see ApplySetting
  std::vector<TourRun> runs;
};

// The tour file: `route NAME` starts a route; within it `boot LABEL`,
// `setting ...`, `new-game` (the title's decide press at the new game's
// frame), `at FRAME EVENT...` (an input line), `shot FRAME NAME [X Y W H]`
// (with a box left out of the comparison),
// `frames N` (defaults to the last shot + 1) and `then` (a next run on the
// same folder), `unlock` (the sample made with its survival and challenge
// entries open). `#` starts a comment.
std::vector<Route> ReadTour() {
  std::vector<Route> routes;
  std::ifstream in(kTourFile);
  std::string line;
  while (std::getline(in, line)) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "route") {
      routes.emplace_back();
      words >> routes.back().name;
      routes.back().runs.emplace_back();
      continue;
    }
    if (routes.empty()) continue;
    Route& route = routes.back();
    TourRun& r = route.runs.back();
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (word == "boot") {
      route.boot_label = std::atoi(rest.c_str());
    } else if (word == "setting") {
      route.settings.push_back(rest);
    } else if (word == "unlock") {
      route.unlock = true;
    } else if (word == "then") {
      route.runs.emplace_back();
    } else if (word == "new-game") {
      r.input += std::to_string(tvo_test::kNewGameFrame) + " key Z\n";
    } else if (word == "at") {
      r.input += rest + "\n";
    } else if (word == "shot") {
      Shot s;
      std::istringstream(rest) >> s.frame >> s.name >> s.mask.x >> s.mask.y >> s.mask.w >> s.mask.h;
      r.shots.push_back(s);
      r.frames = std::max(r.frames, s.frame + 1);
    } else if (word == "frames") {
      r.frames = std::atoi(rest.c_str());
    }
  }
  return routes;
}

// A settings line: `unread-skip` (skipping allowed on unread text),
// `item N` (item N owned), `cg-seen E V`, `scene-seen N` (scene node N
// finished), `bgm-heard N`, `switch N` (item switch N on).
void ApplySetting(const std::string& line, SystemData* sd) {
  std::istringstream words(line);
  std::string word;
  int32_t a = 0, b = 0;
  words >> word >> a >> b;
  if (word == "unread-skip") {
    sd->skip_read_only = 0;
  } else if (word == "item") {
    sd->item_obtained[a] = 1;
  } else if (word == "cg-seen") {
    sd->cg_seen[a][b] = 1;
  } else if (word == "scene-seen") {
    sd->scene_records[a][2] = 1;
  } else if (word == "switch") {
    sd->item_switches[a] = 1;
  } else if (word == "bgm-heard") {
    sd->bgm_heard[a] = 1;
  } else {
    ADD_FAILURE() << "unknown setting: " << line;
  }
}

// Trace lines that tell of a file the game looked for and did not find,
// or of a character no font holds.
bool TellsOfSomethingMissing(const std::string& trace, std::string* line_out) {
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    for (const char* mark : {"Open Error", "missing", "not found", "no glyph"}) {
      if (line.find(mark) != std::string::npos) {
        *line_out = line;
        return true;
      }
    }
  }
  return false;
}

// What a run looked for and did not find (tvo-headless --missing), less the
// files the sample leaves out on purpose and the game's own saves: one line
// per file or glyph, empty when nothing was missing.
std::string MissingBeyondLeftOut(const std::string& listing) {
  // Game paths match without regard to letter case.
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  static const std::set<std::string> left_out = [&] {
    std::set<std::string> names;
    for (const std::string& n : tvo_test::SampleLeftOutFiles()) names.insert(lower(n));
    return names;
  }();
  std::istringstream lines(listing);
  std::string line, out;
  while (std::getline(lines, line)) {
    if (line.rfind("file ", 0) == 0) {
      std::string name = line.substr(5);
      // Battle data is opened by its host path: the game folder, then the
      // game path.
      if (const size_t slash = name.rfind('/'); slash != std::string::npos) {
        name = name.substr(std::min(name.find('\\', slash), name.size() - 1) + 1);
      }
      if (tvo_test::IsGamesOwnFile(name) || left_out.count(lower(name))) continue;
      line = "file " + name;
    }
    out += line + "\n";
  }
  return out;
}

void PrintTo(const Route& r, std::ostream* os) {
  *os << r.name;
}

class Tour : public tvo_test::SampleRunTest, public ::testing::WithParamInterface<Route> {};

TEST_P(Tour, EveryScreenLooksAsItsPicture) {
  const Route& route = GetParam();
  if (route.unlock) {
    ASSERT_EQ(tvo_test::Shell(Quote(TVO_BINARY_DIR "/tvo-sample") + " --unlock --sources " +
                              Quote(TVO_SOURCE_DIR "/sample") + " " + Quote(game_) + " >/dev/null"),
              0);
  }
  if (!route.settings.empty()) {
    tvo_test::WriteSettings(game_, [&](SystemData* sd) {
      for (const std::string& s : route.settings) ApplySetting(s, sd);
    });
  }
  if (route.boot_label >= 0) {
    ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, route.boot_label), 0);
  }

  for (size_t i = 0; i < route.runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const TourRun& run = route.runs[i];
    std::vector<int32_t> frames;
    for (const Shot& s : run.shots) frames.push_back(s.frame);
    ASSERT_TRUE(Plays(tvo_test::HeadlessRun(run.frames, run.input, frames)
                          .Named("run" + std::to_string(i))
                          .WithSound()));

    std::string missing;
    EXPECT_FALSE(TellsOfSomethingMissing(Trace(), &missing)) << missing;
    EXPECT_EQ(MissingBeyondLeftOut(Missing()), "")
        << "looked for and not found, and not named under \"Files left out\" in "
           "sample/README.md";

    for (const Shot& s : run.shots) {
      SCOPED_TRACE(s.name);
      const std::string shown = FramePath(s.frame);
      if (tvo_test::WriteExpected(shown, s.name + ".png")) continue;
      // A few pixels may part (a blinking marker caught a frame off); a
      // screen drawn otherwise parts in thousands.
      const int32_t differ = Mismatches(Load(shown), Load(kScreens + s.name + ".png"), 8, &s.mask);
      EXPECT_GE(differ, 0) << "sizes differ";
      EXPECT_LE(differ, 64) << shown;
    }
  }
}

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
  std::string out;
  for (char c : info.param.name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Sample, Tour, ::testing::ValuesIn(ReadTour()), RouteName);

}  // namespace
