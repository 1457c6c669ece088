/*
 * Exercises loading, refusing, sharing and freeing of sprite sets and the pictures they draw from.
 * The fixture writes a small picture and a set naming it, and the tests then load those files or
 * altered copies of them. Sets hold indexes into the global SurfaceTable, where reference counts
 * tell which slots are taken, so many checks compare that table before and after a call. The later
 * tests work on the surface slots directly, and the last one follows live sprite instances through
 * the freeing of their set.
 */
#include "stage/sprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"

namespace {

using stage_test::PixelAt;

// A 16-bit picture whose pixel (x, y) is base + y * width + x.
GrpImage PatternGrp(int32_t width, int32_t height, uint16_t base) {
  GrpImage image;
  image.bpp = 16;
  image.width = width;
  image.height = height;
  // The writer appends to image.data, so the pixels are stored row by row with no padding. With
  // width 4 and base 0x1230, pixel (3, 1) is the eighth value written, 0x1237.
  RecordWriter w(&image.data);
  for (int32_t i = 0; i < width * height; ++i) w.U16(static_cast<uint16_t>(base + i));
  return image;
}

// One picture, one frame of one part, one sequence of two steps.
SprFile MinimalSpr() {
  SprFile f;
  f.images = {"Pic"};
  // Value-initialised, so the boxes and spare bytes not set below are zero and encoding the same
  // set twice gives the same bytes.
  SpriteFrame frame{};
  frame.time = 3;
  frame.spare[0] = 0xAB;
  frame.mirror = 2;
  // The destination spans -2..2 by -1..1 around the frame's origin, the same 4 by 2 size as the
  // source rectangle, which covers the whole picture written by SetUp.
  frame.parts = {SpritePart{0, Rect{-2, -1, 2, 1}, Rect{0, 0, 4, 2}, DM_HALF}};
  // The first and last of the boxes used here differ in every edge, so a reader that drops or
  // shifts entries is noticed.
  frame.boxes[0] = Rect{1, 2, 3, 4};
  frame.boxes[31] = Rect{-5, -6, 7, 8};
  f.frames = {frame};
  f.sequences[7] = {AnimStep{0, 5, {1, 2, 3, 4}}, AnimStep{0, 6, {}}};
  return f;
}

class SpriteSetTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The parent folder comes before its children, so each child has a place to be created in.
    for (const char* dir : {"Bmp", "Bmp\\Test", "Bmp\\A", "Bmp\\B", "Bmp\\C"}) {
      host::CreateDirectory(dir);
    }
    GrpImage pic = PatternGrp(4, 2, 0x1230);
    // The file's base name must stay "Pic", because the set written next refers to its picture by
    // that name alone.
    ASSERT_EQ(WriteGrp("Bmp\\Test\\Pic.grp", &pic, true), 1);
    ASSERT_TRUE(SprFileWrite("Bmp\\Test\\Test.spr", MinimalSpr()));
  }
  // Writes "SPR" and an LZSS stream of `body`, or other leading bytes.
  void WriteRaw(const std::string& path, const std::string& magic,
                const std::vector<uint8_t>& body) {
    // The leading bytes go in uncompressed and only the body passes through LZSS, so a test can
    // spoil either one separately. A failed assertion here leaves this helper, not the calling
    // test.
    host::File* f = host::FileOpen(path, host::FILE_WRITE);
    ASSERT_NE(f, nullptr);
    host::FileWrite(f, magic.data(), magic.size());
    LzssWrite(f, body.data(), static_cast<uint32_t>(body.size()));
    host::FileClose(f);
  }
  // tests/stage/fixtures/red4x2.bmp, a 24-bit BMP made with
  // convert -size 4x2 xc:'#ff0000' -type TrueColor BMP3:red4x2.bmp
  void CopyFixture(const char* name, const std::string& to) {
    // Reads the fixture from the source tree and resolves only the target through the host layer.
    // copy_file without options reports an error if the target exists, so each target path can be
    // used once per test.
    std::filesystem::copy_file(std::string(TVO_SOURCE_DIR) + "/tests/stage/fixtures/" + name,
                               host::ResolvePath(to));
  }
  // Counts slots by reference count rather than by surface pointer, so a picture shared by several
  // users counts once.
  int32_t UsedSlots() {
    int32_t n = 0;
    for (const SurfaceSlot& s : SurfaceTable) n += s.refs > 0 ? 1 : 0;
    return n;
  }
};

