#include "stage/camera.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "stage/battle_view.h"
#include "stage/debug_view.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

TaskRecord* gCameraTable[CAM_COUNT];

bool IndexOk(int32_t index) {
  return index >= 0 && index < CAM_COUNT;
}

bool GeometryOk(int32_t width, int32_t height, int32_t margin) {
  return width > 0 && height > 0 && margin >= 0 && width <= CAM_BUFFER_MAX - margin &&
         height <= CAM_BUFFER_MAX - margin;
}

// Cells the ring holds along an axis: the buffer rounded up to whole cells
// and one more, so that the chips under an origin off the cell grid are
// complete. For a buffer of whole cells the ring is the buffer plus 16.
int32_t RingCells(int32_t buffer) {
  return (buffer + 15) / 16 + 1;
}

// A 16.16 copy; values past 16 bits wrap as the stored words always did.
int32_t Fix(int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

int32_t Wrap32(int64_t v) {
  return static_cast<int32_t>(v);
}

DisplaySurface* RingOf(TaskRecord* camera) {
  return camera && camera->sprite ? SPR_Surf_Get(camera->sprite->surface_slot) : nullptr;
}

// Keeps ScreenClipRect on a surface while painting into it.
class ClipTo {
 public:
  ClipTo(int32_t width, int32_t height) : saved_(ScreenClipRect) {
    SetScreenClipRect(0, 0, width, height);
  }
  ~ClipTo() { ScreenClipRect = saved_; }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  Rect saved_;
};

// The chip picture and its size, taken once per paint.
struct ChipSource {
  DisplaySurface* surface = nullptr;
  int32_t width = 0, height = 0;
  ChipSource() {
    if (SPR_Surf_Size(BattleMap.chip_picture, &width, &height)) {
      surface = SPR_Surf_Get(BattleMap.chip_picture);
    }
  }
};

// One cell's chip into the ring, opaque. A cell outside the grid, or one
// whose chip does not lie wholly in the chip picture, is painted colour 0
// (the key: nothing of the map shows there), so that what the ring holds
// never depends on what it held before.
void CAM_Chip_Put(DisplaySurface* ring, const ChipSource& chips, int32_t cx, int32_t cy, int32_t x,
                  int32_t y) {
  const BattleMapState& m = BattleMap;
  const MapCell* c = nullptr;
  if (cx >= 0 && cy >= 0 && cx < m.columns && cy < m.rows) {
    const size_t i = static_cast<size_t>(cy) * static_cast<size_t>(m.columns) + cx;
    if (i < m.grid.size()) c = &m.grid[i];
  }
  if (c && chips.surface && c->chip_x >= 0 && c->chip_y >= 0 &&
      c->chip_x <= chips.width - MAP_CELL && c->chip_y <= chips.height - MAP_CELL) {
    const Rect src{c->chip_x, c->chip_y, c->chip_x + MAP_CELL, c->chip_y + MAP_CELL};
    BltClipped(ring, x, y, chips.surface, &src, 0);
  } else {
    const Rect r{x, y, x + MAP_CELL, y + MAP_CELL};
    FillSurfaceRect(ring, &r, 0);
  }
}

void CAM_Strip_Queue(CameraState* cs, const CameraStrip& strip) {
  if (cs->strip_count < 4) cs->strips[cs->strip_count++] = strip;
}

void CAM_Obj_Repaint(CameraState* cs, DisplaySurface* ring) {
  for (int32_t i = 0; i < cs->strip_count; ++i) {
    const CameraStrip& s = cs->strips[i];
    const Rect r{s.left, s.top, s.right, s.bottom};
    if (s.axis == 0) {
      Map_Obj_Paint_Static(ring, &r, s.ring_x - s.left, -s.ring_y);
    } else {
      Map_Obj_Paint_Static(ring, &r, -s.ring_x, s.ring_y - s.top);
    }
  }
}

// The whole ring from the buffer origin, with the origin put at ring
// (origin mod 16, origin mod 16).
void Repaint(CameraState* cs, DisplaySurface* ring) {
  const int32_t kx = RingCells(cs->buffer_width), ky = RingCells(cs->buffer_height);
  cs->ring_x = cs->buffer_x & 15;
  cs->ring_y = cs->buffer_y & 15;
  cs->strip_count = 0;  // the objects are painted whole below
  const int32_t bx = cs->buffer_x - cs->ring_x, by = cs->buffer_y - cs->ring_y;
  const ChipSource chips;
  for (int32_t r = 0; r < ky; ++r) {
    for (int32_t c = 0; c < kx; ++c) {
      CAM_Chip_Put(ring, chips, (bx >> 4) + c, (by >> 4) + r, MAP_CELL * c, MAP_CELL * r);
    }
  }
  const Rect map{bx, by, bx + MAP_CELL * kx, by + MAP_CELL * ky};
  Map_Obj_Paint_Static(ring, &map, -bx, -by);
}

// A line of cells entering the ring: with axis 0 the column of cells `line`
// at ring x `pos`, from cell row `first` at ring y `start` down; with axis 1
// the row `line` at ring y `pos`, from cell column `first` at ring x `start`
// to the right. It wraps to the ring's start and is queued as one strip, or
// two when it wraps.
void PaintLine(CameraState* cs, DisplaySurface* ring, const ChipSource& chips, int32_t axis,
               int32_t line, int32_t pos, int32_t first, int32_t start) {
  const int32_t count = RingCells(axis == 0 ? cs->buffer_height : cs->buffer_width);
  const int32_t size = MAP_CELL * count;
  int32_t piece_first = first, piece_start = start, at = start;
  auto queue = [&](int32_t end_cell) {
    const int32_t lo = MAP_CELL * piece_first, hi = MAP_CELL * end_cell;
    const int32_t across = MAP_CELL * line;
    CAM_Strip_Queue(
        cs, axis == 0 ? CameraStrip{0, pos, lo - piece_start, across, lo, across + MAP_CELL, hi}
                      : CameraStrip{1, lo - piece_start, pos, lo, across, hi, across + MAP_CELL});
  };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cell = first + i;
    if (axis == 0) {
      CAM_Chip_Put(ring, chips, line, cell, pos, at);
    } else {
      CAM_Chip_Put(ring, chips, cell, line, at, pos);
    }
    at += MAP_CELL;
    if (at >= size && i + 1 < count) {
      queue(cell + 1);
      piece_first = cell + 1;
      piece_start = at = 0;
    }
  }
  queue(first + count);
}

