// PNG files of 16-bit pictures, for the picture tool, test captures and
// fixtures. Written as 8-bit RGB, each channel widened by repeating its top
// bits, so a picture read back converts to the same 16-bit pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels (rows pitch_bytes apart) in 565 or 555.
bool WritePng16(const std::string& game_path, const uint16_t* pixels, int32_t width, int32_t height,
                int32_t pitch_bytes, bool is565);

struct PngImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top-down
};
// Reads any PNG as 8-bit RGBA. False when the file is missing or damaged.
bool ReadPng(const std::string& game_path, PngImage* image);