TEST_F(SpriteSetTest, LoadsASetWithItsPicturesPartsBoxesAndSequences) {
  ASSERT_EQ(SPR_Set_Load(0, "Bmp\\Test\\Test.spr", 0), 1);
  const SpriteSet* set = SPR_Set_Get(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->image_count, 1);
  ASSERT_GE(set->images[0], 0);
  EXPECT_STREQ(SurfaceTable[set->images[0]].name, "Pic");
  int32_t w = 0, h = 0;
  EXPECT_EQ(SPR_Surf_Size(set->images[0], &w, &h), 1);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // The last pixel of the 4 by 2 picture, 0x1230 + 1 * 4 + 3, which shows that both the width and
  // the row order survived the file.
  EXPECT_EQ(PixelAt(SPR_Surf_Get(set->images[0]), 3, 1), 0x1237);
  EXPECT_TRUE(SPR_Surf_Get(set->images[0])->has_color_key);

  ASSERT_EQ(set->frame_count, 1);
  const SpriteFrame& frame = set->frames[0];
  EXPECT_EQ(frame.time, 3);
  EXPECT_EQ(frame.spare[0], 0xAB);
  EXPECT_EQ(frame.mirror, 2);
  ASSERT_EQ(frame.parts.size(), 1u);
  EXPECT_EQ(frame.parts[0].dst.left, -2);
  EXPECT_EQ(frame.parts[0].src.right, 4);
  EXPECT_EQ(frame.parts[0].flags, DM_HALF);
  EXPECT_EQ(frame.boxes[0].bottom, 4);
  EXPECT_EQ(frame.boxes[31].left, -5);
  ASSERT_EQ(set->sequences[7].size(), 2u);
  EXPECT_EQ(set->sequences[7][1].time, 6);
  EXPECT_EQ(set->sequences[7][0].spare[3], 4);
  for (int32_t s = 0; s < ANIM_SEQUENCE_COUNT; ++s) {
    if (s != 7) {
      EXPECT_TRUE(set->sequences[s].empty()) << s;
    }
  }
  EXPECT_EQ(SPR_Set_Count(), 1);
  // Slot 0 is now taken, so the lowest free set index is 1.
  EXPECT_EQ(SPR_Set_Find_Free(), 1);
}

TEST_F(SpriteSetTest, LoadDataLeavesThePicturesAlone) {
  ASSERT_EQ(SPR_Set_Load_Data(4, "Bmp\\Test\\Test.spr"), 1);
  const SpriteSet* set = SPR_Set_Get(4);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->image_count, 1);
  // The set still knows how many pictures it names, but the entry stays -1 because no surface was
  // loaded for it.
  EXPECT_EQ(set->images[0], -1);
  EXPECT_EQ(UsedSlots(), 0);
  SPR_Set_Free(4);
  EXPECT_EQ(SPR_Set_Get(4), nullptr);
}

