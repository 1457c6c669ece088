// Runs the built tvo-grp on pictures made by an outside tool and by the
// game's own writers.
//
// data/picture_alpha.png was made with ImageMagick 6.9:
//   convert -size 3x1 xc:none -fill red -draw 'point 1,0' -fill black
//     -draw 'point 2,0' PNG32:picture_alpha.png    (one command line)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/display_control.h"
#include "lib/png_file.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(TVO_SOURCE_DIR) + "/tests/platform/data/";

struct ToolRun {
  int status;
  std::string err;
};

class GrpToolTest : public tvo_test::HostTest {
 protected:
  ToolRun Tool(const std::string& args) {
    const std::string err = game_dir_ + "/stderr.txt";
    const std::string cmd = std::string(TVO_BINARY_DIR "/tvo-grp ") + args + " 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    std::ifstream f(err);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
  }
  std::string Path(const std::string& name) { return game_dir_ + "/" + name; }
};

std::vector<uint16_t> Grp565(const std::string& path) {
  host::headless::SetDisplayPixelLayout(host::PIXEL_LAYOUT_565);
  GrpImage image;
  if (!ReadGrp(path.c_str(), &image)) return {};
  DisplaySurface* s = CreateSurface(image.width, image.height, SURFACE_CAPS_SYSTEM);
  DrawGrpToSurface(s, 0, 0, &image, nullptr);
  std::vector<uint16_t> out;
  SurfaceDesc d;
  LockSurface(s, &d);
  for (int32_t y = 0; y < d.height; ++y) {
    for (int32_t x = 0; x < d.width; ++x) out.push_back(d.pixels[y * d.pitch / 2 + x]);
  }
  UnlockSurface(s);
  ReleaseSurface(s);
  return out;
}

TEST_F(GrpToolTest, BitmapToPngToGrpKeepsThePixels) {
  fs::copy_file(kData + "picture_rgb24.bmp", Path("in.bmp"));
  ASSERT_EQ(Tool("topng '" + Path("in.bmp") + "' '" + Path("a.png") + "'").status, 0);
  PngImage png;
  ASSERT_TRUE(ReadPng(Path("a.png"), &png));
  ASSERT_EQ(png.width, 5);
  ASSERT_EQ(png.height, 4);
  // Pure red comes out as pure red; the PNG is opaque.
  EXPECT_EQ(png.rgba[2 * 4 + 0], 255);
  EXPECT_EQ(png.rgba[2 * 4 + 1], 0);
  EXPECT_EQ(png.rgba[2 * 4 + 3], 255);
  for (const char* depth : {"16", "15", "24"}) {
    for (const char* raw : {"", "--raw "}) {
      const std::string grp = Path(std::string("b") + depth + (raw[0] ? "r" : "") + ".grp");
      ASSERT_EQ(Tool(std::string("frompng --depth ") + depth + " " + raw + "'" + Path("a.png") +
                     "' '" + grp + "'")
                    .status,
                0);
      const std::vector<uint16_t> px = Grp565(grp);
      ASSERT_EQ(px.size(), 20u) << depth;
      // The bitmap's black (transparent there) is opaque in the PNG, so the
      // .grp keeps it visible as 1; the pure colours survive every depth.
      EXPECT_EQ(px[0], 1) << depth;
      EXPECT_EQ(px[1], std::string(depth) == "15" ? 0xFFDF : 0xFFFF) << depth;
      EXPECT_EQ(px[2], 0xF800) << depth;
      EXPECT_EQ(px[4], 0x001F) << depth;
      ASSERT_EQ(Tool("topng '" + grp + "' '" + Path("c.png") + "'").status, 0);
    }
  }
  // 16 bits of 565 in, the same 16 bits out (but for black).
  ASSERT_EQ(Tool("frompng '" + Path("a.png") + "' '" + Path("d.grp") + "'").status, 0);
  ASSERT_EQ(Tool("topng '" + Path("d.grp") + "' '" + Path("d.png") + "'").status, 0);
  PngImage back;
  ASSERT_TRUE(ReadPng(Path("d.png"), &back));
  for (size_t i = 0; i < back.rgba.size(); i += 4) {
    const bool black = png.rgba[i] == 0 && png.rgba[i + 1] == 0 && png.rgba[i + 2] == 0;
    if (black) continue;  // kept visible as 1, a shade of blue above black
    for (size_t c = 0; c < 4; ++c) ASSERT_EQ(back.rgba[i + c], png.rgba[i + c]) << i;
  }
}

TEST_F(GrpToolTest, TransparentPngPixelsBecomeTheKey) {
  ASSERT_EQ(Tool("frompng '" + kData + "picture_alpha.png' '" + Path("a.grp") + "'").status, 0);
  EXPECT_EQ(Grp565(Path("a.grp")), (std::vector<uint16_t>{0, 0xF800, 1}));
  ASSERT_EQ(
      Tool("frompng --depth 24 '" + kData + "picture_alpha.png' '" + Path("b.grp") + "'").status,
      0);
  EXPECT_EQ(Grp565(Path("b.grp")), (std::vector<uint16_t>{0, 0xF800, 1}));
}

// Bad files fail with one line; a wrong command line with the usage.
TEST_F(GrpToolTest, BadInputsFailWithOneLine) {
  std::ofstream(Path("junk.grp")) << "not a picture";
  std::ofstream(Path("junk.png")) << "not a picture";
  const struct {
    std::string args;
    bool usage;
  } cases[] = {
      {"", true},
      {"topng", true},
      {"topng '" + Path("junk.grp") + "' '" + Path("x.png") + "'", false},
      {"topng '" + Path("missing.bmp") + "' '" + Path("x.png") + "'", false},
      {"frompng '" + Path("junk.png") + "' '" + Path("x.grp") + "'", false},
      {"frompng --depth 8 '" + kData + "picture_alpha.png' '" + Path("x.grp") + "'", false},
      {"frompng --bogus a b", true},
      {"convert a b", true},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    if (c.usage) {
      EXPECT_EQ(r.err.rfind("usage: tvo-grp ", 0), 0u) << c.args << ": " << r.err;
      continue;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("tvo-grp: ", 0), 0u) << r.err;
  }
}

}  // namespace