// One scroll sub-step of at most 15 pixels an axis: at most one column and
// one row of cells enter the ring.
void ScrollStep(CameraState* cs, DisplaySurface* ring, int32_t sx, int32_t sy) {
  const int32_t width = MAP_CELL * RingCells(cs->buffer_width);
  const int32_t height = MAP_CELL * RingCells(cs->buffer_height);
  const int32_t old_x = cs->buffer_x, old_y = cs->buffer_y;
  const int32_t old_ring_x = cs->ring_x, old_ring_y = cs->ring_y;
  cs->buffer_x += sx;
  cs->buffer_y += sy;
  cs->ring_x += sx;
  if (cs->ring_x < 0) cs->ring_x += width;
  if (cs->ring_x >= width) cs->ring_x -= width;
  cs->ring_y += sy;
  if (cs->ring_y < 0) cs->ring_y += height;
  if (cs->ring_y >= height) cs->ring_y -= height;
  cs->strip_count = 0;
  const ChipSource chips;
  const int32_t col = cs->buffer_x >> 4, row = cs->buffer_y >> 4;
  if (col != old_x >> 4) {
    const bool left = sx < 0;
    const int32_t entering = left ? col : (old_x >> 4) + RingCells(cs->buffer_width);
    const int32_t x = (left ? cs->ring_x : old_ring_x) & ~15;
    PaintLine(cs, ring, chips, 0, entering, x, row, cs->ring_y & ~15);
  }
  if (row != old_y >> 4) {
    const bool up = sy < 0;
    const int32_t entering = up ? row : (old_y >> 4) + RingCells(cs->buffer_height);
    const int32_t y = (up ? cs->ring_y : old_ring_y) & ~15;
    PaintLine(cs, ring, chips, 1, entering, y, col, cs->ring_x & ~15);
  }
  if (cs->strip_count > 0) CAM_Obj_Repaint(cs, ring);
}

// Clipped line art for the debug overlay: the primitives clip to the
// surface only, and a camera's view is a part of it.
void ClipHLine(DisplaySurface* s, int32_t x0, int32_t x1, int32_t y, uint32_t c, const Rect& clip) {
  if (y < clip.top || y >= clip.bottom) return;
  x0 = std::max(x0, clip.left);
  x1 = std::min(x1, clip.right);
  if (x0 < x1) DrawHLine(s, x0, x1, y, c);
}
void ClipVLine(DisplaySurface* s, int32_t y0, int32_t y1, int32_t x, uint32_t c, const Rect& clip) {
  if (x < clip.left || x >= clip.right) return;
  y0 = std::max(y0, clip.top);
  y1 = std::min(y1, clip.bottom);
  if (y0 < y1) DrawVLine(s, y0, y1, x, c);
}
void ClipOutline(DisplaySurface* s, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c,
                 const Rect& clip) {
  ClipHLine(s, l, r, t, c, clip);
  ClipHLine(s, l, r, b - 1, c, clip);
  ClipVLine(s, t, b, l, c, clip);
  ClipVLine(s, t, b, r - 1, c, clip);
}

