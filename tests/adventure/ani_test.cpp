// Animation sets: the .ani reader and writer, tick expansion, drawing by
// tick, the cache's sharing and release, refused files, the cell fonts and
// the tvo-ani tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object.h"
#include "adventure/text/cell_font.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"

namespace {

// Six 1 x 1 cells over a 6 x 1 picture whose pixel x has colour 1 + x; the
// first cell has its hot spot at (1, 1).
AniFile SixCells() {
  AniFile f;
  f.picture = "Pic.bmp";
  // The last values but one are the hot spot, so only cell 0 is shifted when drawn; cells 1 to 5
  // land exactly on the point given.
  for (int32_t x = 0; x < 6; ++x)
    f.cells.push_back({x, 0, 1, 1, x == 0 ? 1 : 0, x == 0 ? 1 : 0, 0});
  // Keys are {cell, duration}. The middle one lasts 0 ticks, which tests that a key can exist
  // without taking time; the second animation has no keys.
  f.animations.push_back({{3, 2}, {5, 0}, {1, 3}});
  f.animations.push_back({});
  return f;
}

// False means that either the stream did not open or the reader refused the bytes. Taking the
// vector by value keeps the memory alive until the read is over.
bool Parse(std::vector<uint8_t> bytes, AniFile* out) {
  FileStream s;
  if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  return ReadAniFile(&s, out);
}

class AniTest : public tvo_test::AdvDisplayTest {
 protected:
  void SetUp() override {
    tvo_test::AdvDisplayTest::SetUp();
    std::vector<uint32_t> rgb;
    // Red rises in steps of 8, the smallest step that survives packing to 5 bits: x = 5 gives
    // 0x30, and 0x30 >> 3 is 6, which is what CellColour(5) expects. Starting at 1 keeps cell 0
    // apart from a blank pixel.
    for (uint32_t x = 0; x < 6; ++x) rgb.push_back(0x080000u * (x + 1));
    WriteMember("Pic.bmp", Bmp24(6, 1, rgb));
    WriteMember("Six.ani", EncodeAniFile(SixCells()));
  }
  // The picture's pixel of cell c, as loaded.
  uint16_t CellColour(int32_t c) const { return Rgb5(static_cast<uint32_t>(c) + 1, 0, 0); }
};

TEST_F(AniTest, KeysExpandIntoOneCellPerTick) {
  auto fs = Mount();
  AniCache cache;
  AniSet* set = cache.Get(fs.get(), "Six.ani", 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->CellCount(), 6);
  EXPECT_EQ(set->AnimationCount(), 2);
  // Cell 3 fills two ticks, cell 5 none and cell 1 three, so the table has 2 + 0 + 3 = 5 entries.
  EXPECT_EQ(*set->TickTable(0), (std::vector<int32_t>{3, 3, 1, 1, 1}));
  EXPECT_EQ(set->TickCount(0), 5);
  // The key without duration starts at tick 2, and so does the key after it: starts may repeat,
  // and there is one for each key, not for each tick.
  EXPECT_EQ(*set->KeyStarts(0), (std::vector<int32_t>{0, 2, 2}));
  EXPECT_EQ(set->KeyCount(0), 3);
  EXPECT_EQ(set->TickCount(1), 0);
  EXPECT_EQ(set->KeyCount(1), 0);
  EXPECT_EQ(set->Name(), "Six.ani");

  // Ticking through: each tick draws its cell with the hot spot on the point.
  for (int32_t tick = 0; tick < 5; ++tick) {
    // A new target for each tick, so that a pixel left by the tick before cannot satisfy the
    // check.
    auto t = Make(4, 4, 0);
    set->Draw(t.get(), 2, 2, 0, tick, BLEND_COPY, 256);
    EXPECT_EQ(Px(t.get(), 2, 2), CellColour(tick < 2 ? 3 : 1)) << tick;
  }
  // Out-of-range animations and ticks draw nothing.
  auto t = Make(4, 4, 0);
  // Tick 5 is one past the end of animation 0, animation 1 exists but has no ticks, and 2 and -1
  // lie outside the two animations.
  for (auto [a, k] : {std::pair{0, 5}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}}) {
    set->Draw(t.get(), 2, 2, a, k, BLEND_COPY, 256);
    set->DrawScaled(t.get(), 2, 2, 256, 256, a, k, BLEND_COPY, 256);
  }
  EXPECT_EQ(Pixels(t.get()), std::vector<uint16_t>(16, 0));
  cache.Release(set);
}

