// The game's pictures as surfaces: .grp files, read and written, and .bmp
// files, plain or LZ-expansion packed, in both 16-bit layouts.
//
// Fixtures in data/ were made with ImageMagick 6.9 from the two .ppm files
// beside them:
//   convert picture_pattern.ppm -type Palette -compress None BMP3:picture_pal8.bmp
//   convert picture_pattern.ppm -type TrueColor BMP3:picture_rgb24.bmp
//   convert picture_pattern.ppm -alpha on -type TrueColorAlpha BMP:picture_rgba32.bmp
//   convert picture_primaries.ppm -define bmp:subtype=RGB555 BMP:picture_rgb555.bmp
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/display_control.h"
#include "platform/formats/bmp_file.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lz_expand.h"
#include "platform/formats/lzss_stream.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "surface_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tvo_test::AllPixels;
using tvo_test::MakeSurface;
using tvo_test::SurfacePtr;

// The fixtures are read from the source tree, so the tests do not depend on the directory they are
// started in.
const std::string kData = std::string(TVO_SOURCE_DIR) + "/tests/platform/data/";

// A .grp header of any fields, valid or not, then the data as given.
Bytes GrpBytes(char version, uint16_t bpp, uint32_t w, uint32_t h, const Bytes& data) {
  // The header is three letters, a 16-bit depth and two 32-bit sizes, 13 bytes in all. Nothing is
  // checked here, so a test can state sizes that the data does not match.
  Bytes b = {'G', 'R', static_cast<uint8_t>(version)};
  RecordWriter out(&b);
  out.U16(bpp);
  out.U32(w);
  out.U32(h);
  out.Bytes(data.data(), data.size());
  return b;
}

Bytes Le16s(std::initializer_list<uint16_t> values) {
  Bytes b;
  RecordWriter out(&b);
  for (uint16_t v : values) out.U16(v);
  return b;
}

// The defaults describe a 24-bit picture of one pixel. Tests copy a spec and change a field or
// two, so that a refusal can be traced to that change.
struct BmpSpec {
  uint16_t bpp = 24;
  int32_t width = 1, height = 1;  // height < 0: top-down
  uint32_t used = 0;
  uint32_t compression = BMP_BI_RGB;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes rows;                     // rows as stored (padded by the caller), first row first
  int32_t bf_size = -1;           // -1: the true size
};

// Builds the file from the spec without judging it. The colour count in the header comes from used
// and not from the palette's length, so the two can disagree.
Bytes BmpBytes(const BmpSpec& s) {
  BmpInfoHeader info{};
  info.size = BMP_INFO_HEADER_SIZE;
  info.width = s.width;
  info.height = s.height;
  info.planes = 1;
  info.bit_count = s.bpp;
  info.compression = s.compression;
  info.size_image = static_cast<uint32_t>(s.rows.size());
  info.x_pels_per_meter = info.y_pels_per_meter = 2835;
  info.clr_used = s.used;
  // The 555 masks, red highest. They go into the file just for bitfield compression.
  const uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  Bytes b =
      EncodeBmpFile(info, s.compression == BMP_BI_BITFIELDS ? masks : nullptr, s.palette.data(),
                    static_cast<uint32_t>(s.palette.size()), s.rows.data(), s.rows.size());
  // bfSize is the 32-bit field after the two letters at the start of a bitmap file, hence offset
  // 2.
  if (s.bf_size >= 0) PutLe32(b.data() + 2, static_cast<uint32_t>(s.bf_size));
  return b;
}

