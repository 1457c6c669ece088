// The diagnosis screen of script command 8: the answer cards' timeline, the
// table's number pictures, the confirms it waits for and its end after the
// logout transition.
#include "screens/menus/diagnosis_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/run/music.h"
#include "platform/shell/decimal_digits.h"
#include "platform/shell/input.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;

// Tests the diagnosis screen from its arithmetic upwards. Digit splitting and card cell offsets
// are plain calls checked against tables; the DiagnosisTest cases start the screen through script
// command 8 and step it frame by frame, watching its state and index. The value pictures are built
// directly, without the screen, and measured. The global gDiagnosisStats feeds the screen, so the
// fixture clears it around each test, and a test sets its rank before Start().
TEST(SplitDecimalDigits, LeastSignificantFirstWithAtLeastOneDigit) {
  struct Case {
    int32_t n;
    std::vector<int32_t> digits;
  };
  const Case cases[] = {
      {0, {0}},
      {7, {7}},
      {10, {0, 1}},
      {1234, {4, 3, 2, 1}},
      {2147483647, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
      {-5, {0}},  // no sign cell: taken as 0
  };
  for (const Case& c : cases) {
    int32_t digits[DECIMAL_DIGITS_MAX];
    // The return value is the number of digits written, and only that many are compared. The
    // largest case, 2147483647, needs ten entries in the buffer.
    const int32_t k = SplitDecimalDigits(c.n, digits);
    EXPECT_EQ(std::vector<int32_t>(digits, digits + k), c.digits) << c.n;
  }
}

TEST(DiagnosisAnswerCells, OffsetsOfTheSevenAnswers) {
  DiagnosisStats stats{};
  int32_t cells[DIAGNOSIS_CARDS];
  // With zero answers the cells are the bases of the ten cards. Cards 0, 1 and 9 are fixed and
  // cards 2 to 8 add one answer each: answer 6 on base 2 gives cell 8, and answer 15 on base 52
  // gives 67, the last before the fixed 68.
  DiagnosisAnswerCells(stats, cells);
  EXPECT_EQ(std::vector<int32_t>(cells, cells + DIAGNOSIS_CARDS),
            (std::vector<int32_t>{0, 1, 2, 9, 16, 27, 36, 43, 52, 68}));
  const int32_t answers[DIAGNOSIS_ANSWERS] = {6, 1, 10, 8, 0, 3, 15};
  std::memcpy(stats.answers, answers, sizeof answers);
  DiagnosisAnswerCells(stats, cells);
  EXPECT_EQ(std::vector<int32_t>(cells, cells + DIAGNOSIS_CARDS),
            (std::vector<int32_t>{0, 1, 8, 10, 26, 35, 36, 46, 67, 68}));
}

class DiagnosisTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    gDiagnosisStats = DiagnosisStats{};
  }
  void TearDown() override {
    gDiagnosisStats = DiagnosisStats{};
    ScreenTest::TearDown();
  }

  DiagnosisScreen* Start() {
    // Command 97 sets variable 100 to 1 behind the screen's command, so the variable shows when
    // the script gets past the wait.
    Run(Cmd(8, {}) + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, WAIT_DIAGNOSIS);
    Step();
    auto screens = Objects<DiagnosisScreen>();
    return screens.empty() ? nullptr : screens[0];
  }

  // Frames until the screen reaches the state (at most `limit`).
  int32_t StepsToState(DiagnosisScreen* s, int32_t state, int32_t limit = 1000) {
    // Reaching the limit is no failure here, so callers check the state again afterwards.
    return StepsUntil([&] { return s->state == state; }, limit);
  }

  static DiagnosisValue* MakeValue(int32_t row, int32_t number, const char* text = nullptr) {
    ScreenObjectParams p{};
    p.words[1] = row;
    p.words[3] = 100;
    p.words[4] = number;
    p.SetPointer(17, text);
    // The object is made without the object manager, so the caller has to call Destroy() and then
    // delete it.
    auto* v = new DiagnosisValue();
    v->Create(&p);
    return v;
  }
};

