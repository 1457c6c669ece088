// The ending effects of script commands 129 and 130: staff-roll lines and
// where they stop, the cards' wipe directions, the picture band's window
// over its life, the tiled ending picture's timeline, and the effect slots,
// which never outlive their objects and take only indices 0-15.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/line_trace.h"
#include "platform/shell/random.h"
#include "screens/effects/picture_band.h"
#include "screens/effects/picture_drift.h"
#include "screens/galleries/ending_picture.h"
#include "screens/galleries/staff_roll.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;

class EndingEffectsTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    GameSrand(7);
    // Two 200 x 20 credit lines with their hot spot at the top left, and a
    // 200 x 40 card.
    AddAni("Staffroll1.ani", {{{200, 20}, {200, 20}}}, 0xF0F0F0);
    AddAni("Staffroll2.ani", {{{200, 40}}}, 0xF0F0F0);
    // Four 160 x 160 pictures in each of the four rows.
    std::vector<std::vector<tvo_test::CellSpec>> rows(
        4, {{160, 160}, {160, 160}, {160, 160}, {160, 160}});
    AddAni("ENDING2_01.ANI", rows, 0x808080);
  }

  // Command 129/0: a line of `kind` at (x, y), run once by the frame that
  // made it.
  StaffRoll* Roll(int32_t kind, int32_t x, int32_t y) {
    const size_t before = Objects<StaffRoll>().size();
    Run(Cmd(129, {"0", "0", "1", std::to_string(x), std::to_string(y), std::to_string(kind)}));
    std::vector<StaffRoll*> rolls = Objects<StaffRoll>();
    EXPECT_EQ(rolls.size(), before + 1);
    return rolls.empty() ? nullptr : rolls.back();
  }
};

TEST_F(EndingEffectsTest, LinesOfKindsThreeAndFourStopOnTheirRowsOnlyWhenTheyComeFromBelow) {
  struct Case {
    int32_t kind, y;
    int32_t slot;  // -1: kept in no slot
    int32_t stop;  // the row it stops on, or -1
  } cases[] = {{3, 400, 2, 180}, {4, 420, 3, 260}, {3, 180, 2, -1},
               {3, 150, 2, -1},  {4, 260, 3, -1},  {2, 300, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " y " << c.y);
    StaffRoll* roll = Roll(c.kind, 100, c.y);
    ASSERT_NE(roll, nullptr);
    if (c.slot >= 0) {
      EXPECT_EQ(gStaffRollObjects[c.slot], roll);
    }
    int32_t last_y = roll->y;
    StepsUntil(
        [&] {
          if (Alive(roll)) last_y = roll->y;
          return !Alive(roll) || roll->state == StaffRoll::STATE_STOPPED;
        },
        1200);
    if (c.stop >= 0) {
      ASSERT_TRUE(Alive(roll));
      EXPECT_EQ(roll->y, c.stop);
      Steps(10);
      EXPECT_EQ(roll->y, c.stop);
      // Command 130/2 lets it fade out over 128 frames, the first of them
      // the command's own.
      Run(Cmd(130, {"2"}));
      EXPECT_EQ(gStaffRollObjects[c.slot], nullptr);
      EXPECT_EQ(StepsUntil([&] { return !Alive(roll); }), 127);
    } else {
      // It went in the frame that found it at -65, above -64.
      EXPECT_FALSE(Alive(roll));
      EXPECT_EQ(last_y, -65);
      Step();
      for (ScreenObject* s : gStaffRollObjects) EXPECT_EQ(s, nullptr);
      // The slot it held no longer leads to it.
      Run(Cmd(130, {"2"}));
    }
    Step();
  }
}

TEST_F(EndingEffectsTest, LinesOfKindsZeroAndOneGlide264PixelsWhileTheyShimmerIn) {
  for (int32_t kind : {0, 1}) {
    StaffRoll* roll = Roll(kind, 300, 400);
    ASSERT_NE(roll, nullptr);
    for (int32_t i = 0; i < 30; ++i) {
      Step();
      EXPECT_EQ(roll->state, StaffRoll::STATE_ENTERING);
    }
    Step();
    EXPECT_EQ(roll->state, StaffRoll::STATE_SCROLLING);
    EXPECT_EQ(roll->x, (300 + (kind == 0 ? 264 : -264)) * 256);
    EXPECT_EQ(roll->y, 400 - 32);
  }
}

