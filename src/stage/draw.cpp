/*
 * Builds and presents a frame from the rows of one root task, which run in order from the zoom
 * check to the present. The live tasks' sprites are sorted into lists of instance indices; the
 * scene list is then drawn through the cameras in turn and the front list goes over the result.
 * Drawing code finds its surface through RenderTarget, which is pointed at a zoom or capture
 * surface for a while and must be put back afterwards. A capture runs the same root task again
 * with some rows idled, and gCapturing keeps that second run from advancing the zoom and flash
 * counters. The control functions do nothing while there is no live root.
 */
#include "stage/draw.h"

#include <algorithm>

#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/debug_view.h"
#include "stage/evr.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"

TaskRecord* RenderRootTask = nullptr;
DrawHookTable DrawHooks = {};

namespace {

// Readers stop at the first negative entry, so a -1 in entry 0 alone makes the list empty before
// its first sort.
int16_t gSceneList[DRAW_LIST_MAX + 1] = {-1};
int16_t gFrontList[DRAW_LIST_MAX + 1] = {-1};

// Where RenderTarget points while a camera draws into its zoom surface or a
// capture is drawn.
DisplaySurface* gZoomTarget = nullptr;
// SPR_Set_Target is given the address of this pointer, not the surface, so the variable has to
// outlive the call that sets it.
DisplaySurface* gCaptureTarget = nullptr;

// Set while DRAW_Scene_Render runs the root a second time in a frame: that
// pass neither steps the zoom nor counts the flashes down again.
bool gCapturing = false;
// Flashes are counted down in every camera's pass, but not again by the
// capture's redraw of the same frame.
bool gExpireFlashes = false;

// Gives null for a root that is no longer live even if RenderRootTask still points to it, so
// callers test this result and not the task pointer.
RenderRoot* Root() {
  TaskRecord* t = RenderRootTask;
  return t && t->live && t->data ? static_cast<RenderRoot*>(t->data) : nullptr;
}

bool PictureSlotOk(int32_t slot) {
  return slot >= 0 && slot < DRAW_PICTURE_COUNT;
}

// RenderTarget points to a pointer, so either level can be null; drawing code tests the result
// once and skips its work.
DisplaySurface* Target() {
  return RenderTarget ? *RenderTarget : nullptr;
}

uint32_t SwitchColor(int32_t n) {
  return DebugSwitchColor(n);
}

// The category is not checked: the cast holds only if the caller passes a camera task.
CameraState* CameraOf(TaskRecord* camera) {
  return camera && camera->data ? static_cast<CameraState*>(camera->data) : nullptr;
}

// A sprite can be listed or animated without a live owner; callers then treat it as having no
// shadow and no category.
TaskRecord* LiveOwner(const SpriteInstance* sp) {
  TaskRecord* t = TASK_Get(sp->owner);
  return t && t->live ? t : nullptr;
}

// The second bound protects the images array itself, should image_count be larger than the array.
// Callers skip a part that gives null and go on with the next.
DisplaySurface* PartSurface(int32_t set, const SpritePart& part) {
  const SpriteSet* s = SPR_Set_Get(set);
  if (!s || part.image >= s->image_count || part.image >= SPRITE_SET_MAX_IMAGES) return nullptr;
  return SPR_Surf_Get(s->images[part.image]);
}

// The instance a task shows in the lists: the second while it exists.
SpriteInstance* ListedInstance(TaskRecord* task, int32_t* index) {
  if (!task->sprite) return nullptr;
  int32_t i = task->sprite->instance2;
  SpriteInstance* sp = SPR_Get(i);
  if (!sp) {
    i = task->sprite->instance;
    sp = SPR_Get(i);
  }
  *index = i;
  // The index is written even when the instance is null, and not at all for a task without sprite
  // data, so only the returned pointer tells whether there is something to list.
  return sp;
}

// Walks the live tasks in order and inserts each listed instance whose
// priority passes `take`, moving it forward while `ahead` holds against the
// entry before it (so equal keys keep walk order).
template <typename Take, typename Ahead>
int32_t BuildList(int16_t* list, Take take, Ahead ahead) {
  // An insertion sort done during the walk. When the list is full the walk ends, and the tasks
  // after that point are left out of the frame.
  int32_t count = 0;
  for (int32_t n = TASK_Live_Head(); n >= 0 && count < DRAW_LIST_MAX;) {
    TaskRecord* task = TASK_Get(n);
    if (!task) break;
    // Read before the tests below, so that a skipped task still moves the walk on.
    n = task->live_next;
    int32_t index = -1;
    SpriteInstance* sp = ListedInstance(task, &index);
    if (!sp || !sp->visible || !take(sp->priority)) continue;
    int32_t pos = count++;
    // The entries already in the list came from non-null instances in this same walk, so the
    // dereference needs no test of its own.
    while (pos > 0 && ahead(*sp, *SPR_Get(list[pos - 1]))) {
      list[pos] = list[pos - 1];
      --pos;
    }
    list[pos] = static_cast<int16_t>(index);
  }
  // The walk stops at DRAW_LIST_MAX entries, so the terminator lands at worst in the one extra
  // element of the array.
  list[count] = -1;
  return count;
}

// Here x and y are the sprite's ground position on the target, without its height; boxes that
// follow the height are lifted below.
void DebugBoxes(DisplaySurface* target, int32_t index, int32_t x, int32_t y) {
  SpriteInstance* sp = SPR_Get(index);
  if (!sp) return;
  // Draws from the game's generator: in debug mode with switch 8 on the
  // random sequence differs from a normal run.
  uint32_t colour = static_cast<uint32_t>(GameRand());
  DrawRectOutline(target, x - 2, y - 2, x + 3, y + 3, colour);
  TaskRecord* owner = LiveOwner(sp);
  if (owner && owner->category == TASK_CAT_MEKA && owner->sprite) {
    const TaskBodyBox& b = owner->sprite->body[0];
    DrawRectOutline(target, x + b.x, y + b.y, x + b.x + b.width, y + b.y + b.height,
                    PackScreenColor(255, 255, 255));
  }
  for (int32_t box = 1; box < SPRITE_BOX_COUNT; ++box) {
    if (box == 13) continue;
    Rect r;
    // Boxes that are missing, empty or inverted are passed over.
    if (!SPR_Get_Box(index, box, &r) || r.right <= r.left || r.bottom <= r.top) continue;
    // These boxes rise with the sprite while the others stay at ground level: with y 200 and z 40
    // a raised box is placed from 160.
    bool raised = (box >= 5 && box <= 8) || box == 14 || box == 15;
    int32_t oy = raised ? y - sp->z : y;
    // The colour depends only on the box number, so a box looks the same on all sprites: box 1
    // gives 97, 181, 215 and box 3, after the masks, 35, 31, 5.
    uint32_t c =
        PackScreenColor((box * 97) & 0xFF, (box * 53 + 128) & 0xFF, (box * 151 + 64) & 0xFF);
    DrawRectOutline(target, x + r.left, oy + r.top, x + r.right, oy + r.bottom, c);
  }
}

// Outlines body box 0 of the task in the camera's first link. The camera must not be null;
// DRAW_Battle_Scene calls this only for a camera with data that is drawn without the zoom surface.
void DebugTarget(DisplaySurface* target, TaskRecord* camera) {
  if (!DebugSwitchOn(DBG_SW_MAP_GRID)) return;
  const CameraState* cs = CameraOf(camera);
  TaskRecord* parent = camera->links[0];
  if (!cs || !parent || !parent->live || !parent->sprite) return;
  SpriteInstance* sp = SPR_Get(parent->sprite->instance);
  if (!sp) return;
  const TaskBodyBox& b = parent->sprite->body[0];
  int32_t x = sp->x - cs->view_left + b.x, y = sp->y - cs->view_top + b.y;
  DrawRectOutline(target, x, y, x + b.width, y + b.height, PackScreenColor(255, 255, 0));
}

// Draws the frame's parts as silhouettes at the ground position. The height z is left out on
// purpose of the position, so the shadow stays on the ground while the sprite rises.
void ShadowFrame(TaskRecord* camera, int32_t index, bool flatten) {
  const CameraState* cs = CameraOf(camera);
  SpriteInstance* sp = SPR_Get(index);
  DisplaySurface* target = Target();
  const SpriteFrame* frame = sp ? SPR_Set_Frame(sp->set, sp->frame + sp->frame_offset) : nullptr;
  if (!cs || !frame || !target) return;
  // Mirror bits combine by exclusive or: a frame stored mirrored and an instance that mirrors it
  // again cancel out.
  uint32_t m = (frame->mirror ^ static_cast<uint32_t>(sp->draw_mode)) & 3;
  // Flattening halves the vertical scale with a ceiling of 127. At scale 256 the half is 128 and
  // becomes 127, so a part with top -64 and height 64 starts at -31 and is 31 high.
  int32_t sy = flatten ? std::min(sp->scale_y / 2, 127) : sp->scale_y;
  for (const SpritePart& part : frame->parts) {
    DisplaySurface* surface = PartSurface(sp->set, part);
    if (!surface) continue;
    Rect d = MirrorRect(part.dst, m);
    int32_t pw = part.dst.right - part.dst.left, ph = part.dst.bottom - part.dst.top;
    int32_t left = sp->x + DrawOffset.x + d.left * sp->scale_x / 256 - cs->view_left;
    int32_t top = sp->y + DrawOffset.y + d.top * sy / 256 - cs->view_top;
    Rect out{left, top, left + pw * sp->scale_x / 256, top + ph * sy / 256};
    BltSilhouetteHalfStretched(target, &out, surface, &part.src, 0, static_cast<int32_t>(m));
    // Passes on the rectangle just covered together with the ground y, not the lifted one, because
    // depth against the map is a matter of where the sprite stands.
    Map_Obj_Draw_Front(camera, LiveOwner(sp), out.left, out.top, sp->y, out.right - out.left,
                       out.bottom - out.top);
  }
}

void ShadowImage(TaskRecord* camera, int32_t index, bool flatten) {
  const CameraState* cs = CameraOf(camera);
  SpriteInstance* sp = SPR_Get(index);
  DisplaySurface* target = Target();
  DisplaySurface* surface = sp ? SPR_Surf_Get(sp->surface_slot) : nullptr;
  if (!cs || !surface || !target) return;
  int32_t left = sp->x + DrawOffset.x - cs->view_left;
  int32_t base = sp->y + DrawOffset.y - cs->view_top;
  // Flattened, the shadow fills the lower half of the image's own height; otherwise it lies a full
  // height below. With base 100 and height 40 that is 120 to 140, or 140 to 180.
  int32_t top = flatten ? base + sp->height / 2 : base + sp->height;
  int32_t bottom = flatten ? base + sp->height : base + 2 * sp->height;
  Rect out{left, top, left + sp->width, bottom};
  // A mirrored image casts a mirrored shadow in the same place.
  BltSilhouetteHalfStretched(target, &out, surface, &sp->src, 0, sp->draw_mode & 3);
  Map_Obj_Draw_Front(camera, LiveOwner(sp), out.left, out.top, sp->y, out.right - out.left,
                     out.bottom - out.top);
}

// Draws one frame instance part by part. Visibility is tested again here because the list may have
// been built before the instance was hidden.
void SceneFrame(TaskRecord* camera, int32_t index) {
  const CameraState* cs = CameraOf(camera);
  SpriteInstance* sp = SPR_Get(index);
  DisplaySurface* target = Target();
  if (!cs || !sp || !sp->visible || !target) return;
  const SpriteFrame* frame = SPR_Set_Frame(sp->set, sp->frame + sp->frame_offset);
  if (!frame) return;
  TaskRecord* owner = LiveOwner(sp);
  // Shadows go first so that the parts drawn afterwards cover them.
  if (owner && owner->sprite) {
    if (owner->sprite->shadow_mode == 1) ShadowFrame(camera, index, true);
    if (owner->sprite->shadow_mode == 2) ShadowFrame(camera, index, false);
  }
  uint32_t word = static_cast<uint32_t>(sp->draw_mode);
  uint32_t frame_mirror = frame->mirror & 3;
  // This mirror places the parts inside the frame; the word passed to the blit is worked out
  // separately for each part, since a part can carry mirror bits of its own.
  uint32_t m = (frame->mirror ^ word) & 3;
  int32_t base_x = sp->x - cs->view_left + DrawOffset.x;
  int32_t base_y = sp->y - sp->z - cs->view_top + DrawOffset.y;
  int32_t s = sp->scale_y;
  for (const SpritePart& part : frame->parts) {
    DisplaySurface* surface = PartSurface(sp->set, part);
    if (!surface) continue;
    Rect d = MirrorRect(part.dst, m);
    // Below 4 the instance's word holds only mirror bits, and the part's flags go through whole.
    // From 4 up the instance's mode wins and only the two mirror bits are folded in: word 0x12
    // with part flags 5 and frame mirror 1 stays 0x12, as (5 ^ 1) & 3 is 0.
    uint32_t part_word = word < 4 ? ((word & 3) ^ frame_mirror ^ part.flags)
                                  : (word ^ ((part.flags ^ frame->mirror) & 3));
    int32_t pw = part.dst.right - part.dst.left, ph = part.dst.bottom - part.dst.top;
    int32_t sw = part.src.right - part.src.left, sh = part.src.bottom - part.src.top;
    Rect src = part.src;
    bool cut = false;
    // Cut at the ground line: nothing of the part below z shows.
    if (sp->ground_clip && s > 0) {
      // Edges are measured downwards from the lifted anchor, so the ground lies z below it. With z
      // 10 and scale 256, a part from -20 to 30 has 20 pixels under the ground.
      int32_t top = d.top * s / 256, bottom = d.bottom * s / 256;
      // A part that starts at or below the ground line has nothing left to show.
      if (sp->z - top < 1) continue;
      if (bottom > sp->z) {
        // Turns the hidden target pixels back into source rows: 20 pixels at scale 128 are 40
        // rows. The test for s above 0 keeps this division defined.
        src.bottom -= (bottom - sp->z) * 256 / s;
        if (src.bottom <= src.top) continue;
        cut = true;
      }
    }
    Rect out;
    // The plain blit is used only at scale 256 with equal source and target sizes. The sizes were
    // taken before the ground cut, so a cut part still qualifies.
    if (sp->scale_x == 256 && sp->scale_y == 256 && pw == sw && ph == sh) {
      SPR_Blt_Mode(target, base_x + d.left, base_y + d.top, surface, &src, sp->level1, sp->level2,
                   part_word);
      // The height comes from the cut source, so the map objects and the outline get only what was
      // drawn.
      out = Rect{base_x + d.left, base_y + d.top, base_x + d.left + pw,
                 base_y + d.top + (src.bottom - src.top)};
    } else {
      // The shift rounds negative values down while the division in the ground cut rounds towards
      // zero: -3 at scale 128 gives -2 here and -1 there.
      int32_t left = sp->scale_x == 256 ? d.left : (d.left * sp->scale_x) >> 8;
      int32_t top = sp->scale_y == 256 ? d.top : (d.top * sp->scale_y) >> 8;
      int32_t w = (pw * sp->scale_x) >> 8, h = (ph * sp->scale_y) >> 8;
      out = Rect{base_x + left, base_y + top, base_x + left + w, base_y + top + h};
      // Moves the part by half the size difference so that it grows or shrinks about its middle: a
      // source 40 wide drawn 80 wide moves 20 to the left.
      if (sp->centring) RectOffset(&out, (sw - w) / 2, (sh - h) / 2);
      // base_y already has z taken off, so adding z gives the ground line. This has to follow the
      // centring, which can move the bottom edge.
      if (cut) out.bottom = std::min(out.bottom, base_y + sp->z);
      SPR_Blt_Mode_Stretch(target, &out, surface, &src, sp->level1, sp->level2, part_word);
    }
    Map_Obj_Draw_Front(camera, owner, out.left, out.top, sp->y, out.right - out.left,
                       out.bottom - out.top);
    if (DebugSwitchOn(DBG_SW_SPRITE_OUTLINES)) {
      DrawRectOutline(target, out.left, out.top, out.right, out.bottom,
                      SwitchColor(DBG_SW_SPRITE_OUTLINES));
    }
  }
  // The position on the ground, without z: the height line runs from here up to the lifted anchor.
  int32_t gx = sp->x - cs->view_left, gy = sp->y - cs->view_top;
  if (DebugSwitchOn(DBG_SW_ANCHOR_CIRCLES))
    DrawCircle(target, gx, gy, 2, SwitchColor(DBG_SW_ANCHOR_CIRCLES));
  if (DebugSwitchOn(DBG_SW_HEIGHT_LINES))
    DrawLine(target, gx, gy - sp->z, gx, gy, SwitchColor(DBG_SW_HEIGHT_LINES));
  if (DebugSwitchOn(DBG_SW_BOXES)) DebugBoxes(target, index, gx, gy);
}

// Draws one image instance. Unlike a frame it has no parts: x and y - z give its top left corner,
// and its draw word goes to the blit unchanged.
void SceneImage(TaskRecord* camera, int32_t index) {
  const CameraState* cs = CameraOf(camera);
  SpriteInstance* sp = SPR_Get(index);
  DisplaySurface* target = Target();
  if (!cs || !sp || !sp->visible || !target) return;
  DisplaySurface* surface = SPR_Surf_Get(sp->surface_slot);
  if (!surface) return;
  TaskRecord* owner = LiveOwner(sp);
  if (owner && owner->sprite) {
    if (owner->sprite->shadow_mode == 1) ShadowImage(camera, index, true);
    if (owner->sprite->shadow_mode == 2) ShadowImage(camera, index, false);
  }
  uint32_t word = static_cast<uint32_t>(sp->draw_mode);
  int32_t sw = sp->src.right - sp->src.left, sh = sp->src.bottom - sp->src.top;
  int32_t left = sp->x + DrawOffset.x - cs->view_left;
  int32_t top = sp->y - sp->z + DrawOffset.y - cs->view_top;
  Rect out;
  // Scale 256 alone is not enough for the plain blit: an instance whose width or height differs
  // from its source rectangle must be stretched.
  if (sp->scale_x == 256 && sp->scale_y == 256 && sp->width == sw && sp->height == sh) {
    out = Rect{left, top, left + sw, top + sh};
    SPR_Blt_Mode(target, left, top, surface, &sp->src, sp->level1, sp->level2, word);
  } else {
    out =
        Rect{left, top, left + sp->width * sp->scale_x / 256, top + sp->height * sp->scale_y / 256};
    SPR_Blt_Mode_Stretch(target, &out, surface, &sp->src, sp->level1, sp->level2, word);
  }
  Map_Obj_Draw_Front(camera, owner, out.left, out.top, sp->y, out.right - out.left,
                     out.bottom - out.top);
  if (DebugSwitchOn(DBG_SW_SPRITE_OUTLINES)) {
    DrawRectOutline(target, out.left, out.top, out.right, out.bottom,
                    SwitchColor(DBG_SW_SPRITE_OUTLINES));
  }
  if (DebugSwitchOn(DBG_SW_HEIGHT_LINES))
    DrawLine(target, left, top, left, top + sp->z, SwitchColor(DBG_SW_HEIGHT_LINES));
}

}  // namespace