TEST_F(AniTest, TheCacheSharesByFileSystemAndNameAndReleasesThePictureLast) {
  auto fs = Mount();
  auto other = Mount();
  AniCache cache;
  PictureCache* pictures = cache.Pictures();
  AniSet* a = cache.Get(fs.get(), "Six.ani", 1);
  // The name differs only in case, so this must give the same set with a second reference, not a
  // second load.
  AniSet* b = cache.Get(fs.get(), "SIX.ANI", 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.RefCount(a), 2);
  // The same folder seen through another file system counts as another source, so both the set and
  // its picture are loaded again.
  AniSet* c = cache.Get(other.get(), "six.ani", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(pictures->Count(), 2);
  EXPECT_EQ(a->Picture()->Keyed(), 1);

  // One of two references goes, so the set and its picture both stay; the next release drops the
  // last one and takes the picture with it.
  cache.Release(a);
  EXPECT_EQ(pictures->Count(), 2);
  cache.Release(b);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(pictures->Count(), 1);
  cache.Release(b);  // no longer held: ignored
  // The set from the second file system is still held here. FreeAll drops it regardless of its
  // count, and the picture cache goes too, so the pointer saved in `pictures` must not be used
  // from here on until Init has made a new one.
  cache.FreeAll();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Pictures(), nullptr);
  cache.Init();
  EXPECT_NE(cache.Pictures(), nullptr);
}

TEST_F(AniTest, MissingBadOrPicturelessSetsKeepNothing) {
  std::vector<uint8_t> bad = EncodeAniFile(SixCells());
  // The picture name starts at byte 8, so this damages the bytes ahead of it and leaves all counts
  // intact.
  bad[2] = 'X';
  WriteMember("Bad.ani", bad);
  // This file is well formed and fails only when its picture is looked up, after the reader has
  // accepted it.
  AniFile nopic = SixCells();
  nopic.picture = "Nothing.bmp";
  WriteMember("NoPic.ani", EncodeAniFile(nopic));
  WriteMember("Short.ani", std::vector<uint8_t>(20, 'A'));
  auto fs = Mount();
  AniCache cache;
  // One cache serves all four names, so anything a refused load left behind would show in the
  // counts.
  for (const char* name : {"Missing.ani", "Bad.ani", "NoPic.ani", "Short.ani"}) {
    EXPECT_EQ(cache.Get(fs.get(), name, 1), nullptr) << name;
    EXPECT_EQ(cache.Count(), 0) << name;
    EXPECT_EQ(cache.Pictures()->Count(), 0) << name;
  }
}

TEST_F(AniTest, TheReaderRefusesHostileCountsAndDurations) {
  const std::vector<uint8_t> good = EncodeAniFile(SixCells());
  AniFile round;
  ASSERT_TRUE(Parse(good, &round));
  EXPECT_EQ(EncodeAniFile(round), good);
  EXPECT_EQ(round.picture, "Pic.bmp");
  // Offsets: 40 C, 44 A, 48 cells, 216 first animation's K, 220 its keys.
  const size_t first_k = 48 + 6 * 28;
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
  };
  // Each case changes one field. The key count of 1 << 29 at 8 bytes a key needs 2^32 bytes, which
  // wraps to 0 in 32-bit arithmetic. Offset first_k + 8 is the first key's duration, behind the
  // 4-byte count and the 4-byte cell number.
  const Case cases[] = {
      {"negative cell count", 40, -1},
      {"huge cell count", 40, 0x7FFFFFFF},
      {"negative animation count", 44, -5},
      {"huge animation count", 44, 1 << 28},
      {"huge key count", first_k, 1 << 29},
      {"negative duration", first_k + 8, -2},
      {"too many ticks", first_k + 8, ANI_TICKS_MAX + 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    PutLe32(&b[c.at], static_cast<uint32_t>(c.value));
    AniFile f;
    EXPECT_FALSE(Parse(b, &f)) << c.name;
  }
  // The cuts fall in the opening bytes, one byte short of the 48-byte header, inside the first
  // cell, and inside the second animation's key count.
  for (size_t cut : {size_t{3}, size_t{47}, size_t{60}, good.size() - 1}) {
    AniFile f;
    EXPECT_FALSE(Parse(std::vector<uint8_t>(good.begin(), good.begin() + cut), &f)) << cut;
  }
  // A negative key count is an empty animation, as is 0.
  std::vector<uint8_t> b = good;
  PutLe32(&b[first_k], static_cast<uint32_t>(-3));
  // The file now ends right after the first key count, so the animation count must drop to 1 or
  // the reader would look for a second one.
  b.resize(first_k + 4);
  PutLe32(&b[44], 1);
  AniFile f;
  ASSERT_TRUE(Parse(b, &f));
  EXPECT_TRUE(f.animations[0].empty());
  // A name without its zero keeps its 32 bytes.
  std::vector<uint8_t> longname = good;
  std::memset(longname.data() + 8, 'n', 32);
  ASSERT_TRUE(Parse(longname, &f));
  EXPECT_EQ(f.picture, std::string(32, 'n'));
}

