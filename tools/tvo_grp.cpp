// tvo-grp: converts the game's pictures to and from PNG.
//   tvo-grp topng IN OUT.png           IN is a .grp, or a .bmp (plain or
//                                      LZ-expansion packed), read by the
//                                      game's own loaders into a 565 surface
//   tvo-grp frompng [--depth 15|16|24] [--raw] IN.png OUT.grp
//                                      writes a .grp (16 bits and packed by
//                                      default); transparent PNG pixels
//                                      (alpha below 128) become colour key 0,
//                                      opaque black stays visible
// Errors are one line on standard error and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/display_control.h"
#include "lib/png_file.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-grp: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-grp topng IN OUT.png                 a .grp or .bmp picture as PNG\n"
    "       tvo-grp frompng [OPTION]... IN.png OUT.grp  a PNG as a .grp picture\n"
    "  --depth 15|16|24  bits per pixel of the .grp (default 16)\n"
    "  --raw             write the pixels unpacked\n"
    "example: tvo-grp topng Bmp/Map/sky.grp sky.png\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

int ToPng(const std::string& in, const std::string& out) {
  host::headless::SetDisplayPixelLayout(host::PIXEL_LAYOUT_565);
  DisplaySurface* s = LoadImageSurface(in.c_str(), 0, 0, 0, nullptr);
  if (!s) Fail(in + ": not a readable .grp or .bmp picture");
  SurfaceDesc d;
  LockSurface(s, &d);
  const bool ok = WritePng16(out, d.pixels, d.width, d.height, d.pitch, true);
  UnlockSurface(s);
  ReleaseSurface(s);
  if (!ok) Fail("cannot write " + out);
  return 0;
}

int FromPng(int depth, bool packed, const std::string& in, const std::string& out) {
  PngImage png;
  if (!ReadPng(in, &png)) Fail(in + ": not a readable PNG");
  GrpImage image;
  image.bpp = static_cast<uint16_t>(depth);
  image.width = png.width;
  image.height = png.height;
  const size_t n = static_cast<size_t>(png.width) * png.height;
  image.data.reserve(n * (depth == 24 ? 3 : 2));
  RecordWriter w(&image.data);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &png.rgba[i * 4];
    const bool transparent = p[3] < 128;
    if (depth == 24) {
      uint8_t b = p[2], g = p[1], r = p[0];
      // An opaque black that would read back as the key is stored one step
      // off, which the reader keeps visible.
      if (transparent) {
        b = g = r = 0;
      } else if (b == 0 && g == 0 && r == 0) {
        b = 1;
      }
      w.U8(b);
      w.U8(g);
      w.U8(r);
      continue;
    }
    uint16_t v = 0;
    if (!transparent) {
      v = depth == 16
              ? static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3))
              : static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
      if (v == 0) v = 1;
    }
    w.U16(v);
  }
  if (!WriteGrp(out.c_str(), &image, packed)) Fail("cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage();
  if (args[0] == "topng") {
    if (args.size() != 3) Usage();
    return ToPng(args[1], args[2]);
  }
  if (args[0] != "frompng") Usage();
  int depth = 16;
  bool packed = true;
  size_t i = 1;
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    if (args[i] == "--raw") {
      packed = false;
    } else if (args[i] == "--depth" && i + 1 < args.size()) {
      depth = std::atoi(args[++i].c_str());
      if (depth != 15 && depth != 16 && depth != 24) Fail("depth must be 15, 16 or 24");
    } else {
      Usage();
    }
  }
  if (args.size() - i != 2) Usage();
  return FromPng(depth, packed, args[i], args[i + 1]);
}