// ---------------------------------------------------------------------------
// The root

TaskRecord* DRAW_Create() {
  TaskRecord* task =
      TASK_Create(TASK_CAT_DRAW, TASK_GROUP_SYSTEM, static_cast<int32_t>(sizeof(RenderRoot)));
  if (!task) return nullptr;
  TASK_Spr_Create(task);
  task->layer = 0;
  task->on_destroy = DRAW_Destroy;
  RenderRoot* root = static_cast<RenderRoot*>(task->data);
  // Surface slot 0 counts as used, since the tests are for 0 and above, so an empty picture has to
  // be marked with -1.
  for (RenderPicture& p : root->pictures) p = RenderPicture{-1, 0, 0};
  root->back_picture = 0;
  root->capture_slot = -1;
  root->prev_back_picture = -1;
  // The rows start on their drawing step (start-up puts them there).
  root->row_steps[0] = root->row_steps[1] = 1;
  RenderRootTask = task;
  return task;
}

TaskRecord* DRAW_Create_Root() {
  TaskRecord* root = DRAW_Create();
  if (!root) return nullptr;
  // Indexed by the DRAW_ROW_ values. The order decides what covers what, and present has to come
  // last.
  static const TaskFunc kRows[6] = {DRAW_Zoom_Step,   DRAW_Clear,         DRAW_Battle_Scene,
                                    DRAW_Adv_Overlay, DRAW_Front_Sprites, DRAW_Present};
  for (int32_t row = 0; row < 6; ++row) {
    TASK_Exec_Create(root, row);
    // Step 0 of each row does nothing, so changing a row to step 0 is how it is switched off
    // without removing it.
    TASK_Func_Set(root, row, 0, TASK_Func_Nop, nullptr);
    TASK_Func_Set(root, row, 1, kRows[row], nullptr);
    if (row == DRAW_ROW_BACK) TASK_Func_Set(root, row, 2, DRAW_Back_Image, nullptr);
    TASK_Func_Change(root, row, 1);
  }
  return root;
}

