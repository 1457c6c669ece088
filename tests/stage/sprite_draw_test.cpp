/*
 * Checks sprite drawing by comparing pixels: a sprite call draws into one small surface, the
 * expected raster operation draws into a second one, and both must match. The draw-mode dispatch
 * is tested first against the raster functions, and the frame tests then use it as their own
 * reference. Other tests work on numbers: bounds, boxes, animation steps and the table of
 * instances. Sets are put straight into the global tables, so no sprite files are read. The
 * animation and ownership tests add tasks, because an instance's index is also kept by the task
 * that owns it and the two must stay in step.
 */
#include "stage/sprite_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "stage/sprite.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"

namespace {

using stage_test::PixelAt;
using stage_test::Pixels;
using stage_test::SetPixel;

// A dark grey in 5-6-5 format (8, 16, 8). Neither black nor full, it leaves room for adding and
// subtracting to change it, so blends show up against it.
constexpr uint16_t kBackground = 0x4208;

// Holds one tiny picture and two targets of the same size. By convention the code under test draws
// into a_ and the expected drawing goes into b_.
class SpriteDrawTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    BuildBlendTables();
    // A 3 x 2 picture, every pixel different, one of them the colour key.
    picture_ = SPR_Surf_Create(3, 2, 0);
    const uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0, 0x8410};
    // The pixels are laid out row by row, so the key colour 0 at place 4 lands at x 1, y 1. Since
    // no two pixels are alike, a mirrored or shifted copy cannot look like the right one.
    for (int32_t i = 0; i < 6; ++i) SetPixel(SPR_Surf_Get(picture_), i % 3, i / 3, colours[i]);
    a_ = NewTarget();
    b_ = NewTarget();
  }
  void TearDown() override {
    // The targets belong to this fixture, so it releases them itself before the base class clears
    // up the rest.
    ReleaseSurface(a_);
    ReleaseSurface(b_);
    StageTest::TearDown();
  }
  // The caller owns the new surface. It starts filled with the background, since blends read what
  // is already there.
  DisplaySurface* NewTarget() {
    DisplaySurface* s = CreateSurface(16, 16, SURFACE_CAPS_SYSTEM);
    FillSurfaceRect(s, nullptr, kBackground);
    return s;
  }
  void ClearTargets() {
    FillSurfaceRect(a_, nullptr, kBackground);
    FillSurfaceRect(b_, nullptr, kBackground);
  }
  DisplaySurface* Picture() { return SPR_Surf_Get(picture_); }
  // Set n in memory: each frame is a list of parts over the picture.
  void InstallSet(int32_t n, const std::vector<SpriteFrame>& frames) {
    SpriteSet& set = SpriteSets[n];
    set.loaded = true;
    set.image_count = 2;
    set.images[0] = picture_;
    set.images[1] = -1;  // a picture that failed to load
    // The set takes a reference of its own, apart from the fixture's, so that giving up the set
    // does not take the picture away from the tests.
    ++SurfaceTable[picture_].refs;
    set.frames = frames;
    set.frame_count = static_cast<uint16_t>(frames.size());
  }
  static SpriteFrame Frame(std::vector<SpritePart> parts, uint16_t mirror = 0, uint16_t time = 0) {
    SpriteFrame f{};
    f.parts = std::move(parts);
    f.mirror = mirror;
    f.time = time;
    return f;
  }
  // The source is the whole 3 by 2 picture, so a destination of the same size is drawn without
  // stretching.
  static SpritePart Part(Rect dst, uint16_t flags = 0, uint16_t image = 0) {
    return SpritePart{image, dst, Rect{0, 0, 3, 2}, flags};
  }
  int32_t picture_ = -1;
  DisplaySurface* a_ = nullptr;
  DisplaySurface* b_ = nullptr;
};

// ---------------------------------------------------------------------------
// Dispatch

using PlainOp = void (*)(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                         const Rect* r);
using StretchOp = void (*)(DisplaySurface* dst, const Rect* d, DisplaySurface* src, const Rect* r);

// One draw word with its two levels, and the raster calls it should end in. The calls are lambdas
// without captures, so they convert to plain function pointers and can sit in a constant table.
struct DispatchCase {
  const char* name;
  uint32_t word;
  int32_t level1, level2;
  PlainOp plain;
  StretchOp stretched;
};

