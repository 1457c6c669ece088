// The small script effects, each started by a script: script sprites with
// their fades, moves and slot commands, the heartbeat line's timeline, the
// push-start blink in its slot, the download gauge that alone ends its wait,
// the rest-time display's cells and slot, and the game-over lettering.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/scene_layers.h"
#include "platform/shell/random.h"
#include "screens/effects/download_effect.h"
#include "screens/effects/game_over_banner.h"
#include "screens/effects/heartbeat_line.h"
#include "screens/effects/push_start_effect.h"
#include "screens/effects/rest_time_display.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/script_sprite.h"

namespace {

using tvo_test::Cmd;

std::string N(int32_t v) {
  return std::to_string(v);
}

class ScriptEffectsTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    GameSrand(11);
    AddAni("Spr.ani", {{{8, 8}, {8, 8}}}, 0xF0F0F0);
    AddAni("CardiacBeat.ani", {{{1, 1}}}, 0xF0F0F0);
    AddAni("PushStart.ani", {{{16, 8}}}, 0xF0F0F0);
    AddAni("Download.ani", {{{4, 12}, {4, 12}, {4, 4}}}, 0xF0F0F0);
    AddWav("Database02.wav", 50);
    std::vector<tvo_test::CellSpec> digits(12, {8, 8});
    AddAni("RestTime.ani", {digits, digits}, 0xF0F0F0);
    std::vector<tvo_test::CellSpec> letters(8, {16, 16, 8, 8});
    AddAni("GameOver.ani", {letters, {{64, 8, 32, 4}}}, 0xF0F0F0);
  }

  // Command 121 in slot `slot` at (x, y), then `more`; the frame that ran
  // them has updated the sprite once.
  ScriptSprite* Sprite(int32_t slot, int32_t x, int32_t y, const std::string& more = "") {
    Run(Cmd(121, {N(slot), "\"Spr.ani\"", "0", N(x), N(y)}) + more);
    return static_cast<ScriptSprite*>(gScriptSprites[slot]);
  }

  bool Lit(int32_t x, int32_t y) { return Pixel(x, y) != Colour(0, 0, 0); }
};

TEST_F(ScriptEffectsTest, MovesArriveExactlyOnTargetInStepsOfNDownToOne) {
  for (int32_t n : {1, 2, 7, 16}) {
    SCOPED_TRACE(n);
    const int32_t total = n * (n + 1) / 2;
    ScriptSprite* s = Sprite(5, 100, 50, Cmd(125, {"5", N(100 + total), "400", "0", N(n)}));
    ASSERT_NE(s, nullptr);
    // Frame k has covered n + (n - 1) + ... + (n - k + 1) parts of total.
    int32_t parts = 0;
    for (int32_t k = 1; k <= n; ++k) {
      parts += n - k + 1;
      EXPECT_EQ(s->x, 100 + parts);
      EXPECT_EQ(s->y, 50 + (400 - 50) * parts / total);
      EXPECT_EQ(s->moving, k < n ? 1 : 0);
      if (k == (n + 1) / 2 && n > 2) {
        // Halfway it is neither where it started nor where it goes.
        EXPECT_FALSE(Lit(100, 50));
        EXPECT_FALSE(Lit(100 + total, 400));
        EXPECT_TRUE(Lit(s->x, s->y));
      }
      if (k < n) Step();
    }
    EXPECT_TRUE(Lit(100 + total + 7, 407));
    Step();
    EXPECT_EQ(s->x, 100 + total);
    EXPECT_EQ(s->y, 400);
    Run(Cmd(122, {"5"}));
    EXPECT_EQ(gScriptSprites[5], nullptr);
    Step();
  }
}

TEST_F(ScriptEffectsTest, FadeWaitEndsOnTheFrameItsCounterReachesTheFrameCountWhileStillMoving) {
  // 8 frames of fade while a 16-step move runs; the script waits at 126
  // and then sets variable 100.
  ScriptSprite* s =
      Sprite(3, 10, 10,
             Cmd(124, {"3", N(BLEND_ALPHA), "0", "256", "8"}) +
                 Cmd(125, {"3", "300", "10", "0", "16"}) + Cmd(126, {"3"}) + Cmd(97, {"100", "1"}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitKind, WAIT_SPRITE_FADE);
  std::vector<int32_t> levels = {s->level};
  while (s->IsFading()) {
    EXPECT_EQ(Var(100), 0);
    Step();
    levels.push_back(s->level);
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{32, 64, 96, 128, 160, 192, 224, 256}));
  // The fade ended in the last update; the scheduler lets the script on in
  // the next frame, the move still running.
  Step();
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(s->moving, 1);
  EXPECT_EQ(s->mode, BLEND_ALPHA);
}