void CAM_Debug_Attr_Draw(const CameraState* cs, DisplaySurface* surface, int32_t x, int32_t y) {
  if (!DebugSwitchOn(DBG_SW_MAP_GRID) || !surface) return;
  const Rect clip = ScreenClipRect;
  const uint32_t red = PackScreenColor(255, 0, 0);
  const int32_t first_x = x + (((cs->buffer_x + 15) & ~15) - cs->buffer_x);
  const int32_t first_y = y + (((cs->buffer_y + 15) & ~15) - cs->buffer_y);
  for (int32_t gx = first_x; gx < x + 640; gx += MAP_CELL)
    ClipVLine(surface, y, y + 480, gx, red, clip);
  for (int32_t gy = first_y; gy < y + 480; gy += MAP_CELL)
    ClipHLine(surface, x, x + 640, gy, red, clip);
  const uint32_t colours[3] = {PackScreenColor(0, 0, 255), PackScreenColor(0, 255, 255),
                               PackScreenColor(0, 255, 0)};
  const int32_t c0 = cs->buffer_x >> 4, c1 = (cs->buffer_x + cs->view_width - 1) >> 4;
  const int32_t r0 = cs->buffer_y >> 4, r1 = (cs->buffer_y + cs->view_height - 1) >> 4;
  for (int32_t cy = r0; cy <= r1; ++cy) {
    for (int32_t cx = c0; cx <= c1; ++cx) {
      const int32_t a = Map_Attr_Get(cx * MAP_CELL, cy * MAP_CELL);
      if (a <= 0) continue;
      const int32_t l = x + cx * MAP_CELL - cs->buffer_x, t = y + cy * MAP_CELL - cs->buffer_y;
      for (int32_t bit = 0; bit < 3; ++bit) {
        const int32_t in = 2 * bit;
        if (a & (1 << bit)) {
          ClipOutline(surface, l + in, t + in, l + MAP_CELL - in, t + MAP_CELL - in, colours[bit],
                      clip);
        }
      }
    }
  }
}

// A followed object: the task of that number, live, with a position.
struct Followed {
  int32_t x, y, z, h;
};
bool FollowedOf(int32_t task_no, Followed* out) {
  TaskRecord* t = TASK_Get(task_no);
  if (!t || !t->live || !t->motion) return false;
  *out = Followed{t->motion->x, t->motion->y, t->motion->z, BodyHeight(t)};
  return true;
}

int32_t ZoomScale(int32_t value) {
  return Wrap32(256 - ((int64_t{value} - 256) >> 1));
}

void ZoomedSize(CameraState* cs) {
  cs->zoomed_width = Wrap32(int64_t{cs->view_width} * cs->scale_x / 256);
  cs->zoomed_height = Wrap32(int64_t{cs->view_height} * cs->scale_y / 256);
}

// One axis of CAM_Zoom_Step.
void ZoomAxis(int32_t* scale, int32_t* speed, int32_t* target, int32_t base, int32_t ret) {
  *scale = Wrap32(int64_t{*scale} + *speed);
  if ((*speed > 0 && *scale >= *target) || (*speed < 0 && *scale <= *target)) {
    *scale = *target;
    if (*target != base) {
      *target = base;
      *speed = *scale < base ? std::abs(ret) : -std::abs(ret);
    } else {
      *speed = 0;
    }
  }
}

bool ViewContains(const CameraState* cs, int32_t x, int32_t y) {
  return cs->view_left <= x && int64_t{x} <= int64_t{cs->view_left} + cs->zoomed_width &&
         cs->view_top <= y && int64_t{y} <= int64_t{cs->view_top} + cs->zoomed_height;
}

// Whether a value moved from one side of the mark to strictly the other.
bool Passed(int64_t before, int64_t after, int64_t mark) {
  return (before < mark && after > mark) || (before > mark && after < mark);
}

void ClampCentre(CameraState* cs, bool do_x) {
  const MapArea* a = BattleMap.current_area;
  if (!a) return;
  const bool unit = cs->scale_x == 256 && cs->scale_y == 256;
  if (do_x) {
    const int32_t hx = unit ? cs->half_view_width
                            : cs->half_buffer_width - (cs->view_width - cs->zoomed_width) / 2;
    int32_t x = cs->centre_x;
    if (x < a->left + hx) x = a->left + hx;
    if (x > a->right - hx) x = a->right - hx;
    if (x != cs->centre_x) {
      cs->centre_x = x;
      cs->centre_fx = Fix(x);
    }
    return;
  }
  const int32_t hy = unit ? cs->half_view_height
                          : cs->half_buffer_height - (cs->view_height - cs->zoomed_height) / 2;
  int32_t y = cs->centre_y;
  if (y < a->top + hy) y = a->top + hy;
  if (y > a->bottom - hy) y = a->bottom - hy;
  if (y != cs->centre_y) {
    cs->centre_y = y;
    cs->centre_fy = Fix(y);
  }
}

