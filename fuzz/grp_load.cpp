// Loads arbitrary bytes as a .grp picture through the game's loader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_grp_" + std::to_string(getpid()) + ".grp";
  if (!host::WriteFileAtomic(path, data, size)) return 0;
  int32_t out[2];
  DisplaySurface* s = LoadImageSurface(path.c_str(), 0, 0, 0, out);
  if (s) ReleaseSurface(s);
  return 0;
}
