// Loads arbitrary bytes as a battle map through the game's loader. A file
// the reader takes must write back to the same bytes; a loaded map then has
// its cells, areas and lines asked about and a camera warped, scrolled and
// drawn over it, so that nothing reads outside the grid.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/byte_io.h"
#include "platform/display.h"
#include "platform/picture_file.h"
#include "platform/util.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/sprite.h"
#include "stage/task.h"

namespace {

bool Setup() {
  const std::string dir = "/tmp/fuzz_map_" + std::to_string(getpid());
  host::CreateDirectory(dir);
  host::SetGameFolder(dir);
  RememberWorkingDirectory();
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Map");
  // The chip picture the seeds name: 4 x 2 chips.
  GrpImage chips;
  chips.bpp = 16;
  chips.width = 64;
  chips.height = 32;
  RecordWriter w(&chips.data);
  for (int32_t i = 0; i < 64 * 32; ++i) w.U16(static_cast<uint16_t>(i + 1));
  WriteGrp("Bmp\\Map\\Chips.grp", &chips, false);
  TASK_Init();
  SPR_Init();
  Map_Init();
  return true;
}

void Exercise() {
  const int32_t w = BattleMap.width, h = BattleMap.height;
  for (int32_t x : {-1, 0, w / 2, w - 1, w}) {
    for (int32_t y : {-1, 0, h / 2, h - 1, h}) {
      Map_Attr_Get(x, y);
      Map_Attr2_Get(x, y);
    }
  }
  const Rect boxes[] = {{-20, -20, 20, 20}, {0, 0, w, h}, {w - 8, h - 8, w + 40, h + 40}};
  for (const Rect& b : boxes) Map_Box_Check(&b, 0);
  TaskRecord* camera = CAM_Create(0, 0, 0, 160, 120, 16);
  DisplaySurface* view = CreateSurface(176, 136, SURFACE_CAPS_SYSTEM);
  for (int32_t area = 0; area < MAP_AREA_COUNT; ++area) {
    if (!Map_Area_Select(area)) continue;
    const MapArea& a = BattleMap.areas[area];
    Map_Line_Check(a.left, a.top, a.right - 1, a.bottom - 1, 0);
    Map_Line_Check(a.right - 1, a.top, a.left, a.bottom - 1, 1);
    CAM_Warp(camera, a.left, a.top);
    for (int32_t step = 0; step < 12; ++step) ScrollCamera(camera, 37, 23);
    ScrollCamera(camera, -400, -300);
    CAM_Set_Follow(camera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
    CAM_Set_Point(camera, a.right, a.bottom);
    CAM_Follow_Step(camera, 0);
    CAM_Ring_Draw(camera, view, 0, 0, 1);
  }
  ReleaseSurface(view);
  TASK_Delete(camera);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  MapFile file;
  std::string why;
  if (MapFileDecode(data, size, &file, &why)) {
    const std::vector<uint8_t> again = MapFileEncode(file);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  if (!host::WriteFileAtomic("Bmp\\Map\\fuzz.map", data, size)) return 0;
  if (Map_Load("fuzz")) Exercise();
  Map_Free();
  return 0;
}
