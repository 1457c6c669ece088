// The challenge mode played by tvo-headless on the folder tvo-sample makes,
// from the title menu: with the extra content present and item 27 owned,
// the challenge entry opens the load menu, the slot loaded there restarts
// the script at the mode's label, the stage select opens, stage 13 is
// chosen with the keys, its three enemies are knocked out under scripted
// input, the power-up screen pours the points into the one gauge still
// open and lists the two stages the battle unlocked, and the progress file
// read back with tvo-hell holds the battle and the unlocks. Each screen is
// checked on its captured frame by the colours the sample's challenge
// pictures have at the places its elements sit; a second run of the same
// input gives the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "support/test_support.h"

namespace {

using tvo_test::Image;
using tvo_test::Mismatches;
using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;

const std::string kBin = TVO_BINARY_DIR;

// The sample's challenge colours (8-bit, as 5-6-5 keeps them).
struct Colour {
  int r, g, b;
};
constexpr Colour kStrip = {56, 20, 16};          // a name strip's ground, right of its name
constexpr Colour kPlate = {192, 64, 64};         // the stage number plate
constexpr Colour kBackdrop = {24, 4, 0};         // the backdrop as the mode's darkening leaves it
constexpr Colour kLargeDigits = {240, 192, 64};  // the large digits and their "PT"
// The suits of the six portraits.
constexpr Colour kSuits[] = {{40, 60, 120}, {120, 32, 48}, {40, 104, 56},
                             {96, 64, 128}, {128, 96, 32}, {48, 92, 112}};

bool Shows(const Image& image, int32_t x, int32_t y, Colour c) {
  if (image.rgba.empty() || x < 0 || y < 0 || x >= image.w || y >= image.h) return false;
  const uint8_t* p = image.At(x, y);
  return std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8;
}

// The fields of a tvo-hell dump, by name.
std::map<std::string, std::vector<int32_t>> ReadDump(const std::string& text) {
  std::map<std::string, std::vector<int32_t>> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    for (int32_t v = 0; fields >> v;) out[name].push_back(v);
  }
  return out;
}

// Pixels of the picture close to the colour (within 24 each channel).
int32_t CountColour(const Image& image, Colour c) {
  int32_t n = 0;
  for (int32_t y = 0; y < image.h; ++y) {
    for (int32_t x = 0; x < image.w; ++x) {
      const uint8_t* p = image.At(x, y);
      n += std::abs(p[0] - c.r) <= 24 && std::abs(p[1] - c.g) <= 24 && std::abs(p[2] - c.b) <= 24;
    }
  }
  return n;
}
// The two mecha's body colours.
constexpr Colour kPlayerBody = {0x30, 0x60, 0xc0};
constexpr Colour kEnemyBody = {0xb0, 0x30, 0x30};

// Frames of the run (found from its captures; the run is deterministic).
enum : int32_t {
  kSelect = 340,     // the stage list, its rows slid in
  kHighlight = 400,  // stage 10 highlighted, its portrait up
  kFight = 700,      // both mecha on the field
  kWon = 850,        // the enemy is down, the player stands
  kPoints = 925,     // the power-up screen's points panel
  kUnlock = 970,     // the unlock list
  kBackOnList = 1090,
  kRunEnd = 1100,
};

class ChallengeFromTitle : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    // The title offers the challenge entry only with the extra content's
    // marker file present, and enables it once item 27 is owned.
    std::filesystem::copy_file(game_ + "/Bmp/Meka/Raider.grp",
                               game_ + "/Bmp/Meka/zako_w48_005.grp");
    tvo_test::WriteSettings(game_, [](SystemData* sd) { sd->item_switches[3] = 1; });
    // A slot for the load menu to restart from.
    host::SetGameFolder(game_);
    GameContextRecord record{};
    ASSERT_EQ(WriteSaveSlot(record, nullptr, 0), 1);
    host::SetGameFolder("");
    // Nineteen challenge battles fought, the stages needing more than that
    // locked, and every gauge but the first full: the next battle unlocks
    // stages 14 and 15 (both need 20).
    std::string status;
    for (int32_t i = 0; i < 35; ++i) status += i >= 14 ? " 1" : " 0";
    std::ofstream(dir_ + "/hell.txt")
        << "battle_count 19\nstage_status" << status << "\ngauges 40 100 100 100 100 100\n";
    ASSERT_EQ(Shell(Quote(kBin + "/tvo-hell") + " build " + Quote(dir_ + "/hell.txt") + " -o " +
                    Quote(game_ + "/Save/Hell.dat")),
              0);
  }

  // The title's challenge entry (three rows down), the load menu's first
  // slot and yes; on the stage list a page down and a row down (stage 10)
  // and decide; on the field the player walks right up to the enemy and
  // strikes every 12 frames, and the same presses go on through the
  // power-up screen's stop, transfer and unlock list until the list is
  // back.
  static std::string Input() {
    std::string s = "205 key 0x50\n210 key 0x50\n215 key 0x50\n220 key Z\n270 key Z\n300 key Z\n";
    s += "360 key 0x4D\n370 key 0x50\n420 key Z\n";
    s += "480 keydown 0x4D\n680 keyup 0x4D\n";
    for (int32_t f = 686; f <= 1000; f += 12) s += std::to_string(f) + " key Z\n";
    return s;
  }

  void Play(const std::string& name, const std::vector<int32_t>& captures) {
    ASSERT_TRUE(Plays(tvo_test::HeadlessRun(kRunEnd + 1, Input(), captures).Named(name)));
  }
};

