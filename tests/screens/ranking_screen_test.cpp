// The ranking: the place rule, the file, the date line, and the screen's
// timeline from the list's building to the close and the write-back.
#include "screens/menus/ranking_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::FrameInput;

// The list is cleared first because callers pass uninitialised arrays: the entries after the given
// scores become all-zero empties. Nothing checks the count, so pass at most RANKING_ENTRIES
// scores.
void Scores(RankingRecord records[RANKING_ENTRIES], std::initializer_list<int32_t> scores) {
  std::fill(records, records + RANKING_ENTRIES, RankingRecord{});
  int32_t i = 0;
  for (int32_t s : scores) records[i++] = RankingRecord{s, 2004, 5, 6, 7, 8, 9};
}

// The place is the index of the first entry with a smaller score, or 10 if there is none. An empty
// entry is simply a score of 0: after 9 and 8, a 3 meets the 0 at index 2, while a 0 passes all
// ten. A negative entry ranks below an empty result, so 0 against {5, -3} gives 1.
TEST(RankingList, PlaceRule) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> scores;
    int32_t score, place;
  };
  const Case cases[] = {
      {"empty list", {}, 1, 0},
      {"empty list, look only", {}, 0, 10},
      {"equal goes below", {90, 80, 70, 50, 40, 30, 20, 10, 5, 1}, 50, 4},
      {"best", {90, 80, 70, 50, 40, 30, 20, 10, 5, 1}, 91, 0},
      {"last place", {90, 80, 70, 50, 40, 30, 20, 10, 5, 1}, 2, 9},
      {"not entering", {90, 80, 70, 50, 40, 30, 20, 10, 5, 1}, 1, 10},
      {"after the filled part", {9, 8}, 3, 2},
      {"negative scores of a damaged file", {5, -3}, 0, 1},
  };
  for (const Case& c : cases) {
    RankingRecord r[RANKING_ENTRIES];
    Scores(r, c.scores);
    EXPECT_EQ(Ranking_Place(r, c.score), c.place) << c.what;
  }
}

