// What the end-to-end tests need to look at a headless run: pictures read
// from the PNG frames tvo-headless writes, cut, compared channel by channel
// with a tolerance and a masked box, and the shell that runs the tools.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/png_file.h"

namespace tvo_test {

struct Box {
  int32_t x, y, w, h;
};
struct Image {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int32_t x, int32_t y) const {
    return &rgba[(static_cast<size_t>(y) * w + x) * 4];
  }
};

inline Image Load(const std::string& path) {
  PngImage png;
  EXPECT_TRUE(ReadPng(path, &png)) << path;
  return Image{png.width, png.height, png.rgba};
}

inline Image Crop(const Image& in, Box b) {
  Image out{b.w, b.h, std::vector<uint8_t>(static_cast<size_t>(b.w) * b.h * 4)};
  if (in.w < b.x + b.w || in.h < b.y + b.h) return Image{};
  for (int32_t y = 0; y < b.h; ++y) {
    std::copy_n(in.At(b.x, b.y + y), b.w * 4, &out.rgba[static_cast<size_t>(y) * b.w * 4]);
  }
  return out;
}

// The picture as the 16-bit display shows it: each channel cut to 5 (green
// 6) bits and widened again by repeating its top bits.
inline Image As565(Image in) {
  for (size_t i = 0; i < in.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const int bits = c == 1 ? 6 : 5;
      const int v = in.rgba[i + c] >> (8 - bits);
      in.rgba[i + c] = static_cast<uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8)));
    }
  }
  return in;
}

inline bool Inside(int32_t x, int32_t y, const Box* mask) {
  return mask && x >= mask->x && x < mask->x + mask->w && y >= mask->y && y < mask->y + mask->h;
}

// Pixels of two same-sized pictures whose channels differ by more than
// `tolerance`; pixels inside `mask` (in the pictures' own coordinates) are
// left out.
inline int32_t Mismatches(const Image& a, const Image& b, int tolerance,
                          const Box* mask = nullptr) {
  if (a.w != b.w || a.h != b.h || a.rgba.empty()) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < a.h; ++y) {
    for (int32_t x = 0; x < a.w; ++x) {
      if (Inside(x, y, mask)) continue;
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > tolerance) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

inline std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

}  // namespace tvo_test
