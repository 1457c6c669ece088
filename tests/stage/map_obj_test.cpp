// Map objects: the static or animated choice, gimmick binding by the object
// file's name, the door slides and shutter moves with their sounds, and the
// repaint of static objects in front of the actors behind them.
#include "stage/map_obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/debug_view.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/se.h"
#include "stage/stage_fixture.h"

namespace {

using stage_test::PixelAt;
using stage_test::SolidGrp;

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kGrey = 0x8410;

SpriteFrame Frame(uint16_t image, const Rect& dst, const Rect& src, uint16_t flags = 0) {
  SpriteFrame frame{};
  frame.parts = {SpritePart{image, dst, src, flags}};
  return frame;
}

// The object sprite set of the tests: frame 0 a plain 16 x 32 green piece
// standing on the anchor (its box 13 the body), frame 1 the same with an
// additive part, frame 2 a 16-wide shutter over a 16 x 64 picture. Sequence
// 0 shows frame 0, 1 frame 1, 2 steps through frames 0 and 1, 3 the
// shutter, and so does 98; 6, 7 and 80 show frame 0.
SprFile ObjectSet() {
  SprFile set;
  set.images = {"ObjGreen", "ObjShut"};
  set.frames = {Frame(0, Rect{-8, -32, 8, 0}, Rect{0, 0, 16, 32}),
                Frame(0, Rect{-8, -32, 8, 0}, Rect{0, 0, 16, 32}, DM_ADD),
                Frame(1, Rect{0, 0, 16, 8}, Rect{0, 0, 16, 64})};
  set.frames[0].boxes[13] = Rect{-8, -10, 8, 0};
  set.sequences[0] = {AnimStep{0, 0, {}}};
  set.sequences[1] = {AnimStep{1, 0, {}}};
  set.sequences[2] = {AnimStep{0, 0, {}}, AnimStep{1, 0, {}}};
  set.sequences[3] = {AnimStep{2, 0, {}}};
  set.sequences[6] = set.sequences[0];
  set.sequences[7] = set.sequences[0];
  set.sequences[80] = set.sequences[0];
  set.sequences[98] = set.sequences[3];
  return set;
}

class MapObjTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    for (const char* dir : {"Bmp", "Bmp\\Map", "Bmp\\Obj", "SE"}) host::CreateDirectory(dir);
    GrpImage green = SolidGrp(16, 32, kGreen), shut = SolidGrp(16, 64, kGreen);
    ASSERT_EQ(WriteGrp("Bmp\\Obj\\ObjGreen.grp", &green, false), 1);
    ASSERT_EQ(WriteGrp("Bmp\\Obj\\ObjShut.grp", &shut, false), 1);
    for (const char* name : {"Bmp\\Obj\\00_00_ob.spr", "Bmp\\Obj\\Plain.spr",
                             "Bmp\\Obj\\02_01_ob.spr", "Bmp\\Obj\\01_02_ob.spr"}) {
      ASSERT_TRUE(SprFileWrite(name, ObjectSet()));
    }
    SE_Set_Volume(100);
    SPR_Set_Target(&BackBuffer);
    SPR_Set_Offset(0, 0);
    Map_Init();
    BattleViewHooks = BattleViewHookTable{};
  }
  void TearDown() override {
    Map_Obj_Delete_All();
    Map_Free();
    SE_Release_All();
    BattleViewHooks = BattleViewHookTable{};
    ReleaseDisplay();
    StageTest::TearDown();
  }

  // Loads a 640 x 480 map with the object set and list.
  void LoadMap(const std::string& set, const std::vector<MapObjectRecord>& objects) {
    MapFile file = map_test::MakeMap(40, 30, {}, {}, {}, false);
    file.object_set_name = map_test::NameField(set);
    file.objects = objects;
    map_test::WriteMap("Objects", file);
    ASSERT_EQ(Map_Load("Objects"), 1);
  }
  TaskRecord* Object(int32_t i) { return TASK_Get(BattleMap.object_tasks[i]); }
  MapObject* Data(int32_t i) { return Map_Obj_Data(Object(i)); }

  // What the script's play command does with a gimmick entry.
  void Play(TaskRecord* task, int32_t entry) {
    MapObject* o = Map_Obj_Data(task);
    o->current_part = o->entries[entry];
    TASK_Func_Change(task, 0, 1);
    Map_AniObj_Start(task);
  }
  int32_t RowStep(TaskRecord* task) { return TASK_Exec_Get(task, 0)->current; }
  SpriteInstance* Instance(TaskRecord* task) { return SPR_Get(task->sprite->instance); }

  // Camera 0, its view the whole screen from the map's origin.
  TaskRecord* Camera() {
    TaskRecord* cam = CAM_Create(0, 0, 0, 640, 480, 16);
    EXPECT_NE(cam, nullptr);
    CameraState* cs = CAM_State(cam);
    cs->view_left = cs->view_top = 0;
    return cam;
  }
  // An actor: a 16 x 16 red image sprite at (x, y) of the given category.
  TaskRecord* Actor(int32_t category, int32_t x, int32_t y) {
    TaskRecord* task = TASK_Create(category, TASK_GROUP_BATTLE, 0);
    TaskSprite* sprite = TASK_Spr_Create(task);
    sprite->surface_slot = stage_test::MakeFilledSlot(16, 16, kRed);
    sprite->instance = SPR_Find_Free();
    SPR_Create_Image(sprite->instance, task->tNo, 128, x, y, sprite->surface_slot, nullptr);
    return task;
  }
  // One scene pass through the camera over a grey screen.
  void DrawScene(TaskRecord* cam) {
    FillSurfaceRect(BackBuffer, nullptr, kGrey);
    Map_Obj_Visible_Build(cam);
    int16_t list[DRAW_LIST_MAX + 1];
    DRAW_Scene_Sort(list);
    DRAW_Scene_List(cam, list);
  }
  // The pixels of the rectangle that show the colour.
  int32_t CountColour(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t c) {
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) n += PixelAt(BackBuffer, x, y) == c;
    }
    return n;
  }
};

