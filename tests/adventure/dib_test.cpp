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
#include "platform/byte_io.h"
#include "platform/file_stream.h"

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
      {"info header size", 14, 108, 4},
      {"negative height", 22, static_cast<uint32_t>(-3), 4},
      {"zero width", 18, 0, 4},
      {"huge width", 18, 1u << 20, 4},
      {"four bits", 28, 4, 2},
      {"bit fields", 30, 3, 4},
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

TEST_F(DibTest, DrawConvertsToTheSurfaceLayoutKeepingDarkColoursVisible) {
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
    EXPECT_EQ(Px(s.get(), 2, 1), 1);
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
