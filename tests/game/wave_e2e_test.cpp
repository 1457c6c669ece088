// The survival mode end to end on the sample game, played by tvo-headless
// from the title as a player would: the title's survival entry (its bonus
// item won in the settings file), the load menu on a save made first, and
// the survival menu's start. The run's first wave is set up on the mode's
// first map with the enemy it buys for wave 0, the pad walks the player up
// to it and strikes it down, the skill-up screen passes and the next wave
// begins; a second process given the same input fights the same fights:
// the battle hash is the same in every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/headless_run.h"
#include "game/survival_run.h"

namespace {

using tvo_test::HashRuns;
using tvo_test::ReadText;

class WaveEndToEnd : public tvo_test::SurvivalRunTest {};

// The title's survival entry, the load menu's first row and its yes, then
// the survival menu's first entry (start a run): the run's first wave is
// up from frame kWaveUp. The pad walks the player the whole way up to the
// enemy, which stands some 200 units off, out of a strike's reach, and
// strikes until the wave is won and on into the next.
constexpr int32_t kWaveUp = 419;
constexpr int32_t kFrames = 900;
std::string RunInput() {
  std::string s = std::string(tvo_test::kToSurvivalMenu) + "400 key Z\n";
  s += "500 keydown 0x4D\n560 keyup 0x4D\n";
  for (int32_t f = 566; f < kFrames; f += 12) s += std::to_string(f) + " key Z\n";
  return s;
}

// Pixels close to the colour (8-bit channels, within 24 each).
int32_t CountColour(const tvo_test::Image& image, int r, int g, int b) {
  int32_t n = 0;
  for (int32_t y = 0; y < image.h; ++y) {
    for (int32_t x = 0; x < image.w; ++x) {
      const uint8_t* p = image.At(x, y);
      n += std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
    }
  }
  return n;
}

TEST_F(WaveEndToEnd, TheTitlesSurvivalEntryStartsARunWhoseWavesRepeatFrameForFrame) {
  ASSERT_EQ(Play("first", kFrames, RunInput(), {kWaveUp + 60}), 0) << Trace("first");
  ASSERT_EQ(Play("second", kFrames, RunInput()), 0) << Trace("second");

  // Wave 0 from kWaveUp, in the survival mode with its first map and the
  // enemy it bought for wave 0, won before the run ends: the skill-up
  // screen between, then wave 1 fought to the end of the run.
  const auto first = HashRuns(Path("first.hash"));
  ASSERT_EQ(first.size(), 2u) << "wave 0 is won and wave 1 begins";
  EXPECT_EQ(first[0].front().frame, kWaveUp);
  EXPECT_GT(first[1].front().frame, first[0].back().frame + 1) << "the skill-up screen";
  EXPECT_EQ(first[1].back().frame, kFrames - 1);
  const std::string trace = Trace("first");
  EXPECT_NE(trace.find("RAIDER-10"), std::string::npos) << trace;
  const tvo_test::Image shown = Shown("first", kWaveUp + 60);
  EXPECT_GT(CountColour(shown, 0x30, 0x60, 0xc0), 50) << "the player's mecha";
  EXPECT_GT(CountColour(shown, 0xb0, 0x30, 0x30), 50) << "the enemy";

  // A second process with the same input: the same fights in every frame.
  const auto second = HashRuns(Path("second.hash"));
  ASSERT_EQ(second.size(), first.size());
  for (size_t w = 0; w < first.size(); ++w) {
    ASSERT_EQ(second[w].size(), first[w].size()) << "wave " << w;
    for (size_t i = 0; i < first[w].size(); ++i) {
      ASSERT_EQ(second[w][i].frame, first[w][i].frame);
      ASSERT_EQ(second[w][i].hash, first[w][i].hash) << "frame " << first[w][i].frame;
    }
  }
}

}  // namespace