// Many words carry two mode bits on purpose, to show which one wins: DM_HALF beats DM_ADD, DM_ADD
// beats DM_ALPHA, and so on down the table. In the raster calls the mirror is a number, 1 for X
// and 2 for Y, and a final 1 means that the colour key is honoured.
const DispatchCase kDispatch[] = {
    {"half", DM_HALF | DM_ADD, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltHalfBlend(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltHalfBlendStretched(d, dr, s, r, 0, 1); }},
    {"half silhouette", DM_HALF | DM_SILHOUETTE | DM_MIRROR_X, 0x07E0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) {
       // Level 1 is the fill colour here. This operation takes no mirror, so the DM_MIRROR_X in
       // the word has no effect on it.
       BltSilhouetteHalf(d, x, y, s, r, 0x07E0, 1);
     },
     [](auto d, auto dr, auto s, auto r) { BltSilhouetteHalfStretched(d, dr, s, r, 0x07E0, 1); }},
    {"add before alpha", DM_ADD | DM_ALPHA, 8, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltAdd(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltAddStretched(d, dr, s, r, 0, 1); }},
    {"add half", DM_ADD_HALF | DM_SUB, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltAddHalf(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltAddHalfStretched(d, dr, s, r, 0, 1); }},
    {"add quarter", DM_ADD_QUARTER | DM_MIRROR_Y, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltAddQuarter(d, x, y, s, r, 2, 1); },
     [](auto d, auto dr, auto s, auto r) { BltAddQuarterStretched(d, dr, s, r, 2, 1); }},
    {"sub", DM_SUB | DM_SUB_HALF, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltSub(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltSubStretched(d, dr, s, r, 0, 1); }},
    {"sub half", DM_SUB_HALF, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltSubHalf(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltSubHalfStretched(d, dr, s, r, 0, 1); }},
    {"sub quarter", DM_SUB_QUARTER | DM_DITHER, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltSubQuarter(d, x, y, s, r, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltSubQuarterStretched(d, dr, s, r, 0, 1); }},
    {"dither", DM_DITHER | DM_ALPHA, 8, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltDither(d, x, y, s, r, 8, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltDitherStretched(d, dr, s, r, 8, 0, 1); }},
    {"alpha", DM_ALPHA | DM_ADD_LEVEL | DM_MIRROR_X, 12, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltAlpha(d, x, y, s, r, 12, 1, 1); },
     [](auto d, auto dr, auto s, auto r) { BltAlphaStretched(d, dr, s, r, 12, 1, 1); }},
    {"add level", DM_ADD_LEVEL | DM_SILHOUETTE, 20, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltAddLevel(d, x, y, s, r, 20, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltAddLevelStretched(d, dr, s, r, 20, 0, 1); }},
    {"silhouette", DM_SILHOUETTE | DM_BRIGHTNESS, 0x001F, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltSilhouette(d, x, y, s, r, 0x001F, 0); },
     [](auto d, auto dr, auto s, auto r) { BltSilhouetteStretched(d, dr, s, r, 0x001F, 0); }},
    {"brightness", DM_BRIGHTNESS | DM_NO_KEY, 40, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltBrightness(d, x, y, s, r, 40, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltBrightnessStretched(d, dr, s, r, 40, 0, 1); }},
    {"no key: plain ignores the mirror, stretched keeps it", DM_NO_KEY | DM_DARKEN | DM_MIRROR_X, 0,
     0, [](auto d, int32_t x, int32_t y, auto s, auto r) { BltClipped(d, x, y, s, r, 0); },
     [](auto d, auto dr, auto s, auto r) { BltStretched(d, dr, s, r, 1, 0); }},
    {"darken keyed with level 2 = 0", DM_DARKEN | DM_TINT, 16, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltDarken(d, x, y, s, r, 16, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltDarkenStretched(d, dr, s, r, 16, 0, 1); }},
    {"darken: unkeyed drawn directly, keyed stretched", DM_DARKEN, 16, 1,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltDarken(d, x, y, s, r, 16, 0, 0); },
     [](auto d, auto dr, auto s, auto r) { BltDarkenStretched(d, dr, s, r, 16, 0, 1); }},
    {"tint", DM_TINT | DM_CHANNEL_ALPHA, 0x1F08, 31,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltTint(d, x, y, s, r, 8, 31, 31, 0, 1); },
     [](auto d, auto dr, auto s, auto r) { BltTintStretched(d, dr, s, r, 8, 31, 31, 0, 1); }},
    {"channel alpha", DM_CHANNEL_ALPHA | DM_CHANNEL_ADD, 0x0410, 20,
     [](auto d, int32_t x, int32_t y, auto s, auto r) {
       // Level 1 holds two amounts: 0x0410 has 0x10 = 16 in its low byte and 0x04 = 4 in the next,
       // and level 2 gives the third, 20. The tint case splits 0x1F08 into 8 and 31 in the same
       // way.
       BltChannelAlpha(d, x, y, s, r, 16, 4, 20, 0, 1);
     },
     [](auto d, auto dr, auto s, auto r) {
       BltChannelAlphaStretched(d, dr, s, r, 16, 4, 20, 0, 1);
     }},
    {"channel add", DM_CHANNEL_ADD | DM_MIRROR_Y, 0x2010, 40,
     [](auto d, int32_t x, int32_t y, auto s, auto r) {
       // Here 0x2010 splits into 16 and 32, with 40 from level 2. The 2 after them is the vertical
       // mirror from DM_MIRROR_Y.
       BltChannelAdd(d, x, y, s, r, 16, 32, 40, 2, 1);
     },
     [](auto d, auto dr, auto s, auto r) {
       BltChannelAddStretched(d, dr, s, r, 16, 32, 40, 2, 1);
     }},
    {"mirror bits alone", DM_MIRROR_X | DM_MIRROR_Y, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltMirrored(d, x, y, s, r, 3, 1); },
     [](auto d, auto dr, auto s, auto r) { BltStretched(d, dr, s, r, 3, 1); }},
    {"none", 0, 0, 0,
     [](auto d, int32_t x, int32_t y, auto s, auto r) { BltClipped(d, x, y, s, r, 1); },
     [](auto d, auto dr, auto s, auto r) { BltStretched(d, dr, s, r, 0, 1); }},
};