int32_t DRAW_Destroy(TaskRecord* task) {
  // Any task other than the current root leaves the pictures alone, and a second call finds
  // RenderRootTask null and frees nothing twice.
  if (task && task == RenderRootTask && task->data) {
    // The task is no longer live here, so the slots are freed directly.
    RenderRoot* root = static_cast<RenderRoot*>(task->data);
    for (RenderPicture& p : root->pictures) {
      if (p.surface >= 0) SPR_Surf_Release(&p.surface);
      p = RenderPicture{-1, 0, 0};
    }
    root->capture_slot = -1;
    RenderRootTask = nullptr;
  }
  return 1;
}

int32_t DRAW_Zoom_Step(TaskRecord* task, int32_t) {
  if (FrameSkipCount != 0) {
    // DRAW_Battle_Scene normally steps the zoom, but it does not run in a skipped frame. Stepping
    // here keeps the zoom's pace the same whether frames are drawn or not.
    if (TaskRunMask & TASK_GROUP_BATTLE) {
      for (int32_t i = 0; i < CAM_COUNT; ++i) {
        if (TaskRecord* cam = CAM_Get(i)) CAM_Zoom_Step(cam);
      }
    }
    // Rows 1-5 stay out of this pass: nothing is drawn or presented.
    task->stop_rows = 1;
  }
  return task->live_next;
}