// The scroll that keeps the ring buffer's own centre inside the band
// [low, high]: it moves only while the centre does inside the band.
int32_t BandScroll(int64_t old_v, int64_t new_v, int64_t low, int64_t high) {
  int64_t s = new_v - old_v;
  if (new_v < low) {
    s = old_v > low ? low - old_v : 0;
  } else if (old_v < low) {
    s = new_v - low;
  }
  if (new_v > high) {
    s = old_v < high ? high - old_v : 0;
  } else if (old_v > high) {
    s = new_v - high;
  }
  return Wrap32(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and set-up

CameraState* CAM_State(TaskRecord* camera) {
  if (!camera || !camera->live || camera->category != TASK_CAT_MAP || !camera->data ||
      camera->on_destroy != CAM_Destroy) {
    return nullptr;
  }
  return static_cast<CameraState*>(camera->data);
}

TaskRecord* CAM_Create(int32_t index, int32_t screen_x, int32_t screen_y, int32_t width,
                       int32_t height, int32_t margin) {
  TaskRecord* camera = CAM_Setup(index, screen_x, screen_y, width, height, margin);
  if (!camera) return nullptr;
  for (int32_t row = 0; row < 2; ++row) {
    TASK_Exec_Create(camera, row);
    TASK_Func_Set(camera, row, 0, row == 0 ? TASK_Func_Nop : CAM_Step,
                  BattleViewHooks.camera_row_enter);
    TASK_Func_Change(camera, row, 0);
  }
  return camera;
}

TaskRecord* CAM_Setup(int32_t index, int32_t screen_x, int32_t screen_y, int32_t width,
                      int32_t height, int32_t margin) {
  if (!IndexOk(index) || !GeometryOk(width, height, margin)) {
    DebugTrace("CAM_Create: camera %d of %d x %d, margin %d refused", index, width, height, margin);
    return nullptr;
  }
  TaskRecord* camera =
      TASK_Create(TASK_CAT_MAP, TASK_GROUP_BATTLE, static_cast<int32_t>(sizeof(CameraState)));
  if (!camera) return nullptr;
  TaskSprite* sprite = TASK_Spr_Create(camera);
  camera->layer = 3;
  camera->on_destroy = CAM_Destroy;
  CameraState* cs = static_cast<CameraState*>(camera->data);
  cs->index = index;
  cs->zoom_surface = -1;
  CAM_Set_View(camera, screen_x, screen_y, width, height, margin);
  sprite->instance = SPR_Find_Free();
  if (!SPR_Create_Image(sprite->instance, camera->tNo, 250, screen_x, screen_y,
                        sprite->surface_slot, nullptr)) {
    sprite->instance = -1;
  }
  sprite->instance2 = SPR_Find_Free();
  if (!SPR_Create_Func(sprite->instance2, camera->tNo, 250, CAM_Ring_Sprite_Draw)) {
    sprite->instance2 = -1;
  }
  for (int32_t i = 0; i < MAP_BACK_NAME_COUNT; ++i) {
    const char* name = BattleMap.back_names[i];
    if (!name[0]) continue;
    std::string path(name);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.resize(dot);
    DRAW_Image_Load(i, (path + ".grp").c_str());
  }
  DRAW_Set_Back_Image(0);
  CAM_Set_Follow(camera, CAM_FOLLOW_FIXED, 0, 0, 0);
  CAM_Set_Center(camera, 0, 0);
  CAM_Set_Point(camera, 0, 0);
  CAM_Set_Margin(camera, 80, 80);
  CAM_Set_Speed(camera, 16, 32, 2);
  gCameraTable[index] = camera;
  return camera;
}

int32_t CAM_Set_View(TaskRecord* camera, int32_t screen_x, int32_t screen_y, int32_t width,
                     int32_t height, int32_t margin) {
  CameraState* cs = CAM_State(camera);
  if (!cs || !camera->sprite || !GeometryOk(width, height, margin)) return 0;
  const int32_t bw = width + margin, bh = height + margin;
  // Both surfaces follow the size asked for (a preview stage changes it).
  auto fit = [](int32_t* slot, int32_t w, int32_t h) {
    int32_t cw = 0, ch = 0;
    if (SPR_Surf_Size(*slot, &cw, &ch) && cw == w && ch == h) return false;
    SPR_Surf_Release(slot);
    *slot = SPR_Surf_Create(w, h, 0);
    return true;
  };
  TaskSprite* sprite = camera->sprite;
  if (fit(&sprite->surface_slot, MAP_CELL * RingCells(bw), MAP_CELL * RingCells(bh))) {
    if (SpriteInstance* sp = SPR_Get(sprite->instance); sp && sp->kind == SPR_KIND_IMAGE) {
      SPR_Create_Image(sprite->instance, camera->tNo, 250, screen_x, screen_y, sprite->surface_slot,
                       nullptr);
    }
  }
  fit(&cs->zoom_surface, bw, bh);
  if (SpriteInstance* sp = SPR_Get(sprite->instance)) {
    sp->x = screen_x;
    sp->y = screen_y;
  }
  cs->screen_x = screen_x;
  cs->screen_y = screen_y;
  cs->buffer_width = bw;
  cs->buffer_height = bh;
  cs->half_buffer_width = static_cast<int16_t>(bw / 2);
  cs->half_buffer_height = static_cast<int16_t>(bh / 2);
  cs->buffer_columns = cs->buffer_columns2 = static_cast<int16_t>(bw / MAP_CELL);
  cs->buffer_rows = cs->buffer_rows2 = static_cast<int16_t>(bh / MAP_CELL);
  cs->view_width = width;
  cs->view_height = height;
  cs->half_view_width = static_cast<int16_t>(width / 2);
  cs->half_view_height = static_cast<int16_t>(height / 2);
  cs->zoomed_width = width;
  cs->zoomed_height = height;
  cs->base_scale_x = cs->scale_x = cs->target_scale_x = 256 * width / bw;
  cs->base_scale_y = cs->scale_y = cs->target_scale_y = 256 * height / bh;
  cs->zoom_speed_x = cs->zoom_speed_y = 0;
  return 1;
}

TaskRecord* CAM_Get(int32_t index) {
  if (!IndexOk(index)) return nullptr;
  TaskRecord* camera = gCameraTable[index];
  return camera && camera->live ? camera : nullptr;
}

void CAM_Attach(int32_t index, TaskRecord* task) {
  TaskRecord* camera = CAM_Get(index);
  if (!camera) return;
  camera->links[0] = task;
  if (task) CameraAttach(task, camera);
}

CameraState* CAM_Set_Follow(TaskRecord* camera, int32_t mode, int32_t task1, int32_t task2,
                            int32_t extra) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return nullptr;
  cs->follow_mode = mode;
  if (task1 != CAM_KEEP) cs->task1 = task1;
  if (task2 != CAM_KEEP) cs->task2 = task2;
  if (extra != CAM_KEEP) cs->follow_extra = extra;
  return cs;
}

void CAM_Set_Center(TaskRecord* camera, int32_t x, int32_t y) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  cs->centre_x = x;
  cs->centre_y = y;
  cs->centre_fx = Fix(x);
  cs->centre_fy = Fix(y);
}