TEST_F(SpriteDrawTest, EachDrawModeReachesTheOperationItNames) {
  const Rect src{0, 0, 3, 2};
  // The destination is 6 by 4, twice the picture each way, so the stretched path really scales.
  const Rect dst{2, 3, 8, 7};
  std::vector<std::vector<uint16_t>> plain_results;
  for (const DispatchCase& c : kDispatch) {
    SCOPED_TRACE(c.name);
    // Both targets have to start equal. Most of these modes mix with what is already on the
    // surface, so pixels left by the last case would spoil the result.
    ClearTargets();
    SPR_Blt_Mode(a_, 2, 3, Picture(), &src, c.level1, c.level2, c.word);
    c.plain(b_, 2, 3, Picture(), &src);
    EXPECT_EQ(Pixels(a_), Pixels(b_));
    // Kept for the comparison of the cases with each other after the loop.
    plain_results.push_back(Pixels(a_));

    ClearTargets();
    SPR_Blt_Mode_Stretch(a_, &dst, Picture(), &src, c.level1, c.level2, c.word);
    c.stretched(b_, &dst, Picture(), &src);
    EXPECT_EQ(Pixels(a_), Pixels(b_));
  }
  // The cases are told apart by their pixels, so a dispatch to the wrong
  // operation could not pass unseen.
  for (size_t i = 0; i < plain_results.size(); ++i) {
    // Starting at i + 1 compares each pair once and leaves out a case against itself.
    for (size_t j = i + 1; j < plain_results.size(); ++j) {
      EXPECT_NE(plain_results[i], plain_results[j])
          << kDispatch[i].name << " / " << kDispatch[j].name;
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing frames

TEST_F(SpriteDrawTest, PartWordComesFromThePartOrTheInstanceWithMirrorsCombined) {
  // The mode bits come from the instance when it has a mode, and from the part when it has none.
  // Mirror bits are combined by exclusive or: frame mirror 1 with DM_MIRROR_X on the instance
  // gives 0. A part's own mirror flips its pixels in place, so its left edge stays at 6 - 1 = 5; a
  // frame or instance mirror also moves the part across the origin, to 6 - 2 = 4.
  struct Case {
    const char* name;
    int32_t instance_word;
    uint16_t frame_mirror;
    uint16_t part_flags;
    uint32_t expected_word;
    int32_t expected_x;  // where the part's left edge lands
  };
  // The part spans x -1..2 from the origin at x 6: mirrored it spans -2..1.
  const Case cases[] = {
      {"mode 0 takes the part's blend", 0, 0, DM_ADD, DM_ADD, 5},
      {"mode 0 with a mirrored part", 0, 0, DM_SUB | DM_MIRROR_X, DM_SUB | DM_MIRROR_X, 5},
      {"an instance mode ignores the part's blend", DM_ALPHA, 0, DM_ADD | DM_MIRROR_X,
       DM_ALPHA | DM_MIRROR_X, 5},
      {"frame mirror and instance mirror cancel", DM_MIRROR_X, 1, 0, 0, 5},
      {"frame mirror alone", 0, 1, 0, DM_MIRROR_X, 4},
      {"instance mirror alone", DM_MIRROR_X, 0, 0, DM_MIRROR_X, 4},
      {"instance mode with both mirrors", DM_ALPHA | DM_MIRROR_X, 1, DM_MIRROR_Y,
       DM_ALPHA | DM_MIRROR_Y, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallSet(0, {Frame({Part(Rect{-1, -1, 2, 1}, c.part_flags)}, c.frame_mirror)});
    int32_t index = SPR_Find_Free();
    ASSERT_EQ(SPR_Create_Frame(index, -1, 10, 6, 6, 0, 0), 1);
    SPR_Get(index)->draw_mode = c.instance_word;
    // Set for every case, as it matters to the alpha ones; the reference call below passes the
    // same 16.
    SPR_Get(index)->level1 = 16;
    ClearTargets();
    EXPECT_EQ(SPR_Draw_Frame(a_, index), 1);
    const Rect src{0, 0, 3, 2};
    // The top edge is 6 - 1 = 5. SPR_Blt_Mode can serve as the reference because its own dispatch
    // is checked separately.
    SPR_Blt_Mode(b_, c.expected_x, 5, Picture(), &src, 16, 0, c.expected_word);
    EXPECT_EQ(Pixels(a_), Pixels(b_));
    // Frees the index, so that the next case starts with an empty table.
    SPR_Delete(&index);
  }
}

TEST_F(SpriteDrawTest, FramePlacementHonoursHeightOffsetAndSkipsMissingPictures) {
  // The second part uses image 1, the one that failed to load. It is skipped, and the draw still
  // returns 1 for the part that could be shown.
  InstallSet(0, {Frame({Part(Rect{0, 0, 3, 2}), Part(Rect{5, 5, 8, 7}, 0, 1)})});
  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 4, 9, 0, 0);
  // Height lifts the sprite up the screen, so the part lands at x = 4 + 2 = 6 and y = 9 - 3 - 1 =
  // 5.
  SPR_Get(index)->z = 3;
  SPR_Set_Offset(2, -1);
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 1);
  const Rect src{0, 0, 3, 2};
  BltClipped(b_, 6, 5, Picture(), &src, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));
  // The offset is shared by all drawing and would shift the sprites of later tests.
  SPR_Set_Offset(0, 0);
}

TEST_F(SpriteDrawTest, ScaleHalvesEachPartAndItsDistanceFromTheOrigin) {
  // A 4 x 4 part 4 pixels right and 2 down of the origin.
  int32_t big = stage_test::MakeFilledSlot(4, 4, 0x1234);
  // One corner pixel differs from the plain fill, so a flipped copy would be noticed.
  SetPixel(SPR_Surf_Get(big), 0, 0, 0xF800);
  SpriteSet& set = SpriteSets[1];
  set.loaded = true;
  set.image_count = 1;
  set.images[0] = big;
  set.frames = {Frame({SpritePart{0, Rect{4, 2, 8, 6}, Rect{0, 0, 4, 4}, 0}})};
  set.frame_count = 1;
  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 4, 4, 1, 0);
  SpriteInstance* sp = SPR_Get(index);
  // A scale of 256 is full size, so 128 is half. The part's rectangle (4, 2, 8, 6) shrinks to (2,
  // 1, 4, 3), and with the position (4, 4) added it becomes (6, 5, 8, 7).
  sp->scale_x = sp->scale_y = 128;
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 1);
  const Rect src{0, 0, 4, 4};
  Rect expected{6, 5, 8, 7};
  BltStretched(b_, &expected, SPR_Surf_Get(big), &src, 0, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));

  // With centring, the smaller part moves by half the size it lost.
  sp->centring = 1;
  ClearTargets();
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 1);
  Rect centred{7, 6, 9, 8};
  BltStretched(b_, &centred, SPR_Surf_Get(big), &src, 0, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));
}