// Shared path of the picture tests: put a file into the game directory, load it by its bare name
// through LoadImageSurface, and compare the converted pixels.
class PictureFile : public tvo_test::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    RememberWorkingDirectory();
    // The count is shared by the whole process, so it is reset for each test.
    LiveSurfaceCount = 0;
  }
  void Write(const std::string& name, const Bytes& b) {
    ASSERT_TRUE(host::WriteFileAtomic(name, b.data(), b.size()));
  }
  void CopyFixture(const std::string& name) {
    std::filesystem::copy_file(kData + name, game_dir_ + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Loads a picture onto a surface of the layout; empty when it fails.
  std::vector<uint16_t> Load(const std::string& name, bool is565, int32_t* w = nullptr,
                             int32_t* h = nullptr) {
    // Must come before the load, since the pixels are converted to the display's layout while the
    // surface is made.
    host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    // Starts at -1, a size no picture has, so the checks below prove that the loader filled in
    // both numbers.
    int32_t size[2] = {-1, -1};
    const int32_t before = GetSurfaceCount();
    SurfacePtr s(LoadImageSurface(name.c_str(), 0, 0, 0, size));
    if (!s) {
      // A refused picture must not leave a surface behind, even if one was made before the damage
      // was found.
      EXPECT_EQ(GetSurfaceCount(), before) << name;
      return {};
    }
    EXPECT_EQ(size[0], s->width);
    EXPECT_EQ(size[1], s->height);
    if (w) *w = s->width;
    if (h) *h = s->height;
    return AllPixels(s.get());
  }
};

TEST_F(PictureFile, GrpPixelsConvertIntoBothLayouts) {
  // Four pixels as palette indices; the 256 colours of three bytes follow them in the data, red
  // first.
  Bytes pal8 = {0, 1, 2, 255};
  Bytes palette(768, 0);
  // Index 0 black, 1 a colour, 2 one that converts to black, 255 white.
  palette[3] = 255, palette[4] = 128, palette[5] = 8;
  palette[6] = 3, palette[7] = 2, palette[8] = 5;
  palette[765] = palette[766] = palette[767] = 255;
  pal8.insert(pal8.end(), palette.begin(), palette.end());
  struct Case {
    const char* name;
    uint16_t bpp;
    Bytes data;
    std::vector<uint16_t> want565, want555;
  };
  // A surface value of 0 is transparent, so a colour that is not meant to be but converts to 0
  // becomes 1. With 8 bits, index 255 is the transparent one whatever its colour, and black at
  // index 0 gives 1. With 16 bits, 0x0020 loses its single green bit in 555 and gives 1. With 24
  // bits the bytes run blue, green, red: 8, 4, 255 is 0xF821 in 565.
  const Case cases[] = {
      {"8 bpp", 8, pal8, {1, 0xFC01, 1, 0}, {1, 0x7E01, 1, 0}},
      {"15 bpp",
       15,
       Le16s({0, 0x7FFF, 0x8000, 0x0421}),
       {0, 0xFFDF, 1, 0x0841},
       {0, 0x7FFF, 1, 0x0421}},
      {"16 bpp",
       16,
       Le16s({0, 0xFFFF, 0x0020, 0x0841}),
       {0, 0xFFFF, 0x0020, 0x0841},
       {0, 0x7FFF, 1, 0x0421}},
      {"24 bpp",
       24,
       Bytes{0, 0, 0, 1, 2, 3, 0, 0, 5, 8, 4, 255},
       {0, 1, 1, 0xF821},
       {0, 1, 1, 0x7C01}},
  };
  for (const Case& c : cases) {
    Write("pic.grp", GrpBytes('1', c.bpp, 2, 2, c.data));
    EXPECT_EQ(Load("pic.grp", true), c.want565) << c.name;
    EXPECT_EQ(Load("pic.grp", false), c.want555) << c.name;
    // The same block as one LZSS stream.
    host::File* f = host::FileOpen("packed.grp", host::FILE_WRITE);
    ASSERT_NE(f, nullptr);
    // Version 2 has the same header, followed by the stream in place of the plain block; the empty
    // data leaves room for it.
    Bytes head = GrpBytes('2', c.bpp, 2, 2, {});
    host::FileWrite(f, head.data(), head.size());
    ASSERT_TRUE(LzssWrite(f, c.data.data(), static_cast<uint32_t>(c.data.size())));
    // Closed before loading, so that the loader opens a complete file.
    host::FileClose(f);
    EXPECT_EQ(Load("packed.grp", true), c.want565) << c.name << " packed";
  }
}

TEST_F(PictureFile, GrpWriterRoundTripsThroughTheReader) {
  GrpImage image;
  image.bpp = 16;
  image.width = 3;
  image.height = 2;
  // Six pixels of two bytes: the 12 bytes that 3 x 2 at 16 bits calls for.
  image.data = Le16s({1, 2, 3, 0xF800, 0, 0x07E0});
  for (bool packed : {false, true}) {
    ASSERT_EQ(WriteGrp("out.grp", &image, packed), 1);
    GrpImage back;
    // Read back under another case on purpose: game file names are found without regard to case.
    ASSERT_EQ(ReadGrp("OUT.GRP", &back), 1);
    EXPECT_EQ(back.bpp, 16);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.data, image.data);
  }
  // With 11 bytes left of 12 the data no longer fits the size, and the writer refuses it.
  image.data.pop_back();
  EXPECT_EQ(WriteGrp("bad.grp", &image, false), 0);
}

