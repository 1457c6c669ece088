// tvo-spr: reads and makes battle sprite sets through the game's own .spr
// reader and writer.
//   tvo-spr info IN.spr
//   tvo-spr strip OUT.spr PICTURE WIDTH HEIGHT COUNT [TIME]
// info lists the pictures, frames and non-empty sequences. strip makes a set
// over one picture (its base name, the .grp or .bmp beside the set) cut into
// COUNT cells of WIDTH x HEIGHT side by side: frame i shows cell i with the
// sprite's origin at the cell's bottom centre, and sequence 0 loops over the
// frames, TIME (default 4) frames each. Errors are one line on standard
// error and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/usage.h"
#include "stage/sprite.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-spr: %s\n", message.c_str());
  std::exit(1);
}

int32_t Number(const char* text, int32_t low, int32_t high, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < low || v > high) Fail(std::string("bad ") + what + ": " + text);
  return static_cast<int32_t>(v);
}

void Info(const std::string& path) {
  SprFile file;
  if (!SprFileRead(path, &file)) Fail(path + ": not a readable .spr file");
  std::printf("pictures %zu\n", file.images.size());
  for (size_t i = 0; i < file.images.size(); ++i) {
    std::printf("  %zu %s\n", i, file.images[i].c_str());
  }
  std::printf("frames %zu\n", file.frames.size());
  for (size_t f = 0; f < file.frames.size(); ++f) {
    const SpriteFrame& frame = file.frames[f];
    std::printf("  %zu time %u mirror %u parts %zu\n", f, frame.time, frame.mirror,
                frame.parts.size());
    for (const SpritePart& p : frame.parts) {
      std::printf("    picture %u dst %d %d %d %d src %d %d %d %d flags 0x%x\n", p.image,
                  p.dst.left, p.dst.top, p.dst.right, p.dst.bottom, p.src.left, p.src.top,
                  p.src.right, p.src.bottom, p.flags);
    }
  }
  for (size_t s = 0; s < file.sequences.size(); ++s) {
    if (file.sequences[s].empty()) continue;
    std::printf("sequence %zu:", s);
    for (const AnimStep& step : file.sequences[s]) std::printf(" %u/%u", step.frame, step.time);
    std::printf("\n");
  }
}

void Strip(int argc, char** argv) {
  const std::string out = argv[2];
  const std::string picture = argv[3];
  if (picture.empty() || picture.size() > SURFACE_NAME_MAX) Fail("bad picture name: " + picture);
  int32_t width = Number(argv[4], 1, 4096, "width");
  int32_t height = Number(argv[5], 1, 4096, "height");
  int32_t count = Number(argv[6], 1, 512, "count");
  int32_t time = argc > 7 ? Number(argv[7], 0, 65535, "time") : 4;
  SprFile file;
  file.images = {picture};
  for (int32_t i = 0; i < count; ++i) {
    SpriteFrame frame{};
    frame.time = static_cast<uint16_t>(time);
    int32_t left = -(width / 2);
    frame.parts.push_back(SpritePart{0, Rect{left, -height, left + width, 0},
                                     Rect{i * width, 0, (i + 1) * width, height}, 0});
    frame.boxes[0] = Rect{left, -height, left + width, 0};
    file.frames.push_back(frame);
    file.sequences[0].push_back(
        AnimStep{static_cast<uint16_t>(i), static_cast<uint16_t>(time), {}});
  }
  if (!SprFileWrite(out, file)) Fail("cannot write " + out);
}

}  // namespace

const char kUsage[] =
    "usage: tvo-spr info IN.spr      list the set's pictures, frames and sequences\n"
    "       tvo-spr strip OUT.spr PICTURE WIDTH HEIGHT COUNT [TIME]\n"
    "                                a set of COUNT cells of one picture, TIME frames each\n"
    "example: tvo-spr strip Bmp/Eft/spark.spr spark 32 32 4\n";

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "info" && argc == 3) {
    Info(argv[2]);
  } else if (command == "strip" && (argc == 7 || argc == 8)) {
    Strip(argc, argv);
  } else {
    UsageError(kUsage);
  }
  return 0;
}