TEST_F(EndingEffectsTest, CardsWipeFromTheSideOfTheirPlaceOrFromTheCentre) {
  const uint16_t black = Colour(0, 0, 0);
  struct Case {
    int32_t x, direction;
    std::vector<int32_t> lit, dark;  // columns after the first update
  } cases[] = {{319, 0, {0, 120}, {639, 320}},
               {321, 1, {639, 520}, {0, 320}},
               {320, 2, {312, 327, 250}, {0, 639}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Run(Cmd(129, {"6", "0", "5", "0", std::to_string(c.x), "300", "0"}));
    Step();
    auto* card = dynamic_cast<StaffRollCard*>(gStaffRollObjects[5]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->direction, c.direction);
    for (int32_t column : c.lit) EXPECT_NE(Pixel(column, 298), black) << column;
    for (int32_t column : c.dark) EXPECT_EQ(Pixel(column, 298), black) << column;
    // The wipe is over after 5 frames, the bars out some 16 frames later.
    Steps(24);
    EXPECT_EQ(card->state, StaffRollCard::STATE_SHOWN);
    EXPECT_EQ(Pixel(c.x == 321 ? 630 : 5, 298), black);
    // It fades out over 16 frames, the first of them the command's own.
    Run(Cmd(130, {"6", "5"}));
    EXPECT_EQ(gStaffRollObjects[5], nullptr);
    EXPECT_EQ(StepsUntil([&] { return !Alive(card); }), 15);
  }
}

TEST_F(EndingEffectsTest, SlotIndicesOutsideTheTableAreRefused) {
  for (const char* slot : {"-1", "16", "100000"}) {
    Run(Cmd(129, {"6", "0", slot, "0", "100", "100", "0"}) + Cmd(130, {"6", slot}));
    Step();
    EXPECT_TRUE(Objects<StaffRollCard>().empty()) << slot;
  }
}

TEST_F(EndingEffectsTest, ASceneResetLeavesNoSlotBehind) {
  Roll(3, 100, 400);
  Run(Cmd(129, {"6", "0", "9", "0", "100", "100", "0"}));
  Step();
  ASSERT_NE(gStaffRollObjects[2], nullptr);
  ASSERT_NE(gStaffRollObjects[9], nullptr);
  gScreenObjects->KillAll();
  for (ScreenObject* s : gStaffRollObjects) EXPECT_EQ(s, nullptr);
  Run(Cmd(130, {"2"}) + Cmd(130, {"6", "9"}));
}

TEST_F(EndingEffectsTest, ABandOfType0TravelsTheBitmapsExtraWidthOverItsLife) {
  AddPicture("Band.bmp", 784, 480, 0x4080C0);
  ScreenObjectParams p{};
  p.words[1] = 0;
  p.words[8] = 0;
  p.SetPointer(17, "Band.bmp");
  auto* band = static_cast<PictureBand*>(AddScreenObject(NewPictureBand(), &p));
  ASSERT_NE(band->surface, nullptr);
  EXPECT_EQ(band->source.left, 0);
  EXPECT_EQ(band->source.right - band->source.left, 640);
  FlushScreenObjects();
  EXPECT_EQ(Objects<LineTrace>().size(), 2u);
  int32_t frames = 0;
  while (!band->dead && frames < 1000) {
    band->Update();
    ++frames;
    if (frames == 16) {
      EXPECT_EQ(band->mode, BLEND_COPY);
    }
    if (frames == 112) {
      EXPECT_EQ(band->mode, BLEND_FADE_BLACK);
    }
  }
  EXPECT_EQ(frames, 144);
  EXPECT_EQ(band->source.left, 144);
  EXPECT_EQ(band->source.right, 784);
}

TEST_F(EndingEffectsTest, SlantedBandsLeanTheirWindowHalfAPixelPerRowOrColumn) {
  AddPicture("Wide.bmp", 1024, 480, 0xFFFFFF);
  AddPicture("Tall.bmp", 640, 944, 0xFFFFFF);
  const uint16_t black = Colour(0, 0, 0);
  struct Case {
    int32_t type, a;
    const char* picture;
    int32_t dark_x, dark_y, lit_x, lit_y;  // the window's edge at row or column 200
  } cases[] = {
      {4, 0, "Wide.bmp", 99, 200, 100, 200},     // slant right: row 200 from x 100
      {6, 0, "Wide.bmp", 540, 200, 539, 200},    // slant left: row 200 to x 539
      {8, 0, "Tall.bmp", 200, 99, 200, 100},     // slant down: column 200 from y 100
      {10, 320, "Tall.bmp", 200, 219, 200, 220}  // slant up: column 200 from y 220
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ScreenObjectParams p{};
    p.words[1] = c.type;
    p.words[8] = c.a;
    p.SetPointer(17, c.picture);
    auto* band = static_cast<PictureBand*>(AddScreenObject(NewPictureBand(), &p));
    band->mode = BLEND_COPY;
    band->level = 256;
    gBackBuffer->FillRect(0, 0, 640, 480, 0, BLEND_COPY, 256);
    band->Draw();
    EXPECT_EQ(Pixel(c.dark_x, c.dark_y), black);
    EXPECT_NE(Pixel(c.lit_x, c.lit_y), black);
    band->Kill();
  }
}

TEST_F(EndingEffectsTest, BandTypesOutsideTheTableEndAtOnceAndType11GetsAnEmptyBand) {
  AddPicture("Band.bmp", 640, 800, 0x4080C0);
  Run(Cmd(129, {"1", "\"Band.bmp\"", "12", "0"}) + Cmd(129, {"1", "\"Band.bmp\"", "-1", "0"}));
  Step();
  EXPECT_TRUE(Objects<PictureBand>().empty());
  Run(Cmd(129, {"1", "\"Band.bmp\"", "11", "0"}));
  std::vector<PictureBand*> bands = Objects<PictureBand>();
  ASSERT_EQ(bands.size(), 1u);
  // Zero rows high from row 0, moved up once by the frame that made it.
  EXPECT_EQ(bands[0]->source.top, -1);
  EXPECT_EQ(bands[0]->source.bottom, -1);
  Steps(200);
  EXPECT_TRUE(Objects<PictureBand>().empty());
}

TEST_F(EndingEffectsTest, TheEndingPictureHoldsFourPicturesOver336Frames) {
  struct Case {
    int32_t id, kind;
  } cases[] = {{0, 0}, {6, 2}, {-3, 1}, {-4, 0}};
  for (const Case& c : cases) {
    ScreenObjectParams p{};
    p.words[1] = c.id;
    auto* picture = static_cast<EndingPicture*>(AddScreenObject(NewEndingPicture(), &p));
    EXPECT_EQ(picture->kind, c.kind) << c.id;
    std::vector<int32_t> shown;
    int32_t frames = 0;
    while (!picture->dead && frames < 1000) {
      picture->Update();
      ++frames;
      if (picture->state == EndingPicture::STATE_HOLD && picture->level == 1) {
        shown.push_back(picture->tick);
      }
    }
    EXPECT_EQ(frames, 336) << c.id;
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3})) << c.id;
  }
}

TEST_F(EndingEffectsTest, ADriftingPictureMovesEveryFrameAndEndsAfter144) {
  AddPicture("Drift.bmp", 64, 64, 0xFF0000);
  Run(Cmd(129, {"4", "\"Drift.bmp\"", "10", "20", "2", "-1"}));
  Step();
  std::vector<PictureDrift*> drifts = Objects<PictureDrift>();
  ASSERT_EQ(drifts.size(), 1u);
  PictureDrift* drift = drifts[0];
  const int32_t x0 = drift->x;
  Steps(10);
  EXPECT_EQ(drift->x - x0, 20);
  // 12 frames so far (the first the command's own).
  EXPECT_EQ(StepsUntil([&] { return !Alive(drift); }) + 12, 144);
}

}  // namespace
