// The skill-up screen's technique rows: the count of experience and cost,
// the badges, labels and sounds it brings, and the cost bar's colours.
#include "battle_modes/skill_up_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "adventure/gfx/surface.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "platform/raster/display.h"
#include "platform/sound/sound_buffer.h"

namespace {

class CountedSound : public SoundBuffer {
 public:
  void Play() override { ++plays; }
  int32_t plays = 0;
};

class TechniqueRowTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (SkillUpLine& l : SkillUpLines) l = SkillUpLine{};
    gExecuteAll = 0;
  }
  void TearDown() override {
    if (row_) {
      row_->tick_sound = row_->level_sound = nullptr;
      row_->Kill();
      row_->Destroy();
      delete row_;
    }
    gExecuteAll = 0;
    ScriptTest::TearDown();
  }

  // A row for slot 3 built from the line, with counted sounds, run through
  // its slide and ornaments up to its first counting frame.
  void MakeRow(const SkillUpLine& line) {
    SkillUpLines[3] = line;
    std::strcpy(SkillUpLines[3].name, "Waza");
    ScreenObjectParams p{};
    p.words[1] = 3;
    p.words[2] = 152;
    p.words[3] = 150;
    p.words[4] = 9;
    p.words[5] = 2;
    row_ = new TechniqueRow();
    row_->Create(&p);
    row_->tick_sound = &tick_;
    row_->level_sound = &level_;
    int32_t frames = 0;
    while (row_->state != ROW_COUNTING && frames < 100) {
      row_->Update();
      ++frames;
    }
    // Delay 2, slide 12, ornaments 8.
    EXPECT_EQ(frames, 1 + 2 + 12 + 8);
  }

  // Counting frames up to and including the one that finishes.
  int32_t Count() {
    int32_t frames = 0;
    while (row_->state == ROW_COUNTING && frames < 1000) {
      row_->Update();
      ++frames;
    }
    return frames;
  }

  TechniqueRow* row_ = nullptr;
  CountedSound tick_, level_;
};

SkillUpLine Line(int8_t level, int32_t before, int32_t gain, int16_t base = 30, int16_t eff = 30,
                 int16_t cost_gain = 0) {
  SkillUpLine l{};
  l.level = level;
  l.exp_before = before;
  l.exp_gain = gain;
  l.base_cost = base;
  l.eff_cost = eff;
  l.cost_gain = cost_gain;
  return l;
}