int32_t DRAW_Clear(TaskRecord* task, int32_t) {
  if (DisplaySurface* target = Target()) FillSurfaceRect(target, nullptr, 1);
  return task->live_next;
}

// As a step of the same row this replaces DRAW_Clear, so without a usable picture the target keeps
// its earlier contents.
int32_t DRAW_Back_Image(TaskRecord* task, int32_t) {
  RenderRoot* root = static_cast<RenderRoot*>(task->data);
  DisplaySurface* target = Target();
  if (root && target && PictureSlotOk(root->back_picture)) {
    if (DisplaySurface* pic = SPR_Surf_Get(root->pictures[root->back_picture].surface)) {
      BltClipped(target, 0, 0, pic, nullptr, 0);
    }
  }
  return task->live_next;
}

// Draws the sorted scene through each camera that has data. Clip rectangle and draw offset change
// from camera to camera and are set back at the end, since the front sprites are drawn next in
// screen coordinates.
int32_t DRAW_Battle_Scene(TaskRecord* task, int32_t) {
  const Rect saved_clip = ScreenClipRect;
  const RenderRoot* root = static_cast<RenderRoot*>(task->data);
  // One sort serves all cameras, as the order does not depend on the view.
  DRAW_Scene_Sort(gSceneList);
  gExpireFlashes = !gCapturing;
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    TaskRecord* cam = CAM_Get(i);
    CameraState* cs = CameraOf(cam);
    if (!cs) continue;
    DisplaySurface* target = Target();
    // A nonzero speed counts as zoomed even at scale 256, so a zoom that is starting or passing
    // through that scale keeps using the zoom surface.
    bool zoomed =
        cs->scale_x != 256 || cs->scale_y != 256 || cs->zoom_speed_x != 0 || cs->zoom_speed_y != 0;
    if (zoomed) {
      // The view is centred on the camera: centre_x 1000 with a zoomed width of 800 gives 600. It
      // must be set before anything is drawn, because sprites and back windows are placed relative
      // to it.
      cs->view_left = cs->centre_x - (cs->zoomed_width >> 1);
      cs->view_top = cs->centre_y - (cs->zoomed_height >> 1);
      DisplaySurface* zoom = SPR_Surf_Get(cs->zoom_surface);
      if (zoom && target) {
        DisplaySurface** saved_target = RenderTarget;
        gZoomTarget = zoom;
        SPR_Set_Target(&gZoomTarget);
        SPR_Set_Offset(0, 0);
        SetScreenClipRect(0, 0, cs->zoomed_width, cs->zoomed_height);
        if (!SuperWazaRunning()) {
          Map_Obj_Visible_Build(cam);
          // In the zoom surface the view starts at (0, 0), whatever the
          // camera's place on the screen.
          DRAW_Back_Windows(root, cs, 0, 0);
        }
        DRAW_Scene_List(cam, gSceneList);
        // The target goes back before the stretch, and the clip returns to screen coordinates;
        // until here both referred to the zoom surface.
        SPR_Set_Target(saved_target);
        SetScreenClipRect(cs->screen_x, cs->screen_y, cs->buffer_width, cs->buffer_height);
        Rect dst{cs->screen_x, cs->screen_y, cs->screen_x + cs->view_width,
                 cs->screen_y + cs->view_height};
        // The whole zoomed area is fitted into the view: a larger area makes the scene look
        // smaller, and a smaller one makes it look larger.
        Rect src{0, 0, cs->zoomed_width, cs->zoomed_height};
        BltStretched(target, &dst, zoom, &src, 0, 1);
      }
    } else {
      cs->view_left = cs->centre_x - cs->half_view_width;
      cs->view_top = cs->centre_y - cs->half_view_height;
      SPR_Set_Offset(cs->screen_x, cs->screen_y);
      SetScreenClipRect(cs->screen_x, cs->screen_y, cs->view_width, cs->view_height);
      Map_Obj_Visible_Build(cam);
      DRAW_Back_Windows(root, cs, cs->screen_x, cs->screen_y);
      DRAW_Scene_List(cam, gSceneList);
      if (target) DebugTarget(target, cam);
    }
    // A capture redraws the frame already stepped: the zoom moves once.
    if ((TaskRunMask & TASK_GROUP_BATTLE) && !gCapturing) CAM_Zoom_Step(cam);
  }
  // Outside this row the flag is off, so a direct call of DRAW_Scene_List does not count flashes
  // down.
  gExpireFlashes = false;
  SPR_Set_Offset(0, 0);
  ScreenClipRect = saved_clip;
  return task->live_next;
}