void CAM_Set_Point(TaskRecord* camera, int32_t x, int32_t y) {
  if (CameraState* cs = CAM_State(camera)) {
    cs->point_x = x;
    cs->point_y = y;
  }
}

void CAM_Set_Margin(TaskRecord* camera, int32_t margin_x, int32_t margin_y) {
  if (CameraState* cs = CAM_State(camera)) {
    cs->margin_x = margin_x;
    cs->margin_y = margin_y;
  }
}

void CAM_Set_Speed(TaskRecord* camera, int32_t speed, int32_t target_speed, int32_t step) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  if (speed != CAM_KEEP) cs->speed = speed;
  if (target_speed != CAM_KEEP) cs->target_speed = target_speed;
  if (step != CAM_KEEP) {
    const int32_t size = step == INT32_MIN ? INT32_MAX : std::abs(step);
    cs->speed_step = cs->speed < cs->target_speed ? size : -size;
  }
}

void CAM_Get_Target(TaskRecord* camera, int32_t* x, int32_t* y) {
  CameraState* cs = CAM_State(camera);
  if (!cs || !x || !y) return;
  *x = cs->centre_x;
  *y = cs->centre_y;
  Followed a{}, b{};
  switch (cs->follow_mode) {
    case CAM_FOLLOW_POINT:
      *x = cs->point_x;
      *y = cs->point_y;
      return;
    case CAM_FOLLOW_ONE:
    case CAM_FOLLOW_TWO:
      break;
    default:
      return;
  }
  if (!FollowedOf(cs->task1, &a)) {
    cs->follow_mode = CAM_FOLLOW_FIXED;
    return;
  }
  if (cs->follow_mode == CAM_FOLLOW_ONE) {
    *x = a.x;
    *y = Wrap32(int64_t{a.y} - a.h / 2 - a.z);
    return;
  }
  if (!FollowedOf(cs->task2, &b)) {
    cs->follow_mode = CAM_FOLLOW_ONE;
    *x = a.x;
    *y = Wrap32(int64_t{a.y} - a.z);
    return;
  }
  auto limit = [](int32_t d, int32_t margin) {
    if (margin < 0) return 0;
    return std::clamp(d, -margin, margin);
  };
  const int32_t dx = limit(Wrap32((int64_t{b.x} - a.x) >> 1), cs->margin_x);
  const int64_t top1 = int64_t{a.y} - a.z - a.h / 2, top2 = int64_t{b.y} - b.z - b.h / 2;
  const int32_t dy = limit(Wrap32((top2 - top1) / 2), cs->margin_y);
  *x = Wrap32(int64_t{a.x} + dx);
  *y = Wrap32(dy > 0 ? top1 + dy : int64_t{a.y} - a.z + dy);
}