TEST_F(ChallengeFromTitle, AStageIsChosenWonPoweredUpAndItsUnlocksSaved) {
  const std::vector<int32_t> frames = {kSelect, kHighlight, kFight,     kWon,
                                       kPoints, kUnlock,    kBackOnList};
  Play("run", frames);

  // The stage list: row 1's name strip and number plate over the backdrop.
  const Image select = Shown("run", kSelect);
  EXPECT_TRUE(Shows(select, 76 + 76 + 200, 60 + 12, kStrip)) << "row 1's name strip";
  EXPECT_TRUE(Shows(select, 76 + 32, 60 + 6, kPlate)) << "row 1's number plate";
  EXPECT_TRUE(Shows(select, 600, 300, kBackdrop));
  const Image highlight = Shown("run", kHighlight);
  EXPECT_TRUE(std::any_of(std::begin(kSuits), std::end(kSuits), [&](Colour c) {
    return Shows(highlight, 560, 470, c);
  })) << "the stage's portrait";

  // The field with both mecha, then with the player alone.
  const Image fight = Shown("run", kFight), won = Shown("run", kWon);
  EXPECT_FALSE(Shows(fight, 600, 300, kBackdrop)) << "the field is drawn, not the menu";
  EXPECT_GT(CountColour(fight, kPlayerBody), 50);
  EXPECT_GT(CountColour(fight, kEnemyBody), 50);
  EXPECT_GT(CountColour(won, kPlayerBody), 50);
  EXPECT_EQ(CountColour(won, kEnemyBody), 0) << "the enemy is still on the field";

  // The power-up screen's points, then the unlock list: two rows, no third.
  EXPECT_GT(CountColour(tvo_test::Crop(Shown("run", kPoints), {540, 28, 100, 36}), kLargeDigits),
            20)
      << "the points panel";
  const Image unlock = Shown("run", kUnlock);
  EXPECT_TRUE(Shows(unlock, 160 + 76 + 200, 200 + 12, kStrip)) << "the first unlock row";
  EXPECT_TRUE(Shows(unlock, 160 + 76 + 200, 248 + 12, kStrip)) << "the second unlock row";
  EXPECT_FALSE(Shows(unlock, 160 + 76 + 200, 296 + 12, kStrip)) << "a third row";
  const Image back = Shown("run", kBackOnList);
  EXPECT_TRUE(Shows(back, 600, 300, kBackdrop) && Shows(back, 76 + 76 + 200, 96 + 12, kStrip))
      << "the stage list is back";

  // The progress file as tvo-hell reads it: the battle counted, the stage
  // cleared by it, its nine points (rank 2, won) in the open gauge, and the
  // two stages it unlocked new.
  const std::string dump = dir_ + "/hell-after.txt";
  ASSERT_EQ(Shell(Quote(kBin + "/tvo-hell") + " dump " + Quote(game_ + "/Save/Hell.dat") + " > " +
                  Quote(dump)),
            0);
  auto saved = ReadDump(ReadText(dump));
  EXPECT_EQ(saved["battle_count"], std::vector<int32_t>{20});
  const std::vector<int32_t>& status = saved["stage_status"];
  ASSERT_EQ(status.size(), 35u);
  EXPECT_EQ(status[10], 4) << "cleared by the last battle";
  EXPECT_EQ(status[14], 2);
  EXPECT_EQ(status[15], 2);
  EXPECT_EQ(status[16], 1);
  EXPECT_EQ(saved["gauges"], (std::vector<int32_t>{49, 100, 100, 100, 100, 100}));

  // The same input gives the same pictures.
  ASSERT_EQ(Shell(Quote(kBin + "/tvo-hell") + " build " + Quote(dir_ + "/hell.txt") + " -o " +
                  Quote(game_ + "/Save/Hell.dat")),
            0);
  Play("again", frames);
  for (int32_t f : frames) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Mismatches(Shown("run", f), Shown("again", f), 0), 0);
  }
}

}  // namespace