int32_t DRAW_Adv_Overlay(TaskRecord* task, int32_t) {
  if (DrawHooks.adv_overlay) DrawHooks.adv_overlay();
  return task->live_next;
}

int32_t DRAW_Front_Sprites(TaskRecord* task, int32_t) {
  DRAW_Front_Sort(gFrontList);
  SPR_Draw_List(gFrontList);
  return task->live_next;
}

int32_t DRAW_Present(TaskRecord* task, int32_t) {
  if (DisplaySurface* target = Target()) {
    EVR_Debug_Draw(target);
    DebugDrawLinks(target);
  }
  // Runs even without a target; only the debug drawing depends on one.
  PresentFrame();
  return task->live_next;
}

// ---------------------------------------------------------------------------
// Control

void DRAW_Scene_Set(int32_t flag) {
  TaskRecord* task = RenderRootTask;
  RenderRoot* root = Root();
  if (!root) return;
  for (int32_t r = 0; r < 2; ++r) {
    // A nonzero flag means step 1 on both rows, so this never selects the back picture, which is
    // step 2 of row 1.
    TASK_Func_Change(task, DRAW_ROW_BACK + r, flag ? 1 : 0);
    if (TaskExec* exec = task->rows[DRAW_ROW_BACK + r]) root->row_steps[r] = exec->current;
  }
}

