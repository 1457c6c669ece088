// Stand images: composing a pose, slots, fades, pose changes with their
// snapshot, pose names and the "@f" code of a message.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/info_tables.h"
#include "adventure/scene/stand_image.h"
#include "adventure/scene/stand_slots.h"
#include "adventure/text/message_window.h"
#include "adventure/text_fixture.h"

namespace tvo_test {
namespace {

// Each channel is a multiple of 8, so cutting it to five bits loses nothing: the body's 0x40,
// 0xC0, 0x40 become 8, 24, 8.
constexpr uint32_t kBody = 0x40C040, kEye = 0xF80000, kArm = 0x0000F8, kLeg = 0xF8F800;

// Sets up a small "Stand" file system and five poses that share one base cell and differ in their
// parts. Tests make images with Stand(), step them with frames and read the surface, state and
// slot directly. Expected positions follow from the cell's hot spot at (320, 450) and a one-pixel
// border.
class StandImageTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // One base cell of 20 x 30 with its hot spot at the top centre.
    WriteMember("Body.bmp", Bmp24(20, 30, std::vector<uint32_t>(600, kBody)), "Stand");
    AniFile ani;
    ani.picture = "Body.bmp";
    ani.cells.push_back({0, 0, 20, 30, 10, 0, 0});
    ani.animations.push_back({{0, 1}});
    WriteMember("Pose.ani", EncodeAniFile(ani), "Stand");
    WriteMember("Eye.bmp", Bmp24(4, 4, std::vector<uint32_t>(16, kEye)), "Stand");
    WriteMember("Arm.bmp", Bmp24(10, 10, std::vector<uint32_t>(100, kArm)), "Stand");
    WriteMember("Leg.bmp", Bmp24(10, 10, std::vector<uint32_t>(100, kLeg)), "Stand");
    WriteMember("Wide.bmp", Bmp24(40, 20, std::vector<uint32_t>(800, kArm)), "Stand");
    // Mounted after the members above are written. The global is a plain pointer to what stand_
    // owns, so it must be set again whenever stand_ is replaced.
    stand_ = Mount("Stand");
    gStandFileSystem = stand_.get();

    // Pose() writes only the parts it is given, so entries left by an earlier test have to be
    // cleared first. A range of -1 to -1 holds no pose.
    std::memset(gStandPoses, 0, sizeof gStandPoses);
    for (StandPoseRange& r : gStandPoseRanges) r = {-1, -1};
    // Character 0 has poses 0-1 and 3, character 1 pose 2; pose 4 has none.
    Pose(0, "SMILE1", {{"Eye.bmp", 315, 455}});
    Pose(1, "ANGRY1", {{"Arm.bmp", 300, 470}, {"Leg.bmp", 325, 475}});
    Pose(2, "ANGRY1", {});
    Pose(3, "EDGE01", {{"Wide.bmp", -30, 470}});
    Pose(4, "ALONE1", {});
    // Both ends of a range belong to it: {0, 1} is two poses and {2, 2} is one. Pose 4 is left out
    // of all ranges on purpose, for the test of an image without a character.
    gStandPoseRanges[0] = {0, 1};
    gStandPoseRanges[1] = {2, 2};
    gStandPoseRanges[2] = {3, 3};
  }
  // The base teardown runs while the tables and the file system are still in place. stand_ is
  // freed later, with the fixture, so the global is nulled here before it could dangle.
  void TearDown() override {
    TextTest::TearDown();
    std::memset(gStandPoses, 0, sizeof gStandPoses);
    for (StandPoseRange& r : gStandPoseRanges) r = {-1, -1};
    gStandFileSystem = nullptr;
  }