void CAM_Warp(TaskRecord* camera, int32_t x, int32_t y) {
  CameraState* cs = CAM_State(camera);
  DisplaySurface* ring = RingOf(camera);
  if (!cs || !ring) return;
  const ClipTo clip(ring->width, ring->height);
  // Far outside any map the sums below would overflow.
  x = std::clamp(x, -MAP_COORD_LIMIT, MAP_COORD_LIMIT);
  y = std::clamp(y, -MAP_COORD_LIMIT, MAP_COORD_LIMIT);
  int32_t ox = x - cs->half_view_width, oy = y - cs->half_view_height;
  if (const MapArea* a = BattleMap.current_area) {
    if (ox < a->left) ox = a->left;
    if (ox >= a->right - cs->buffer_width) ox = a->right - cs->buffer_width;
    if (oy < a->top) oy = a->top;
    if (oy >= a->bottom - cs->buffer_height) oy = a->bottom - cs->buffer_height;
  }
  cs->buffer_x = ox;
  cs->buffer_y = oy;
  CAM_Set_Center(camera, ox + cs->half_view_width, oy + cs->half_view_height);
  Repaint(cs, ring);
}

int32_t CAM_Destroy(TaskRecord* camera) {
  if (!camera || !camera->data) return 1;
  CameraState* cs = static_cast<CameraState*>(camera->data);
  SPR_Surf_Release(&cs->zoom_surface);
  // A camera the table no longer names (its map was reloaded) leaves the
  // entry of the camera that took its number alone.
  if (IndexOk(cs->index) && gCameraTable[cs->index] == camera) gCameraTable[cs->index] = nullptr;
  return 1;
}

void CAM_Table_Clear() {
  for (TaskRecord*& entry : gCameraTable) entry = nullptr;
}

void CAM_Delete_All() {
  for (TaskRecord*& entry : gCameraTable) {
    TaskRecord* camera = entry;
    entry = nullptr;
    if (camera && camera->live) TASK_Delete(camera);
  }
}

// ---------------------------------------------------------------------------
// Hit-stop and shake

void CAM_Hit_Stop(TaskRecord* camera, int32_t frames, int32_t strength) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  int32_t s = strength >> 1;
  if (s <= 1) s = 2;
  if (frames > cs->hit_stop_frames) cs->hit_stop_frames = frames == INT32_MAX ? frames : frames + 1;
  cs->shake_amplitude = s > cs->shake_amplitude
                            ? s
                            : static_cast<int32_t>(std::min<int64_t>(
                                  int64_t{cs->shake_amplitude} + s / 4, INT32_MAX));
}

void CAM_Hit_Stop_At(int32_t x, int32_t y, int32_t frames, int32_t strength) {
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    TaskRecord* camera = CAM_Get(i);
    CameraState* cs = CAM_State(camera);
    if (cs && ViewContains(cs, x, y)) CAM_Hit_Stop(camera, frames, strength);
  }
}

void CAM_Hit_Stop_Cam_At(TaskRecord* camera, int32_t x, int32_t y, int32_t frames,
                         int32_t strength) {
  CAM_Hit_Stop(camera, frames, strength);
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    TaskRecord* other = CAM_Get(i);
    CameraState* cs = CAM_State(other);
    if (other != camera && cs && ViewContains(cs, x, y)) CAM_Hit_Stop(other, frames, strength);
  }
}

void CAM_Set_Shake_Decay(TaskRecord* camera, int32_t value) {
  if (camera) {
    if (CameraState* cs = CAM_State(camera)) cs->shake_decay = value;
    return;
  }
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    if (CameraState* cs = CAM_State(CAM_Get(i))) cs->shake_decay = value;
  }
}

void CAM_Shake_Stop(TaskRecord* camera) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  cs->hit_stop_frames = cs->hit_stop_counter = 0;
  cs->shake_amplitude = cs->shake_offset = 0;
  cs->shake_steps = 0;
  cs->shake_decay = 1024;
}

int32_t CAM_Get_Stop_State() {
  if (SuperWazaRunning()) return 2;
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    CameraState* cs = CAM_State(CAM_Get(i));
    if (cs && cs->hit_stop_frames > 0) return cs->hit_stop_frames == 1 ? 3 : 1;
  }
  return 0;
}

int32_t CAM_Hit_Stop_Count(TaskRecord* camera) {
  CameraState* cs = CAM_State(camera);
  if (!cs || cs->hit_stop_frames <= 0) return -1;
  if (--cs->hit_stop_frames == 0) {
    cs->hit_stop_counter = 0;
    return 2;
  }
  ++cs->hit_stop_counter;
  return cs->hit_stop_counter % 4 == 0 ? 1 : 0;
}

void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects) {
  int32_t actors = 1, effects = 1;
  if (SuperWazaRunning()) {
    actors = 0;
  } else {
    for (int32_t i = 0; i < CAM_COUNT; ++i) {
      TaskRecord* camera = CAM_Get(i);
      if (!camera) continue;
      const int32_t r = CAM_Hit_Stop_Count(camera);
      if (r == 0) actors = effects = 0;
      if (r == 1) actors = 0;
    }
  }
  if (advance_actors) *advance_actors = actors;
  if (advance_effects) *advance_effects = effects;
}