TEST_F(PictureFile, DamagedGrpFilesAreRefused) {
  const Bytes px = Le16s({1, 2, 3, 4});
  // The header in the case table asks for 2 x 2 x 2 = 8 bytes, so the declared size is right and
  // the shortage shows during unpacking.
  Bytes hand_stream;  // S = 8 but the items give only 1 byte
  RecordWriter hand(&hand_stream);
  hand.U32(8);
  hand.U32(1);
  hand.U8(0);
  hand.U32(1);
  hand.U8(7);
  // Gives 4 bytes where the header needs 8.
  Bytes wrong_size;  // a sound stream of the wrong unpacked size
  RecordWriter wrong(&wrong_size);
  wrong.U32(4);
  wrong.U32(4);
  wrong.U8(0);
  wrong.U32(4);
  wrong.Bytes("\1\2\3\4", 4);
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
  };
  Bytes truncated = GrpBytes('1', 16, 2, 2, px);
  truncated.pop_back();
  // Several cases are wrong in one respect only. Depth 32 has all 16 bytes it would need. In
  // 32-bit arithmetic 0x10000 x 0x10000 x 3 wraps to 0 and 0xFFFFFFFF x 0xFFFFFFFF x 3 to 3, so
  // both sizes would seem to fit the 8 bytes present. The last two have sound contents and fail by
  // name.
  const Case cases[] = {
      {"bad magic", "a.grp",
       [&] {
         Bytes b = GrpBytes('1', 16, 2, 2, px);
         b[1] = 'X';
         return b;
       }()},
      {"depth 32", "a.grp", GrpBytes('1', 32, 2, 2, Bytes(16, 1))},
      {"short header", "a.grp", Bytes{'G', 'R', '1', 16, 0}},
      {"truncated data", "a.grp", truncated},
      {"huge size", "a.grp", GrpBytes('1', 24, 0xFFFFFFFF, 0xFFFFFFFF, px)},
      {"overflowing size", "a.grp", GrpBytes('1', 24, 0x10000, 0x10000, px)},
      {"zero width", "a.grp", GrpBytes('1', 16, 0, 2, px)},
      {"damaged stream", "a.grp", GrpBytes('2', 16, 2, 2, hand_stream)},
      {"stream of another size", "a.grp", GrpBytes('2', 16, 2, 2, wrong_size)},
      {"upper-case BMP name", "x.BMP", GrpBytes('1', 16, 2, 2, px)},
      {"other name", "x.pic", GrpBytes('1', 16, 2, 2, px)},
  };
  for (const Case& c : cases) {
    Write(c.file, c.bytes);
    EXPECT_TRUE(Load(c.file, true).empty()) << c.name;
    // The loader and the reader must agree, and a failed read has to leave the image empty rather
    // than half filled.
    GrpImage image;
    EXPECT_EQ(ReadGrp(c.file, &image), 0) << c.name;
    EXPECT_TRUE(image.data.empty()) << c.name;
    EXPECT_EQ(image.width, 0) << c.name;
  }
  EXPECT_TRUE(Load("missing.grp", true).empty());
  // The .grp test itself ignores case.
  Write("UP.GRP", GrpBytes('1', 16, 2, 2, px));
  EXPECT_EQ(Load("UP.GRP", true), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST_F(PictureFile, HandMadeBitmaps) {
  BmpSpec black24;
  black24.rows = {0, 0, 0, 0};  // one black pixel, padded
  // Stored rows run bottom to top and bytes blue, green, red, so the first three bytes, 0, 0, 255,
  // are the red pixel at the lower left.
  BmpSpec pad24;                // width 3: 9 bytes padded to 12, two rows bottom-up
  pad24.width = 3;
  pad24.height = 2;
  pad24.rows = {0,   0,   255, 0, 255, 0, 255, 0, 0, 0, 0, 0,   // bottom: red green blue
                255, 255, 255, 8, 4,   8, 0,   0, 0, 0, 0, 0};  // top: white (8,4,8)? black
  BmpSpec pal_all;                                              // 8 bpp, biClrUsed 0: 256 entries
  pal_all.bpp = 8;
  pal_all.width = 4;
  pal_all.palette.assign(256, 0);
  pal_all.palette[1] = 0xFF0000;    // red
  pal_all.palette[255] = 0x00FF00;  // green, still transparent
  pal_all.rows = {0, 1, 255, 2};
  // Index 255 lies past this table too, yet stays transparent; index 2 comes out as black, which
  // is 1.
  BmpSpec pal_two = pal_all;  // biClrUsed 2: index 2 lies past the table
  pal_two.used = 2;
  pal_two.palette.resize(2);
  BmpSpec fields;  // biCompression 3: masks skipped, pixels read as 555
  fields.bpp = 16;
  fields.width = 2;
  fields.compression = 3;
  fields.rows = {0x00, 0x7C, 0xFF, 0xFF};  // 0x7C00 red, 0xFFFF (bit 15 ignored)
  // The same bytes with a negative height: the row stored first is now the top one, so the two
  // rows of the expected result change places.
  BmpSpec top_down = pad24;
  top_down.height = -2;
  BmpSpec plain16 = fields;
  plain16.compression = 0;
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<uint16_t> want565;
  };
  // Black stays 0 in a 24-bit bitmap, while palette black becomes 1. The pixel 8, 4, 8 gives
  // 0x0800 + 0x0020 + 1 = 0x0821. White from 555 is 0xFFDF, because five bits of green leave the
  // lowest of the six at 0.
  const Case cases[] = {
      {"24-bit black is transparent", black24, {0}},
      {"24-bit padding", pad24, {0xFFFF, 0x0821, 0, 0xF800, 0x07E0, 0x001F}},
      {"24-bit top-down", top_down, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821, 0}},
      {"8-bit full table", pal_all, {1, 0xF800, 0, 1}},
      {"8-bit two colours", pal_two, {1, 0xF800, 0, 1}},
      {"16-bit bitfields", fields, {0xF800, 0xFFDF}},
      {"16-bit plain", plain16, {0xF800, 0xFFDF}},
  };
  for (const Case& c : cases) {
    Write("pic.bmp", BmpBytes(c.spec));
    EXPECT_EQ(Load("pic.bmp", true), c.want565) << c.name;
  }
  Write("fields.bmp", BmpBytes(fields));
  // In a 555 display the values pass through, with bit 15 dropped from 0xFFFF.
  EXPECT_EQ(Load("fields.bmp", false), (std::vector<uint16_t>{0x7C00, 0x7FFF}));
}