  // One picture laid over the base cell, with its top left corner in screen coordinates.
  struct Part {
    const char* name;
    int32_t x, y;
  };
  // Fills entry i of the global table; parts go in from index 0 and later ones stay as they were.
  // The list must not be longer than the entry's part array.
  static void Pose(int32_t i, const char* name, std::vector<Part> parts) {
    StandPose& p = gStandPoses[i];
    std::snprintf(p.pose, sizeof p.pose, "%s", name);
    std::snprintf(p.ani, sizeof p.ani, "Pose.ani");
    for (size_t k = 0; k < parts.size(); ++k) {
      std::snprintf(p.parts[k].name, sizeof p.parts[k].name, "%s", parts[k].name);
      p.parts[k].x = parts[k].x;
      p.parts[k].y = parts[k].y;
    }
  }
  // Passes the slot in word 1 and the pose in word 8. The flush takes the image out of the pending
  // list at once, so its surface and slot can be checked without running a frame. The manager owns
  // the image; tests end it with Close or Kill and don't delete it.
  StandImage* Stand(int32_t slot, int32_t pose) {
    ScreenObjectParams p{};
    p.words[1] = slot;
    p.words[8] = pose;
    auto* s = NewStandImage();
    AddScreenObject(s, &p);
    gScreenObjects->FlushPending();
    return s;
  }
  // Keeps the top five bits of each 8-bit channel, the form in which surface pixels are compared.
  uint16_t Colour(uint32_t rgb) const {
    return Rgb5((rgb >> 19) & 31, (rgb >> 11) & 31, (rgb >> 3) & 31);
  }

  std::unique_ptr<ArchiveFileSystem> stand_;
};

TEST_F(StandImageTest, ComposesTheBaseCellAndPartsIntoOneBox) {
  StandImage* s = Stand(0, 0);
  ASSERT_NE(s->surface, nullptr);
  // The surface has an empty column on each side and an empty row on top, but none below: 20 + 2 =
  // 22 wide and 30 + 1 = 31 high, with its origin at (309, 449). The body therefore fills (1, 1)
  // to (20, 30).
  EXPECT_EQ(gStandSlots[0], s);
  // The cell's hot spot at (320, 450): box (310, 450)-(330, 480).
  EXPECT_EQ(s->surface->Width(), 22);
  EXPECT_EQ(s->surface->Height(), 31);
  EXPECT_EQ(s->x, 309);
  EXPECT_EQ(s->y, 449);
  EXPECT_EQ(Px(s->surface, 0, 0), 0);
  EXPECT_EQ(Px(s->surface, 1, 1), Colour(kBody));
  EXPECT_EQ(Px(s->surface, 20, 30), Colour(kBody));
  EXPECT_EQ(Px(s->surface, 21, 30), 0);
  EXPECT_EQ(Px(s->surface, 315 - 310 + 1, 455 - 450 + 1), Colour(kEye));
  EXPECT_NE(s->surface->EdgeAlpha(), nullptr);

  // Parts widen the box: (300, 450)-(335, 485).
  StandImage* wide = Stand(4, 1);
  // The union is 35 by 35, so 37 by 36 with the border. A part's pixel is its screen position less
  // the box's corner plus 1: the arm at (300, 470) starts at (1, 21), the body at (11, 1) and the
  // leg at (26, 26).
  EXPECT_EQ(wide->surface->Width(), 37);
  EXPECT_EQ(wide->surface->Height(), 36);
  EXPECT_EQ(wide->x, 299);
  EXPECT_EQ(Px(wide->surface, 1, 21), Colour(kArm));
  EXPECT_EQ(Px(wide->surface, 11, 1), Colour(kBody));
  EXPECT_EQ(Px(wide->surface, 26, 26), Colour(kLeg));
}