TEST_F(ScriptEffectsTest, SlotCommandsOnEmptyOrTakenSlotsDoNothing) {
  ScriptSprite* s = Sprite(7, 20, 30);
  ASSERT_NE(s, nullptr);
  // 121 on a taken slot keeps the sprite where it is; 126 on an empty slot
  // does not suspend, and slots outside the table are ignored.
  Run(Cmd(121, {"7", "\"Spr.ani\"", "1", "200", "200"}) + Cmd(126, {"8"}) +
      Cmd(124, {"8", "8", "0", "256", "4"}) + Cmd(121, {"128", "\"Spr.ani\"", "0", "0", "0"}) +
      Cmd(126, {"-1"}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(gScriptSprites[7], s);
  EXPECT_EQ(s->x, 20);
  EXPECT_EQ(s->tick, 0);
  EXPECT_EQ(Objects<ScriptSprite>().size(), 1u);
}

TEST_F(ScriptEffectsTest, FadesAndMovesShowAHiddenSpriteAndZeroLengthsJumpToTheirEnd) {
  ScriptSprite* s = Sprite(1, 40, 40, Cmd(128, {"1"}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->visible, 0);
  EXPECT_FALSE(Lit(40, 40));
  Run(Cmd(124, {"1", N(BLEND_ADD), "0", "200", "0"}) + Cmd(126, {"1"}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(s->visible, 1);
  EXPECT_EQ(s->level, 200);
  EXPECT_EQ(s->IsFading(), 0);
  // The wait at 126 is over at the next frame's look.
  Step();
  EXPECT_EQ(Var(100), 1);
  Run(Cmd(128, {"1"}) + Cmd(125, {"1", "90", "80", "0", "0"}));
  EXPECT_EQ(s->visible, 1);
  EXPECT_EQ(s->x, 90);
  EXPECT_EQ(s->y, 80);
  EXPECT_TRUE(Lit(90, 80));
  Run(Cmd(127, {"1"}));
  EXPECT_EQ(s->visible, 1);
}

TEST_F(ScriptEffectsTest, SceneResetEmptiesTheSpriteTable) {
  ASSERT_NE(Sprite(2, 0, 0), nullptr);
  ResetScene();
  EXPECT_EQ(gScriptSprites[2], nullptr);
  Run(Cmd(126, {"2"}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);
}

TEST_F(ScriptEffectsTest, HeartbeatSweepsInFlattensFadesAndGoesAfter13Frames) {
  Run(Cmd(64, {}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);  // no wait
  std::vector<HeartbeatLine*> lines = Objects<HeartbeatLine>();
  ASSERT_EQ(lines.size(), 1u);
  HeartbeatLine* line = lines[0];
  struct Frame {
    int32_t reveal, amplitude, level;
  };
  std::vector<Frame> seen;
  // The command's frame made the first update.
  int32_t frames = 1;
  while (Alive(line) && frames < 20) {
    seen.push_back({line->reveal_x, line->amplitude, line->level});
    if (frames == 2) {
      // The sweep has reached x = 160 on the flat lead-in.
      EXPECT_TRUE(Lit(100, 240));
      EXPECT_TRUE(Lit(159, 240));
      EXPECT_FALSE(Lit(170, 240));
    }
    if (frames == 8) {
      // The whole width, the spikes lower than at first.
      EXPECT_TRUE(Lit(639, 240));
      EXPECT_EQ(line->amplitude, 32);
    }
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 13);
  ASSERT_EQ(seen.size(), 12u);  // seen[k]: after update k + 1
  EXPECT_EQ(seen[3].reveal, 320);
  EXPECT_EQ(seen[3].amplitude, 160);
  EXPECT_EQ(seen[4].amplitude, 128);
  EXPECT_EQ(seen[8].amplitude, 0);
  EXPECT_EQ(seen[8].level, 256);
  EXPECT_EQ(seen[9].level, 192);
  EXPECT_EQ(seen[11].level, 64);
  // Gone: nothing is drawn any more.
  EXPECT_FALSE(Lit(100, 240));
}

TEST_F(ScriptEffectsTest, HeartbeatSpikesStayFlatAtTheEndsAndRiseAtMostTheirBoundInTheMiddle) {
  Run(Cmd(64, {}));
  Steps(7);  // revealed to 640, amplitude 64 after this frame's update
  HeartbeatLine* line = Objects<HeartbeatLine>().at(0);
  ASSERT_EQ(line->reveal_x, 640);
  // Off the middle band nothing leaves row 240.
  for (int32_t y = 0; y < 480; ++y) {
    if (y == 240) continue;
    ASSERT_FALSE(Lit(100, y)) << y;
    ASSERT_FALSE(Lit(500, y)) << y;
  }
  // A spike of the centre segment reaches at most 120 * A / 256 away.
  const int32_t reach = 120 * line->amplitude / 256;
  for (int32_t y = 0; y < 480; ++y) {
    if (y < 240 - reach - 1 || y > 240 + reach + 1) {
      ASSERT_FALSE(Lit(320, y)) << y;
    }
  }
}

TEST_F(ScriptEffectsTest, PushStartBlinksInItsSlotUntilSubCodeTwo) {
  Run(Cmd(38, {"3"}));
  auto* blink = static_cast<PushStartEffect*>(gCurrentScreens.push_start);
  ASSERT_NE(blink, nullptr);
  EXPECT_EQ(blink->layer, 1);
  Run(Cmd(38, {"3"}));
  EXPECT_EQ(Objects<PushStartEffect>().size(), 1u);
  std::vector<int32_t> levels = {blink->level};
  for (int32_t i = 0; i < 33; ++i) {
    Step();
    levels.push_back(blink->level);
  }
  // A 32-frame triangle: 256 after 16 updates, 0 after 32; levels[k] is
  // after update k + 2 (both commands' frames updated it).
  EXPECT_EQ(levels[0], 32);
  EXPECT_EQ(levels[14], 256);
  EXPECT_EQ(levels[15], 240);
  EXPECT_EQ(levels[30], 0);
  EXPECT_EQ(levels[31], 16);
  EXPECT_TRUE(Lit(320, 400));
  Run(Cmd(38, {"2"}));
  Step();
  EXPECT_FALSE(Alive(blink));
  EXPECT_EQ(gCurrentScreens.push_start, nullptr);
  EXPECT_FALSE(Lit(320, 400));
}

TEST_F(ScriptEffectsTest, DownloadGaugeAloneEndsItsWaitAfterItsClosing) {
  // The run lengths the gauge will draw.
  GameSrand(5);
  const int32_t first_run = GameRand() % 8 + 2;
  std::vector<int32_t> runs = {first_run};
  GameSrand(5);

  Run(Cmd(70, {}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(WaitKind, WAIT_DOWNLOAD);
  std::vector<DownloadEffect*> gauges = Objects<DownloadEffect>();
  ASSERT_EQ(gauges.size(), 1u);
  DownloadEffect* g = gauges[0];
  EXPECT_NE(g->sound, nullptr);
  // Opening: 8 frames, the first of them the command's own.
  Steps(7);
  EXPECT_EQ(g->state, DownloadEffect::STATE_RUNNING);
  EXPECT_EQ(g->run, first_run);
  // Running: the bar grows 8 a frame between pauses of 2 frames.
  int32_t frames = 0, paused = 0, bar = 0;
  while (g->state != DownloadEffect::STATE_CLOSING && frames < 200) {
    Step();
    ++frames;
    if (g->state == DownloadEffect::STATE_PAUSED) {
      ++paused;
    } else if (g->state == DownloadEffect::STATE_RUNNING) {
      EXPECT_EQ(g->progress, bar + 8);
      bar = g->progress;
      if (bar == 128) {
        // The middle: the bar's left half lit, its right half not yet.
        EXPECT_TRUE(Lit(193, 200));
        EXPECT_TRUE(Lit(192 + 127, 200));
        EXPECT_FALSE(Lit(192 + 130, 200));
      }
    }
  }
  EXPECT_EQ(g->state, DownloadEffect::STATE_CLOSING);
  EXPECT_EQ(g->progress, 36);
  EXPECT_EQ(paused % 2, 0);
  EXPECT_EQ(WaitKind, WAIT_DOWNLOAD);
  EXPECT_EQ(Var(100), 0);
  // Closing: 8 frames, in the last of which it lets the script run on.
  Steps(7);
  EXPECT_EQ(WaitKind, WAIT_DOWNLOAD);
  EXPECT_TRUE(Lit(320, 200));
  Step();
  EXPECT_FALSE(Alive(g));
  Step();
  EXPECT_EQ(Var(100), 1);
  EXPECT_FALSE(Lit(320, 200));
}

TEST_F(ScriptEffectsTest, RestTimeCellsSplitFramesAndTurnToTheWarningRowForTheLast30Seconds) {
  struct Case {
    int32_t t;
    int32_t row;
    std::vector<int32_t> digits;
  } cases[] = {
      {0, 1, {0, 0, 0, 0, 0, 0}},
      {-999, 1, {0, 0, 0, 0, 0, 0}},
      {31 * 30, 0, {0, 0, 3, 1, 0, 0}},
      {30 * 30 + 29, 1, {0, 0, 3, 0, 9, 5}},
      {30 * 30, 1, {0, 0, 3, 0, 0, 0}},
      {1800, 0, {0, 1, 0, 0, 0, 0}},
      {1800 * 12 + 30 * 45 + 7, 0, {1, 2, 4, 5, 2, 3}},
      {1800 * 123, 0, {2, 3, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const RestTimeCells cells = RestTimeCellsOf(c.t);
    EXPECT_EQ(cells.row, c.row);
    EXPECT_EQ(std::vector<int32_t>(cells.digits, cells.digits + 6), c.digits);
  }
}

TEST_F(ScriptEffectsTest, RestTimeDisplayHoldsItsSlotAndPulsesUntilCommand40) {
  // No armed time event: command 39 makes nothing.
  Run(Cmd(39, {"0"}));
  EXPECT_EQ(gCurrentScreens.rest_time, nullptr);
  EXPECT_EQ(Var(VAR_REST_TIME), 0);

  // As a load brings it back.
  ASSERT_TRUE(OpenRestTimeDisplay(1));
  Step();
  auto* d = static_cast<RestTimeDisplay*>(gCurrentScreens.rest_time);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->source, 1);
  std::vector<int32_t> levels = {d->level};
  for (int32_t i = 0; i < 32; ++i) {
    Step();
    levels.push_back(d->level);
  }
  EXPECT_EQ(levels[0], 248);
  EXPECT_EQ(levels[15], 128);
  EXPECT_EQ(levels[16], 136);
  EXPECT_EQ(levels[31], 256);
  EXPECT_EQ(levels[32], 248);
  // Without a time the display shows 00:00:00: minutes' tens, colons,
  // hundredths' ones and the label are drawn.
  for (auto [x, y] : {std::pair{500, 16}, {536, 17}, {592, 17}, {628, 16}, {488, 27}}) {
    EXPECT_TRUE(Lit(x + 1, y + 1)) << x << "," << y;
  }
  Run(Cmd(40, {}));
  EXPECT_EQ(gCurrentScreens.rest_time, nullptr);
  EXPECT_EQ(Var(VAR_REST_TIME), 0);
  Step();
  EXPECT_FALSE(Alive(d));
  EXPECT_FALSE(Lit(501, 17));
}

// The variable keeps the selector + 1; the script's limits stay in int32.
TEST_F(ScriptEffectsTest, RestTimeSelectorsAtTheScriptsLimitsAreKept) {
  const struct {
    const char* selector;
    int32_t variable;
  } cases[] = {{"1", 2}, {"-5", -4}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    Run(Cmd(39, {c.selector}));
    ASSERT_NE(gCurrentScreens.rest_time, nullptr);
    EXPECT_EQ(Var(VAR_REST_TIME), c.variable);
    Run(Cmd(40, {}));
    EXPECT_EQ(Var(VAR_REST_TIME), 0);
    Step();
  }
}

TEST_F(ScriptEffectsTest, GameOverLettersComeInPairsAndCloseWithTheBanner) {
  auto* banner = static_cast<GameOverBanner*>(AddScreenObject(NewGameOverBanner(), nullptr));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(gCurrentScreens.game_over_banner, banner);
  Step();
  // Frame 0 made letters 0 and 7.
  EXPECT_NE(banner->letters[0], nullptr);
  EXPECT_NE(banner->letters[7], nullptr);
  EXPECT_EQ(banner->letters[1], nullptr);
  Steps(3);
  EXPECT_EQ(banner->state, GameOverBanner::STATE_OPENING);
  GameOverLetter* letters[GAME_OVER_LETTERS];
  for (int32_t i = 0; i < GAME_OVER_LETTERS; ++i) {
    letters[i] = banner->letters[i];
    ASSERT_NE(letters[i], nullptr);
    EXPECT_EQ(letters[i]->x, (i < 4 ? 60 : 76) + 72 * i);
  }
  // The band opens in 8 frames, then settles in 12 to rest.
  Steps(8);
  EXPECT_EQ(banner->state, GameOverBanner::STATE_SETTLING);
  Steps(12);
  EXPECT_EQ(banner->state, GameOverBanner::STATE_REST);
  EXPECT_EQ(letters[3]->state, GameOverLetter::STATE_REST);
  // At rest both bands and every letter show.
  EXPECT_TRUE(Lit(320, 200 - 24));
  EXPECT_TRUE(Lit(320, 200 + 24));
  EXPECT_TRUE(Lit(letters[0]->x, 200));

  banner->Close();
  EXPECT_EQ(gCurrentScreens.game_over_banner, nullptr);
  for (GameOverLetter* l : letters) EXPECT_EQ(l->state, GameOverLetter::STATE_PARTING);
  Steps(7);
  EXPECT_TRUE(Alive(banner));
  Step();
  Step();
  EXPECT_FALSE(Alive(banner));
  for (GameOverLetter* l : letters) EXPECT_FALSE(Alive(l));
  EXPECT_FALSE(Lit(320, 176));
}

}  // namespace