TEST_F(PictureFile, DamagedBitmapsAreRefused) {
  BmpSpec good;
  good.rows = {8, 16, 24, 0};
  // The file still holds four bytes of pixels, far fewer than such a row takes.
  BmpSpec wide = good;
  wide.width = 100000;
  BmpSpec zero = good;
  zero.height = 0;
  BmpSpec many = good;
  many.bpp = 8;
  // An 8-bit picture can have at most 256 colours.
  many.used = 300;
  // Two rows of 6 bytes, each padded to 8, need 16; the file has 4.
  BmpSpec short_rows = good;
  short_rows.width = 2;
  short_rows.height = 2;
  // A bitmap's file header alone is 14 bytes, so 10 cannot be a total size.
  BmpSpec small_bf = good;
  small_bf.bf_size = 10;
  // Ends 6 bytes into the info header, although the bytes behind it are really there.
  BmpSpec cut_bf = good;
  cut_bf.bf_size = 20;
  const Bytes good_bytes = BmpBytes(good);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"huge width", BmpBytes(wide)},
      {"zero height", BmpBytes(zero)},
      {"table too long", BmpBytes(many)},
      {"pixels missing", BmpBytes(short_rows)},
      {"bfSize below the header", BmpBytes(small_bf)},
      {"bfSize cuts the bitmap", BmpBytes(cut_bf)},
      {"only a file header", Bytes(good_bytes.begin(), good_bytes.begin() + 14)},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    Write("bad.bmp", c.bytes);
    EXPECT_TRUE(Load("bad.bmp", true).empty()) << c.name;
    // Not empty at the start, so the check below shows that a failed load clears what the caller
    // passed in.
    std::vector<uint8_t> block = {1};
    EXPECT_EQ(LoadBmpLz("bad.bmp", &block), 0) << c.name;
    EXPECT_TRUE(block.empty()) << c.name;
  }
  // The ".bmp" test is case-sensitive: ".BMP" goes the .grp way and fails.
  Write("GOOD.BMP", BmpBytes(good));
  EXPECT_TRUE(Load("GOOD.BMP", true).empty());
  Write("good.bmp", BmpBytes(good));
  // Shows that the base spec itself is sound: blue 8, green 16, red 24 give 0x1800 + 0x80 + 1 =
  // 0x1881.
  EXPECT_EQ(Load("good.bmp", true), (std::vector<uint16_t>{0x1881}));
}

