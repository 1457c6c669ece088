// Reads arbitrary bytes as an adventure glyph font and paints text with it
// in every mode into a small surface; no pixel outside the surface may
// change. The text is taken from the input's last bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScreenPixelFormat = PixelFormatInfo{{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F};
  GlyphFont font;
  if (!font.ParseBytes(data, size)) return 0;
  std::string text(reinterpret_cast<const char*>(data + size - (size < 12 ? size : 12)),
                   size < 12 ? size : 12);
  constexpr int32_t kW = 24, kH = 20, kGuard = 4, kPitch = kW + 2 * kGuard;
  std::vector<uint16_t> store(static_cast<size_t>(kPitch) * (kH + 2 * kGuard), 0x5555);
  GlyphTarget t{store.data() + kGuard * kPitch + kGuard, kPitch, kW, kH, -3, 2, 40, 15};
  for (int32_t mode = 0; mode <= 8; ++mode) {
    font.DrawText(t, text.c_str(), -5 + mode * 3, -6 + mode * 2, 0xFFFF, 0x0841, mode);
  }
  for (int32_t y = 0; y < kH + 2 * kGuard; ++y) {
    for (int32_t x = 0; x < kPitch; ++x) {
      bool inside = x >= kGuard && x < kGuard + kW && y >= kGuard + 2 && y < kGuard + 15;
      if (!inside && store[static_cast<size_t>(y) * kPitch + x] != 0x5555) std::abort();
    }
  }
  return 0;
}