TEST_F(SpriteSetTest, RefusedFilesReturnZeroAndChangeNothing) {
  std::vector<uint8_t> body = SprBodyEncode(MinimalSpr());
  std::vector<uint8_t> too_many = body;
  // The body opens with the picture count, which is 1 in the minimal set.
  too_many[0] = 129;  // image count above 128
  // This body is shortened before compression, so the stream unpacks properly but ends before the
  // data its counts promise.
  std::vector<uint8_t> cut(body.begin(), body.end() - 3);
  WriteRaw("Bmp\\Test\\Magic.spr", "SPQ", body);
  WriteRaw("Bmp\\Test\\Many.spr", "SPR", too_many);
  WriteRaw("Bmp\\Test\\Cut.spr", "SPR", cut);
  {
    std::vector<uint8_t> whole;
    ASSERT_TRUE(host::ReadWholeFile("Bmp\\Test\\Test.spr", &whole));
    // Here the compressed file itself loses its last 10 bytes, so the stream breaks off early
    // instead of the body.
    whole.resize(whole.size() - 10);
    ASSERT_TRUE(host::WriteFileAtomic("Bmp\\Test\\Short.spr", whole.data(), whole.size()));
  }
  // Slot 2 holds a good set and slot 3 stays empty, so each bad file is tried both over an
  // existing set and into a free slot. The old set must keep its picture index, and no slot may be
  // gained or lost.
  ASSERT_EQ(SPR_Set_Load(2, "Bmp\\Test\\Test.spr", 0), 1);
  const int32_t slots = UsedSlots();
  const int32_t image = SPR_Set_Get(2)->images[0];

  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"wrong magic", "Bmp\\Test\\Magic.spr"},
      {"more than 128 pictures", "Bmp\\Test\\Many.spr"},
      {"body shorter than its counts", "Bmp\\Test\\Cut.spr"},
      {"truncated stream", "Bmp\\Test\\Short.spr"},
      {"no such file", "Bmp\\Test\\None.spr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SPR_Set_Load(2, c.path, 0), 0);
    EXPECT_EQ(SPR_Set_Load(3, c.path, 0), 0);
    EXPECT_EQ(SPR_Set_Load_Data(3, c.path), 0);
    ASSERT_NE(SPR_Set_Get(2), nullptr);
    EXPECT_EQ(SPR_Set_Get(2)->images[0], image);
    EXPECT_EQ(SPR_Set_Get(3), nullptr);
    EXPECT_EQ(UsedSlots(), slots);
  }
}

