/*
 * Makes a battle map's objects as tasks, moves the ones that the gimmick tables bind to parts, and
 * paints the still ones. Creation looks the sequence up in the tables first, since a bound object
 * needs a sprite instance to move; an object without an instance keeps a frame number and is drawn
 * straight from the object set. A bound object rests in task function 0 and plays its current part
 * in function 1, which returns it to 0 when the part is done. Drawing in front of other things
 * relies on the list of visible objects, so that list must be built for the camera beforehand.
 */
#include "stage/map_obj.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/shell/util.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/debug_view.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

// One list shared by all cameras: each build replaces it, so a front draw must follow the build
// for the same camera. It holds places in BattleMap.object_tasks, not pointers.
MapObjVisible MapObjVisibleList;

namespace {

// ---------------------------------------------------------------------------
// The gimmick tables

struct GimmickSequence {
  int16_t sequence;
  // The place in this list is the entry number under which an object stores the part. A full list
  // such as 41, 42, 43, 44 has no -1, so a reader must also stop after four.
  int8_t parts[4];  // -1 ends the list
};

struct GimmickFile {
  const char* name;
  // The end row is needed wherever fewer than six rows are used: rows left out are filled with
  // zeros and would pass for sequence 0 with part 0. "05_01_ob" uses all six and ends with the
  // array.
  GimmickSequence rows[6];  // sequence -1 ends the row
};

// Within a row, the parts mostly undo each other. In "00_00_ob", sequence 6 has part 0, which
// slides left to 160 before the anchor, and part 1, which slides right back to it; sequence 7
// mirrors this with parts 2 and 3. The part numbers index kParts, so the order of that table must
// not change without this one.
constexpr GimmickFile kGimmickFiles[] = {
    {"00_00_ob", {{6, {0, 1, -1}}, {7, {2, 3, -1}}, {-1, {}}}},
    {"00_01_ob", {{29, {4, 5, -1}}, {30, {6, 7, -1}}, {-1, {}}}},
    {"00_02_ob", {{0, {8, 9, -1}}, {1, {10, 11, -1}}, {-1, {}}}},
    {"01_00_ob", {{2, {12, 13, -1}}, {3, {14, 15, -1}}, {-1, {}}}},
    {"01_02_ob", {{80, {16, 17, -1}}, {82, {18, 19, -1}}, {-1, {}}}},
    {"02_01_ob", {{98, {20, 21, 22, -1}}, {100, {23, 24, -1}}, {101, {25, 26, -1}}, {-1, {}}}},
    {"04_00_ob", {{84, {27, 28, -1}}, {85, {29, 30, -1}}, {86, {31, 32, -1}}, {-1, {}}}},
    {"13_00_ob", {{78, {33, 34, -1}}, {79, {35, 36, -1}}, {-1, {}}}},
    {"06_00_ob",
     {{2, {37, 38, -1}},
      {3, {39, 40, -1}},
      {84, {41, 42, 43, 44}},
      {85, {45, 46, 47, 48}},
      {-1, {}}}},
    {"06_01_ob", {{4, {49, 50, 51, -1}}, {5, {52, 53, 54, -1}}, {-1, {}}}},
    {"06_02_ob",
     {{3, {55, 56, -1}},
      {4, {57, 58, -1}},
      {8, {59, 60, 61, -1}},
      {9, {62, 63, 64, -1}},
      {-1, {}}}},
    {"03_00_ob", {{53, {65, 66, -1}}, {54, {67, 68, -1}}, {-1, {}}}},
    {"05_01_ob",
     {{62, {69, 70, -1}},
      {63, {71, 72, -1}},
      {64, {73, 74, -1}},
      {65, {75, 76, -1}},
      {66, {77, 78, -1}},
      {67, {79, 80, -1}}}},
    {"14_00_ob", {{2, {81, 82, -1}}, {3, {83, 84, -1}}, {-1, {}}}},
};

// What a part does each frame.
enum GimmickMove : uint8_t {
  MOVE_LEFT,     // left by speed, speed decaying
  MOVE_RIGHT,    // right by speed, speed decaying
  MOVE_LEFT_1,   // left by 1
  MOVE_RIGHT_1,  // right by 1
  MOVE_GROW,     // part 0 grows to the distance
  MOVE_SHRINK,   // part 0 shrinks to nothing
  MOVE_HOLD,     // part 0 held 176 high, never done
  MOVE_DONE,     // done at once
};

enum : int32_t { NOT_SET = -1 };
// The end point of a slide: anchor + offset, or anchor -/+ distance.
enum : int32_t { TO_MINUS_DISTANCE = -10000, TO_PLUS_DISTANCE = 10000 };

// Speed and distance are copied into the object when the part starts, so one with NOT_SET works
// with what an earlier part left there. The running speed decays in the object; the table stays
// constant.
struct GimmickPart {
  int16_t speed;     // NOT_SET keeps the earlier value
  int16_t distance;  // NOT_SET keeps the earlier value
  const char* sound0;
  const char* sound1;
  uint8_t move;
  int16_t to;     // slides: the end point; MOVE_DONE: the x put at start
  uint8_t stops;  // channels stopped at the end: bit 0 channel 0, bit 1 channel 1
  bool place;     // MOVE_DONE: the instance x is placed at the start
};

constexpr int16_t N = NOT_SET;
// Both marks must fit the int16_t field `to` and stay clear of real offsets, which here lie
// between -400 and 400.
constexpr int16_t MD = TO_MINUS_DISTANCE, PD = TO_PLUS_DISTANCE;
constexpr const char* kNone = nullptr;

// Slides, shutters and placements of the 85 parts.
constexpr GimmickPart kParts[MAP_GIMMICK_PARTS] = {
    /* 0 */ {16, N, "door04", kNone, MOVE_LEFT, -160, 1, false},
    /* 1 */ {16, N, "door04", kNone, MOVE_RIGHT, 0, 1, false},
    /* 2 */ {16, N, kNone, kNone, MOVE_RIGHT, 160, 0, false},
    /* 3 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 4 */ {8, N, "door01b", kNone, MOVE_LEFT, -96, 1, false},
    /* 5 */ {8, N, "door01b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 6 */ {8, N, kNone, kNone, MOVE_RIGHT, 96, 0, false},
    /* 7 */ {8, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 8 */ {8, N, "door01b", kNone, MOVE_LEFT, -96, 1, false},
    /* 9 */ {8, N, "door01b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 10 */ {8, N, kNone, kNone, MOVE_RIGHT, 96, 0, false},
    /* 11 */ {8, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 12 */ {16, N, "door04", kNone, MOVE_LEFT, -196, 1, false},
    /* 13 */ {16, N, "door04", kNone, MOVE_RIGHT, 0, 1, false},
    /* 14 */ {16, N, kNone, kNone, MOVE_RIGHT, 196, 0, false},
    /* 15 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 16 */ {16, 109, "door01", kNone, MOVE_RIGHT, PD, 1, false},
    /* 17 */ {16, N, "door01", kNone, MOVE_LEFT, 0, 1, false},
    /* 18 */ {24, N, "door01_02b", kNone, MOVE_SHRINK, 0, 1, false},
    /* 19 */ {24, 160, "door01_02b", kNone, MOVE_GROW, 0, 1, false},
    /* 20 */ {16, N, "door01_02b", kNone, MOVE_SHRINK, 0, 1, false},
    /* 21 */ {16, 176, "door01_02b", kNone, MOVE_GROW, 0, 1, false},
    /* 22 */ {N, N, kNone, kNone, MOVE_HOLD, 0, 0, false},
    /* 23 */ {16, 208, "door04", kNone, MOVE_LEFT, MD, 1, false},
    /* 24 */ {16, N, "door04", kNone, MOVE_RIGHT, 0, 1, false},
    /* 25 */ {16, 208, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 26 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 27 */ {8, N, "door01", kNone, MOVE_SHRINK, 0, 1, false},
    /* 28 */ {8, 112, "door01", kNone, MOVE_GROW, 0, 1, false},
    /* 29 */ {4, 64, "door01b", kNone, MOVE_LEFT, MD, 1, false},
    /* 30 */ {4, N, "door01b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 31 */ {4, 64, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 32 */ {4, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 33 */ {16, 128, "door09", kNone, MOVE_LEFT, MD, 1, false},
    /* 34 */ {16, N, "door09", kNone, MOVE_RIGHT, 0, 1, false},
    /* 35 */ {16, 128, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 36 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 37 */ {16, 96, "door02", kNone, MOVE_LEFT, MD, 1, false},
    /* 38 */ {16, N, "door02", kNone, MOVE_RIGHT, 0, 1, false},
    /* 39 */ {16, 96, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 40 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 41 */ {16, 400, "door04", "door10a", MOVE_LEFT, MD, 3, false},
    /* 42 */ {16, N, "door10a", kNone, MOVE_RIGHT, 0, 1, false},
    /* 43 */ {N, N, kNone, kNone, MOVE_DONE, -400, 0, true},
    /* 44 */ {N, N, kNone, kNone, MOVE_DONE, -200, 0, true},
    /* 45 */ {16, 400, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 46 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 47 */ {N, N, kNone, kNone, MOVE_DONE, 400, 0, true},
    /* 48 */ {N, N, kNone, kNone, MOVE_DONE, 200, 0, true},
    /* 49 */ {16, 400, "door04", "door10a", MOVE_LEFT, MD, 3, false},
    /* 50 */ {16, N, "door10a", kNone, MOVE_RIGHT, 0, 1, false},
    /* 51 */ {N, N, kNone, kNone, MOVE_DONE, -400, 0, true},
    /* 52 */ {16, 400, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 53 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 54 */ {N, N, kNone, kNone, MOVE_DONE, 400, 0, true},
    /* 55 */ {N, 304, "door03", kNone, MOVE_LEFT_1, MD, 1, false},
    /* 56 */ {N, N, "door03", kNone, MOVE_RIGHT_1, 0, 1, false},
    /* 57 */ {N, 304, kNone, kNone, MOVE_RIGHT_1, PD, 0, false},
    /* 58 */ {N, N, kNone, kNone, MOVE_LEFT_1, 0, 0, false},
    /* 59 */ {16, 400, "door04", "door10a", MOVE_LEFT, MD, 3, false},
    /* 60 */ {16, N, "door10a", kNone, MOVE_RIGHT, 0, 1, false},
    /* 61 */ {N, N, kNone, kNone, MOVE_DONE, -400, 0, true},
    /* 62 */ {16, 400, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 63 */ {16, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 64 */ {N, N, kNone, kNone, MOVE_DONE, 400, 0, true},
    /* 65 */ {4, 64, "door01", kNone, MOVE_LEFT, MD, 1, false},
    /* 66 */ {4, N, "door01", kNone, MOVE_RIGHT, 0, 1, false},
    /* 67 */ {4, 64, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 68 */ {4, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 69 */ {4, 64, "door01", kNone, MOVE_LEFT, MD, 1, false},
    /* 70 */ {4, N, "door01", kNone, MOVE_RIGHT, 0, 1, false},
    /* 71 */ {4, 64, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 72 */ {4, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 73 */ {4, 64, "door01b", kNone, MOVE_LEFT, MD, 1, false},
    /* 74 */ {4, N, "door01b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 75 */ {4, 64, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 76 */ {4, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 77 */ {8, 96, "door01_02b", kNone, MOVE_LEFT, MD, 1, false},
    /* 78 */ {8, N, "door01_02b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 79 */ {8, 96, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 80 */ {8, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
    /* 81 */ {8, 80, "door01_02b", kNone, MOVE_LEFT, MD, 1, false},
    /* 82 */ {8, N, "door01_02b", kNone, MOVE_RIGHT, 0, 1, false},
    /* 83 */ {8, 80, kNone, kNone, MOVE_RIGHT, PD, 0, false},
    /* 84 */ {8, N, kNone, kNone, MOVE_LEFT, 0, 0, false},
};

// Equal to the distance of part 21, so part 22, the third entry of sequence 98, shows the shutter
// as far down as part 21 grows it.
constexpr int32_t kHoldHeight = 176;

// ---------------------------------------------------------------------------
// Helpers

MapObject* Data(TaskRecord* task) {
  // The category test guards the cast: the data of a task of another category is not a MapObject.
  // The functions here that take a task from outside mostly go through this, and treat null as
  // nothing to do.
  if (!task || !task->live || task->category != TASK_CAT_MAP_ANIOBJ || !task->data) return nullptr;
  return static_cast<MapObject*>(task->data);
}

// Null for an object drawn as a still picture, which has no task sprite or no valid instance.
SpriteInstance* Instance(TaskRecord* task) {
  return task && task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
}

// The map's object set frame, or null.
const SpriteFrame* ObjectFrame(int32_t frame) {
  return SPR_Set_Frame(BattleMap.object_set, frame);
}

// The image number comes from the sprite set's data, so it is checked against both the set's own
// count and the size of the image table. Null makes the painters skip the part.
DisplaySurface* PartImage(const SpritePart& part) {
  const SpriteSet* set = SPR_Set_Get(BattleMap.object_set);
  if (!set || part.image >= set->image_count || part.image >= SPRITE_SET_MAX_IMAGES) return nullptr;
  return SPR_Surf_Get(set->images[part.image]);
}

// The static object of list place i, or null.
MapObject* StaticObject(int32_t i) {
  // Animated objects are left out because their sprite instance draws them; painting them here as
  // well would show them twice.
  if (i < 0 || i >= MAP_OBJECT_MAX) return nullptr;
  MapObject* o = Data(TASK_Get(BattleMap.object_tasks[i]));
  return o && !o->animated ? o : nullptr;
}

// A part's dst is relative to the object's anchor; the result is in map pixels.
Rect PartOnMap(const SpritePart& part, const MapObject& o) {
  Rect r = part.dst;
  RectOffset(&r, o.x, o.y);
  return r;
}

// Right and bottom are exclusive, so boxes that merely touch do not overlap: 0-32 against 32-64
// gives left 32, right 32 and false. *out is written in either case and is a usable box only on
// true.
bool Overlap(const Rect& a, const Rect& b, Rect* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

// The base name of the map's object set: after the last backslash, cut at
// the last point.
std::string ObjectFileBase() {
  // The folder goes first, so a point in a folder name cannot cut the text short. A name ending in
  // "\00_00_ob.spr" gives "00_00_ob", which must then match a table name exactly, case included.
  std::string name(BattleMap.object_set_name);
  size_t sep = name.rfind('\\');
  if (sep != std::string::npos) name.erase(0, sep + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void StopChannels(uint8_t mask) {
  if (mask & 1) SE_Ch_Stop(0);
  if (mask & 2) SE_Ch_Stop(1);
}

// With the anchor at 500 and a distance of 64, TO_MINUS_DISTANCE gives 436 and TO_PLUS_DISTANCE
// 564, while a plain offset of 0 leads back to 500. The anchor o.x stays put during a slide; only
// the instance moves.
int32_t EndPoint(const GimmickPart& p, const MapObject& o) {
  if (p.to == TO_MINUS_DISTANCE) return o.x - o.distance;
  if (p.to == TO_PLUS_DISTANCE) return o.x + o.distance;
  return o.x + p.to;
}

// One frame of a slide; 1 when it has arrived. Part 16 (speed 16, distance 109), begun at the
// anchor, moves 16, 14, 12, 10, 8 and 6, which makes 66, then 4 a frame: the 17th step reaches 110
// and is set back to 109. Without an instance it counts as arrived, so the task does not stay in
// its step function.
int32_t Slide(TaskRecord* task, MapObject* o, const GimmickPart& p) {
  SpriteInstance* sp = Instance(task);
  if (!sp) return 1;
  const bool by_speed = p.move == MOVE_LEFT || p.move == MOVE_RIGHT;
  const bool left = p.move == MOVE_LEFT || p.move == MOVE_LEFT_1;
  const int32_t step = by_speed ? o->speed : 1;
  sp->x += left ? -step : step;
  // The even speeds of the table settle at 4 and go no lower, so a slide cannot come to a halt
  // before its end point.
  if (by_speed && o->speed > 4) o->speed -= 2;
  const int32_t end = EndPoint(p, *o);
  if (left ? sp->x > end : sp->x < end) return 0;
  // The last step may overshoot. Landing exactly on the end point keeps errors from adding up over
  // repeated plays.
  sp->x = end;
  StopChannels(p.stops);
  return 1;
}

// Part 0 of the frame the instance shows. It is the object set's own frame
// data, so every object showing that frame changes with it; the battle
// snapshot restores it there.
SpritePart* ShutterPart(TaskRecord* task) {
  SpriteInstance* sp = Instance(task);
  SpriteSet* set = SPR_Set_Get(BattleMap.object_set);
  if (!sp || !set) return nullptr;
  // The instance's frame number plus its offset gives the place in the set's frame list; the range
  // test protects the direct access to that list.
  const int32_t f = sp->frame + sp->frame_offset;
  if (f < 0 || f >= static_cast<int32_t>(set->frames.size())) return nullptr;
  SpriteFrame& frame = set->frames[static_cast<size_t>(f)];
  return frame.parts.empty() ? nullptr : &frame.parts[0];
}

// The rows of the picture shown are its lowest ones, as many as the part
// is high; a part taller than the picture shows it from its top row, never
// above it.
void ShowLowestRows(SpritePart* part, int32_t height) {
  // With src.bottom 176, a height of 48 gives top 128, and a height of 200 gives top 0. The upper
  // bound is kept at 0 or more because std::clamp requires that its low bound not exceed its high
  // one.
  part->src.top = std::clamp(part->src.bottom - height, 0, std::max(part->src.bottom, 0));
}

// One frame of a shutter; 1 when it is done. The top edge of dst stays fixed and the bottom edge
// moves. Part 21 (speed 16, distance 176), starting from height 0, grows by 66 in six steps and
// then by 4 a frame, so it is held at 176 on step 34.
int32_t Shutter(TaskRecord* task, MapObject* o, const GimmickPart& p) {
  SpritePart* part = ShutterPart(task);
  // A hold without a part to show still reports that it is not done, as a hold with one does; the
  // other moves end at once.
  if (!part) return p.move == MOVE_HOLD ? 0 : 1;
  Rect& d = part->dst;
  if (p.move == MOVE_HOLD) {
    d.bottom = d.top + kHoldHeight;
    ShowLowestRows(part, kHoldHeight);
    return 0;
  }
  if (p.move == MOVE_GROW) {
    d.bottom += o->speed;
    if (d.bottom > d.top + o->distance) {
      d.bottom = d.top + o->distance;
      SE_Ch_Stop(0);
    }
  } else {
    d.bottom -= o->speed;
    if (d.bottom < d.top) {
      d.bottom = d.top;
      SE_Ch_Stop(0);
    }
  }
  // Must follow the change of d.bottom, since the rows shown depend on the new height. Source and
  // destination then have equal heights as long as the picture has enough rows, and the picture
  // seems to slide rather than stretch.
  ShowLowestRows(part, d.bottom - d.top);
  if (o->speed > 4) o->speed -= 2;
  // Testing for equality is enough because a step past the limit was set back onto it above.
  return p.move == MOVE_GROW ? d.bottom == d.top + o->distance : d.bottom == d.top;
}

int32_t PartStep(TaskRecord* task, MapObject* o, int32_t part) {
  const GimmickPart& p = kParts[part];
  switch (p.move) {
    case MOVE_LEFT:
    case MOVE_RIGHT:
    case MOVE_LEFT_1:
    case MOVE_RIGHT_1:
      return Slide(task, o, p);
    case MOVE_GROW:
    case MOVE_SHRINK:
    case MOVE_HOLD:
      return Shutter(task, o, p);
    // MOVE_DONE ends on its first step; its one effect, placing the instance, already happened in
    // PartStart.
    default:
      return 1;
  }
}

// Sets the part up once; PartStep then runs each frame. Starting a part again in the middle of a
// slide resets the speed but not the position, so the slide continues from where the instance
// stands.
void PartStart(TaskRecord* task, MapObject* o, int32_t part) {
  const GimmickPart& p = kParts[part];
  if (p.speed != NOT_SET) o->speed = p.speed;
  if (p.distance != NOT_SET) o->distance = p.distance;
  if (p.sound0) SE_Ch_Play(0, p.sound0, 0);
  // Parts 41, 49 and 59 play on both channels, and their stops value of 3 silences both at the
  // end.
  if (p.sound1) SE_Ch_Play(1, p.sound1, 0);
  if (p.place) {
    if (SpriteInstance* sp = Instance(task)) sp->x = o->x + p.to;
  }
  if (p.speed == NOT_SET && p.distance == NOT_SET && !p.sound0 && !p.place) Map_Obj_Nop(task);
}

// Also false for the -1 that stands for a bound object with no part chosen, so such an object
// neither starts nor steps.
bool PartOk(int32_t part) {
  return part >= 0 && part < MAP_GIMMICK_PARTS;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TaskRecord* Map_Obj_Create(int32_t index, int32_t sequence, int32_t x, int32_t y) {
  // The index is the object's place in BattleMap.object_tasks, through which the painters find it.
  // A failed creation returns null before that table is touched.
  if (index < 0 || index >= MAP_OBJECT_MAX) return nullptr;
  TaskRecord* task =
      TASK_Create(TASK_CAT_MAP_ANIOBJ, TASK_GROUP_BATTLE, static_cast<int32_t>(sizeof(MapObject)));
  if (!task) {
    DebugTrace("Map: no task for map object %d", index);
    return nullptr;
  }
  TASK_Motion_Create(task);
  task->on_destroy = Map_Obj_Destroy;
  MapObject* o = static_cast<MapObject*>(task->data);
  o->index = index;
  o->frame = -1;
  // Must come before the choice between animated and still: binding changes current_part, and a
  // gimmick object needs an instance even when its sequence is a single plain frame.
  Map_Gimmick_Bind(task, sequence);

  // The sequence comes from the file: one the set does not hold, or an
  // empty one, leaves the object without a picture.
  const SpriteSet* set = SPR_Set_Get(BattleMap.object_set);
  const std::vector<AnimStep>* steps =
      set && sequence >= 0 && sequence < ANIM_SEQUENCE_COUNT ? &set->sequences[sequence] : nullptr;
  const SpriteFrame* frame = steps && !steps->empty() ? ObjectFrame((*steps)[0].frame) : nullptr;
  bool animated = o->current_part != MAP_OBJ_NOT_GIMMICK;
  if (frame) {
    // More than one step, or a part with flags, cannot be shown by the still painters, which copy
    // one fixed frame without looking at the flags.
    animated = animated || steps->size() > 1 ||
               std::any_of(frame->parts.begin(), frame->parts.end(),
                           [](const SpritePart& p) { return p.flags != 0; });
  }
  if (animated && frame) {
    TaskSprite* sprite = TASK_Spr_Create(task);
    sprite->instance = SPR_Find_Free();
    if (SPR_Create_Frame(sprite->instance, task->tNo, 128, x, y, BattleMap.object_set, 0)) {
      SPR_Anim_Start(sprite->instance, sequence, 1, 1);
      sprite->shadow_mode = 0;
      Rect box{}, body{};
      if (SPR_Get_Box(sprite->instance, 0, &box)) sprite->box = box;
      // The body box is turned from edges into left, top, width and height: 10, 20, 42, 52 becomes
      // 10, 20, 32, 32. Both body entries start out the same.
      if (SPR_Get_Box(sprite->instance, 13, &body)) {
        const TaskBodyBox b{body.left, body.top, body.right - body.left, body.bottom - body.top};
        sprite->body[0] = sprite->body[1] = b;
      }
      o->animated = 1;
    } else {
      // When no instance can be made, the object falls back to a still picture: `animated` is not
      // set, so the first step's frame is stored below.
      sprite->instance = -1;
    }
  }
  // Animated objects keep frame -1 from above. A still object without a valid sequence gets -1
  // too, and the painters pass over it.
  if (!o->animated) o->frame = frame ? (*steps)[0].frame : -1;
  o->x = x;
  o->y = y;
  BattleMap.object_tasks[index] = task->tNo;

  TASK_Exec_Create(task, 0);
  // Function 0 is rest and function 1 plays the current part. The object starts at rest;
  // Map_AniObj_Step changes back to 0 when a part is done.
  TASK_Func_Set(task, 0, 0, TASK_Func_Nop, nullptr);
  TASK_Func_Set(task, 0, 1, Map_AniObj_Step, nullptr);
  TASK_Func_Change(task, 0, 0);
  return task;
}

MapObject* Map_Obj_Data(TaskRecord* task) {
  return Data(task);
}

// Finds the table of the map's object set and gives the object its parts and a slot in
// BattleMap.ani_objects. An object set or sequence not in the tables leaves it an ordinary object,
// marked MAP_OBJ_NOT_GIMMICK.
void Map_Gimmick_Bind(TaskRecord* task, int32_t sequence) {
  MapObject* o = Data(task);
  if (!o) return;
  std::fill(std::begin(o->entries), std::end(o->entries), -1);
  o->current_part = MAP_OBJ_NOT_GIMMICK;
  const std::string base = ObjectFileBase();
  for (const GimmickFile& file : kGimmickFiles) {
    if (base != file.name) continue;
    const GimmickSequence* match = nullptr;
    int32_t slot = 0;
    for (const GimmickSequence& row : file.rows) {
      if (row.sequence < 0) break;
      // Adds up the objects already bound for all the file's sequences, so slots follow the order
      // of creation. With two objects of sequence 6 and one of sequence 7 made, the next one of
      // either gets slot 3. The loop must not stop at the match: later rows would go uncounted and
      // a slot could be given twice.
      slot += BattleMap.gimmick_counts[row.sequence];
      if (row.sequence == sequence) match = &row;
    }
    if (!match) return;
    // The table holds 16 objects; a map asking for more keeps the rest as
    // ordinary objects.
    if (slot >= MAP_ANIOBJ_COUNT) {
      DebugTrace("Map: more than %d gimmick objects; object %d left still", MAP_ANIOBJ_COUNT,
                 o->index);
      return;
    }
    for (int32_t k = 0; k < 4 && match->parts[k] >= 0; ++k) {
      Map_Gimmick_Register(slot, sequence, task, k, match->parts[k]);
    }
    return;
  }
}

// Stores one part under its entry number. The -1 put in current_part marks the object as bound but
// idle, which is what makes Map_Obj_Create treat it as animated.
void Map_Gimmick_Register(int32_t slot, int32_t sequence, TaskRecord* task, int32_t entry,
                          int32_t part) {
  MapObject* o = Data(task);
  if (!o || slot < 0 || slot >= MAP_ANIOBJ_COUNT || entry < 0 || entry >= MAP_OBJ_ENTRIES ||
      sequence < 0 || sequence >= MAP_GIMMICK_SEQUENCES || !PartOk(part)) {
    return;
  }
  o->entries[entry] = static_cast<int8_t>(part);
  o->current_part = -1;
  BattleMap.ani_objects[slot] = task;
  // Counted on entry 0 alone, so an object with four parts still takes one slot. The counts must
  // be zero before a map's first object is made, or its slots would not begin at 0.
  if (entry == 0) ++BattleMap.gimmick_counts[sequence];
}

// The entry goes through Data, so a task that is no longer live or now has another category gives
// null.
TaskRecord* Map_AniObj_Get(int32_t n) {
  if (n < 0 || n >= MAP_ANIOBJ_COUNT) return nullptr;
  TaskRecord* task = BattleMap.ani_objects[n];
  return Data(task) ? task : nullptr;
}

// ---------------------------------------------------------------------------
// Playing

void Map_AniObj_Start(TaskRecord* task) {
  // current_part must hold the chosen part before this is called; for an idle or ordinary object
  // nothing happens.
  MapObject* o = Data(task);
  if (o && PartOk(o->current_part)) PartStart(task, o, o->current_part);
}

// Returns the number of the next live task. current_part keeps its value after the part is done;
// the change to function 0 is what ends the playing.
int32_t Map_AniObj_Step(TaskRecord* task, int32_t) {
  MapObject* o = Data(task);
  if (o && PartOk(o->current_part) && PartStep(task, o, o->current_part)) {
    TASK_Func_Change(task, 0, 0);
  }
  return task ? task->live_next : -1;
}

// PartStart calls this for a part with nothing to set up, such as the hold of part 22.
void Map_Obj_Nop(TaskRecord*) {}

// ---------------------------------------------------------------------------
// Ending

int32_t Map_Obj_Destroy(TaskRecord* task) {
  if (task && task->data) {
    const MapObject* o = static_cast<const MapObject*>(task->data);
    // The place is cleared only while it still names this task, so the late end of an old object
    // cannot wipe out a newer one at the same index. The data is read directly rather than through
    // Data, so the live flag plays no role here.
    if (o->index >= 0 && o->index < MAP_OBJECT_MAX && BattleMap.object_tasks[o->index] == task->tNo)
      BattleMap.object_tasks[o->index] = -1;
  }
  return 1;
}

void Map_Obj_Delete_All() {
  int32_t n = TASK_Live_Head();
  while (n >= 0) {
    TaskRecord* task = TASK_Get(n);
    if (!task) break;
    // The next number is taken from TASK_Delete's result for a deleted task, because its own
    // live_next should not be read after the deletion.
    n = task->category == TASK_CAT_MAP_ANIOBJ ? TASK_Delete(task) : task->live_next;
  }
}

// ---------------------------------------------------------------------------
// Drawing

void Map_Obj_Paint_Static(DisplaySurface* surface, const Rect* map_rect, int32_t dx, int32_t dy) {
  // map_rect is in map pixels, and dx, dy lead from there to the surface. Objects are painted in
  // list order, later ones over earlier ones.
  if (!surface || !map_rect) return;
  const int32_t count = std::min<int32_t>(BattleMap.object_count, MAP_OBJECT_MAX);
  for (int32_t i = 0; i < count; ++i) {
    const MapObject* o = StaticObject(i);
    const SpriteFrame* frame = o ? ObjectFrame(o->frame) : nullptr;
    if (!frame) continue;
    for (const SpritePart& part : frame->parts) {
      DisplaySurface* image = PartImage(part);
      Rect p = PartOnMap(part, *o), in;
      if (!image || !Overlap(p, *map_rect, &in)) continue;
      // The source is cut by as much as the destination was: for a part from 100 to 164 and a
      // map_rect starting at 120, in.left is 120 and the source starts 20 pixels further right.
      const Rect src{part.src.left + in.left - p.left, part.src.top + in.top - p.top,
                     part.src.left + in.right - p.left, part.src.top + in.bottom - p.top};
      BltClipped(surface, in.left + dx, in.top + dy, image, &src, 1);
    }
  }
}

void Map_Obj_Visible_Build(TaskRecord* camera) {
  // Emptied before the camera is checked, so a camera without state leaves no objects of an
  // earlier view behind.
  MapObjVisibleList = MapObjVisible{};
  const CameraState* cs = CAM_State(camera);
  if (!cs) return;
  const Rect view{cs->view_left, cs->view_top, cs->view_left + cs->zoomed_width,
                  cs->view_top + cs->zoomed_height};
  const int32_t count = std::min<int32_t>(BattleMap.object_count, MAP_OBJECT_MAX);
  for (int32_t i = 0; i < count && MapObjVisibleList.count < MAP_OBJ_VISIBLE_MAX; ++i) {
    const MapObject* o = StaticObject(i);
    const SpriteFrame* frame = o ? ObjectFrame(o->frame) : nullptr;
    if (!frame) continue;
    Rect in;
    // An object is listed once, however many of its parts are in view. Places go in ascending
    // order, which keeps the painting order of Map_Obj_Paint_Static; when the list is full, the
    // later objects are dropped.
    if (std::any_of(frame->parts.begin(), frame->parts.end(), [&](const SpritePart& part) {
          return Overlap(PartOnMap(part, *o), view, &in);
        })) {
      MapObjVisibleList.entries[MapObjVisibleList.count++] = i;
    }
  }
}

// Repaints, over the given box of the target, the still objects whose anchor lies lower on the map
// than y, so that they cover what was drawn there. An object with exactly the same y is not
// repainted.
void Map_Obj_Draw_Front(TaskRecord* camera, TaskRecord* owner, int32_t left, int32_t top, int32_t y,
                        int32_t width, int32_t height) {
  if (SuperWazaRunning()) return;
  const CameraState* cs = CAM_State(camera);
  DisplaySurface* target = RenderTarget ? *RenderTarget : nullptr;
  if (!cs || !target || MapObjVisibleList.count <= 0) return;
  // The box goes from target to map pixels here, and sx, sy lead back. With left 100, view_left
  // 500 and DrawOffset.x 20, ax is 580 and sx is -480, and 580 - 480 is 100 again.
  const int32_t ax = left + cs->view_left - DrawOffset.x, ay = top + cs->view_top - DrawOffset.y;
  const Rect a{ax, ay, ax + width, ay + height};
  const int32_t sx = DrawOffset.x - cs->view_left, sy = DrawOffset.y - cs->view_top;
  // Objects are dithered only outside a script battle, with the setting on, and when the owner is
  // not itself a map object; otherwise they cover fully.
  const bool see_through =
      !ScriptBattle() && !(owner && owner->category == TASK_CAT_MAP_ANIOBJ) && MapSeeThrough();
  for (int32_t n = 0; n < MapObjVisibleList.count && n < MAP_OBJ_VISIBLE_MAX; ++n) {
    const MapObject* o = StaticObject(MapObjVisibleList.entries[n]);
    const SpriteFrame* frame = o && o->y > y ? ObjectFrame(o->frame) : nullptr;
    if (!frame) continue;
    for (const SpritePart& part : frame->parts) {
      DisplaySurface* image = PartImage(part);
      Rect p = PartOnMap(part, *o), in;
      if (!image || !Overlap(p, a, &in)) continue;
      const Rect src{part.src.left + in.left - p.left, part.src.top + in.top - p.top,
                     part.src.left + in.right - p.left, part.src.top + in.bottom - p.top};
      const int32_t x = in.left + sx, yy = in.top + sy;
      if (see_through) {
        SPR_Blt_Mode(target, x, yy, image, &src, 8, 0, DM_DITHER);
      } else {
        BltClipped(target, x, yy, image, &src, 1);
      }
      // This outline shows the piece repainted; the next one shows the whole part, including what
      // lies outside the box.
      if (DebugSwitchOn(DBG_SW_MAP_OBJ_FRONT)) {
        DrawRectOutline(target, x, yy, x + (in.right - in.left), yy + (in.bottom - in.top),
                        DebugSwitchColor(DBG_SW_MAP_OBJ_FRONT));
      }
      if (DebugSwitchOn(DBG_SW_MAP_OBJ_RECT)) {
        DrawRectOutline(target, p.left + sx, p.top + sy, p.right + sx, p.bottom + sy,
                        DebugSwitchColor(DBG_SW_MAP_OBJ_RECT));
      }
    }
  }
}