TEST_F(MapObjTest, AnObjectIsStaticOnlyWithOneStepUnflaggedPartsAndNoGimmick) {
  struct Case {
    const char* set;
    int16_t sequence;
    bool animated;
  } cases[] = {
      {"Bmp\\Obj\\Plain.spr", 0, false},     // 1 step, flags 0
      {"Bmp\\Obj\\Plain.spr", 1, true},      // a flagged part
      {"Bmp\\Obj\\Plain.spr", 2, true},      // two steps
      {"Bmp\\Obj\\00_00_ob.spr", 6, true},   // bound as a gimmick
      {"Bmp\\Obj\\Plain.spr", 6, false},     // the same sequence, no gimmick file
      {"Bmp\\Obj\\Plain.spr", 9, false},     // an empty sequence: nothing to show
      {"Bmp\\Obj\\Plain.spr", -3, false},    // outside the set
      {"Bmp\\Obj\\Plain.spr", 2000, false},  // outside the set
  };
  for (const Case& c : cases) {
    LoadMap(c.set, {{c.sequence, 100, 200}});
    const MapObject* o = Data(0);
    ASSERT_NE(o, nullptr) << c.sequence;
    EXPECT_EQ(o->animated != 0, c.animated) << c.set << " " << c.sequence;
    TaskRecord* task = Object(0);
    EXPECT_EQ(task->sprite != nullptr && task->sprite->instance >= 0, c.animated);
    if (c.animated) {
      EXPECT_EQ(Instance(task)->priority, 128);
    } else {
      const bool shows = c.sequence >= 0 && c.sequence < 9;
      EXPECT_EQ(o->frame, shows ? (c.sequence == 6 ? 0 : c.sequence) : -1);
    }
    Map_Obj_Delete_All();
  }
}

TEST_F(MapObjTest, AnAnimatedObjectTakesItsBodyFromBox13) {
  LoadMap("Bmp\\Obj\\Plain.spr", {{2, 100, 200}});
  const TaskSprite* s = Object(0)->sprite;
  const TaskBodyBox want{-8, -10, 16, 10};
  for (const TaskBodyBox& b : s->body) {
    EXPECT_EQ(b.x, want.x);
    EXPECT_EQ(b.y, want.y);
    EXPECT_EQ(b.width, want.width);
    EXPECT_EQ(b.height, want.height);
  }
}

TEST_F(MapObjTest, GimmicksBindByTheExactBaseNameOfTheObjectFile) {
  struct Case {
    const char* set;
    bool binds;
  } cases[] = {
      {"Bmp\\Obj\\00_00_ob.spr", true},
      {"00_00_ob", true},
      {"Other\\Deep\\00_00_ob.any.x", false},  // cut at the last point: "00_00_ob.any"
      {"Other\\00_00_ob.x", true},
      {"Other\\00_00_OB.spr", false},
      {"Other\\x00_00_ob.spr", false},
  };
  for (const Case& c : cases) {
    LoadMap(c.set, {{7, 10, 100}});
    const MapObject* o = Data(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->current_part, c.binds ? -1 : MAP_OBJ_NOT_GIMMICK) << c.set;
    EXPECT_EQ(Map_AniObj_Get(0) != nullptr, c.binds) << c.set;
    Map_Obj_Delete_All();
  }
}