// ---------------------------------------------------------------------------
// Zoom

void CAM_Set_Zoom(TaskRecord* camera, int32_t start, int32_t target, int32_t speed,
                  int32_t return_speed) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  const int32_t from = start != CAM_KEEP ? ZoomScale(start) : CAM_KEEP;
  const int32_t to = target != CAM_KEEP ? ZoomScale(target) : CAM_KEEP;
  if (start != CAM_KEEP) cs->scale_x = cs->scale_y = from;
  if (target != CAM_KEEP) cs->target_scale_x = cs->target_scale_y = to;
  // Zooming out runs at half the speed asked for, and so does the way back
  // from a zoom in.
  if (speed != CAM_KEEP) {
    if (from < to && speed > 1) speed /= 2;
    cs->zoom_speed_x = cs->zoom_speed_y = speed;
  }
  if (return_speed != CAM_KEEP) {
    if (to < 256 && return_speed > 1) return_speed /= 2;
    cs->return_speed_x = cs->return_speed_y = return_speed;
  }
  int32_t v = cs->zoom_speed_x;
  if ((cs->scale_x < cs->target_scale_x && v < 0) || (cs->scale_x > cs->target_scale_x && v > 0)) {
    v = v == INT32_MIN ? INT32_MAX : -v;
  }
  cs->zoom_speed_x = cs->zoom_speed_y = v;
  ZoomedSize(cs);
}

void CAM_Zoom_Step(TaskRecord* camera) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  ZoomAxis(&cs->scale_x, &cs->zoom_speed_x, &cs->target_scale_x, cs->base_scale_x,
           cs->return_speed_x);
  ZoomAxis(&cs->scale_y, &cs->zoom_speed_y, &cs->target_scale_y, cs->base_scale_y,
           cs->return_speed_y);
  ZoomedSize(cs);
}

// ---------------------------------------------------------------------------
// The frame

int32_t CAM_Step(TaskRecord* camera, int32_t) {
  if (CameraState* cs = CAM_State(camera)) {
    CAM_Shake_Step(camera);
    CAM_Follow_Step(camera, cs->shake_offset);
  }
  return camera->live_next;
}

void CAM_Shake_Step(TaskRecord* camera) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  // The words may come back from a saved battle as they were stored, so
  // the sums are taken wide.
  const int64_t amplitude = cs->shake_amplitude;
  // The sign alternates from the shake's own first step, upward first, and
  // not with the program's frame counter: a replay's fight starts at another
  // frame of the program than the fight recorded, and the shaken view decides
  // which cameras a hit-stop reaches.
  cs->shake_steps = amplitude == 0 ? 0 : cs->shake_steps + 1;
  cs->shake_offset = Wrap32((cs->shake_steps & 1) ? amplitude : -amplitude);
  if (cs->shake_decay == 0) return;
  cs->shake_decay = static_cast<int32_t>(std::max<int64_t>(int64_t{cs->shake_decay} - 32, 1024));
  const int64_t loss = std::max<int64_t>(amplitude / (cs->shake_decay / 256), 1);
  cs->shake_amplitude = static_cast<int32_t>(std::max<int64_t>(amplitude - loss, 0));
}

void CAM_Follow_Step(TaskRecord* camera, int32_t shake) {
  CameraState* cs = CAM_State(camera);
  if (!cs) return;
  const int32_t ox = cs->centre_x, oy = cs->centre_y;
  int32_t tx = ox, ty = oy;
  CAM_Get_Target(camera, &tx, &ty);
  const int32_t angle = AngleBetween(ox, oy, tx, ty);
  if (cs->speed == CAM_SPEED_JUMP) {
    CAM_Set_Center(camera, tx, ty);
  } else {
    // The centre moves at this frame's speed, before the ramp changes it.
    if (ox != tx) {
      cs->centre_fx = Wrap32(int64_t{cs->centre_fx} + int64_t{CosDeg(angle)} * cs->speed);
      cs->centre_x = cs->centre_fx >> 16;
      if (Passed(ox, cs->centre_x, tx)) {
        cs->centre_x = tx;
        cs->centre_fx = Fix(tx);
      }
    }
    if (oy != ty) {
      cs->centre_fy = Wrap32(int64_t{cs->centre_fy} + int64_t{SinDeg(angle)} * cs->speed);
      cs->centre_y = cs->centre_fy >> 16;
      if (Passed(oy, cs->centre_y, ty)) {
        cs->centre_y = ty;
        cs->centre_fy = Fix(ty);
      }
    }
    if (cs->speed != cs->target_speed) {
      const int32_t before = cs->speed;
      cs->speed = Wrap32(int64_t{cs->speed} + cs->speed_step);
      if (Passed(before, cs->speed, cs->target_speed)) cs->speed = cs->target_speed;
    }
  }
  ClampCentre(cs, true);
  ClampCentre(cs, false);
  cs->centre_fy = Wrap32(int64_t{cs->centre_fy} + int64_t{shake} * 65536);
  cs->centre_y = cs->centre_fy >> 16;
  ClampCentre(cs, false);

  int32_t sx = Wrap32(int64_t{cs->centre_x} - ox), sy = Wrap32(int64_t{cs->centre_y} - oy);
  if (const MapArea* a = BattleMap.current_area) {
    const bool unit = cs->scale_x == 256 && cs->scale_y == 256;
    const int32_t bx = unit ? cs->half_view_width : cs->half_buffer_width;
    const int32_t by = unit ? cs->half_view_height : cs->half_buffer_height;
    sx = BandScroll(ox, cs->centre_x, a->left + bx, a->right - bx);
    sy = BandScroll(oy, cs->centre_y, a->top + by, a->bottom - by);
  }
  ScrollCamera(camera, sx, sy);
}

