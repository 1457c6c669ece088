// The experience gauge of a skill-up technique row, cut by its polygon at
// the shown experience, over a made "SkillUp.ani" whose gauge cell is one
// colour.
#include <gtest/gtest.h>

#include <cstring>

#include "adventure/gfx/surface.h"
#include "battle_modes/skill_up_rows.h"
#include "screens/screen_fixture.h"

namespace {

class SkillUpGaugeTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Animation 4's first cell is the 129 x 24 gauge.
    AddAni("SkillUp.ani", {{{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}}, {{129, 24}}}, 0x40C080);
    for (SkillUpLine& l : SkillUpLines) l = SkillUpLine{};
    ScreenObjectParams p{};
    p.words[1] = 0;
    row_.Create(&p);
  }
  void TearDown() override {
    row_.Destroy();
    ScreenTest::TearDown();
  }
  TechniqueRow row_;
};

TEST_F(SkillUpGaugeTest, TheCutFollowsTheShownExperience) {
  struct Probe {
    int32_t x, y;
    bool kept;
  };
  struct Case {
    int32_t v;  // the gauge's 0..176 scale
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0, {{0, 0, false}, {64, 12, false}, {128, 23, false}}},  // all cut
      {128, {{100, 2, true}, {20, 10, true}, {100, 10, false}, {0, 23, false}}},
      {150, {{127, 5, true}, {0, 10, true}, {127, 20, false}, {64, 23, false}}},
      {176, {{0, 23, true}, {128, 23, true}, {128, 0, true}}},
  };
  ASSERT_NE(row_.gauge, nullptr);
  for (const Case& c : cases) {
    row_.shown_exp = c.v * 10000 / 176;
    // Rounding the value up keeps v exactly on the scale.
    while (row_.shown_exp * 176 / 10000 < c.v) ++row_.shown_exp;
    row_.shown_exp_before = 0;
    row_.DrawExpGauge();
    for (const Probe& p : c.probes) {
      EXPECT_EQ(Pixel(p.x, p.y, row_.gauge) != 0, p.kept)
          << "v " << c.v << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(SkillUpGaugeTest, ExperienceFromBeforeTheFightKeepsTheNormalColours) {
  row_.shown_exp = 10000;
  row_.shown_exp_before = 5000;
  row_.DrawExpGauge();
  // Left of the before-layer's cut the copy of the plain cell lies over the
  // lightened one; right of it only the lightened cell shows.
  const uint16_t plain = Pixel(2, 20, row_.gauge);
  const uint16_t lightened = Pixel(126, 20, row_.gauge);
  EXPECT_EQ(plain, Colour(0x40, 0xC0, 0x80));
  EXPECT_NE(lightened, 0);
  EXPECT_NE(lightened, plain);
}

}  // namespace