TEST_F(SpriteDrawTest, ImageInstancesDrawAtTheirAnchorAndScale) {
  int32_t index = SPR_Find_Free();
  // The rectangle picks the right two columns of the picture, and the instance takes its width and
  // height from it: 3 - 1 = 2 and 2 - 0 = 2.
  const Rect part{1, 0, 3, 2};
  ASSERT_EQ(SPR_Create_Image(index, -1, 10, 8, 8, picture_, &part), 1);
  SpriteInstance* sp = SPR_Get(index);
  EXPECT_EQ(sp->width, 2);
  EXPECT_EQ(sp->height, 2);
  sp->anchor_x = -4;
  sp->anchor_y = -2;
  // The mirror flips the image within its own area: its corner stays at 8 - 4 = 4 and 8 - 2 = 6,
  // unlike a frame's parts, which change sides.
  sp->draw_mode = DM_MIRROR_X;
  EXPECT_EQ(SPR_Draw_Image(a_, index), 1);
  BltMirrored(b_, 4, 6, Picture(), &part, 1, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));

  ClearTargets();
  // Scale 512 doubles the width and the anchor's distance too: x starts at 8 - 4 * 2 = 0 and ends
  // at 4. The vertical scale is untouched, so y stays 6 to 8.
  sp->scale_x = 512;
  EXPECT_EQ(SPR_Draw_Image(a_, index), 1);
  Rect wide{0, 6, 4, 8};
  BltStretched(b_, &wide, Picture(), &part, 1, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));
}

TEST_F(SpriteDrawTest, DebugSwitchFourOutlinesEachPart) {
  InstallSet(0, {Frame({Part(Rect{0, 0, 3, 2})})});
  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 5, 5, 0, 0);
  const uint16_t colour = 0xF81F;
  stage_test::SetDebugSwitch(DBG_SW_SPRITE_OUTLINES, 1);
  stage_test::SetDebugSwitchColor(DBG_SW_SPRITE_OUTLINES, colour);
  SPR_Draw_Frame(a_, index);
  // The outline runs along the rectangle's right and bottom values, x 8 and y 7. Both lie one
  // pixel outside the picture, which fills x 5 to 7 and y 5 to 6, so the colour seen there must
  // come from the outline.
  EXPECT_EQ(PixelAt(a_, 8, 5), colour);  // the right edge of (5, 5, 8, 7)
  EXPECT_EQ(PixelAt(a_, 5, 7), colour);
}

TEST_F(SpriteDrawTest, NothingIsDrawnOfGoneSetsBadFramesOrHiddenInstances) {
  InstallSet(0, {Frame({Part(Rect{0, 0, 3, 2})})});
  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 5, 5, 0, 0);
  SpriteInstance* sp = SPR_Get(index);
  // The offset is added to the instance's frame number: 0 + 1 points past the single frame. The
  // box and bounds queries must refuse it too, as they read the same frame.
  sp->frame_offset = 1;  // past the only frame
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 0);
  Rect box;
  EXPECT_EQ(SPR_Get_Box(index, 0, &box), 0);
  EXPECT_EQ(SPR_Get_Bounds(index, &box), 0);
  // Each fault is undone before the next one is set, so a refusal has a single cause.
  sp->frame_offset = 0;
  sp->visible = 0;
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 0);
  sp->visible = 1;
  sp->set = 9;  // a set that is not loaded
  EXPECT_EQ(SPR_Draw_Frame(a_, index), 0);
  EXPECT_EQ(SPR_Draw_Image(a_, index), 0);  // wrong kind
  // The return values alone would not show a part drawn before the refusal, so the whole target
  // must still be background.
  for (uint16_t p : Pixels(a_)) ASSERT_EQ(p, kBackground);
}