void ScrollCamera(TaskRecord* camera, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  CameraState* cs = CAM_State(camera);
  DisplaySurface* ring = RingOf(camera);
  if (!cs || !ring) return;
  const ClipTo clip(ring->width, ring->height);
  // A move past the whole buffer brings every cell in anew: painting the
  // ring once gives the same view as the sub-steps, in far fewer copies.
  // Far outside any map the origin stops, so that its sums stay in range.
  const int64_t to_x = int64_t{cs->buffer_x} + dx, to_y = int64_t{cs->buffer_y} + dy;
  if (std::abs(int64_t{dx}) >= cs->buffer_width || std::abs(int64_t{dy}) >= cs->buffer_height ||
      std::abs(to_x) > MAP_COORD_LIMIT || std::abs(to_y) > MAP_COORD_LIMIT) {
    cs->buffer_x =
        static_cast<int32_t>(std::clamp<int64_t>(to_x, -MAP_COORD_LIMIT, MAP_COORD_LIMIT));
    cs->buffer_y =
        static_cast<int32_t>(std::clamp<int64_t>(to_y, -MAP_COORD_LIMIT, MAP_COORD_LIMIT));
    Repaint(cs, ring);
    return;
  }
  const int32_t nx = std::abs(dx) / 15, ny = std::abs(dy) / 15;
  const int32_t step_x = dx < 0 ? -15 : 15, step_y = dy < 0 ? -15 : 15;
  for (int32_t i = 0; i <= std::max(nx, ny); ++i) {
    const int32_t sx = i < nx ? step_x : i == nx ? dx - nx * step_x : 0;
    const int32_t sy = i < ny ? step_y : i == ny ? dy - ny * step_y : 0;
    ScrollStep(cs, ring, sx, sy);
  }
}

void CAM_Ring_Draw(TaskRecord* camera, DisplaySurface* surface, int32_t x, int32_t y,
                   int32_t keyed) {
  CameraState* cs = CAM_State(camera);
  DisplaySurface* ring = RingOf(camera);
  if (!cs || !ring || !surface) return;
  const int32_t width = MAP_CELL * RingCells(cs->buffer_width);
  const int32_t height = MAP_CELL * RingCells(cs->buffer_height);
  const int32_t bw = cs->buffer_width, bh = cs->buffer_height;
  const int32_t rx = cs->ring_x, ry = cs->ring_y;
  // The buffer as four pieces of the wrapped ring: from the origin to the
  // ring's right and bottom edges, then what wraps from its left and top.
  const int32_t w1 = std::min(bw, width - rx), h1 = std::min(bh, height - ry);
  const Rect main{rx, ry, rx + w1, ry + h1};
  BltClipped(surface, x, y, ring, &main, keyed);
  if (w1 < bw) {
    const Rect left{0, ry, bw - w1, ry + h1};
    BltClipped(surface, x + w1, y, ring, &left, keyed);
  }
  if (h1 < bh) {
    const Rect top{rx, 0, rx + w1, bh - h1};
    BltClipped(surface, x, y + h1, ring, &top, keyed);
  }
  if (w1 < bw && h1 < bh) {
    const Rect corner{0, 0, bw - w1, bh - h1};
    BltClipped(surface, x + w1, y + h1, ring, &corner, keyed);
  }
  CAM_Debug_Attr_Draw(cs, surface, x, y);
}

void CAM_Ring_Sprite_Draw(int32_t index) {
  const SpriteInstance* sp = SPR_Get(index);
  TaskRecord* camera = sp ? TASK_Get(sp->owner) : nullptr;
  const CameraState* cs = CAM_State(camera);
  if (!cs || !RenderTarget) return;
  int32_t x = DrawOffset.x, y = DrawOffset.y;
  // A zoomed view is drawn into the zoom surface from its view's top-left.
  if (cs->scale_x != 256 || cs->scale_y != 256) {
    x -= cs->view_left - cs->buffer_x;
    y -= cs->view_top - cs->buffer_y;
  }
  CAM_Ring_Draw(camera, *RenderTarget, x, y, 1);
}
