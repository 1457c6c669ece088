// Loads arbitrary bytes as a ".spr" sprite set through the game's loader,
// and when they load, draws and animates every frame of the set.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files.h"
#include "platform/raster/display.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_spr_" + std::to_string(getpid()) + ".spr";
  static DisplaySurface* target = CreateSurface(64, 64, SURFACE_CAPS_SYSTEM);
  static int32_t picture = SPR_Surf_Create(8, 8, 0);
  if (!host::WriteFileAtomic(path, data, size)) return 0;
  if (!SPR_Set_Load_Data(0, path.c_str())) return 0;
  // Every picture of the set is the one blank picture, so parts draw.
  SpriteSet* set = SPR_Set_Get(0);
  for (int32_t i = 0; i < set->image_count; ++i) {
    set->images[i] = picture;
    ++SurfaceTable[picture].refs;
  }
  int32_t index = 0;
  for (int32_t f = 0; f < set->frame_count + 2 && f < 64; ++f) {
    SPR_Create_Frame(index, -1, 128, 32, 32, 0, f);
    SPR_Draw_Frame(target, index);
    Rect r;
    SPR_Get_Bounds(index, &r);
    SPR_Get_Box(index, f % 33, &r);
    SPR_Draw_Frame_At(target, 0, f, 0, 0);
  }
  for (int32_t s = 0; s < ANIM_SEQUENCE_COUNT; s += 37) {
    SPR_Anim_Start(index, s, 1, 1);
    for (int32_t t = 0; t < 8; ++t) SPR_Anim_Tick(index);
  }
  SPR_Delete(&index);
  SPR_Set_Free(0);
  return 0;
}