TEST_F(SpriteDrawTest, DrawListDrawsInOrderIntoTheTargetAndReturnsTheTerminator) {
  // Static, because the draw callback is a plain function pointer and its lambda cannot capture a
  // local. It therefore outlives the test and is emptied first, in case the test is run again.
  static std::vector<int32_t> called;
  called.clear();
  InstallSet(0, {Frame({Part(Rect{0, 0, 3, 2})})});
  int16_t list[5];
  // An index is filled before the next free one is looked up. Looking up several in a row could
  // name the same one, since a lookup does not reserve it.
  list[0] = static_cast<int16_t>(SPR_Find_Free());
  SPR_Create_Frame(list[0], -1, 10, 0, 0, 0, 0);
  list[1] = static_cast<int16_t>(SPR_Find_Free());
  SPR_Create_Func(list[1], -1, 10, [](int32_t i) { called.push_back(i); });
  list[2] = static_cast<int16_t>(SPR_Find_Free());
  // Without a source rectangle the whole picture is drawn.
  SPR_Create_Image(list[2], -1, 10, 5, 0, picture_, nullptr);
  // The value -1 ends the list. The entry behind it is a valid sprite, so a loop that ran past the
  // end would return something other than 3, the place of the terminator.
  list[3] = -1;
  list[4] = list[0];
  DisplaySurface* target = a_;
  // The target is set as the address of a surface pointer, here that of a local variable. It is
  // reset to null at the end, so the address is not kept after the variable is gone.
  SPR_Set_Target(&target);
  EXPECT_EQ(SPR_Draw_List(list), 3);
  EXPECT_EQ(called, (std::vector<int32_t>{list[1]}));
  const Rect src{0, 0, 3, 2};
  BltClipped(b_, 0, 0, Picture(), &src, 1);
  BltClipped(b_, 5, 0, Picture(), &src, 1);
  EXPECT_EQ(Pixels(a_), Pixels(b_));
  SPR_Set_Target(nullptr);
}

// ---------------------------------------------------------------------------
// Bounds and boxes

TEST_F(SpriteDrawTest, BoundsOfFramesPartsAndImages) {
  // The first two parts together span x -4 to 9 and y -8 to 5. The frame's horizontal mirror turns
  // x into -9 to 4. The third part names the picture that failed to load.
  SpriteFrame frame = Frame(
      {Part(Rect{-4, -8, 2, 0}), Part(Rect{1, -3, 9, 5}), Part(Rect{-20, -20, -10, -10}, 0, 1)},
      DM_MIRROR_X);
  InstallSet(0, {frame, Frame({})});
  Rect r;
  SPR_Frame_Bounds(0, 0, &r);  // the part of the missing picture is left out
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-9, -8, 4, 5}));
  // A frame without parts gives a zero rectangle, not the rectangle of the earlier call that is
  // still in r.
  SPR_Frame_Bounds(0, 1, &r);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{0, 0, 0, 0}));

  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 100, 100, 0, 0);
  SpriteInstance* sp = SPR_Get(index);
  sp->draw_mode = DM_MIRROR_X;  // the instance word does not mirror part bounds
  sp->scale_x = 128;
  // Part 0 spans x -4 to 2, which the frame's mirror turns into -2 to 4. The last argument says
  // whether the instance's scale is applied: with 1, half the width gives -1 to 2. The position
  // (100, 100) is not added in either case.
  EXPECT_EQ(SPR_Part_Bounds(index, 0, &r, 0), 1);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-2, -8, 4, 0}));
  EXPECT_EQ(SPR_Part_Bounds(index, 0, &r, 1), 1);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-1, -8, 2, 0}));
  // This time the third part counts: its x of -20 to -10 mirrors to 10 to 20, which widens the
  // right edge to 20 and raises the top to -20.
  EXPECT_EQ(SPR_Part_Bounds(index, -1, &r, 0), 1);  // every part, loaded or not
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-9, -20, 20, 5}));
  // The frame has parts 0 to 2, so 3 is the first number refused.
  EXPECT_EQ(SPR_Part_Bounds(index, 3, &r, 0), 0);
  // The result is that of the first part with scaling, not of the whole frame.
  EXPECT_EQ(SPR_Get_Bounds(index, &r), 1);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-1, -8, 2, 0}));
  // Half of 3 is rounded down to 1, so -1 to 2 becomes 0 to 3. The height is unscaled and does not
  // move.
  sp->centring = 1;  // moved by half of 6 - 3
  EXPECT_EQ(SPR_Get_Bounds(index, &r), 1);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{0, -8, 3, 0}));
  sp->frame = 1;  // a frame without parts
  EXPECT_EQ(SPR_Get_Bounds(index, &r), 0);

  int32_t image = SPR_Find_Free();
  const Rect part{1, 0, 3, 2};
  SPR_Create_Image(image, -1, 10, 0, 0, picture_, &part);
  // An image's bounds, unlike a part's, do follow the instance's word. The rectangle (1, 0, 3, 2)
  // is mirrored about the origin on both axes and gives (-3, -2, -1, 0).
  SPR_Get(image)->draw_mode = DM_MIRROR_X | DM_MIRROR_Y;
  EXPECT_EQ(SPR_Image_Bounds(image, &r, 0), 1);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-3, -2, -1, 0}));
}

