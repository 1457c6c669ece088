/*
 * Converts between PNG files and pixels in memory through libpng, with callbacks that work on byte
 * vectors instead of streams. WritePng16 widens 16-bit pixels to RGB row by row and writes the
 * file once encoding is complete; ReadPng loads the file first and brings every supported color
 * type to 8-bit RGBA. Any libpng error jumps back to the function's setjmp branch, which frees the
 * structs and returns false.
 */
#include "lib/png_file.h"

#include <png.h>

#include <cstring>

#include "host/files.h"

namespace {

constexpr int32_t kMaxSide = 16384;

// Repeating the top bits in the low ones fills the whole range: 31 gives 248 | 7 = 255, 16 gives
// 132, and 0 stays 0.
inline uint8_t Widen5(uint32_t v) {
  return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

struct ReadCursor {
  const std::vector<uint8_t>* data;
  size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t size) {
  auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // The cursor never passes the end, so this subtraction cannot wrap; png_error does not return.
  if (c->data->size() - c->at < size) png_error(png, "short file");
  std::memcpy(out, c->data->data() + c->at, size);
  c->at += size;
}

}  // namespace

bool WritePng16(const std::string& game_path, const uint16_t* pixels, int32_t width, int32_t height,
                int32_t pitch_bytes, bool is565) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Both vectors are built before setjmp, so an error jump does not skip their destructors.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    // The pitch counts bytes, so rows may carry padding beyond width * 2.
    const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                        static_cast<intptr_t>(y) * pitch_bytes);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      uint8_t* o = &rgb[static_cast<size_t>(x) * 3];
      if (is565) {
        o[0] = Widen5(p >> 11);
        o[1] = Widen6((p >> 5) & 63);
      } else {
        o[0] = Widen5((p >> 10) & 31);
        o[1] = Widen5((p >> 5) & 31);
      }
      o[2] = Widen5(p & 31);
    }
    png_write_row(png, rgb.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Reached only after a complete encode, so a libpng error leaves the game file untouched.
  return host::WriteFileAtomic(game_path, file.data(), file.size());
}

bool ReadPng(const std::string& game_path, PngImage* image) {
  *image = PngImage{};
  std::vector<uint8_t> file;
  // The size is checked first because the signature test reads 8 bytes.
  if (!host::ReadWholeFile(game_path, &file) || file.size() < 8 ||
      png_sig_cmp(file.data(), 0, 8) != 0) {
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  ReadCursor cursor{&file, 0};
  std::vector<png_bytep> rows;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    *image = PngImage{};
    return false;
  }
  png_set_read_fn(png, &cursor, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) png_error(png, "size");
  // Palettes and low bit depths expand, 16-bit samples drop to 8, gray becomes RGB, and images
  // without alpha get 255, so each pixel ends up with four bytes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The buffer below is sized for four bytes a pixel; any other row length would not fit it.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
  image->width = static_cast<int32_t>(w);
  image->height = static_cast<int32_t>(h);
  image->rgba.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  // Interlaced images are filled in several passes over all rows, so libpng gets pointers to every
  // row at once.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image->rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