TEST_F(DiagnosisTest, CardsComeEveryThirtyThreeFramesThenLabelsEveryFive) {
  DiagnosisScreen* s = Start();
  ASSERT_NE(s, nullptr);
  // Frames counted from the command's, which is the first.
  std::vector<int32_t> card_frames, label_frames;
  int32_t last_index = s->index, last_state = s->state;
  for (int32_t frame = 3; frame < 500 && s->state < 2; ++frame) {
    Step();
    // The index falls back to 0 when the labels begin; asking for a value above 0 keeps that reset
    // from being counted as a step.
    if (s->index != last_index && s->index > 0) {
      (s->state == 0 ? card_frames : label_frames).push_back(frame);
    }
    if (s->state == 1 && last_state == 0) {
      EXPECT_EQ(s->index, 0);
    }
    last_index = s->index;
    last_state = s->state;
  }
  ASSERT_EQ(card_frames.size(), 10u);
  EXPECT_EQ(card_frames[0], 25);
  for (size_t i = 1; i < card_frames.size(); ++i) {
    EXPECT_EQ(card_frames[i] - card_frames[i - 1], 33) << i;
  }
  ASSERT_EQ(label_frames.size(), 10u);
  for (size_t i = 1; i < label_frames.size(); ++i) {
    EXPECT_EQ(label_frames[i] - label_frames[i - 1], 5) << i;
  }
  EXPECT_EQ(gCurrentBgm, 12);
}

TEST_F(DiagnosisTest, EarlyConfirmsAreIgnoredAndTheEndWaitsForTheTransition) {
  gDiagnosisStats.rank = 2;
  DiagnosisScreen* s = Start();
  ASSERT_NE(s, nullptr);
  StepsToState(s, 2);
  ASSERT_EQ(s->state, 2);
  // Ten confirms are swallowed and the eleventh is taken. It may carry the screen past state 3 in
  // one frame, hence the "at least" below.
  for (int32_t i = 0; i < 10; ++i) {
    Step({MOUSE_LEFT_PRESSED});
    ASSERT_EQ(s->state, 2) << "a confirm before the counter passes 10, frame " << i;
  }
  Step({0, PAD_BUTTON2});
  EXPECT_GE(s->state, 3);

  StepsToState(s, 8);
  ASSERT_EQ(s->state, 8);
  // This frame and the seven refused confirms make eight, so the ninth frame after reaching state
  // 8 is the first to accept one.
  Step();
  auto marks = Objects<DiagnosisRankMark>();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->tick, 3) << "cell 5 - rank";
  EXPECT_EQ(Objects<DiagnosisValue>().size(), 11u);
  EXPECT_EQ(Objects<DiagnosisHeading>().size(), 11u);
  for (int32_t i = 0; i < 7; ++i) {
    Step({0, PAD_BUTTON1});
    ASSERT_EQ(s->state, 8) << "a confirm before the counter passes 8, frame " << i;
  }
  Step({0, PAD_BUTTON1});
  ASSERT_EQ(s->state, 9);
  const bool transition = gCurrentScreens.effect != nullptr;
  EXPECT_TRUE(transition) << "the logout transition runs";
  int32_t frames = 0;
  // The script must stay blocked for as long as the transition lives. The frame cap ends the loop
  // if the effect never goes away.
  while (gCurrentScreens.effect && frames < 500) {
    EXPECT_EQ(WaitKind, WAIT_DIAGNOSIS);
    Step();
    ++frames;
  }
  Steps(2);
  EXPECT_NE(WaitKind, WAIT_DIAGNOSIS);
  Steps(2);
  EXPECT_EQ(Var(100), 1) << "the script ran on";
  EXPECT_TRUE(Objects<DiagnosisScreen>().empty());
  EXPECT_TRUE(Objects<DiagnosisValue>().empty());
}

TEST_F(DiagnosisTest, NumberAndNotePicturesAreSizedByTheirContent) {
  struct Case {
    int32_t row, number;
    const char* text;
    int32_t width, x;
  };
  // Numbers take 64 pixels plus 24 per digit: 1234 gives 64 + 96 = 160. Notes take 4 plus 9 per
  // character. The right edge stays put while the width changes: 384 + 160 and 456 + 88 are both
  // 544, and both notes end at 524.
  const Case cases[] = {
      {1, 1234, nullptr, 160, 384}, {1, 0, nullptr, 88, 456}, {10, 99999, nullptr, 184, 360},
      {9, 0, "", 4, 520},           {9, 0, "ABCD", 40, 484},
  };
  for (const Case& c : cases) {
    DiagnosisValue* v = MakeValue(c.row, c.number, c.text);
    ASSERT_NE(v->picture, nullptr);
    EXPECT_EQ(v->picture->Width(), c.width) << c.row << " " << c.number;
    EXPECT_EQ(v->picture->Height(), 20);
    EXPECT_EQ(v->x, c.x);
    v->Destroy();
    delete v;
  }
  // A note that fills its whole buffer is cut before the end of it.
  char note[DIAGNOSIS_NOTE_SIZE + 8];
  // No zero byte is written, so the copy has to stop by size and not by finding a terminator.
  std::memset(note, 'A', sizeof note);
  DiagnosisValue* v = MakeValue(9, 0, note);
  EXPECT_EQ(v->picture->Width(), 9 * (DIAGNOSIS_NOTE_SIZE - 1) + 4);
  v->Destroy();
  delete v;
}

}  // namespace