TEST_F(SpriteDrawTest, BoxesFollowTheInstanceMirrorAndScale) {
  SpriteFrame frame = Frame({}, DM_MIRROR_Y);  // the frame's flags do not mirror boxes
  frame.boxes[5] = Rect{10, -40, 30, 0};
  InstallSet(0, {frame});
  int32_t index = SPR_Find_Free();
  SPR_Create_Frame(index, -1, 10, 0, 0, 0, 0);
  SpriteInstance* sp = SPR_Get(index);
  // A mirror negates an edge pair and swaps it, so left stays below right: 10 to 30 becomes -30 to
  // -10. Scaling works on that result, so 128 gives -15 to -5, while 512 doubles -40 to -80 on the
  // other axis.
  struct Case {
    int32_t word;
    uint16_t scale_x, scale_y;
    Rect expected;
  };
  const Case cases[] = {
      {0, 256, 256, {10, -40, 30, 0}},
      {DM_MIRROR_X, 256, 256, {-30, -40, -10, 0}},
      {DM_MIRROR_Y, 256, 256, {10, 0, 30, 40}},
      {DM_MIRROR_X, 128, 512, {-15, -80, -5, 0}},
  };
  for (const Case& c : cases) {
    sp->draw_mode = c.word;
    sp->scale_x = c.scale_x;
    sp->scale_y = c.scale_y;
    Rect r{};
    ASSERT_EQ(SPR_Get_Box(index, 5, &r), 1);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.expected.left, c.expected.top, c.expected.right,
                                    c.expected.bottom}))
        << c.word << " " << c.scale_x;
  }
  Rect r;
  // A frame has boxes 0 to 31, so both numbers are just outside.
  EXPECT_EQ(SPR_Get_Box(index, 32, &r), 0);
  EXPECT_EQ(SPR_Get_Box(index, -1, &r), 0);
}

// ---------------------------------------------------------------------------
// Animation

class SpriteAnimTest : public SpriteDrawTest {
 protected:
  // Gives the frames times of 4, 1, 2, 5 and 3 updates for range play. Sequence 3 has its own
  // times for frames 0, 1 and 2, so a mix-up of the two sources would show. The instance begins on
  // frame 4, which the sequence does not use, and belongs to a task so that freeing can be
  // followed to the owner.
  void SetUp() override {
    SpriteDrawTest::SetUp();
    std::vector<SpriteFrame> frames;
    for (uint16_t t : {4, 1, 2, 5, 3}) frames.push_back(Frame({}, 0, t));
    InstallSet(0, frames);
    SpriteSets[0].sequences[3] = {AnimStep{0, 2, {}}, AnimStep{1, 1, {}}, AnimStep{2, 3, {}}};
    owner_ = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskSprite* sprite = TASK_Spr_Create(owner_);
    sprite->instance = SPR_Find_Free();
    SPR_Create_Frame(sprite->instance, owner_->tNo, 10, 0, 0, 0, 4);
    index_ = sprite->instance;
  }
  // Records the frame after each update. The instance is looked up again every time, since an
  // update may free it; -1 then stands in the list.
  std::vector<int32_t> Play(int32_t ticks) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < ticks; ++i) {
      SPR_Anim_Tick(index_);
      frames.push_back(SPR_Get(index_) ? SPR_Get(index_)->frame : -1);
    }
    return frames;
  }
  TaskRecord* owner_ = nullptr;
  int32_t index_ = -1;
};

TEST_F(SpriteAnimTest, RestartedStepZeroLastsTimePlusTwoAndLaterStepsTimePlusOne) {
  ASSERT_EQ(SPR_Anim_Start(index_, 3, 0, 1), 1);
  // The start itself puts frame 0 on show, before any update. That is why the list below has three
  // zeros for a step that lasts four.
  EXPECT_EQ(SPR_Get(index_)->frame, 0);
  EXPECT_EQ(SPR_Anim_Is_Playing(index_), 1);
  // Frame 0 for 2 + 2 updates, frame 1 for 1 + 1, frame 2 for 3 + 1, then
  // the animation ends on its last step.
  EXPECT_EQ(Play(11), (std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2}));
  const SpriteInstance* sp = SPR_Get(index_);
  EXPECT_EQ(sp->running, 0);
  // The animation stays on its last step, so the last frame remains visible after the end.
  EXPECT_EQ(sp->step, 2);
  EXPECT_EQ(SPR_Anim_Is_Playing(index_), 0);
}

TEST_F(SpriteAnimTest, LoopingSequenceStartsOverWithoutTheExtraUpdate) {
  ASSERT_EQ(SPR_Anim_Start(index_, 3, 1, 1), 1);
  // The first round takes 3 + 2 + 4 = 9 updates. Frame 0 then comes back for 2 + 1 = 3 of them,
  // not the 4 it had at the start.
  EXPECT_EQ(Play(13), (std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 2, 2, 0, 0, 0, 1}));
}

TEST_F(SpriteAnimTest, AutoFreeEmptiesTheInstanceAndItsOwnersIndex) {
  SPR_Get(index_)->auto_free = 1;
  SPR_Anim_Start(index_, 3, 0, 1);
  // The steps use up nine updates after the start, and the tenth ends the sequence and frees the
  // instance.
  Play(10);
  EXPECT_EQ(SPR_Get(index_), nullptr);
  EXPECT_EQ(owner_->sprite->instance, -1);
  // A new instance taking the index is not deleted with the first owner.
  int32_t other = SPR_Find_Free();
  // The freed index is handed out again at once, which is what makes a stale index in the owner
  // dangerous.
  EXPECT_EQ(other, index_);
  SPR_Create_Func(other, -1, 0, nullptr);
  // If the owner still held the old index, deleting it would take the new sprite along.
  TASK_Delete(owner_);
  EXPECT_NE(SPR_Get(other), nullptr);
}

