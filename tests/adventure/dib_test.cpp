// The BMP reader and writer: sizes, palettes, round trips, refused files,
// the 16-bit conversion, and pictures made by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/gfx/dib.h"
#include "host/files.h"
#include "platform/formats/bmp_file.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"

namespace {

using tvo_test::AdvDisplayTest;

int32_t ReadBytes(Dib* dib, std::vector<uint8_t> bytes) {
  FileStream s;
  if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return -1;
  return dib->ReadBmp(&s);
}

// A small picture of each depth with recognisable bytes.
Dib* Sample(Dib* dib, int32_t bits) {
  EXPECT_EQ(dib->Create(5, 3, bits), 1);
  for (uint32_t i = 0; i < dib->ImageSize(); ++i)
    dib->Pixels()[i] = static_cast<uint8_t>(i * 7 + 1);
  if (bits == 8) {
    dib->SetPaletteCount(256);
    for (uint32_t i = 0; i < 256; ++i) dib->Palette()[i] = (i << 16) | ((i / 2) << 8) | (255 - i);
  }
  return dib;
}

class DibTest : public AdvDisplayTest {};

TEST_F(DibTest, BlankPictureSizesAndFileLayout) {
  Dib dib;
  ASSERT_EQ(dib.Create(160, 120, 16), 1);
  EXPECT_EQ(dib.ImageSize(), 38400u);
  EXPECT_EQ(dib.Stride(), 320);
  const std::vector<uint8_t> file = dib.EncodeBmp();
  EXPECT_EQ(file.size(), 38454u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(GetLe32(&file[2]), 38454u);
  EXPECT_EQ(GetLe32(&file[10]), 54u);
  EXPECT_EQ(GetLe32(&file[14]), 40u);
  EXPECT_EQ(GetLe32(&file[18]), 160u);
  EXPECT_EQ(GetLe32(&file[22]), 120u);

  ASSERT_EQ(dib.Create(640, 480, 24), 1);
  EXPECT_EQ(dib.ImageSize(), 640u * 480 * 3);
  Sample(&dib, 8);
  EXPECT_EQ(GetLe32(dib.EncodeBmp().data() + 10), 54u + 1024);
  EXPECT_EQ(dib.Create(0, 10, 24), 0);
  EXPECT_EQ(dib.Create(10, 10, 4), 0);
}

TEST_F(DibTest, SavedPicturesReadBackIdentically) {
  for (int32_t bits : {8, 16, 24, 32}) {
    Dib out;
    Sample(&out, bits);
    const std::string path = "Thum_" + std::to_string(bits) + ".bmp";
    ASSERT_EQ(out.SaveBmp(path), 1);
    FileStream s;
    ASSERT_TRUE(s.Open(path, false));
    Dib in;
    ASSERT_EQ(in.ReadBmp(&s), 1) << bits;
    EXPECT_EQ(in.Width(), 5);
    EXPECT_EQ(in.Height(), 3);
    EXPECT_EQ(in.BitCount(), bits);
    EXPECT_EQ(in.ImageSize(), out.ImageSize());
    EXPECT_EQ(in.PaletteCount(), out.PaletteCount());
    EXPECT_EQ(std::memcmp(in.Pixels(), out.Pixels(), out.ImageSize()), 0) << bits;
    EXPECT_EQ(std::memcmp(in.Palette(), out.Palette(), sizeof(uint32_t) * 256), 0) << bits;
    EXPECT_EQ(in.EncodeBmp(), out.EncodeBmp()) << bits;
  }
  // A folder that is not there: the write fails and says so.
  Dib d;
  Sample(&d, 24);
  EXPECT_EQ(d.SaveBmp("NoSuchFolder\\x.bmp"), 0);
}

TEST_F(DibTest, PaletteCountFollowsTheBitCount) {
  // 16-bit with no palette count: the pixels follow the header at once.
  Dib sixteen;
  Sample(&sixteen, 16);
  Dib in16;
  ASSERT_EQ(ReadBytes(&in16, sixteen.EncodeBmp()), 1);
  EXPECT_EQ(in16.PaletteCount(), 0);
  EXPECT_EQ(std::memcmp(in16.Pixels(), sixteen.Pixels(), sixteen.ImageSize()), 0);
  // 8-bit with a palette count of 0 reads 256 entries.
  Dib eight;
  Sample(&eight, 8);
  std::vector<uint8_t> file = eight.EncodeBmp();
  PutLe32(&file[46], 0);
  Dib in8;
  ASSERT_EQ(ReadBytes(&in8, file), 1);
  EXPECT_EQ(in8.PaletteCount(), 256);
  EXPECT_EQ(in8.Palette()[255], 0xFF7F00u);
  EXPECT_EQ(std::memcmp(in8.Pixels(), eight.Pixels(), eight.ImageSize()), 0);
  // An image size of 0 is the file size less the pixel offset.
  PutLe32(&file[34], 0);
  Dib in0;
  ASSERT_EQ(ReadBytes(&in0, file), 1);
  EXPECT_EQ(in0.ImageSize(), eight.ImageSize());
}

TEST_F(DibTest, DamagedOrUnsupportedFilesAreRefused) {
  Dib base;
  Sample(&base, 24);
  const std::vector<uint8_t> good = base.EncodeBmp();
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    int width;  // 2 or 4 bytes
  };
  const Case cases[] = {
      {"type", 0, 0x4D43, 2},
      {"unknown info header size", 14, 64, 4},
      {"zero width", 18, 0, 4},
      {"huge width", 18, 1u << 20, 4},
      {"huge negative height", 22, static_cast<uint32_t>(-(1 << 20)), 4},
      {"two bits", 28, 2, 2},
      {"bit fields at 24 bits", 30, 3, 4},
      {"run lengths at 24 bits", 30, 1, 4},
      {"compression 4", 30, 4, 4},
      {"palette over 256", 46, 300, 4},
      {"image smaller than the rows", 34, 8, 4},
      {"image past the end", 34, 1u << 30, 4},
      {"offset past the size", 10, 1u << 20, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.width == 2) {
      PutLe16(&bad[c.at], static_cast<uint16_t>(c.value));
    } else {
      PutLe32(&bad[c.at], c.value);
    }
    if (std::string(c.name) == "offset past the size") PutLe32(&bad[34], 0);
    Dib d;
    EXPECT_EQ(ReadBytes(&d, bad), 0) << c.name;
    EXPECT_EQ(d.Width(), 0) << c.name;
    EXPECT_EQ(d.ImageSize(), 0u) << c.name;
  }
  for (size_t cut : {size_t{0}, size_t{10}, size_t{30}, good.size() - 1}) {
    Dib d;
    EXPECT_EQ(ReadBytes(&d, std::vector<uint8_t>(good.begin(), good.begin() + cut)), 0) << cut;
  }
}

TEST_F(DibTest, DrawConvertsToTheSurfaceLayoutNearBlackBecomingTheKey) {
  for (bool is565 : {true, false}) {
    StartDisplay(is565);
    Dib dib;
    ASSERT_EQ(dib.Create(3, 1, 24), 1);
    const uint8_t bgr[] = {0, 0, 0, 4, 0, 0, 0x80, 0x40, 0xF0};
    std::memcpy(dib.Row(0), bgr, sizeof(bgr));
    auto s = Make(4, 2, 0, std::vector<uint16_t>(8, 0x7777));
    EXPECT_EQ(dib.Draw(s->Display(), 1, 1), 1);
    EXPECT_EQ(Px(s.get(), 0, 1), 0x7777);
    EXPECT_EQ(Px(s.get(), 1, 1), 0);
    EXPECT_EQ(Px(s.get(), 2, 1), 0);  // blue 4 packs to 0
    const uint16_t c = Px(s.get(), 3, 1);
    EXPECT_EQ(Red5(c), 0xF0u >> 3);
    EXPECT_EQ(Blue5(c), 0x80u >> 3);
    if (is565) {
      EXPECT_EQ((c >> 5) & 63, 0x40u >> 2);
    } else {
      EXPECT_EQ(Green5(c), 0x40u >> 3);
    }
    EXPECT_EQ(Px(s.get(), 1, 0), 0x7777);
  }
}

// A BMP file of `header` info-header bytes: the fields, then any masks,
// zeros up to the header's size, the table and the pixels.
std::vector<uint8_t> Bmp(uint32_t header, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                         uint32_t colors, const std::vector<uint8_t>& table,
                         const std::vector<uint8_t>& pixels, std::vector<uint32_t> masks = {}) {
  std::vector<uint8_t> info;
  RecordWriter iw(&info);
  iw.U32(header);
  if (header == 12) {
    iw.U16(static_cast<uint16_t>(w));
    iw.U16(static_cast<uint16_t>(h));
    iw.U16(1);
    iw.U16(bits);
  } else {
    iw.S32(w);
    iw.S32(h);
    iw.U16(1);
    iw.U16(bits);
    iw.U32(compression);
    iw.U32(static_cast<uint32_t>(pixels.size()));
    iw.S32(2835);
    iw.S32(2835);
    iw.U32(colors);
    iw.U32(0);
    for (uint32_t m : masks) iw.U32(m);  // inside a longer header, after a 40-byte one
    if (info.size() < header) info.resize(header, 0);
  }
  std::vector<uint8_t> out;
  RecordWriter w2(&out);
  const uint32_t off = 14 + static_cast<uint32_t>(info.size() + table.size());
  w2.U16(0x4D42);
  w2.U32(off + static_cast<uint32_t>(pixels.size()));
  w2.U32(0);
  w2.U32(off);
  w2.Bytes(info.data(), info.size());
  w2.Bytes(table.data(), table.size());
  w2.Bytes(pixels.data(), pixels.size());
  return out;
}

// Table entries (blue, green, red, 0) of the colours.
std::vector<uint8_t> Table(std::vector<uint32_t> rgb, size_t entry = 4) {
  std::vector<uint8_t> out;
  for (uint32_t c : rgb) {
    out.push_back(c & 0xFF);
    out.push_back((c >> 8) & 0xFF);
    out.push_back((c >> 16) & 0xFF);
    if (entry == 4) out.push_back(0);
  }
  return out;
}

// The colours of a read Dib, rows top first, by its own conversion into a
// 24-bit picture.
std::vector<uint32_t> Colours(const Dib& dib) {
  BmpImage image;
  std::vector<uint8_t> file = dib.EncodeBmp();
  EXPECT_TRUE(DecodeBmpImage(file.data(), file.size(), &image));
  return image.pixels;
}

constexpr uint32_t K = 0x000000, W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF,
                   Y = 0x808080;

// Each small picture is 3 x 2; the expected colours are rows top first.
TEST_F(DibTest, ReadsTheFormsAPaintProgramWrites) {
  const std::vector<uint8_t> rgb_rows_top_first = {
      0xFF, 0, 0, 0,    0xFF, 0,    0, 0, 0xFF, 0, 0, 0,   // B G R, pad
      0,    0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0};  // K W R, pad
  std::vector<uint8_t> core_table = Table({K, R, B}, 3);
  core_table.resize(256 * 3, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint32_t> colours;
  } cases[] = {
      {"1 bit",
       Bmp(40, 3, 2, 1, 0, 0, Table({K, W}), {0x60, 0, 0, 0, 0xA0, 0, 0, 0}),
       {W, K, W, K, W, W}},
      {"4 bits, 3 colours",
       Bmp(40, 3, 2, 4, 0, 3, Table({K, R, B}), {0x20, 0x10, 0, 0, 0x12, 0x00, 0, 0}),
       {R, B, K, B, K, R}},
      {"8 bits, core header",
       Bmp(12, 3, 2, 8, 0, 0, core_table, {2, 1, 1, 0, 0, 1, 2, 0}),
       {K, R, B, B, R, R}},
      {"RLE8",
       Bmp(40, 3, 2, 8, 1, 3, Table({K, R, B}), {2, 1, 1, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}),
       {K, R, B, R, R, B}},
      // A delta skips the top row's first pixel, which stays black, not
      // entry 0; the run of 4 bits alternates its two nibbles.
      {"RLE4 with a delta",
       Bmp(40, 3, 2, 4, 2, 3, Table({Y, R, B}), {3, 0x12, 0, 0, 0, 2, 1, 0, 2, 0x22, 0, 1}),
       {K, B, B, R, B, R}},
      {"24 bits top-down", Bmp(40, 3, -2, 24, 0, 0, {}, rgb_rows_top_first), {B, G, R, K, W, R}},
      {"16 bits 565 by masks",
       Bmp(40, 3, 2, 16, 3, 0, {},
           {0x41, 0x08, 0x00, 0xF8, 0xE0, 0x07, 0, 0,   // bottom
            0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0},  // top
           {0xF800, 0x07E0, 0x001F}),
       {B, W, K, 0x080808, R, G}},
      {"32 bits by masks, 124-byte header",
       Bmp(124, 3, 2, 32, 3, 0, {},
           {0, 0,    0,    0xFF, 0, 0, 0,    0, 0, 0xFF, 0, 0,      // bottom: R K B
            0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0,    0, 0xFF},  // top: W G R
           {0xFF000000, 0x00FF0000, 0x0000FF00}),
       {W, G, R, R, K, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib;
    ASSERT_EQ(ReadBytes(&dib, c.file), 1);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(Colours(dib), c.colours);
    // Every byte cut off the end, or a colour index past the table, is
    // refused or read within bounds, never past them.
    for (size_t cut = 1; cut < c.file.size(); cut += 7) {
      Dib part;
      ReadBytes(&part, std::vector<uint8_t>(c.file.begin(), c.file.end() - cut));
    }
  }
  // A few bytes of run lengths claiming a huge picture are refused before
  // anything is allocated for it.
  Dib huge;
  EXPECT_EQ(ReadBytes(&huge, Bmp(40, 16384, 2048, 8, 1, 2, Table({K, R}), {0, 1})), 0);
  // An index past a short table is refused.
  Dib bad;
  EXPECT_EQ(ReadBytes(&bad, Bmp(40, 3, 2, 4, 0, 2, Table({K, R}), {0x20, 0x10, 0, 0, 0, 0, 0, 0})),
            0);
}

// Near-black converts to the key, so it is transparent in a keyed picture
// (the battle pictures' rule keeps such colours visible; this one does not).
TEST_F(DibTest, NearBlackPixelsOfAKeyedPictureAreTransparent) {
  for (bool is565 : {true, false}) {
    SCOPED_TRACE(is565);
    StartDisplay(is565);
    const std::vector<uint8_t> rows = {0x03, 0x03, 0x03, 0x07, 0x03, 0x06,
                                       0x08, 0x08, 0x08, 0,    0,    0};
    WriteMember("Dark.bmp", Bmp(40, 3, 1, 24, 0, 0, {}, rows));
    auto fs = Mount();
    Surface pic;
    ASSERT_EQ(pic.LoadBmp(fs.get(), "Dark.bmp", 1), 1);
    auto target = Make(3, 1, 0, std::vector<uint16_t>(3, 0x1234));
    pic.Blit(target.get(), 0, 0, BLEND_COPY, 256);
    EXPECT_EQ(Px(target.get(), 0, 0), 0x1234);
    EXPECT_EQ(Px(target.get(), 1, 0), 0x1234);
    EXPECT_NE(Px(&pic, 2, 0), 0);  // 8 in each channel is the darkest kept
    EXPECT_EQ(Px(target.get(), 2, 0), Px(&pic, 2, 0));
  }
}

// The same picture written by ImageMagick in each form it offers (made
// here, when it is installed) reads as its plain 24-bit copy.
TEST_F(DibTest, PicturesOfEveryFormAnOutsideToolWritesReadAlike) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no convert";
  const std::string source =
      "-size 4x3 xc:red -fill blue -draw 'point 1,0' -fill black -draw 'point 2,1' "
      "-fill white -draw 'point 3,2' ";
  struct Form {
    const char* file;
    const char* options;
    int bits;  // what the file holds
  } forms[] = {
      {"ref.bmp", "-type TrueColor -compress None BMP3:", 24},
      {"pal.bmp", "-type Palette -compress None BMP3:", 4},
      {"rle.bmp", "-type Palette -compress RLE BMP3:", 8},
      {"core.bmp", "BMP2:", 24},
      {"v5.bmp", "-type TrueColor BMP:", 24},
      {"argb.bmp", "-define bmp:subtype=ARGB8888 BMP:", 32},
  };
  std::vector<uint32_t> reference;
  for (const Form& f : forms) {
    SCOPED_TRACE(f.file);
    const std::string path = host::ResolvePath(f.file);
    const std::string cmd = "convert " + source + f.options + "'" + path + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(host::ReadWholeFile(f.file, &bytes));
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(GetLe16(&bytes[GetLe32(&bytes[14]) == 12 ? 24 : 28]), f.bits);
    Dib dib;
    ASSERT_EQ(ReadBytes(&dib, bytes), 1);
    EXPECT_EQ(dib.Width(), 4);
    EXPECT_EQ(dib.Height(), 3);
    const std::vector<uint32_t> colours = Colours(dib);
    if (reference.empty()) {
      reference = colours;
      EXPECT_EQ(reference, (std::vector<uint32_t>{R, B, R, R, R, R, K, R, R, R, R, W}));
    }
    EXPECT_EQ(colours, reference);
  }
  // The black and white form.
  ASSERT_EQ(std::system(("convert -size 4x3 xc:white -fill black -draw 'point 1,0' "
                         "-type Bilevel BMP3:'" +
                         host::ResolvePath("bw.bmp") + "' 2>&1")
                            .c_str()),
            0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile("bw.bmp", &bytes));
  EXPECT_EQ(GetLe16(&bytes[28]), 1);
  Dib bw;
  ASSERT_EQ(ReadBytes(&bw, bytes), 1);
  EXPECT_EQ(Colours(bw), (std::vector<uint32_t>{W, K, W, W, W, W, W, W, W, W, W, W}));
}

// Pictures made by ImageMagick 6:
//   convert -size 3x2 xc:red -fill '#0000ff' -draw 'point 1,0' -fill black
//     -draw 'point 2,1' -type TrueColor -compress None BMP3:im_rgb24.bmp
//   convert -size 2x20 gradient:'#ff0000-#0000ff' -rotate 90 -type Palette
//     -compress None BMP3:im_pal8.bmp
// (each command on one line)
TEST_F(DibTest, ReadsPicturesMadeByAnOutsideTool) {
  const std::string dir = std::string(TVO_SOURCE_DIR) + "/tests/adventure/data/";
  std::vector<uint8_t> bytes;
  for (const char* name : {"im_rgb24.bmp", "im_pal8.bmp"}) {
    FILE* f = std::fopen((dir + name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    bytes.assign(1 << 16, 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    WriteMember(name, bytes);
  }
  auto fs = Mount();
  Surface rgb, pal;
  ASSERT_EQ(rgb.LoadBmp(fs.get(), "IM_RGB24.BMP", 1), 1);
  EXPECT_EQ(rgb.Width(), 3);
  EXPECT_EQ(rgb.Height(), 2);
  EXPECT_EQ(Px(&rgb, 0, 0), Rgb5(31, 0, 0));
  EXPECT_EQ(Px(&rgb, 1, 0), Rgb5(0, 0, 31));
  EXPECT_EQ(Px(&rgb, 2, 1), 0);
  ASSERT_EQ(pal.LoadBmp(fs.get(), "im_pal8.bmp", 0), 1);
  EXPECT_EQ(pal.Width(), 20);
  EXPECT_EQ(Px(&pal, 0, 0), Rgb5(0, 0, 31));
  EXPECT_EQ(Px(&pal, 19, 1), Rgb5(31, 0, 0));
  EXPECT_EQ(Px(&pal, 1, 0), Rgb5(13 >> 3, 0, 242 >> 3));
}

// ImageMagick reads what our writer wrote, when it is installed.
TEST_F(DibTest, WrittenPicturesAreReadByAnOutsideTool) {
  if (std::system("identify -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no identify";
  Dib dib;
  ASSERT_EQ(dib.Create(7, 3, 24), 1);
  uint8_t* row = dib.Row(0);
  row[0] = 0x30;  // blue of the top-left pixel
  row[1] = 0x20;
  row[2] = 0x10;
  ASSERT_EQ(dib.SaveBmp("Out.bmp"), 1);
  const std::string path = host::ResolvePath("Out.bmp");
  const std::string cmd = "identify -format '%w %h %[pixel:p{0,0}]' '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof(buf) - 1, p);
  pclose(p);
  const std::string out(buf, n);
  EXPECT_EQ(out.rfind("7 3 ", 0), 0u) << out;
  EXPECT_NE(out.find("16,32,48"), std::string::npos) << out;
}

}  // namespace