void DRAW_Scene_Show(int32_t flag) {
  TaskRecord* task = RenderRootTask;
  RenderRoot* root = Root();
  if (!root) return;
  for (int32_t r = 0; r < 2; ++r) {
    // The remembered steps are only read here, so hiding twice in a row does not lose them.
    TASK_Func_Change(task, DRAW_ROW_BACK + r, flag ? root->row_steps[r] : 0);
  }
}

void DRAW_Set_Back_Image(int32_t slot) {
  RenderRoot* root = Root();
  if (!root || slot >= DRAW_PICTURE_COUNT) return;
  root->prev_back_picture = root->back_picture;
  root->back_picture = slot;
}

int32_t DRAW_Image_Load(int32_t slot, const char* path) {
  RenderRoot* root = Root();
  if (!root || !PictureSlotOk(slot) || !path || root->pictures[slot].surface >= 0) return 0;
  int32_t surface = SPR_Surf_Load(path, 0);
  int32_t w = 0, h = 0;
  if (surface < 0 || !SPR_Surf_Size(surface, &w, &h)) return 0;
  root->pictures[slot] = RenderPicture{surface, w, h};
  return 1;
}

void DRAW_Image_Free(int32_t slot) {
  RenderRoot* root = Root();
  if (!root || !PictureSlotOk(slot)) return;
  RenderPicture& p = root->pictures[slot];
  if (p.surface >= 0) SPR_Surf_Release(&p.surface);
  p = RenderPicture{-1, 0, 0};
  // Without this, a picture loaded into the slot later would be copied by DRAW_Capture_Put as if
  // it were the capture.
  if (root->capture_slot == slot) root->capture_slot = -1;
}