TEST_F(MapObjTest, GimmickObjectsAreNumberedInSortedOrderWithTheirRowsParts) {
  // Sorted by y: the sequence-7 object first, then the sequence-6 one.
  LoadMap("Bmp\\Obj\\00_00_ob.spr", {{6, 300, 200}, {7, 100, 100}, {0, 50, 150}});
  TaskRecord* first = Map_AniObj_Get(0);
  TaskRecord* second = Map_AniObj_Get(1);
  ASSERT_EQ(first, Object(0));
  ASSERT_EQ(second, Object(2));
  const MapObject* a = Map_Obj_Data(first);
  const MapObject* b = Map_Obj_Data(second);
  EXPECT_EQ(a->entries[0], 2);
  EXPECT_EQ(a->entries[1], 3);
  EXPECT_EQ(b->entries[0], 0);
  EXPECT_EQ(b->entries[1], 1);
  for (int32_t k = 2; k < MAP_OBJ_ENTRIES; ++k) {
    EXPECT_EQ(a->entries[k], -1);
    EXPECT_EQ(b->entries[k], -1);
  }
  EXPECT_EQ(Data(1)->current_part, MAP_OBJ_NOT_GIMMICK);
  EXPECT_EQ(BattleMap.gimmick_counts[6], 1);
  EXPECT_EQ(BattleMap.gimmick_counts[7], 1);
  EXPECT_EQ(Map_AniObj_Get(2), nullptr);
}

TEST_F(MapObjTest, MoreGimmicksThanTheTableHoldsStayOrdinaryObjects) {
  std::vector<MapObjectRecord> list;
  for (int32_t i = 0; i < MAP_ANIOBJ_COUNT + 3; ++i) {
    list.push_back({static_cast<int16_t>(6 + i % 2), static_cast<int32_t>(10 * i), 100 + i});
  }
  LoadMap("Bmp\\Obj\\00_00_ob.spr", list);
  for (int32_t n = 0; n < MAP_ANIOBJ_COUNT; ++n) EXPECT_EQ(Map_AniObj_Get(n), Object(n));
  for (int32_t i = MAP_ANIOBJ_COUNT; i < MAP_ANIOBJ_COUNT + 3; ++i) {
    EXPECT_EQ(Data(i)->current_part, MAP_OBJ_NOT_GIMMICK);
  }
}

TEST_F(MapObjTest, ADestroyedObjectIsNoLongerAnAnimeObject) {
  LoadMap("Bmp\\Obj\\00_00_ob.spr", {{7, 100, 100}});
  TaskRecord* task = Map_AniObj_Get(0);
  ASSERT_NE(task, nullptr);
  Map_Obj_Delete_All();
  EXPECT_EQ(BattleMap.ani_objects[0], task);  // kept until the map is freed
  EXPECT_EQ(Map_AniObj_Get(0), nullptr);
  EXPECT_EQ(BattleMap.object_tasks[0], -1);
}

