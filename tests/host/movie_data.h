// The test movies and ffmpeg's own decode of some of their frames
// (data/make_movies.sh), for the movie tests of every layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files.h"

namespace tvo_test {

inline const std::string kMovieData = std::string(TVO_SOURCE_DIR) + "/tests/host/data/";

inline std::vector<uint8_t> MovieFile(const std::string& name) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(host::ReadWholeFile(kMovieData + name, &b)) << name;
  return b;
}

// Whether a 16-bit pixel is more than one step of its layout's levels off
// an 8-bit reference colour in any channel (the decoder dithers its 16-bit
// pictures, so one step either way is its own decode), or sets the unused
// top bit of 555.
inline bool OffByMoreThanAStep(uint16_t pixel, bool is565, const uint8_t* rgb) {
  const int ours[3] = {is565 ? pixel >> 11 : (pixel >> 10) & 31,
                       is565 ? (pixel >> 5) & 63 : (pixel >> 5) & 31, pixel & 31};
  const int theirs[3] = {rgb[0] >> 3, is565 ? rgb[1] >> 2 : rgb[1] >> 3, rgb[2] >> 3};
  for (int c = 0; c < 3; ++c) {
    if (std::abs(ours[c] - theirs[c]) > 1) return true;
  }
  return !is565 && (pixel & 0x8000);
}

}  // namespace tvo_test