int32_t DRAW_Capture(int32_t slot) {
  RenderRoot* root = Root();
  if (!root || !PictureSlotOk(slot) || root->pictures[slot].surface >= 0) return 0;
  int32_t surface = SPR_Surf_Create(640, 480, 0);
  if (surface < 0) return 0;
  // The slot is taken before the scene is drawn and stays taken even if DRAW_Scene_Render returns
  // early, as it does with no map loaded.
  root->pictures[slot] = RenderPicture{surface, 640, 480};
  DRAW_Scene_Render(SPR_Surf_Get(surface));
  root->capture_slot = slot;
  return 1;
}

void DRAW_Capture_Put(DisplaySurface* surface) {
  RenderRoot* root = Root();
  if (!root || !surface || !PictureSlotOk(root->capture_slot)) return;
  if (DisplaySurface* pic = SPR_Surf_Get(root->pictures[root->capture_slot].surface)) {
    BltClipped(surface, 0, 0, pic, nullptr, 1);
  }
}

void DRAW_Scene_Render(DisplaySurface* surface) {
  TaskRecord* task = RenderRootTask;
  // The test of gCapturing refuses a capture started from within a capture, which would overwrite
  // the shared target pointer.
  if (!Root() || !surface || !Map_Is_Loaded() || gCapturing) return;
  DisplaySurface** saved_target = RenderTarget;
  gCaptureTarget = surface;
  SPR_Set_Target(&gCaptureTarget);
  int32_t noted[TASK_ROWS];
  for (int32_t r = 0; r < TASK_ROWS; ++r) {
    TaskExec* exec = task->rows[r];
    noted[r] = exec ? exec->current : 0;
  }
  // Only the back and scene rows may run. The present row would show the frame a second time, and
  // the zoom row would stop the pass before the scene whenever FrameSkipCount is not 0.
  for (int32_t r : {DRAW_ROW_ZOOM, DRAW_ROW_ADV, DRAW_ROW_FRONT, DRAW_ROW_PRESENT}) {
    if (task->rows[r]) task->rows[r]->current = 0;
  }
  gCapturing = true;
  TASK_Run(task);
  gCapturing = false;
  // Written back as they were: no enter function runs.
  for (int32_t r = 0; r < TASK_ROWS; ++r) {
    if (task->rows[r]) task->rows[r]->current = noted[r];
  }
  SPR_Set_Target(saved_target);
}

void DRAW_Stripe_Fill(int32_t surface_slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DisplaySurface* surface = SPR_Surf_Get(surface_slot);
  if (!surface) return;
  uint32_t colour = PackScreenColor(16, 16, 64);
  // The corners give only the size: drawing starts at the surface's (0, 0) and fills every second
  // row. With y0 10 and y1 15 the rows are 0, 2 and 4.
  for (int32_t y = 0; y < y1 - y0; y += 2) DrawHLine(surface, 0, x1 - x0, y, colour);
}

// ---------------------------------------------------------------------------
// The scene pass

int32_t DRAW_Scene_Sort(int16_t* list) {
  // Priority 128 by y (not y - z), greater y later, in front; above 128 by
  // descending priority, so backgrounds come first.
  return BuildList(
      list, [](int32_t priority) { return priority >= 128; },
      [](const SpriteInstance& a, const SpriteInstance& before) {
        return a.priority == 128 ? a.y < before.y : a.priority > before.priority;
      });
}

int32_t DRAW_Front_Sort(int16_t* list) {
  return BuildList(
      list, [](int32_t priority) { return priority < 128; },
      [](const SpriteInstance& a, const SpriteInstance& before) {
        // The higher number comes first in the list: priorities 5, 20, 10 end up as 20, 10, 5.
        return a.priority > before.priority;
      });
}

void DRAW_Scene_List(TaskRecord* camera, const int16_t* list) {
  if (!CameraOf(camera) || !list) return;
  for (int32_t i = 0; list[i] >= 0; ++i) {
    int32_t index = list[i];
    SpriteInstance* sp = SPR_Get(index);
    if (!sp) continue;
    TaskRecord* owner = LiveOwner(sp);
    // A sprite without a live owner gets -1, matches none of the cases below and is drawn through
    // any camera.
    int32_t category = owner ? owner->category : -1;
    if (category == TASK_CAT_MAP) {
      if (SuperWazaRunning()) {
        // The whole render target, whatever the camera's view.
        if (DisplaySurface* target = Target()) FillSurfaceRect(target, nullptr, 1);
        continue;
      }
      // A map sprite belongs to one camera task and is drawn only in that camera's pass; otherwise
      // one camera's map would appear in another's view.
      if (owner != camera) continue;
    } else if (category == TASK_CAT_MAP_ANIOBJ) {
      if (SuperWazaRunning()) continue;
    } else if (category == TASK_CAT_MEKA) {
      if (gExpireFlashes && !MekaKeepsFlash(owner)) DRAW_Flash_Expire(owner);
    } else if (category == TASK_CAT_TAMA) {
      if (gExpireFlashes) DRAW_Flash_Expire(owner);
    }
    // The frame and image functions test visibility themselves; for a callback it has to be tested
    // here.
    if (sp->kind == SPR_KIND_FRAME) {
      SceneFrame(camera, index);
    } else if (sp->kind == SPR_KIND_IMAGE) {
      SceneImage(camera, index);
    } else if (sp->kind == SPR_KIND_FUNC && sp->visible && sp->callback) {
      sp->callback(index);
    }
  }
}