TEST_F(PictureFile, LzExpansionPackedBitmapsLoadLikePlainOnes) {
  BmpSpec s;
  s.width = 40;
  s.height = 3;
  // A row is 40 x 3 = 120 bytes, already a multiple of 4, so no padding is added. The colours
  // repeat every five pixels, which gives the packer something to find.
  for (int32_t i = 0; i < 40 * 3; ++i) {
    s.rows.insert(s.rows.end(), {static_cast<uint8_t>(i % 5 * 40), 32, 32});  // runs repeat
  }
  const Bytes plain = BmpBytes(s);
  Write("plain.bmp", plain);
  const Bytes packed = LzCompress(plain.data(), plain.size(), 'p');
  // Without this the test could pass on a file that was not really made smaller.
  EXPECT_LT(packed.size(), plain.size());
  Write("packed.bmp", packed);
  // The plain file serves as the reference, and must load itself, or two failures would compare as
  // equal.
  const std::vector<uint16_t> want = Load("plain.bmp", true);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(Load("packed.bmp", true), want);
  // A packed file cut short, or with a bad mode byte, fails cleanly.
  Write("cut.bmp", Bytes(packed.begin(), packed.end() - 5));
  EXPECT_TRUE(Load("cut.bmp", true).empty());
  Bytes bad_mode = packed;
  // Byte 8 of the packed header is the mode; everything after it is unchanged.
  bad_mode[8] = 'B';
  Write("mode.bmp", bad_mode);
  EXPECT_TRUE(Load("mode.bmp", true).empty());
}