// Inserting shifts the entries from the place down by one and loses the last. The 7 at place 9
// replaces the 5; the 100 at place 0 then pushes the 10 from index 8 to 9 and the 7 out.
TEST(RankingList, InsertDropsTheLastAndRefusesWhatEntersNothing) {
  RankingRecord r[RANKING_ENTRIES];
  Scores(r, {90, 80, 70, 60, 50, 40, 30, 20, 10, 5});
  const RankingRecord added{7, 2026, 1, 2, 3, 4, 5};
  ASSERT_TRUE(Ranking_Insert(r, 9, added));
  EXPECT_EQ(r[8].score, 10);
  EXPECT_EQ(r[9].score, 7);
  ASSERT_TRUE(Ranking_Insert(r, 0, RankingRecord{100, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r[0].score, 100);
  EXPECT_EQ(r[1].score, 90);
  EXPECT_EQ(r[9].score, 10);
  // The whole array is compared byte for byte after the refusals, so a changed date field or a
  // half-done shift would show as well as a changed score.
  RankingRecord before[RANKING_ENTRIES];
  std::memcpy(before, r, sizeof r);
  EXPECT_FALSE(Ranking_Insert(r, 10, added));
  EXPECT_FALSE(Ranking_Insert(r, 1, RankingRecord{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(Ranking_Insert(r, 1, RankingRecord{-4, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::memcmp(before, r, sizeof r), 0);
}

TEST(RankingList, FileLayoutIsTenLittleEndianRecordsAndShortFilesLeaveEmpties) {
  RankingRecord r[RANKING_ENTRIES];
  Scores(r, {300, 2});
  uint8_t bytes[RANKING_FILE_SIZE];
  Ranking_Encode(r, bytes);
  ASSERT_EQ(sizeof bytes, 280u);
  const int32_t first[7] = {300, 2004, 5, 6, 7, 8, 9};
  for (int32_t f = 0; f < 7; ++f) EXPECT_EQ(GetLeS32(bytes + 4 * f), first[f]);
  EXPECT_EQ(GetLeS32(bytes + 28), 2);
  // Two records of 28 bytes fill 56, and the other eight must be written as zeros.
  for (size_t i = 56; i < 280; ++i) ASSERT_EQ(bytes[i], 0) << i;
  RankingRecord back[RANKING_ENTRIES];
  Ranking_Decode(bytes, sizeof bytes, back);
  EXPECT_EQ(std::memcmp(back, r, sizeof r), 0);
  // 40 bytes: one whole record; the part of the second is not taken.
  Ranking_Decode(bytes, 40, back);
  EXPECT_EQ(back[0].score, 300);
  // The earlier decode left a 2 here, so this zero shows that a short file clears the entries it
  // does not reach.
  EXPECT_EQ(back[1].score, 0);
  EXPECT_EQ(back[1].year, 0);
}

// The score alone decides between date and dashes: 0 or less gives dashes even with a valid date.
// Each field is brought into 0 to 99 by a remainder that is never negative: 999 gives 99, -123456
// gives -56 + 100 = 44, and INT32_MIN gives -48 + 100 = 52.
TEST(RankingList, DateLine) {
  struct Case {
    RankingRecord r;
    const char* line;
  };
  const Case cases[] = {
      {{12, 2004, 1, 2, 3, 4, 5}, "04/01/02 03:04:05"},
      {{1, 2026, 12, 31, 23, 59, 59}, "26/12/31 23:59:59"},
      {{0, 2004, 1, 2, 3, 4, 5}, "--/--/--/ --:--:--"},
      {{-1, 0, 0, 0, 0, 0, 0}, "--/--/--/ --:--:--"},
      // Damaged fields still fit the row's text.
      {{3, -123456, 999, INT32_MIN, 7, 8, 9}, "44/99/52 07:08:09"},
  };
  for (const Case& c : cases) {
    // The dashed line is the longest, with 18 characters and the terminator.
    char out[20];
    Ranking_DateLine(c.r, out);
    EXPECT_STREQ(out, c.line);
  }
}

// Year, month, day, hour, minute, second: the order of the record's fields after the score. A
// fixed time lets the tests compare the new row's text and the file's bytes exactly.
void FixedClock(int32_t out[6]) {
  const int32_t t[6] = {2026, 12, 19, 14, 30, 15};
  std::memcpy(out, t, sizeof t);
}

class RankingScreenTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    host::CreateDirectory("Save");
    // The row cells, and digits 8 px wide in animation 1.
    AddAni("Ranking.ani",
           {{{640, 32}, {370, 42}, {370, 42}}, std::vector<tvo_test::CellSpec>(10, {8, 12})},
           0x80C0FF);
    SetSaveClock(FixedClock);
  }
  void TearDown() override {
    // The clock hook outlives the fixture, so it is taken out here to keep the fixed time from
    // later tests.
    SetSaveClock(nullptr);
    ScreenTest::TearDown();
  }

  void WriteList(std::initializer_list<int32_t> scores) {
    RankingRecord r[RANKING_ENTRIES];
    Scores(r, scores);
    ASSERT_TRUE(SaveRankingFile(r));
  }
  std::vector<uint8_t> FileBytes() {
    std::vector<uint8_t> b;
    host::ReadWholeFile("Save\\Ranking.dat", &b);
    return b;
  }
  // The score travels in words[8]; 0 opens the list for looking only. Tests read the screen and
  // its rows through this pointer before UntilClosed, not after it.
  RankingScreen* Open(int32_t score) {
    ScreenObjectParams p{};
    p.words[8] = score;
    return static_cast<RankingScreen*>(AddScreenObject(NewRankingScreen(), &p));
  }
  void Skip() { Step(FrameInput{0, PAD_BUTTON1, 0}); }
  // Frames until the screen has gone (its slot empties).
  int32_t UntilClosed() {
    // The limit keeps a screen that never closes from hanging the test; callers then check the
    // slot, the file or the frame count.
    return StepsUntil([] { return gCurrentScreens.ranking_screen == nullptr; }, 400);
  }
};

TEST_F(RankingScreenTest, LookingOnlyWaitsFromTheDecisionAndWritesNothing) {
  WriteList({50, 40});
  const std::vector<uint8_t> before = FileBytes();
  RankingScreen* s = Open(0);
  EXPECT_EQ(gCurrentScreens.ranking_screen, s);
  EXPECT_EQ(s->place, 10);
  // Each Skip is also a frame, so this reaches frame 43 with the button pressed all the way. The
  // two plain steps below bring frame 45, where waiting begins and a skip counts.
  for (int32_t frame = 1; frame <= 43; ++frame) Skip();
  EXPECT_EQ(s->state, 1) << "a skip before the decision is ignored";
  EXPECT_EQ(Objects<RankingRow>().size(), 10u);
  Step();
  Step();
  EXPECT_EQ(s->state, 6);
  Skip();
  EXPECT_EQ(s->state, 7);
  EXPECT_LE(UntilClosed(), 17);
  EXPECT_EQ(gCurrentScreens.ranking_screen, nullptr);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(Objects<RankingRow>().empty());
}

TEST_F(RankingScreenTest, FirstResultWithoutAFileTakesPlaceZeroAndIsWritten) {
  RankingScreen* s = Open(7);
  EXPECT_EQ(s->place, 0);
  StepsUntil([&] { return s->state == 6; }, 200);
  ASSERT_EQ(s->state, 6);
  // The slot after the ten list rows holds the new result's row. The list rows keep their old
  // entries and only move, so rows[0] still shows the empty that was first, now 44 px lower.
  RankingRow* added = s->rows[RANKING_ENTRIES];
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->y, 42);
  EXPECT_EQ(added->state, RankingRow::ROW_REST_FLASH);
  EXPECT_STREQ(added->text, "26/12/19 14:30:15");
  EXPECT_STREQ(s->rows[0]->text, "--/--/--/ --:--:--");
  EXPECT_EQ(s->rows[0]->y, 86) << "the rows below moved down";
  Skip();
  UntilClosed();
  const std::vector<uint8_t> b = FileBytes();
  ASSERT_EQ(b.size(), 280u);
  EXPECT_EQ(GetLeS32(b.data()), 7);
  EXPECT_EQ(GetLeS32(b.data() + 4), 2026);
  // The new record takes the first 28 bytes; the empties moved down behind it.
  for (size_t i = 28; i < 280; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(RankingScreenTest, AListThatCannotBeWrittenIsToldAndTheOldFileStays) {
  WriteList({50, 40});
  const std::vector<uint8_t> before = FileBytes();
  tvo_test::BlockWrites("Save\\Ranking.dat");
  // Reset before and after, so that neither an earlier failure nor this one affects what is
  // reported elsewhere.
  ResetWriteFailureReport();
  const size_t boxes = host::headless::MessageBoxes().size();
  RankingScreen* s = Open(60);
  StepsUntil([&] { return s->state == 6; }, 200);
  Skip();
  UntilClosed();
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  // A find at position 0 means that the text begins with the file's path.
  EXPECT_EQ(host::headless::MessageBoxes().back().text_sjis.rfind("Save\\Ranking.dat", 0), 0u);
  EXPECT_EQ(FileBytes(), before);
  ResetWriteFailureReport();
}

TEST_F(RankingScreenTest, AResultBelowTheListEntersAtTheBottomAndDropsAway) {
  WriteList({90, 80, 70, 60, 50, 40, 30, 20, 10, 5});
  const std::vector<uint8_t> before = FileBytes();
  // An equal score goes below, so this 5 ranks after the 5 at index 9 and does not enter.
  RankingScreen* s = Open(5);
  EXPECT_EQ(s->place, 10);
  Steps(56);
  RankingRow* added = s->rows[RANKING_ENTRIES];
  ASSERT_NE(added, nullptr) << "the result enters at frame 56";
  // Rows are 44 px apart from y 42, so 438 is the tenth row's place (42 + 9 * 44). The result
  // borrows it while the list is one row up, then ends at 482, below the list.
  EXPECT_EQ(added->y, 438);
  EXPECT_EQ(s->rows[0]->y, 42 - 44) << "the list moved up";
  Steps(32);
  EXPECT_EQ(s->rows[0]->state, RankingRow::ROW_FALL) << "the hop at frame 88";
  StepsUntil([&] { return s->state == 6; }, 200);
  EXPECT_EQ(added->y, 482);
  EXPECT_EQ(added->state, RankingRow::ROW_REST);
  EXPECT_EQ(s->rows[0]->y, 42);
  Skip();
  UntilClosed();
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(RankingScreenTest, ScorePictureHoldsFourDigitsFromTheRight) {
  RankingScreen* s = Open(12345);
  Steps(60);
  RankingRow* added = s->rows[RANKING_ENTRIES];
  ASSERT_NE(added, nullptr);
  ASSERT_NE(added->score_picture, nullptr);
  EXPECT_EQ(s->rows[0]->score_picture, nullptr) << "an empty entry has no picture";
  const uint16_t digit = Colour(0x80, 0xC0, 0xFF);
  // The sampled columns are 16 px apart and the digits 8 px wide, so x 48 falls in the gap after
  // the digit at 40. The leading 1 of 12345 would lie left of the picture.
  for (int32_t x : {56, 40, 24, 8}) EXPECT_EQ(Pixel(x, 13, added->score_picture), digit) << x;
  EXPECT_EQ(Pixel(4, 13, added->score_picture), 0) << "the fifth digit is cut off";
  EXPECT_EQ(Pixel(48, 13, added->score_picture), 0);
  EXPECT_EQ(Pixel(56, 12, added->score_picture), 0);
}

}  // namespace