TEST_F(SpriteAnimTest, SetStepStopAndRefusals) {
  // Shows the frame of one step without starting the animation. The sequence has steps 0 to 2, so
  // step 3 is refused, and sequence numbers end at 511.
  EXPECT_EQ(SPR_Anim_Set_Step(index_, 3, 2), 1);
  EXPECT_EQ(SPR_Get(index_)->frame, 2);
  EXPECT_EQ(SPR_Get(index_)->running, 0);
  EXPECT_EQ(SPR_Anim_Set_Step(index_, 3, 3), 0);
  EXPECT_EQ(SPR_Anim_Set_Step(index_, 512, 0), 0);
  EXPECT_EQ(SPR_Anim_Start(index_, 512, 0, 1), 0);
  EXPECT_EQ(SPR_Anim_Start(index_, -1, 0, 1), 0);
  SPR_Anim_Start(index_, 3, 1, 1);
  EXPECT_EQ(SPR_Anim_Stop(index_), 1);
  const SpriteInstance* sp = SPR_Get(index_);
  EXPECT_EQ(sp->running, 0);
  // Stopping also puts the instance back to range mode and clears the sequence number, so nothing
  // of the stopped sequence is left to resume.
  EXPECT_EQ(sp->mode, SPR_ANIM_RANGE);
  EXPECT_EQ(sp->sequence, 0);
  // A sequence without steps stops at its first advance.
  SPR_Anim_Start(index_, 9, 1, 1);
  Play(2);
  EXPECT_EQ(SPR_Get(index_)->running, 0);
}

TEST_F(SpriteAnimTest, FrameRangeStepsUntilItReachesAnEnd) {
  struct Case {
    const char* name;
    uint16_t first, last, start;
    int16_t increment;
    std::vector<int32_t> frames;  // after each step
    std::vector<int16_t> timers;
    int32_t stopped_after;  // the step that returned 0
  };
  // The first and last frame are limits that are not shown. Going up from 0 with a last frame of 3
  // shows 1 and 2, and the third call stops because the next would be 3. The timers upward are the
  // times of frames 1 and 2; downward, frame 2 gets the time of frame 1, which is 1, and frame 1
  // that of frame 0, which is 4.
  const Case cases[] = {
      {"upward", 0, 3, 0, 1, {1, 2, 2}, {1, 2, 2}, 3},
      // Stepping down, each frame waits for the time of the one before it.
      {"downward", 0, 4, 3, -1, {2, 1, 1}, {1, 4, 4}, 3},
      {"starting next to the last frame stops at once", 0, 3, 2, 1, {2}, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteInstance* sp = SPR_Get(index_);
    sp->running = 1;
    sp->mode = SPR_ANIM_RANGE;
    // Range mode gives these fields another meaning than sequence play: step holds the first
    // frame, loop the last one and sequence the increment.
    sp->step = c.first;
    sp->loop = c.last;
    sp->sequence = c.increment;
    sp->frame = c.start;
    sp->timer = 0;
    int32_t stopped = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // SPR_Range_Step is called directly and moves on without waiting for the timer. Just the
      // first 0 is noted, as later calls on a stopped animation may return it again.
      if (SPR_Range_Step(index_) == 0 && !stopped) stopped = static_cast<int32_t>(i) + 1;
      EXPECT_EQ(sp->frame, c.frames[i]) << i;
      EXPECT_EQ(sp->timer, c.timers[i]) << i;
    }
    EXPECT_EQ(stopped, c.stopped_after);
    EXPECT_EQ(sp->running, 0);
  }
}

// ---------------------------------------------------------------------------
// Instance table

TEST_F(SpriteDrawTest, EveryOperationRefusesIndicesOutsideTheTable) {
  InstallSet(0, {Frame({Part(Rect{0, 0, 3, 2})})});
  Rect r{};
  // Covers both sides of the table, its exact size as the first index past the end, and 40000,
  // which would turn negative if it were cut to a signed 16-bit number.
  for (int32_t bad : {-1, -999, int32_t{SPRITE_INSTANCE_COUNT}, 40000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SPR_Create_Frame(bad, -1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SPR_Create_Image(bad, -1, 0, 0, 0, picture_, nullptr), 0);
    EXPECT_EQ(SPR_Create_Func(bad, -1, 0, nullptr), 0);
    // Delete takes a pointer because it can change the caller's index. On a refusal the index must
    // stay as it was.
    int32_t index = bad;
    EXPECT_EQ(SPR_Delete(&index), 0);
    EXPECT_EQ(index, bad);
    EXPECT_EQ(SPR_Anim_Start(bad, 0, 0, 1), 0);
    EXPECT_EQ(SPR_Anim_Stop(bad), 0);
    EXPECT_EQ(SPR_Anim_Set_Step(bad, 0, 0), 0);
    EXPECT_EQ(SPR_Range_Step(bad), 0);
    // These two have no result checked here; it is enough that they return without touching the
    // table.
    SPR_Anim_Advance(bad);
    SPR_Anim_Tick(bad);
    EXPECT_EQ(SPR_Draw_Frame(a_, bad), 0);
    EXPECT_EQ(SPR_Draw_Image(a_, bad), 0);
    EXPECT_EQ(SPR_Get_Bounds(bad, &r), 0);
    EXPECT_EQ(SPR_Get_Box(bad, 0, &r), 0);
    EXPECT_EQ(SPR_Part_Bounds(bad, -1, &r, 1), 0);
    EXPECT_EQ(SPR_Image_Bounds(bad, &r, 1), 0);
  }
  // No refused create has left an instance behind.
  EXPECT_EQ(SPR_Count(), 0);
}

TEST_F(SpriteDrawTest, FailedCreateLeavesTheIndexAsItWas) {
  // Creating at a used index replaces what is there, so the set or picture has to be checked
  // before the old instance is given up.
  int32_t index = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Func(index, -1, 7, nullptr), 1);
  EXPECT_EQ(SPR_Create_Frame(index, -1, 0, 0, 0, 5, 0), 0);  // set 5 is not loaded
  EXPECT_EQ(SPR_Create_Image(index, -1, 0, 0, 0, 900, nullptr), 0);
  ASSERT_NE(SPR_Get(index), nullptr);
  EXPECT_EQ(SPR_Get(index)->kind, SPR_KIND_FUNC);
  EXPECT_EQ(SPR_Get(index)->priority, 7);
  // The index is still taken, so the search moves on to the next one.
  EXPECT_EQ(SPR_Find_Free(), index + 1);
  EXPECT_EQ(SPR_Count(), 1);
}