TEST_F(PictureFile, LzExpansionRoundTripsAnyBytes) {
  // Runs, the ring's initial spaces and copies that overlap what they write.
  std::vector<Bytes> inputs = {{}, {'a'}, Bytes(5000, ' '), Bytes(300, 'x')};
  Bytes mixed;
  // A pattern of seven values that moves up by one every 100 bytes. The largest value is 4 + 89 =
  // 93, so nothing is lost in the cast.
  for (int i = 0; i < 9000; ++i) mixed.push_back(static_cast<uint8_t>((i * i) % 7 + (i / 100)));
  inputs.push_back(mixed);
  for (const Bytes& in : inputs) {
    const Bytes packed = LzCompress(in.data(), in.size(), 'x');
    Bytes out;
    ASSERT_TRUE(LzExpand(packed.data(), packed.size(), &out)) << in.size();
    EXPECT_EQ(out, in);
  }
  Bytes huge = LzCompress(nullptr, 0, 'x');
  // Byte 13 is the top byte of the unpacked size, so an empty input now claims 0x7F000000 bytes
  // with no data behind it.
  huge[13] = 0x7F;  // declares 2 GB
  Bytes out;
  EXPECT_FALSE(LzExpand(huge.data(), huge.size(), &out));
}

// Reads a plain-text PPM as rows of red, green and blue, top row first. It suits files without
// comment lines and with samples up to 255, as the caller shifts them like 8-bit values.
std::vector<std::vector<int>> ReadPpm(const std::string& path) {
  std::ifstream f(path);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  std::vector<std::vector<int>> px;
  for (int i = 0; i < w * h; ++i) {
    int r, g, b;
    f >> r >> g >> b;
    px.push_back({r, g, b});
  }
  return px;
}

TEST_F(PictureFile, BitmapsMadeByAnOutsideTool) {
  const auto pattern = ReadPpm(kData + "picture_pattern.ppm");
  ASSERT_EQ(pattern.size(), 20u);
  std::vector<uint16_t> want8, want24;
  for (const auto& c : pattern) {
    const uint16_t v =
        static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
    want24.push_back(v);
    // Black from a palette is opaque and becomes 1, while 24-bit black stays 0; the two expected
    // lists differ in nothing else.
    want8.push_back(v == 0 ? 1 : v);
  }
  for (const char* name :
       {"picture_pal8.bmp", "picture_rgb24.bmp", "picture_rgba32.bmp", "picture_rgb555.bmp"}) {
    CopyFixture(name);
  }
  int32_t w = 0, h = 0;
  EXPECT_EQ(Load("picture_pal8.bmp", true, &w, &h), want8);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(Load("picture_rgb24.bmp", true), want24);
  // 32 bits is not a depth the game draws: the picture loads blank.
  EXPECT_EQ(Load("picture_rgba32.bmp", true), std::vector<uint16_t>(20, 0));
  // Green 0x03E0 widens to 0x07C0, not 0x07E0: its five bits move up by one and the lowest bit
  // stays 0.
  EXPECT_EQ(Load("picture_rgb555.bmp", true),
            (std::vector<uint16_t>{0xF800, 0x07C0, 0x001F, 0xFFDF, 0, 0xFFC0}));
  EXPECT_EQ(Load("picture_rgb555.bmp", false),
            (std::vector<uint16_t>{0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x7FE0}));
}

TEST_F(PictureFile, DrawingPartOfAPictureAtAPoint) {
  GrpImage image;
  image.bpp = 16;
  image.width = 3;
  image.height = 3;
  image.data = Le16s({1, 2, 3, 4, 5, 6, 7, 8, 9});
  SurfacePtr s = MakeSurface(4, 3, true, 0xAAAA);
  // The right and bottom edges are not included, so the part is 5, 6 over 8, 9. Drawn at (3, -1),
  // its first row lies above the surface and 9 falls at x = 4, past the width of 4. What remains
  // is 8 at the top right.
  const Rect part{1, 1, 3, 3};
  EXPECT_EQ(DrawGrpToSurface(s.get(), 3, -1, &image, &part), SURFACE_OK);
  EXPECT_EQ(AllPixels(s.get()),
            (std::vector<uint16_t>{0xAAAA, 0xAAAA, 0xAAAA, 8, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA,
                                   0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA}));
  GrpImage broken = image;
  // Four bytes where the picture needs 18: the draw has to refuse this instead of reading past the
  // data.
  broken.data.resize(4);
  EXPECT_EQ(DrawGrpToSurface(s.get(), 0, 0, &broken, nullptr), SURFACE_ERR_INVALID);
}

}  // namespace