TEST_F(TechniqueRowTest, ExperienceCountsInHundredsWithLevelUps) {
  struct Case {
    const char* what;
    SkillUpLine line;
    bool run_capped;  // a run outside the story, the line capped
    int32_t frames, ticks, level_ups;
    int32_t level, exp;
    int32_t badge_tick;  // -1: none
    bool label;
  };
  SkillUpLine capped = Line(1, 4000, 800);
  capped.exp_capped = 1;
  const Case cases[] = {
      {"250 in three frames", Line(0, 1000, 250), false, 3, 3, 0, 0, 1250, -1, false},
      {"9,950 + 150 levels up at once", Line(0, 9950, 150), false, 2, 2, 1, 1, 100, 0, true},
      {"two level-ups, one badge", Line(0, 9950, 10100), false, 101, 101, 2, 2, 10000, 0, true},
      {"level 2 counts nothing", Line(2, 10000, 0), false, 1, 0, 0, 2, 10000, 1, false},
      {"capped in a run", capped, true, 1, 0, 0, 1, 4000, 1, false},
      {"capped only matters in a run", capped, false, 8, 8, 0, 1, 4800, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gExecuteAll = c.run_capped ? 1 : 0;
    tick_.plays = level_.plays = 0;
    MakeRow(c.line);
    EXPECT_EQ(Count(), c.frames);
    EXPECT_EQ(tick_.plays, c.ticks);
    EXPECT_EQ(level_.plays, c.level_ups);
    EXPECT_EQ(row_->shown_level, c.level);
    EXPECT_EQ(row_->shown_exp, c.exp);
    EXPECT_EQ(row_->state, ROW_FINISHED);
    if (c.badge_tick < 0) {
      EXPECT_EQ(row_->badge, nullptr);
    } else {
      ASSERT_NE(row_->badge, nullptr);
      EXPECT_EQ(row_->badge->tick, c.badge_tick);
    }
    EXPECT_EQ(row_->level_up_label != nullptr, c.label);
    if (c.label) {
      EXPECT_EQ(row_->shown_exp_before, 0) << "the whole gauge shows lightened";
    }
    row_->tick_sound = row_->level_sound = nullptr;
    row_->Kill();
    row_->Destroy();
    delete row_;
    row_ = nullptr;
  }
}

TEST_F(TechniqueRowTest, CostCountsOnePointAFrameThenShowsTheReduction) {
  MakeRow(Line(2, 10000, 0, 30, 30, 5));
  EXPECT_EQ(row_->cost_limit_label, nullptr);
  for (int32_t frame = 1; frame <= 4; ++frame) {
    row_->Update();
    EXPECT_EQ(row_->shown_cost, 30 - frame);
    EXPECT_EQ(row_->cost_number, nullptr);
  }
  row_->Update();
  EXPECT_EQ(row_->shown_cost, 25);
  ASSERT_NE(row_->cost_number, nullptr);
  EXPECT_EQ(row_->cost_number->surface->Width(), 16) << "one digit and the minus sign";
  EXPECT_EQ(row_->state, ROW_FINISHED);
  EXPECT_EQ(tick_.plays, 5);
}

TEST_F(TechniqueRowTest, ACostAtItsThirdShowsTheLimitAndDoesNotCount) {
  MakeRow(Line(0, 0, 0, 30, 10, 0));
  ASSERT_NE(row_->cost_limit_label, nullptr);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(row_->shown_cost, 10);
  EXPECT_EQ(row_->cost_number, nullptr);
  EXPECT_EQ(tick_.plays, 0);
}

TEST_F(TechniqueRowTest, CostBarColumnsShowCostCountedAndEarlierReductions) {
  MakeRow(Line(0, 0, 0, 30, 20, 0));
  row_->shown_cost = 15;
  row_->DrawCostBar();
  Surface* bar = row_->cost_bar;
  ASSERT_NE(bar, nullptr);
  auto pixel = [&](int32_t x, int32_t y) {
    uint16_t v = 0;
    bar->Lock();
    v = bar->pixels()[y * bar->pitch() + x];
    bar->Unlock();
    return v;
  };
  struct Case {
    int32_t column, row;
    uint16_t colour;
  };
  const Case cases[] = {
      {0, 0, PackScreenColor(255, 255, 0)},  // yellow at no heat
      {0, 1, PackScreenColor(128, 128, 0)},  // odd rows dark
      {14, 0, PackScreenColor(255, 255 - 255 * 14 / 130, 0)},
      {15, 0, PackScreenColor(255, 64, 255)},  // counted in this fight
      {19, 6, PackScreenColor(255, 64, 255)},
      {20, 0, PackScreenColor(64, 255, 64)},  // earlier fights
      {29, 1, PackScreenColor(32, 128, 32)},
      {30, 0, 0},  // past the base cost
  };
  for (const Case& c : cases) {
    // Column i is a stroke whose row r lies at x = i + 6 - r.
    EXPECT_EQ(pixel(c.column + 6 - c.row, c.row), c.colour) << c.column << "," << c.row;
  }
  // The strokes of a base cost past the picture's width are cut, not written
  // outside it.
  row_->line.base_cost = 200;
  row_->line.eff_cost = 200;
  row_->shown_cost = 200;
  row_->DrawCostBar();
  EXPECT_NE(pixel(136, 0), 0);
}

}  // namespace