TEST_F(MapObjTest, PartZeroSlidesWithDecayingSpeedAndSnapsOnTheThirtiethFrame) {
  LoadMap("Bmp\\Obj\\00_00_ob.spr", {{6, 300, 200}});
  TaskRecord* door = Map_AniObj_Get(0);
  ASSERT_NE(door, nullptr);
  Play(door, 0);  // part 0: left to anchor - 160 with "door04"
  EXPECT_EQ(SE_Channel(0)->in_use, 1);
  EXPECT_EQ(Map_Obj_Data(door)->speed, 16);
  std::vector<int32_t> moves;
  int32_t x = Instance(door)->x, frames = 0;
  while (RowStep(door) == 1 && frames < 100) {
    TASK_Run(door);
    moves.push_back(x - Instance(door)->x);
    x = Instance(door)->x;
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  const std::vector<int32_t> first{16, 14, 12, 10, 8, 6, 4, 4};
  EXPECT_EQ(std::vector<int32_t>(moves.begin(), moves.begin() + 8), first);
  EXPECT_EQ(Instance(door)->x, 300 - 160);
  EXPECT_EQ(SE_Channel(0)->in_use, 0);
  EXPECT_EQ(RowStep(door), 0);
  EXPECT_EQ(Map_Obj_Data(door)->current_part, 0);  // the part played last
  // Gimmick part 1 brings it back to the anchor.
  Play(door, 1);
  for (int32_t i = 0; i < 100 && RowStep(door) == 1; ++i) TASK_Run(door);
  EXPECT_EQ(Instance(door)->x, 300);
}

TEST_F(MapObjTest, ShuttersShowThePicturesLowestRowsAndPartTwentyTwoNeverEnds) {
  // "02_01_ob" sequence 98 has parts 20, 21 and 22 and shows the shutter.
  LoadMap("Bmp\\Obj\\02_01_ob.spr", {{98, 100, 100}});
  TaskRecord* shutter = Map_AniObj_Get(0);
  ASSERT_NE(shutter, nullptr);
  const SpritePart& part = SPR_Set_Frame(BattleMap.object_set, 2)->parts[0];
  auto check = [&](const char* what) {
    EXPECT_EQ(part.src.bottom - part.src.top, part.dst.bottom - part.dst.top) << what;
    EXPECT_GE(part.src.top, 0) << what;
  };
  // Gimmick part 21 grows to 176 (the picture is 64 high), part 20 shrinks to 0.
  for (int32_t entry : {1, 0}) {
    Play(shutter, entry);
    int32_t frames = 0;
    while (RowStep(shutter) == 1 && frames < 100) {
      TASK_Run(shutter);
      ++frames;
      if (part.dst.bottom - part.dst.top <= 64) check("move");
      EXPECT_GE(part.src.top, 0);
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(part.dst.bottom - part.dst.top, entry == 1 ? 176 : 0);
  }
  // Gimmick part 22 holds 176 rows, the source never above the picture's top.
  Play(shutter, 2);
  for (int32_t i = 0; i < 60; ++i) TASK_Run(shutter);
  EXPECT_EQ(RowStep(shutter), 1);
  EXPECT_EQ(part.dst.bottom - part.dst.top, 176);
  EXPECT_EQ(part.src.top, 0);
  EXPECT_EQ(part.src.bottom, 64);
}

TEST_F(MapObjTest, StaticObjectsPaintIntoARingBufferKeyedAndClipped) {
  LoadMap("Bmp\\Obj\\Plain.spr", {{0, 100, 200}});
  DisplaySurface* ring = CreateSurface(64, 64, SURFACE_CAPS_SYSTEM);
  FillSurfaceRect(ring, nullptr, kGrey);
  // The map rectangle (96, 160)-(104, 190) to ring (0, 0).
  const Rect r{96, 160, 104, 190};
  Map_Obj_Paint_Static(ring, &r, -96, -160);
  EXPECT_EQ(PixelAt(ring, 0, 8), kGreen);  // map (96, 168): the object's top row
  EXPECT_EQ(PixelAt(ring, 0, 7), kGrey);
  EXPECT_EQ(PixelAt(ring, 7, 29), kGreen);
  EXPECT_EQ(PixelAt(ring, 8, 20), kGrey);  // beyond the rectangle
  EXPECT_EQ(PixelAt(ring, 0, 30), kGrey);
  ReleaseSurface(ring);
}

TEST_F(MapObjTest, AStaticObjectCoversOnlyTheActorsBehindIt) {
  // The object stands at (100, 200), 32 high above its anchor.
  LoadMap("Bmp\\Obj\\Plain.spr", {{0, 100, 200}});
  TaskRecord* cam = Camera();
  Map_Obj_Visible_Build(cam);
  ASSERT_EQ(MapObjVisibleList.count, 1);
  struct Case {
    int32_t actor_y;
    bool covered;
  } cases[] = {{199, true}, {200, false}, {230, false}};
  for (const Case& c : cases) {
    // Drawn 24 pixels above its depth y, over the object's picture.
    TaskRecord* actor = Actor(TASK_CAT_MEKA, 96, c.actor_y);
    SPR_Get(actor->sprite->instance)->z = 24;
    DrawScene(cam);
    // The actor covers (96, y - 24)-(112, y - 8); the object (92, 168)-(108, 200).
    const int32_t top = c.actor_y - 24;
    EXPECT_EQ(PixelAt(BackBuffer, 100, top + 4), c.covered ? kGreen : kRed) << c.actor_y;
    EXPECT_EQ(PixelAt(BackBuffer, 110, top + 4), kRed) << c.actor_y;
    TASK_Delete(actor);
  }
}

TEST_F(MapObjTest, TheRepaintIsDitheredOnlyOutsideScriptBattlesWithTheOptionOnOverActors) {
  LoadMap("Bmp\\Obj\\Plain.spr", {{0, 100, 200}});
  TaskRecord* cam = Camera();
  static int32_t script = 0, option = 0;
  BattleViewHooks.script_battle = [] { return script; };
  BattleViewHooks.map_see_through = [] { return option; };
  struct Case {
    int32_t script, option, category;
    bool dithered;
  } cases[] = {
      {0, 1, TASK_CAT_MEKA, true},   {1, 1, TASK_CAT_MEKA, false},
      {0, 0, TASK_CAT_MEKA, false},  {0, 1, TASK_CAT_MAP_ANIOBJ, false},
      {0, 1, TASK_CAT_EFFECT, true},
  };
  for (const Case& c : cases) {
    script = c.script;
    option = c.option;
    TaskRecord* actor = Actor(c.category, 92, 170);
    DrawScene(cam);
    // The actor's 16 x 16 square lies wholly inside the object.
    const int32_t green = CountColour(92, 170, 108, 186, kGreen);
    const int32_t red = CountColour(92, 170, 108, 186, kRed);
    if (c.dithered) {
      EXPECT_GT(green, 0) << c.script << c.option << c.category;
      EXPECT_GT(red, 0) << c.script << c.option << c.category;
    } else {
      EXPECT_EQ(green, 256) << c.script << c.option << c.category;
    }
    TASK_Delete(actor);
  }
}

TEST_F(MapObjTest, DebugSwitchesOutlineTheRepaintedPieceAndItsWholePart) {
  LoadMap("Bmp\\Obj\\Plain.spr", {{0, 100, 200}});
  TaskRecord* cam = Camera();
  constexpr uint16_t kPiece = 0x001F, kPart = 0xFFE0;
  stage_test::SetDebugSwitchColor(DBG_SW_MAP_OBJ_FRONT, kPiece);
  stage_test::SetDebugSwitchColor(DBG_SW_MAP_OBJ_RECT, kPart);
  Actor(TASK_CAT_MEKA, 94, 172);  // (94, 172)-(110, 188) over the part (92, 168)-(108, 200)
  stage_test::SetDebugSwitch(DBG_SW_MAP_OBJ_FRONT, 1);
  DrawScene(cam);
  EXPECT_EQ(PixelAt(BackBuffer, 94, 180), kPiece);   // the piece's left edge
  EXPECT_EQ(PixelAt(BackBuffer, 100, 172), kPiece);  // its top edge
  EXPECT_EQ(PixelAt(BackBuffer, 92, 180), kGrey);    // no outline of the part
  stage_test::SetDebugSwitch(DBG_SW_MAP_OBJ_FRONT, 0);
  stage_test::SetDebugSwitch(DBG_SW_MAP_OBJ_RECT, 1);
  DrawScene(cam);
  EXPECT_EQ(PixelAt(BackBuffer, 92, 180), kPart);
  EXPECT_EQ(PixelAt(BackBuffer, 100, 168), kPart);
  EXPECT_EQ(PixelAt(BackBuffer, 94, 180), kGreen);
}

TEST_F(MapObjTest, NothingIsRepaintedWhileASuperTechniqueRuns) {
  LoadMap("Bmp\\Obj\\Plain.spr", {{0, 100, 200}});
  TaskRecord* cam = Camera();
  BattleViewHooks.super_count = [] { return 1; };
  Actor(TASK_CAT_MEKA, 92, 170);
  DrawScene(cam);
  EXPECT_EQ(CountColour(92, 170, 108, 186, kRed), 256);
}

TEST_F(MapObjTest, ADoorThatOpensUncoversTheActorBehindIt) {
  // "01_02_ob" sequence 80: parts 16 (right by 109 with "door01") and 17.
  LoadMap("Bmp\\Obj\\01_02_ob.spr", {{80, 100, 200}});
  TaskRecord* door = Map_AniObj_Get(0);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(Map_Obj_Data(door)->animated, 1);
  TaskRecord* cam = Camera();
  Actor(TASK_CAT_MEKA, 92, 170);  // y 170: behind the door at y 200
  DrawScene(cam);
  EXPECT_EQ(CountColour(92, 170, 108, 186, kGreen), 256);
  Play(door, 0);
  for (int32_t i = 0; i < 100 && RowStep(door) == 1; ++i) TASK_Run(door);
  EXPECT_EQ(Instance(door)->x, 100 + 109);
  DrawScene(cam);
  EXPECT_EQ(CountColour(92, 170, 108, 186, kRed), 256);
  EXPECT_EQ(PixelAt(BackBuffer, 209, 180), kGreen);
}

}  // namespace
