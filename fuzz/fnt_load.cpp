// Loads arbitrary bytes as a battle ".fnt" font through the game's loader,
// and when they load, draws text in every style with it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files.h"
#include "platform/raster/display.h"
#include "stage/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_fnt_" + std::to_string(getpid()) + ".fnt";
  static DisplaySurface* target = CreateSurface(96, 48, SURFACE_CAPS_SYSTEM);
  if (!host::WriteFileAtomic(path, data, size)) return 0;
  if (!FONT_Load(1, path.c_str())) return 0;
  FONT_Set_Color(0xF800, 0x001F, 0x07E0);
  for (int32_t style = 0; style < 5; ++style) {
    for (int32_t double_size = 0; double_size < 2; ++double_size) {
      FONT_Set(1, style, double_size);
      // Half-width, full-width at both ends of the table, an unknown code and
      // a lead byte at the end.
      FONT_Printf(target, -2, -3, "Az\xdf\x81\x40\xea\xa2\x83\xd6\x85\x40%d\x82", style);
    }
  }
  FONT_Free(1);
  return 0;
}