TEST_F(StandImageTest, SlotsPlaceAndLayerTheSamePose) {
  struct Case {
    int32_t slot, x, layer;
    bool edge_map;
  };
  // Slots 0, 3 and 4 share the centre and differ by layer; slots 1 and 2 stand 160 pixels to the
  // left and right, at 149 and 469. Slot 3, which is drawn by adding its colours, gets no edge
  // map.
  const Case cases[] = {{0, 309, 1, true},
                        {1, 309 - 160, 4, true},
                        {2, 309 + 160, 5, true},
                        {3, 309, 3, false},
                        {4, 309, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    StandImage* s = Stand(c.slot, 0);
    EXPECT_EQ(s->x, c.x);
    EXPECT_EQ(s->layer, c.layer);
    EXPECT_EQ(s->surface->EdgeAlpha() != nullptr, c.edge_map);
    EXPECT_EQ(gStandSlots[c.slot], s);
  }
}

TEST_F(StandImageTest, FiltersOfTheContextPickTheBlendMode) {
  Surface* body = gPictureCache->Get(gStandFileSystem, "Body.bmp", 0);
  ASSERT_NE(body, nullptr);
  // Each pass turns on exactly one filter. The expected colour comes from blitting the bare
  // picture in the same mode, so the test holds no numbers of the filter itself. Row and column 5
  // of the image match 4 of the picture because of the border.
  for (int32_t mode : {BLEND_MONO_TINT, BLEND_COLOUR_SHIFT}) {
    SCOPED_TRACE(mode);
    gGameContext->mono_filter = mode == BLEND_MONO_TINT;
    gGameContext->colour_shift = mode == BLEND_COLOUR_SHIFT;
    auto want = Make(20, 30, 1);
    body->Blit(want.get(), 0, 0, mode, 256);
    StandImage* s = Stand(0, 4);
    EXPECT_NE(Px(s->surface, 5, 5), Colour(kBody));
    EXPECT_EQ(Px(s->surface, 5, 5), Px(want.get(), 4, 4));
    s->Kill();
  }
  // Gives back the reference taken by Get above.
  gPictureCache->Release(body);
}

TEST_F(StandImageTest, FadesInOutAndFinishesAtOnceWhenSkipping) {
  StandImage* s = Stand(0, 0);
  EXPECT_EQ(s->state, STAND_FADING_IN);
  // The counter grows by 32 a frame: 32, 64 and so on to 256 in the eighth, which is also the
  // frame that ends the fade. The state is checked before each step, so finishing early fails too.
  for (int32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(s->state, STAND_FADING_IN);
    Frame();
    EXPECT_EQ(s->counter, std::min(32 * i, 256));
  }
  EXPECT_EQ(s->state, STAND_SHOWN);
  // Closing takes eight frames as well. The slot is empty once the image is dead.
  s->Close();
  Frames(7);
  EXPECT_EQ(s->dead, 0);
  Frame();
  EXPECT_EQ(s->dead, 1);
  EXPECT_EQ(gStandSlots[0], nullptr);

  // While skipping, a fade in, a pose change and a fade out each take a single frame.
  gSkipActive = 1;
  StandImage* t = Stand(1, 0);
  Frame();
  EXPECT_EQ(t->state, STAND_SHOWN);
  t->ChangePose(1);
  EXPECT_EQ(t->state, STAND_CHANGING);
  Frame();
  EXPECT_EQ(t->state, STAND_SHOWN);
  EXPECT_EQ(t->snapshot, nullptr);
  t->Close();
  Frame();
  EXPECT_EQ(t->dead, 1);
}

TEST_F(StandImageTest, FillModeWithoutAVisualShowsAtOnce) {
  gGameContext->fill_mode = 1;
  EXPECT_EQ(Stand(0, 0)->state, STAND_SHOWN);
  ScreenObject visual;
  // Points at a local object, so it has to be nulled before the test returns.
  gCurrentScreens.visual = &visual;
  EXPECT_EQ(Stand(1, 0)->state, STAND_FADING_IN);
  gCurrentScreens.visual = nullptr;
}

TEST_F(StandImageTest, ReplacedImageFadesOutWhileTheNewOneFadesInTwiceAsFast) {
  StandImage* old = Stand(2, 0);
  Frames(8);
  // The old image is marked and sent off before the new one takes the slot. The mark halves the
  // new image's fade to four frames and is cleared when that ends, while the old one still needs
  // its full eight.
  old->swap = 1;
  RemoveStandSlot(2);
  StandImage* fresh = Stand(2, 1);
  fresh->swap = 1;
  EXPECT_EQ(gStandSlots[2], fresh);
  Frames(4);
  EXPECT_EQ(fresh->state, STAND_SHOWN);
  EXPECT_EQ(fresh->swap, 0);
  EXPECT_EQ(old->dead, 0);
  Frames(4);
  EXPECT_EQ(old->dead, 1);
  // The old image's end leaves the new one in the slot.
  EXPECT_EQ(gStandSlots[2], fresh);
}

TEST_F(StandImageTest, PoseChangeSnapshotsTheScreenUnderBothPictures) {
  // Fill mode shows the image at once, without a fade, and gives the scene one known colour to
  // look for in the snapshot.
  gGameContext->fill_mode = 1;
  gGameContext->fill_colour = 0x1234;
  StandImage* s = Stand(0, 0);
  // The current pose: nothing happens.
  s->ChangePose(0);
  EXPECT_EQ(s->state, STAND_SHOWN);
  EXPECT_EQ(s->snapshot, nullptr);
  // A wider and lower pose: the snapshot covers both rectangles.
  s->ChangePose(1);
  EXPECT_EQ(s->index, 1);
  EXPECT_EQ(s->state, STAND_CHANGING);
  EXPECT_EQ(s->counter, 256);
  ASSERT_NE(s->snapshot, nullptr);
  Surface* snap = s->snapshot.get();
  // The old surface covers (309, 449)-(331, 480) and the new one (299, 449)-(336, 485). Their
  // union starts at (299, 449) and is 37 by 36. Subtracting that corner turns a screen position
  // into a snapshot pixel below.
  EXPECT_EQ(s->offset_x, 299);
  EXPECT_EQ(s->offset_y, 449);
  EXPECT_EQ(snap->Width(), 37);
  EXPECT_EQ(snap->Height(), 36);
  // The scene's colour under the old body and the new parts, 0 elsewhere.
  EXPECT_EQ(Px(snap, 310 - 299, 455 - 449), 0x1234);
  EXPECT_EQ(Px(snap, 302 - 299, 472 - 449), 0x1234);
  EXPECT_EQ(Px(snap, 330 - 299, 478 - 449), 0x1234);
  // Below the screen there is nothing to take.
  EXPECT_EQ(Px(snap, 330 - 299, 483 - 449), 0);
  // The corner is border, and (302, 455) lies left of the body and above the arm, so neither
  // picture covers it.
  EXPECT_EQ(Px(snap, 0, 0), 0);
  EXPECT_EQ(Px(snap, 302 - 299, 455 - 449), 0);
  // A pose change lasts four frames, half as long as a fade in.
  Frames(3);
  EXPECT_EQ(s->state, STAND_CHANGING);
  Frame();
  EXPECT_EQ(s->state, STAND_SHOWN);
  EXPECT_EQ(s->snapshot, nullptr);

  // A black scene is kept as 1, so the snapshot stays opaque.
  gGameContext->fill_colour = 0;
  s->ChangePose(0);
  ASSERT_NE(s->snapshot, nullptr);
  EXPECT_EQ(Px(s->snapshot.get(), 310 - 299, 455 - 449), 1);
}

TEST_F(StandImageTest, PartsOffScreenAreNotCaptured) {
  gGameContext->fill_mode = 1;
  gGameContext->fill_colour = 0x0F0F;
  StandImage* s = Stand(0, 0);
  s->ChangePose(3);
  ASSERT_NE(s->snapshot, nullptr);
  // The part reaches 30 pixels left of the screen.
  EXPECT_EQ(s->offset_x, -31);
  // Column 5 is screen column -31 + 5 = -26, inside the part but off the screen, so nothing is
  // captured. Column 36 is screen column 5, where the part lies over the scene.
  EXPECT_EQ(Px(s->snapshot.get(), 5, 470 - s->offset_y), 0);
  EXPECT_EQ(Px(s->snapshot.get(), 31 + 5, 470 - s->offset_y), 0x0F0F);
}

TEST_F(StandImageTest, PoseNamesMatchWithinTheCharactersRangeOnly) {
  StandImage* s = Stand(1, 0);
  EXPECT_EQ(s->character, 0);
  // Three cases: the comparison minds upper and lower case; "ALONE1" exists, but as pose 4,
  // outside this character's range 0 to 1; "ANGRY1" is both pose 1 and pose 2, and the one in
  // range is taken.
  s->ChangePoseByName("angry1");
  EXPECT_EQ(s->index, 0);
  s->ChangePoseByName("ALONE1");
  EXPECT_EQ(s->index, 0);
  s->ChangePoseByName("ANGRY1");
  EXPECT_EQ(s->index, 1);
  // The context's entry is indexed by slot and records the pose changed to. Making an image
  // doesn't write it, so slot 2 below still reads -1.
  EXPECT_EQ(gGameContext->stand[1], 1);
  // Without a character nothing is searched.
  StandImage* lone = Stand(2, 4);
  EXPECT_EQ(lone->character, -1);
  lone->ChangePoseByName("ALONE1");
  EXPECT_EQ(lone->state, STAND_FADING_IN);
  EXPECT_EQ(gGameContext->stand[2], -1);
}

TEST_F(StandImageTest, FaceCodeOfTheSpeakerChangesItsPose) {
  StandImage* s = Stand(0, 0);
  // Pose 2 is named ANGRY1 too, so a search by name alone would fit both characters.
  StandImage* other = Stand(1, 2);
  Frames(8);
  ScreenObjectParams p{};
  p.words[0] = MSGWIN_FRAMED;
  p.words[8] = 100;
  p.words[9] = 300;
  p.words[10] = 540;
  p.words[11] = 420;
  MessageWindow* w = NewMessageWindow();
  AddScreenObject(w, &p);
  Frames(8);
  w->SetText(0, Sjis("@fANGRY1あ").c_str(), 0);
  Frames(2);
  // Two frames after the text is set the change is still running, since it takes four.
  EXPECT_EQ(s->index, 1);
  EXPECT_EQ(s->state, STAND_CHANGING);
  EXPECT_EQ(gGameContext->stand[0], 1);
  // Another character's image keeps its pose.
  EXPECT_EQ(other->index, 2);
}

// The cell's hot spot, not its top, goes on R0's top row.
TEST_F(StandImageTest, AHotSpotBelowTheCellsTopRaisesTheBaseCell) {
  AniFile ani;
  ani.picture = "Body.bmp";
  ani.cells.push_back({0, 0, 20, 30, 10, 5, 0});
  ani.animations.push_back({{0, 1}});
  WriteMember("Low.ani", EncodeAniFile(ani), "Stand");
  // Low.ani was written after the first mount, so the directory is mounted again. The assignment
  // frees the old file system, and the global must follow it at once.
  stand_ = Mount("Stand");
  gStandFileSystem = stand_.get();
  std::snprintf(gStandPoses[4].ani, sizeof gStandPoses[4].ani, "Low.ani");
  // R0 (310, 445)-(330, 475); the cell's top at row 1 - 5 of the box.
  StandImage* s = Stand(0, 4);
  ASSERT_NE(s->surface, nullptr);
  // The height stays the same. The cell's 30 rows start at row -4, so the first four are cut off,
  // rows 0 to 25 show the body and row 26 is empty.
  EXPECT_EQ(s->surface->Height(), 31);
  EXPECT_EQ(s->y, 444);
  EXPECT_EQ(Px(s->surface, 1, 0), Colour(kBody));
  EXPECT_EQ(Px(s->surface, 1, 25), Colour(kBody));
  EXPECT_EQ(Px(s->surface, 1, 26), 0);
}

// Two characters whose poses share names, with the ranges from the list as
// the game reads it: each face code takes the speaker's own pose.
TEST_F(StandImageTest, RepeatedPoseNamesKeepEachCharactersOwnPicture) {
  std::memset(gStandPoses, 0, sizeof gStandPoses);
  const char* pictures[5] = {"ka_01", "ka_02", "kb_01", "kb_02", "end"};
  const char* names[5] = {"NORM01", "SMILE1", "NORM01", "SMILE1", "NORM01"};
  std::vector<StandPose> poses(5);
  for (int i = 0; i < 5; ++i) {
    std::strcpy(poses[i].picture, pictures[i]);
    std::strcpy(poses[i].pose, names[i]);
    std::strcpy(poses[i].ani, "Pose.ani");
  }
  std::strcpy(poses[3].parts[0].name, "Eye.bmp");
  poses[3].parts[0].x = 315;
  poses[3].parts[0].y = 455;
  // Encoding the poses and decoding them again takes the path of a real table, which fills
  // gStandPoses and works out the ranges.
  const std::vector<uint8_t> table = EncodeInfoTable(poses.data(), 5);
  struct Case {
    std::vector<StandPoseListRow> list;
    int32_t a_after, b_after;  // the two images' poses after "SMILE1"
  } cases[] = {
      {{{0, "ka_01"}, {1, "kb_01"}, {2, "end"}}, 1, 3},
      {{}, 0, 2},  // no list: no ranges, nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.size());
    // The list has to be set before the table is decoded. Its rows name the pictures at poses 0, 2
    // and 4, so the first character gets poses 0 to 1 and the second 2 to 3; "SMILE1" is then pose
    // 1 for one and pose 3 for the other.
    SetStandPoseList(c.list);
    DecodeInfoTableInto(INFO_STAND, table.data(), table.size());
    StandImage* a = Stand(0, 0);
    StandImage* b = Stand(1, 2);
    a->ChangePoseByName("SMILE1");
    b->ChangePoseByName("SMILE1");
    EXPECT_EQ(a->index, c.a_after);
    EXPECT_EQ(b->index, c.b_after);
    if (c.b_after == 3) {
      // The second character's own picture: its pose has the eye part.
      EXPECT_EQ(b->surface->Width(), 22);
      EXPECT_EQ(Px(b->surface, 315 - 310 + 1, 455 - 450 + 1), Colour(kEye));
    }
    // Ends both images so that the next pass starts with new ones in the same slots.
    a->Kill();
    b->Kill();
    gScreenObjects->FlushPending();
  }
  // The list is global and outlives the test, so it is emptied again.
  SetStandPoseList({});
}

TEST_F(StandImageTest, ScriptIndicesOutsideTheTablesMakeNoImage) {
  StandImage* kept = Stand(1, 0);
  // One past the end and one below the start, for the slot and for the pose. The last two aim at
  // slot 1, which is taken, and must not push out the image that holds it.
  for (auto [slot, pose] :
       {std::pair{5, 0}, std::pair{-1, 0}, std::pair{1, -1}, std::pair{1, STAND_POSE_COUNT}}) {
    StandImage* s = Stand(slot, pose);
    EXPECT_EQ(s->dead, 1);
  }
  EXPECT_EQ(gStandSlots[1], kept);
  kept->ChangePose(STAND_POSE_COUNT);
  EXPECT_EQ(kept->index, 0);
}

TEST_F(StandImageTest, ClosingImageIgnoresPoseChanges) {
  StandImage* s = Stand(0, 0);
  Frames(8);
  // Starts the fade out; the image keeps its slot until the eighth frame. A pose change in between
  // would bring a closing image back.
  RemoveStandSlot(0);
  EXPECT_EQ(s->state, STAND_FADING_OUT);
  s->ChangePose(1);
  EXPECT_EQ(s->state, STAND_FADING_OUT);
  Frames(8);
  EXPECT_EQ(gStandSlots[0], nullptr);
}

TEST_F(StandImageTest, DrawsWithTheShakeAndAddsInSlotThree) {
  StandImage* s = Stand(3, 0);
  Frames(8);
  // Filling the screen with level 1 makes adding visible: a plain copy would give red 8, the sum
  // gives 9. The pixel at (315, 460) is below the eye part, which ends at row 458, so it shows the
  // body.
  gBackBuffer->FillRect(0, 0, 640, 480, Rgb5(1, 1, 1), BLEND_COPY, 256);
  s->Draw();
  // Red 8 of the body on red 1 of the screen.
  EXPECT_EQ(Red5(Px(gBackBuffer, 315, 460)), 9u);
  s->Kill();
  StandImage* t = Stand(0, 0);
  Frames(8);
  // The body's columns 310 to 329 move to 313 to 332, so 312 and 333 are just outside it and stay
  // 0. The shake is global and is put back before the checks.
  gShakeX = 3;
  DrawAll();
  gShakeX = 0;
  EXPECT_EQ(Px(gBackBuffer, 320 + 3, 460), Colour(kBody));
  EXPECT_EQ(Px(gBackBuffer, 309 + 3, 460), 0);
  EXPECT_EQ(Px(gBackBuffer, 330 + 3, 460), 0);
  t->Kill();
}

}  // namespace
}  // namespace tvo_test