TEST_F(AniTest, KeysNamingNoCellKeepTheirTicksAndDrawNothing) {
  AniFile f = SixCells();
  // Only cells 0 to 5 exist, so 9 and -4 name none. Their 2 + 1 ticks become -1 entries, which
  // keeps cell 4 at tick 4 instead of moving it forward.
  f.animations = {{{2, 1}, {9, 2}, {-4, 1}, {4, 1}}};
  WriteMember("Odd.ani", EncodeAniFile(f));
  auto fs = Mount();
  AniCache cache;
  AniSet* set = cache.Get(fs.get(), "Odd.ani", 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(*set->TickTable(0), (std::vector<int32_t>{2, -1, -1, -1, 4}));
  auto t = Make(2, 2, 0);
  for (int32_t tick = 1; tick <= 3; ++tick) set->Draw(t.get(), 0, 0, 0, tick, BLEND_COPY, 256);
  EXPECT_EQ(Pixels(t.get()), std::vector<uint16_t>(4, 0));
  set->Draw(t.get(), 0, 0, 0, 4, BLEND_COPY, 256);
  EXPECT_EQ(Px(t.get(), 0, 0), CellColour(4));
  cache.Release(set);
}

TEST_F(AniTest, CellHitTestUsesTheCurrentCellAroundItsHotSpot) {
  AniFile f = SixCells();
  // Cell 0 would cover x 8 to 13 around the point (10, 10). The miss at x = 11 below therefore
  // proves that the test uses the tick's cell 1 and not the first cell.
  f.cells[0] = {0, 0, 6, 1, 2, 0, 0};
  WriteMember("Hit.ani", EncodeAniFile(f));
  auto fs = Mount();
  ASSERT_EQ(AdvKernelCreate(), 1);
  ScreenObject o;
  o.ani = gAniCache->Get(fs.get(), "Hit.ani", 0);
  ASSERT_NE(o.ani, nullptr);
  o.ani = gAniCache->Get(fs.get(), "Hit.ani", 0);
  EXPECT_EQ(gAniCache->RefCount(o.ani), 2);
  o.SetPosition(10, 10);
  o.animation = 0;
  o.tick = 2;  // key (1, 3): cell 1, 1 x 1 at hot spot 0
  EXPECT_EQ(o.HitTestCell(10, 10), 1);
  EXPECT_EQ(o.HitTestCell(11, 10), 0);
  EXPECT_EQ(o.HitTestCell(10, 11), 0);
  o.ReleaseAniSet();
  EXPECT_EQ(o.ani, nullptr);
}

TEST_F(AniTest, CellFontDrawsEachByteFromItsGridCell) {
  // A 128 x 64 sheet of 8 x 8 cells; cell c has the colour 1 + c at its top
  // left.
  std::vector<uint16_t> sheet(128 * 64, 0);
  // Sixteen cells to a row: 'B' is 66, so row 4 and column 2, at index 4 * 8 * 128 + 2 * 8 = 4112.
  for (int32_t c = 0; c < 128; ++c)
    sheet[(c / 16) * 8 * 128 + (c % 16) * 8] = static_cast<uint16_t>(1 + c);
  auto pic = Make(128, 64, 1, sheet);
  CellFont font;
  ASSERT_EQ(font.Init(pic.get(), 8, 8, 7), 1);
  auto t = Make(40, 12, 0);
  // The literal is split because a hex escape takes every hex digit that follows, and "C" would be
  // read as part of \x80.
  font.DrawString(t.get(),
                  "AB\x80"
                  "C",
                  3, 2, BLEND_COPY, 256);
  EXPECT_EQ(Px(t.get(), 3, 2), 1 + 'A');   // cell (1, 4)
  EXPECT_EQ(Px(t.get(), 10, 2), 1 + 'B');  // cell (2, 4), 7 pixels on
  EXPECT_EQ(Px(t.get(), 17, 2), 0);        // byte 128: nothing
  EXPECT_EQ(Px(t.get(), 24, 2), 1 + 'C');  // but the advance still counts
  int32_t drawn = 0;
  for (uint16_t p : Pixels(t.get())) drawn += p != 0;
  EXPECT_EQ(drawn, 3);
}

TEST_F(AniTest, StartUpCellFontsTakeTheirSheetsKeyed) {
  ASSERT_EQ(AdvKernelCreate(), 1);
  WriteMember("Font1.bmp", Bmp24(128, 64, std::vector<uint32_t>(128 * 64, 0x808080)));
  auto only8 = Mount();
  // The result is 0 when one sheet is missing, yet the font whose sheet was found is kept and
  // usable.
  EXPECT_EQ(LoadCellFonts(only8.get()), 0);
  EXPECT_EQ(gCellFont16, nullptr);
  ASSERT_NE(gCellFont8, nullptr);
  EXPECT_EQ(gCellFont8->CellWidth(), 8);
  EXPECT_EQ(gCellFont8->Advance(), 7);
  EXPECT_EQ(gCellFont8->Sheet()->Keyed(), 1);
  // "Font8.bmp" feeds the 16-pixel font, while "Font1.bmp" fed the 8-pixel one.
  WriteMember("Font8.bmp", Bmp24(256, 128, std::vector<uint32_t>(256 * 128, 0x808080)));
  auto both = Mount();
  EXPECT_EQ(LoadCellFonts(both.get()), 1);
  ASSERT_NE(gCellFont16, nullptr);
  EXPECT_EQ(gCellFont16->CellHeight(), 16);
  EXPECT_EQ(gCellFont16->Advance(), 16);
}

TEST_F(AniTest, TheToolWritesAndPrintsTheTextForm) {
  const std::string dir = tvo_test::MakeTempDir("tvo-ani");
  // Each key is written cell:duration, and a bare "anim" is an empty animation. The dump must
  // match this text except for the comment line, which the binary form does not carry.
  const std::string text =
      "# menu items\npicture Menu.bmp\ncell 0 0 16 8 0 0\ncell 16 0 16 8 8 4\nanim 0:2 1:0 1:3\n"
      "anim\n";
  {
    FILE* f = std::fopen((dir + "/in.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const std::string tool = std::string(TVO_BINARY_DIR) + "/tvo-ani";
  ASSERT_EQ(std::system((tool + " create " + dir + "/m.ani " + dir + "/in.txt").c_str()), 0);
  ASSERT_EQ(std::system((tool + " dump " + dir + "/m.ani > " + dir + "/out.txt").c_str()), 0);
  std::vector<uint8_t> out, ani;
  ASSERT_TRUE(host::ReadWholeFile(dir + "/out.txt", &out));
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "picture Menu.bmp\ncell 0 0 16 8 0 0\ncell 16 0 16 8 8 4\nanim 0:2 1:0 1:3\nanim\n");
  // Reading the binary with ReadAniFile as well catches a mistake that create and dump might share
  // and so cancel out.
  ASSERT_TRUE(host::ReadWholeFile(dir + "/m.ani", &ani));
  AniFile f;
  ASSERT_TRUE(Parse(ani, &f));
  ASSERT_EQ(f.cells.size(), 2u);
  EXPECT_EQ(f.cells[1].hot_x, 8);
  EXPECT_EQ(f.animations[0][2].duration, 3);
  // A bad line is refused.
  {
    FILE* f2 = std::fopen((dir + "/bad.txt").c_str(), "w");
    // The picture line is valid, so the refusal can only come from the negative duration.
    std::fputs("picture A.bmp\nanim 1:-2\n", f2);
    std::fclose(f2);
  }
  EXPECT_NE(
      std::system((tool + " create " + dir + "/b.ani " + dir + "/bad.txt 2>/dev/null").c_str()), 0);
}

}  // namespace