void DRAW_Back_Windows(const RenderRoot* root, const CameraState* cs, int32_t x, int32_t y) {
  if (!root || !cs || root->back_picture < 0) return;
  // The windows show picture 0 whatever slot back_picture names; only its sign matters here.
  const RenderPicture& p0 = root->pictures[0];
  DisplaySurface* pic = SPR_Surf_Get(p0.surface);
  DisplaySurface* target = Target();
  if (!pic || !target) return;
  Rect view{cs->view_left, cs->view_top, cs->view_left + cs->zoomed_width,
            cs->view_top + cs->zoomed_height};
  // No parallax without a current area of some size (before the first
  // area is selected, or from a degenerate one).
  const MapArea* area = Map_Current_Area();
  int64_t aw = area ? area->right - area->left : 0, ah = area ? area->bottom - area->top : 0;
  // Spreads the picture's spare width over the area's width. A picture 1280 wide, a view of 640,
  // an area of 3200 and view_left 800 give 640 * 800 / 3200 = 160. The product is taken in 64 bits
  // so that large maps do not overflow it.
  int32_t px =
      aw > 0 ? static_cast<int32_t>(int64_t{p0.width - cs->zoomed_width} * cs->view_left / aw) : 0;
  int32_t py =
      ah > 0 ? static_cast<int32_t>(int64_t{p0.height - cs->zoomed_height} * cs->view_top / ah) : 0;
  for (int32_t i = 0; i < 8; ++i) {
    const MapBackWindow* w = Map_Back_Window(i);
    if (!w) continue;
    Rect window{w->left, w->top, w->right, w->bottom};
    Rect piece;
    if (!RectIntersect(&piece, &window, &view)) continue;
    RectOffset(&piece, -cs->view_left, -cs->view_top);
    // The source follows the place in the view, not the window's own corner, so all windows look
    // onto one continuous picture. With view_left 800 and px 160, a window from 900 to 1000 shows
    // columns 260 to 360.
    Rect src{piece.left + px, piece.top + py, piece.right + px, piece.bottom + py};
    BltClipped(target, x + piece.left, y + piece.top, pic, &src, 1);
  }
}

// Ends a task's flash after a number of calls, not frames: each camera's pass counts. Normally the
// first call clears the pattern and the next one restores the task.
void DRAW_Flash_Expire(TaskRecord* task) {
  int32_t pattern = -1, counter = 0;
  if (!task || !FlashGet(task, &pattern, &counter)) return;
  int32_t stop = CAM_Get_Stop_State();
  // In stop states 1 and 2 the flash is held longer: counting from 0, the calls that find 0, 1 and
  // 2 return early and the one that finds 3 restores.
  if (pattern >= 0 || stop == 1 || stop == 2) {
    FlashPut(task, -1, counter + 1);
    if (counter < 3) return;
  }
  FlashRestore(task);
  FlashPut(task, -1, 0);
}

// ---------------------------------------------------------------------------
// Animation

void DRAW_Anim_Update(int32_t advance_actors, int32_t advance_effects) {
  // Goes through all instances and not the draw lists, so hidden sprites keep their animation in
  // step.
  for (int32_t i = 0; i < SPRITE_INSTANCE_COUNT; ++i) {
    SpriteInstance* sp = SPR_Get(i);
    if (!sp || sp->kind != SPR_KIND_FRAME || !sp->running) continue;
    TaskRecord* owner = LiveOwner(sp);
    // Sprites without a live owner, or of a category not named below, advance whatever the two
    // arguments say.
    bool advance = true;
    if (owner && (owner->category == TASK_CAT_MEKA || owner->category == TASK_CAT_TAMA)) {
      // Single actors can be exempt from the halt through AnimatesDuringHitStop.
      advance = advance_actors || AnimatesDuringHitStop(owner);
    } else if (owner && owner->category == TASK_CAT_EFFECT) {
      // With effects halted, steps 0 to 6 of sequences 52 and 53 still play; from step 7 on they
      // wait like the other effects.
      bool opening = sp->mode == SPR_ANIM_SEQUENCE && (sp->sequence == 52 || sp->sequence == 53) &&
                     sp->step < 7;
      advance = advance_effects || opening;
    }
    if (advance) SPR_Anim_Tick(i);
  }
}
