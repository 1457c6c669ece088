// Loads arbitrary bytes as a battle map through the game's loader. A file
// the reader takes must write back to the same bytes; a loaded map then has
// its cells, areas and lines asked about and a camera warped, scrolled and
// drawn over it, so that nothing reads outside the grid. Its object list
// makes map objects from object sets named like the gimmick maps', whose
// every gimmick part is then played and whose static objects are drawn in
// front of sprite pieces all over the view.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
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
  // The object sets the seeds name: three frames over a 16 x 64 picture
  // (plain, additive, and one whose part is taller than the picture), and
  // a sequence of frame 0 for every number the gimmick rows use.
  GrpImage objects;
  objects.bpp = 16;
  objects.width = 16;
  objects.height = 64;
  RecordWriter o(&objects.data);
  for (int32_t i = 0; i < 16 * 64; ++i) o.U16(static_cast<uint16_t>(0x4000 + i));
  WriteGrp("Bmp\\Map\\FuzzObj.grp", &objects, false);
  SprFile set;
  set.images = {"FuzzObj"};
  SpriteFrame frame{};
  frame.parts = {SpritePart{0, Rect{-8, -32, 8, 0}, Rect{0, 0, 16, 32}, 0}};
  frame.boxes[13] = Rect{-8, -8, 8, 0};
  SpriteFrame additive = frame;
  additive.parts[0].flags = 8;
  SpriteFrame tall = frame;
  tall.parts[0].dst = Rect{0, 0, 16, 200};
  tall.parts[0].src = Rect{0, 0, 16, 64};
  set.frames = {frame, additive, tall};
  for (int32_t n = 0; n < 110; ++n)
    set.sequences[n] = {AnimStep{static_cast<uint16_t>(n % 3), 0, {}}};
  set.sequences[110] = {AnimStep{0, 0, {}}, AnimStep{1, 0, {}}};
  for (const char* name : {"00_00_ob", "02_01_ob", "06_00_ob", "06_02_ob", "05_01_ob", "Plain"}) {
    SprFileWrite(std::string("Bmp\\Map\\") + name + ".spr", set);
  }
  TASK_Init();
  SPR_Init();
  Map_Init();
  return true;
}

// Every gimmick part of every special anime object, each run until done or
// for 40 frames; then the front repaint of static objects over pieces
// across the view.
void ExerciseObjects(TaskRecord* camera, DisplaySurface* view) {
  for (int32_t n = 0; n < MAP_ANIOBJ_COUNT; ++n) {
    TaskRecord* task = Map_AniObj_Get(n);
    MapObject* o = Map_Obj_Data(task);
    if (!o) continue;
    for (int32_t k = 0; k < MAP_OBJ_ENTRIES; ++k) {
      if (o->entries[k] < 0) continue;
      o->current_part = o->entries[k];
      TASK_Func_Change(task, 0, 1);
      Map_AniObj_Start(task);
      for (int32_t f = 0; f < 40 && TASK_Exec_Get(task, 0)->current == 1; ++f) TASK_Run(task);
    }
  }
  if (CameraState* cs = CAM_State(camera)) {
    cs->view_left = cs->view_top = 0;
    DisplaySurface* target = view;
    SPR_Set_Target(&target);
    Map_Obj_Visible_Build(camera);
    for (int32_t y = -32; y < 200; y += 24) {
      for (int32_t x = -32; x < 200; x += 24) Map_Obj_Draw_Front(camera, nullptr, x, y, y, 40, 40);
    }
    SPR_Set_Target(nullptr);
  }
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
  ExerciseObjects(camera, view);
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
  Map_Obj_Delete_All();
  Map_Free();
  return 0;
}