TEST_F(SpriteDrawTest, ReplacingAnInstanceTakesItFromItsFormerOwner) {
  TaskRecord* first = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(first);
  sprite->instance = SPR_Find_Free();
  // The task's number ties the instance to its owner, and the task keeps the index. Both sides
  // have to be changed together when the instance is replaced.
  SPR_Create_Func(sprite->instance, first->tNo, 0, nullptr);
  const int32_t shared = sprite->instance;
  // The same owner making a new instance at its own index keeps it.
  SPR_Create_Image(shared, first->tNo, 0, 0, 0, picture_, nullptr);
  EXPECT_EQ(sprite->instance, shared);
  // Another owner taking the index: the first no longer names it.
  TaskRecord* second = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
  // The task number decides whether the earlier owner is cut off. Here it differs, so the first
  // task's index becomes -1; in the call before, it was the same and the index was kept.
  SPR_Create_Func(shared, second->tNo, 0, nullptr);
  EXPECT_EQ(sprite->instance, -1);
  // The first task is gone, but the instance now belongs to the second and has to survive.
  TASK_Delete(first);
  EXPECT_NE(SPR_Get(shared), nullptr);
}

TEST_F(SpriteDrawTest, BakeKeepsThePixelsAndReleasesAnEarlierPicture) {
  InstallSet(0,
             {Frame({Part(Rect{-3, -2, 0, 0}), Part(Rect{1, 0, 4, 2}, DM_MIRROR_X)}), Frame({})});
  TaskRecord* task = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(task);
  // Gives the task a picture before the bake, so the test can see whether it is given back or
  // leaked when the baked one takes its place.
  sprite->surface_slot = SPR_Surf_Create(2, 2, 0);
  const int32_t old_slot = sprite->surface_slot;
  sprite->instance = SPR_Find_Free();
  SPR_Create_Frame(sprite->instance, task->tNo, 99, 7, 8, 0, 0);
  SPR_Get(sprite->instance)->level1 = 5;
  SPR_Get(sprite->instance)->centring = 1;
  // Drawn before the bake, as the picture that the baked image has to match.
  SPR_Draw_Frame(a_, sprite->instance);
  // Used slots are counted rather than named, because the baked picture may land in another slot.
  // One picture is made and one released, so the number stays the same.
  int32_t used = 0;
  for (const SurfaceSlot& slot : SurfaceTable) used += slot.refs ? 1 : 0;

  SPR_Bake(task->tNo);
  // The instance is fetched again, since the bake puts a new one in place of the old.
  const SpriteInstance* sp = SPR_Get(sprite->instance);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->kind, SPR_KIND_IMAGE);
  EXPECT_EQ(sp->priority, 99);
  EXPECT_EQ(sp->x, 7);
  // The parts together span (-3, -2) to (4, 2), so the baked picture is 7 by 4. Its anchor is
  // their top left corner, while the position stays at (7, 8), which puts the picture at (4, 6) on
  // screen.
  EXPECT_EQ(sp->anchor_x, -3);
  EXPECT_EQ(sp->anchor_y, -2);
  EXPECT_EQ(sp->level1, 5);
  EXPECT_EQ(sp->centring, 1);
  EXPECT_EQ(sp->width, 7);
  EXPECT_EQ(sp->height, 4);
  // The earlier picture of the task was given back for the baked one.
  int32_t used_after = 0;
  for (const SurfaceSlot& slot : SurfaceTable) used_after += slot.refs ? 1 : 0;
  EXPECT_EQ(used_after, used);
  // The old slot is either free or has been reused for the baked picture; both mean that the
  // earlier one was released.
  EXPECT_EQ(SurfaceTable[old_slot].refs == 0 || sprite->surface_slot == old_slot, true);
  SPR_Draw_Image(b_, sprite->instance);
  // Equal pixels also show that the empty column between the two parts stayed transparent in the
  // baked picture.
  EXPECT_EQ(Pixels(a_), Pixels(b_));

  // A frame with nothing to show leaves the task without an instance.
  SPR_Create_Frame(sprite->instance, task->tNo, 99, 7, 8, 0, 1);
  SPR_Bake(task->tNo);
  EXPECT_EQ(sprite->instance, -1);
  EXPECT_EQ(sprite->surface_slot, -1);
}

}  // namespace