TEST_F(SpriteSetTest, PictureNamesLeavingTheFolderAndRectanglesPastTheLimitAreRefused) {
  // A real picture outside the set's folder, which a refused set must not
  // reach.
  GrpImage outside = PatternGrp(4, 2, 0x4000);
  ASSERT_EQ(WriteGrp("Out.grp", &outside, true), 1);
  // The lambdas below can use this without capturing it because it is a constant expression, and
  // having no captures lets them convert to the plain function pointer in Case.
  constexpr int32_t kLimit = SPR_COORD_LIMIT;
  struct Case {
    const char* name;
    void (*change)(SprFile*);
    int32_t loads;
  };
  const Case cases[] = {
      {"plain name", [](SprFile*) {}, 1},
      {"no picture name", [](SprFile* f) { f->images = {""}; }, 1},
      {"eight steps up", [](SprFile* f) { f->images = {"..\\..\\..\\..\\..\\..\\..\\..\\Out"}; },
       0},
      {"one step up", [](SprFile* f) { f->images = {"..\\Out"}; }, 0},
      {"absolute folder", [](SprFile* f) { f->images = {"/tmp/Out"}; }, 0},
      {"drive", [](SprFile* f) { f->images = {"C:Out"}; }, 0},
      {"dots", [](SprFile* f) { f->images = {".."}; }, 0},
      {"slash", [](SprFile* f) { f->images = {"A/Pic"}; }, 0},
      {"rectangles at the limit",
       [](SprFile* f) {
         // The limit is inclusive: coordinates of exactly plus or minus kLimit load, while kLimit
         // + 1 in a later case is refused.
         f->frames[0].parts[0].dst = Rect{-kLimit, -kLimit, kLimit, kLimit};
         f->frames[0].parts[0].src = Rect{-kLimit, 0, kLimit, kLimit};
         f->frames[0].boxes[3] = Rect{-kLimit, -kLimit, kLimit, kLimit};
       },
       1},
      {"destination right at INT32_MAX",
       [](SprFile* f) { f->frames[0].parts[0].dst.right = INT32_MAX; }, 0},
      {"destination left at INT32_MIN",
       [](SprFile* f) { f->frames[0].parts[0].dst.left = INT32_MIN; }, 0},
      {"source past the limit", [](SprFile* f) { f->frames[0].parts[0].src.bottom = kLimit + 1; },
       0},
      {"box at INT32_MAX", [](SprFile* f) { f->frames[0].boxes[5].right = INT32_MAX; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for every case, so one change never carries over into the next.
    SprFile file = MinimalSpr();
    c.change(&file);
    ASSERT_TRUE(SprFileWrite("Bmp\\Test\\Case.spr", file));
    EXPECT_EQ(SPR_Set_Load(5, "Bmp\\Test\\Case.spr", 0), c.loads);
    EXPECT_EQ(SPR_Set_Load_Data(6, "Bmp\\Test\\Case.spr"), c.loads);
    // Looks through the whole table, ignoring case, since a refused set must not leave the outside
    // picture loaded under any slot.
    for (int32_t slot = 0; slot < SURFACE_SLOT_COUNT; ++slot) {
      if (SurfaceTable[slot].refs) {
        EXPECT_STRCASENE(SurfaceTable[slot].name, "Out");
      }
    }
    // Only set 5 loads pictures, as set 6 is data only. A set with an empty picture name loads
    // without taking a slot, so it expects 0 like the refused ones.
    EXPECT_EQ(UsedSlots(), c.loads && !file.images[0].empty() ? 1 : 0);
    // Both sets go before the next case, so its slot count starts again from zero.
    SPR_Set_Free(5);
    SPR_Set_Free(6);
  }
}

TEST_F(SpriteSetTest, BodyReaderRefusesEveryTruncationAndReadsBackWhatWasWritten) {
  SprFile original = MinimalSpr();
  original.images.push_back("Second");
  original.frames.push_back(SpriteFrame{});
  original.sequences[511] = {AnimStep{1, 2, {}}};
  std::vector<uint8_t> body = SprBodyEncode(original);
  SprFile read;
  // Tries each proper prefix of the body, from no bytes up to one byte short. The same result
  // object is reused, so the full decode afterwards must replace anything a failed one left
  // behind.
  for (size_t n = 0; n < body.size(); ++n) {
    ASSERT_FALSE(SprBodyDecode(body.data(), n, &read)) << n;
  }
  ASSERT_TRUE(SprBodyDecode(body.data(), body.size(), &read));
  EXPECT_EQ(read.images, original.images);
  ASSERT_EQ(read.frames.size(), 2u);
  EXPECT_EQ(read.frames[1].parts.size(), 0u);
  EXPECT_EQ(read.frames[0].boxes[31].bottom, 8);
  EXPECT_EQ(read.sequences[511].size(), 1u);
  // Encoding again and comparing bytes covers the fields that are not checked one by one above.
  EXPECT_EQ(SprBodyEncode(read), body);
}

// Sharing goes by base name without folder, extension or case, so "A.grp" and "a.bmp" are one
// picture. The name refused at the end has 18 letters, one more than fits.
TEST_F(SpriteSetTest, PicturesAreSharedByBaseNameWhateverTheFolderOrCase) {
  GrpImage a = PatternGrp(3, 3, 0x0F0F);
  ASSERT_EQ(WriteGrp("Bmp\\A\\A.grp", &a, false), 1);
  CopyFixture("red4x2.bmp", "Bmp\\B\\a.bmp");
  int32_t first = SPR_Surf_Load("Bmp\\A\\A.grp", 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(SPR_Surf_Load("Bmp\\B\\a.bmp", 0), first);
  EXPECT_EQ(SurfaceTable[first].refs, 2);
  int32_t w = 0;
  SPR_Surf_Size(first, &w, nullptr);
  // The bitmap is 4 pixels wide, so 3 proves the second load returned the existing surface without
  // replacing it.
  EXPECT_EQ(w, 3);  // the first picture loaded

  // A missing .grp falls back to the .bmp of the same name.
  CopyFixture("red4x2.bmp", "Bmp\\C\\Red.bmp");
  int32_t red = SPR_Surf_Load("Bmp\\C\\Red.grp", 0);
  ASSERT_GE(red, 0);
  EXPECT_NE(red, first);
  int32_t h = 0;
  SPR_Surf_Size(red, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // Zero is the colour key, so a red pixel must convert to something else.
  EXPECT_NE(PixelAt(SPR_Surf_Get(red), 0, 0), 0);

  // Neither the .grp nor a .bmp of that name exists, so the fallback fails as well.
  EXPECT_EQ(SPR_Surf_Load("Bmp\\C\\Missing.grp", 0), -1);
  // Base names are held in 17 characters; a longer one is refused.
  EXPECT_EQ(SPR_Surf_Load("Bmp\\C\\ABCDEFGHIJKLMNOPQR.grp", 0), -1);
}

// Two loads give two references. The first release only lowers the count and keeps the caller's
// index; the second empties the slot and sets the index to -1. Releasing -1, a free slot or an
// index one past the table returns 0.
TEST_F(SpriteSetTest, LastReleaseEmptiesTheSlotAndClearsTheCallersIndex) {
  int32_t slot = SPR_Surf_Load("Bmp\\Test\\Pic.grp", 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(SPR_Surf_Load("Bmp\\Test\\PIC.grp", 0), slot);
  int32_t index = slot;
  EXPECT_EQ(SPR_Surf_Release(&index), 1);
  EXPECT_EQ(index, slot);
  EXPECT_NE(SPR_Surf_Get(slot), nullptr);
  EXPECT_EQ(SPR_Surf_Release(&index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
  EXPECT_EQ(SurfaceTable[slot].name[0], 0);
  EXPECT_EQ(SurfaceTable[slot].surface, nullptr);
  EXPECT_EQ(SPR_Surf_Release(&index), 0);
  index = slot;
  EXPECT_EQ(SPR_Surf_Release(&index), 0);  // a free slot
  index = SURFACE_SLOT_COUNT;
  EXPECT_EQ(SPR_Surf_Release(&index), 0);
}

TEST_F(SpriteSetTest, BlankSurfacesAndAFullTable) {
  int32_t blank = SPR_Surf_Create(5, 3, 0);
  ASSERT_EQ(blank, 0);
  EXPECT_STREQ(SurfaceTable[blank].name, "CREATE !");
  EXPECT_EQ(SurfaceTable[blank].refs, 1);
  EXPECT_TRUE(SurfaceTable[blank].surface->has_color_key);
  EXPECT_EQ(SurfaceTable[blank].surface->color_key, 0);
  // All pixels equal the colour key, so a blank surface is fully transparent until something is
  // drawn on it.
  for (uint16_t p : stage_test::Pixels(SPR_Surf_Get(blank))) EXPECT_EQ(p, 0);
  EXPECT_EQ(SPR_Surf_Create(0, 3, 0), -1);

  int32_t pic = SPR_Surf_Load("Bmp\\Test\\Pic.grp", 0);
  // Starts at 2 because the blank surface and the picture already hold two slots. Every creation
  // must succeed, which leaves the table exactly full for the checks below.
  for (int32_t i = 2; i < SURFACE_SLOT_COUNT; ++i) ASSERT_GE(SPR_Surf_Create(1, 1, 1), 0) << i;
  EXPECT_EQ(SPR_Surf_Create(1, 1, 0), -1);
  EXPECT_EQ(SPR_Surf_Load("Bmp\\A\\Other.grp", 0), -1);
  EXPECT_EQ(SPR_Surf_Load("Bmp\\Test\\Pic.grp", 0), pic);  // sharing needs no free slot
}

TEST_F(SpriteSetTest, BackupAndRestoreKeepThePixels) {
  int32_t slot = stage_test::MakeFilledSlot(3, 2, 0x4321);
  // One pixel differs from the fill, so a restore that merely refilled the surface would not
  // match.
  stage_test::SetPixel(SPR_Surf_Get(slot), 1, 1, 0);
  std::vector<uint16_t> before = stage_test::Pixels(SPR_Surf_Get(slot));
  SPR_Surf_Backup_All();
  EXPECT_EQ(SurfaceTable[slot].surface, nullptr);
  EXPECT_NE(SurfaceTable[slot].backup, nullptr);
  SPR_Surf_Restore_All();
  ASSERT_NE(SurfaceTable[slot].surface, nullptr);
  EXPECT_EQ(SurfaceTable[slot].backup, nullptr);
  EXPECT_EQ(stage_test::Pixels(SurfaceTable[slot].surface), before);
  EXPECT_TRUE(SurfaceTable[slot].surface->has_color_key);

  // Unlike a counted release, this drops the surfaces but keeps each slot's name and reference
  // count, so the slot stays taken.
  SPR_Surf_Release_All();
  EXPECT_EQ(SurfaceTable[slot].surface, nullptr);
  EXPECT_EQ(SurfaceTable[slot].refs, 1);
  EXPECT_STREQ(SurfaceTable[slot].name, "CREATE !");
}

TEST_F(SpriteSetTest, FreeingASetBakesItsShownFramesAndLeavesNoInstanceOnIt) {
  SprFile file = MinimalSpr();
  file.frames[0].parts[0].flags = 0;  // a keyed copy, mirrored top-bottom by the frame
  ASSERT_TRUE(SprFileWrite("Bmp\\Test\\Bake.spr", file));
  ASSERT_EQ(SPR_Set_Load(1, "Bmp\\Test\\Bake.spr", 0), 1);
  // Saved now because the set is gone by the time the slot's reference count is checked.
  const int32_t picture = SPR_Set_Get(1)->images[0];
  TaskRecord* task = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0);
  TaskSprite* sprite = TASK_Spr_Create(task);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(sprite->instance, task->tNo, 128, 8, 6, 1, 0), 1);
  SPR_Get(sprite->instance)->draw_mode = 0;
  sprite->instance2 = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(sprite->instance2, task->tNo, 128, 8, 6, 1, 0), 1);
  // Belongs to no task, so there is no owner whose record could take over a baked picture.
  int32_t loose = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(loose, -1, 50, 0, 0, 1, 0), 1);

  DisplaySurface* before = CreateSurface(16, 12, SURFACE_CAPS_SYSTEM);
  DisplaySurface* after = CreateSurface(16, 12, SURFACE_CAPS_SYSTEM);
  // Both canvases start from the same non-zero colour, so keyed pixels that let the background
  // through compare equal only if the baked image is transparent in the same places.
  FillSurfaceRect(before, nullptr, 0x0841);
  FillSurfaceRect(after, nullptr, 0x0841);
  // Drawn before the set is freed, while its frames and picture still exist, to serve as the
  // reference.
  ASSERT_EQ(SPR_Draw_Frame(before, sprite->instance), 1);

  SPR_Set_Free(1);
  EXPECT_EQ(SPR_Set_Get(1), nullptr);
  const SpriteInstance* baked = SPR_Get(sprite->instance);
  ASSERT_NE(baked, nullptr);
  // The instance keeps its index and priority but turns from a frame of the set into a standalone
  // image, whose surface the owning task holds in surface_slot.
  EXPECT_EQ(baked->kind, SPR_KIND_IMAGE);
  EXPECT_EQ(baked->priority, 128);
  EXPECT_GE(sprite->surface_slot, 0);
  ASSERT_EQ(SPR_Draw_Image(after, sprite->instance), 1);
  EXPECT_EQ(stage_test::Pixels(after), stage_test::Pixels(before));
  // The other frame instances of the set went with it, and the owner's
  // record no longer names its second one.
  EXPECT_EQ(sprite->instance2, -1);
  EXPECT_EQ(SPR_Get(loose), nullptr);
  // Of the three instances created, only the baked one is left.
  EXPECT_EQ(SPR_Count(), 1);
  EXPECT_EQ(SurfaceTable[picture].refs, 0);
  ReleaseSurface(before);
  ReleaseSurface(after);
}

}  // namespace
