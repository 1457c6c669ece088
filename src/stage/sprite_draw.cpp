/*
 * Keeps a fixed pool of sprite instances and animates, draws and measures them. A creator claims
 * an index, the animation calls change the frame that index shows, and SPR_Draw_List hands each
 * listed index to the drawing routine for its kind, which ends in one of the two draw-mode
 * dispatchers. Pictures and frames come from the surface table and the sprite sets, looked up
 * again at each use, so an instance whose set or surface has gone is skipped rather than drawn.
 * Baking turns a task's frame into a surface of its own, and has to run while the set is still
 * loaded.
 */
#include "stage/sprite_draw.h"

#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "stage/battle_view.h"
#include "stage/debug_view.h"
#include "stage/effect.h"
#include "stage/sprite.h"
#include "stage/task.h"

// Points at the caller's surface pointer, not at the surface, so SPR_Draw_List picks up a swapped
// surface without another SPR_Set_Target call.
DisplaySurface** RenderTarget = nullptr;
// Added to the position of frame and image instances when they are drawn. SPR_Draw_Frame_At and
// the bounds functions ignore it.
Point DrawOffset = {0, 0};

namespace {

SpriteInstance gInstances[SPRITE_INSTANCE_COUNT];
// Decides whether an index is taken; the contents of gInstances mean nothing while the flag is
// false.
bool gUsed[SPRITE_INSTANCE_COUNT];

bool IndexOk(int32_t index) {
  return index >= 0 && index < SPRITE_INSTANCE_COUNT;
}

// Null for a free index and for image or callback instances too, so the animation calls do nothing
// on those.
SpriteInstance* FrameInstance(int32_t index) {
  SpriteInstance* sp = SPR_Get(index);
  return sp && sp->kind == SPR_KIND_FRAME ? sp : nullptr;
}

// Frees the instance at the index. The owner's sprite record stops naming
// it too (unless the owner is about to take the index again), so no task is
// left holding an index that another object may get next.
void FreeInstance(int32_t index, int32_t next_owner) {
  if (!IndexOk(index) || !gUsed[index]) return;
  int32_t owner = gInstances[index].owner;
  // With next_owner -1, as in a plain delete, the owner's record is cleared. When the same owner
  // is re-creating at this index the numbers match and its record keeps the index.
  if (owner != next_owner) {
    TaskRecord* task = TASK_Get(owner);
    if (task && task->live && task->sprite) {
      if (task->sprite->instance == index) task->sprite->instance = -1;
      if (task->sprite->instance2 == index) task->sprite->instance2 = -1;
    }
  }
  gUsed[index] = false;
  gInstances[index] = SpriteInstance{};
}

// The caller must have checked the index, since it is used here without a test. Whatever held the
// index is freed first, so creating over a used index replaces it.
SpriteInstance* NewInstance(int32_t index, int32_t owner, int32_t priority, uint8_t kind) {
  FreeInstance(index, owner);
  gUsed[index] = true;
  SpriteInstance* sp = &gInstances[index];
  *sp = SpriteInstance{};
  sp->owner = static_cast<int16_t>(owner);
  sp->kind = kind;
  sp->visible = 1;
  sp->priority = static_cast<int16_t>(priority);
  // Scales are in 1/256 units: 256 is full size, 128 is half.
  sp->scale_x = sp->scale_y = 256;
  return sp;
}

// The frame the instance shows (frame + frame offset), when it exists.
const SpriteFrame* ShownFrame(const SpriteInstance* sp) {
  return SPR_Set_Frame(sp->set, sp->frame + sp->frame_offset);
}

// The surface of a part's picture, or null (parts of missing pictures are
// skipped).
DisplaySurface* PartSurface(int32_t set, const SpritePart& part) {
  const SpriteSet* s = SPR_Set_Get(set);
  // The index is checked against the set's own count and against the array size, because it comes
  // from file data. An entry of -1 passes both checks and gives a null surface.
  if (!s || part.image >= s->image_count || part.image >= SPRITE_SET_MAX_IMAGES) return nullptr;
  return SPR_Surf_Get(s->images[part.image]);
}

// Scales the left edge and the width separately and rebuilds the right edge from them, so the size
// does not depend on the position. At scale 128, edges 3 and 6 become 1 and 1 + 3 * 128 / 256 = 2,
// while scaling 6 directly would give 3. The size must be read before left and top are
// overwritten.
void ScaleRect(Rect* r, int32_t scale_x, int32_t scale_y) {
  int32_t w = r->right - r->left, h = r->bottom - r->top;
  r->left = r->left * scale_x / 256;
  r->top = r->top * scale_y / 256;
  r->right = r->left + w * scale_x / 256;
  r->bottom = r->top + h * scale_y / 256;
}

// Half the difference between the unscaled and the scaled size.
void CentreRect(Rect* r, int32_t width, int32_t height) {
  int32_t dx = (width - (r->right - r->left)) / 2, dy = (height - (r->bottom - r->top)) / 2;
  RectOffset(r, dx, dy);
}

void DebugOutline(DisplaySurface* target, const Rect& r) {
  if (DebugSwitchOn(DBG_SW_SPRITE_OUTLINES)) {
    DrawRectOutline(target, r.left, r.top, r.right, r.bottom,
                    DebugSwitchColor(DBG_SW_SPRITE_OUTLINES));
  }
}

// The animation-ended flag of a mecha's or bullet's technique state, which
// belongs to the battle rules.
void SetTechniqueAnimationEnded(TaskRecord* owner) {
  if (BattleViewHooks.anim_ended) BattleViewHooks.anim_ended(owner);
}

// The owner learns that a non-looping animation has ended.
void TellAnimationEnded(TaskRecord* owner) {
  // A dead owner is not told, since its record may no longer describe the object that started the
  // animation.
  if (!owner || !owner->live) return;
  if (owner->category == TASK_CAT_MEKA || owner->category == TASK_CAT_TAMA) {
    SetTechniqueAnimationEnded(owner);
  } else if (owner->category == TASK_CAT_EFFECT) {
    EFT_Anim_Ended(owner);
  }
}

// The step time of a mecha with technique-driven animation, or of a bullet,
// comes from its technique state, as does the loop flag.
bool TechniqueStepTime(TaskRecord* owner, SpriteInstance* sp, int32_t* time) {
  return BattleViewHooks.step_time && BattleViewHooks.step_time(owner, sp->step, time) != 0;
}

}  // namespace

// Reflects about the sprite's origin, not about the rectangle's middle. The negated edges trade
// places so left stays below right: 2 to 10 becomes -10 to -2. Bits above the lowest two are
// ignored, so a whole draw-mode word can be passed.
Rect MirrorRect(const Rect& r, uint32_t mirror) {
  Rect out = r;
  if (mirror & 1) {
    out.left = -r.right;
    out.right = -r.left;
  }
  if (mirror & 2) {
    out.top = -r.bottom;
    out.bottom = -r.top;
  }
  return out;
}

// The returned pointer stays readable but is only meaningful until the index is freed or created
// again, when the same storage describes another object.
SpriteInstance* SPR_Get(int32_t index) {
  return IndexOk(index) && gUsed[index] ? &gInstances[index] : nullptr;
}

// Does not reserve the index: a second call returns the same one until something is created there.
// Returns -1 when the pool is full.
int32_t SPR_Find_Free() {
  for (int32_t i = 0; i < SPRITE_INSTANCE_COUNT; ++i) {
    if (!gUsed[i]) return i;
  }
  return -1;
}

int32_t SPR_Count() {
  int32_t count = 0;
  for (bool used : gUsed) count += used ? 1 : 0;
  return count;
}

// Needs a loaded set but does not check the frame number; a frame out of range is simply not
// drawn.
int32_t SPR_Create_Frame(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t set, int32_t frame) {
  if (!IndexOk(index) || !SPR_Set_Get(set)) return 0;
  SpriteInstance* sp = NewInstance(index, owner, priority, SPR_KIND_FRAME);
  sp->x = x;
  sp->y = y;
  sp->set = static_cast<uint16_t>(set);
  sp->frame = static_cast<uint16_t>(frame);
  return 1;
}

// A null src means the whole surface. The drawn size starts equal to the source size, which
// selects the unstretched path until width, height or scale is changed. Deleting the instance does
// not release the surface slot; that stays with whoever holds it.
int32_t SPR_Create_Image(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t surface_slot, const Rect* src) {
  int32_t w = 0, h = 0;
  if (!IndexOk(index) || !SPR_Surf_Size(surface_slot, &w, &h)) return 0;
  SpriteInstance* sp = NewInstance(index, owner, priority, SPR_KIND_IMAGE);
  sp->x = x;
  sp->y = y;
  sp->src = src ? *src : Rect{0, 0, w, h};
  sp->width = static_cast<uint16_t>(sp->src.right - sp->src.left);
  sp->height = static_cast<uint16_t>(sp->src.bottom - sp->src.top);
  sp->surface_slot = static_cast<uint16_t>(surface_slot);
  return 1;
}

int32_t SPR_Create_Func(int32_t index, int32_t owner, int32_t priority, SpriteDrawFunc callback) {
  if (!IndexOk(index)) return 0;
  SpriteInstance* sp = NewInstance(index, owner, priority, SPR_KIND_FUNC);
  sp->callback = callback;
  return 1;
}

// The pointer may be the owner's own instance field, as in SPR_Bake, which FreeInstance clears as
// well; both writes leave -1 there.
int32_t SPR_Delete(int32_t* index) {
  if (!index || !SPR_Get(*index)) return 0;
  int32_t i = *index;
  FreeInstance(i, -1);
  *index = -1;
  return 1;
}

void SPR_Delete_All() {
  // Goes through FreeInstance rather than clearing the arrays, so that the owners' records stop
  // naming the freed indexes.
  for (int32_t i = 0; i < SPRITE_INSTANCE_COUNT; ++i) FreeInstance(i, -1);
}

void SPR_Set_Target(DisplaySurface** target) {
  RenderTarget = target;
}

void SPR_Set_Offset(int32_t dx, int32_t dy) {
  DrawOffset = Point{dx, dy};
}

// ---------------------------------------------------------------------------
// Animation

int32_t SPR_Anim_Start(int32_t index, int32_t sequence, int32_t loop, int32_t restart) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp || sequence < 0 || sequence >= ANIM_SEQUENCE_COUNT) return 0;
  sp->running = 1;
  sp->mode = SPR_ANIM_SEQUENCE;
  sp->sequence = static_cast<int16_t>(sequence);
  sp->loop = static_cast<uint16_t>(loop);
  if (restart) {
    sp->step = 0;
    const SpriteSet* set = SPR_Set_Get(sp->set);
    if (set && !set->sequences[sequence].empty()) {
      const AnimStep& first = set->sequences[sequence][0];
      sp->frame = first.frame;
      // The extra 1 makes up for the tick that has not happened yet. A time of 3 gives timer 4,
      // which counts 3, 2, 1, 0 and advances on the fifth tick, so the step is seen after four
      // ticks, as many as a later step of time 3 that is set during a tick.
      sp->timer = static_cast<int16_t>(first.time + 1);
    } else {
      // An empty sequence ends on the next tick: the timer drops to -1 and SPR_Anim_Advance finds
      // no step to show.
      sp->timer = 0;
    }
  }
  return 1;
}

// Clears the playback state but leaves the frame, so the sprite goes on showing the last picture.
// A caller that needs the step or the free flag must read or set it around this call.
int32_t SPR_Anim_Stop(int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp) return 0;
  sp->running = 0;
  sp->mode = SPR_ANIM_RANGE;
  sp->step = 0;
  sp->loop = 0;
  sp->sequence = 0;
  sp->timer = 0;
  return 1;
}

int32_t SPR_Anim_Is_Playing(int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  return sp && sp->running ? 1 : 0;
}

// Shows one step and holds it, as running is cleared. Mode, loop and timer are left as they were.
int32_t SPR_Anim_Set_Step(int32_t index, int32_t sequence, int32_t step) {
  SpriteInstance* sp = FrameInstance(index);
  const SpriteSet* set = sp ? SPR_Set_Get(sp->set) : nullptr;
  if (!set || sequence < 0 || sequence >= ANIM_SEQUENCE_COUNT) return 0;
  const auto& steps = set->sequences[sequence];
  if (step < 0 || step >= static_cast<int32_t>(steps.size())) return 0;
  sp->frame = steps[step].frame;
  sp->sequence = static_cast<int16_t>(sequence);
  sp->step = static_cast<uint16_t>(step);
  sp->running = 0;
  return 1;
}

// Moves to the next step, wraps to step 0 when looping, or ends the animation. The instance may be
// gone on return, so callers must not keep using a pointer to it.
void SPR_Anim_Advance(int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp) return;
  const SpriteSet* set = SPR_Set_Get(sp->set);
  if (!set || sp->sequence < 0 || sp->sequence >= ANIM_SEQUENCE_COUNT) {
    SPR_Anim_Stop(index);
    return;
  }
  const auto& steps = set->sequences[sp->sequence];
  int32_t count = static_cast<int32_t>(steps.size());
  int32_t step = sp->step + 1;
  if (step >= count) {
    // The count test keeps a looping but empty sequence from reading step 0 of an empty vector.
    if (sp->loop && count > 0) {
      step = 0;
    } else {
      // Owner and free flag are fetched first because deleting wipes the instance.
      TaskRecord* owner = TASK_Get(sp->owner);
      bool auto_free = sp->auto_free != 0;
      SPR_Anim_Stop(index);
      // SPR_Anim_Stop has just set the step to 0; this puts it back on the last step, matching the
      // frame still shown.
      sp->step = static_cast<uint16_t>(count > 0 ? count - 1 : 0);
      if (auto_free) {
        int32_t i = index;
        SPR_Delete(&i);
      }
      // Told last, so the owner already sees the stopped or freed instance and can start something
      // new without having it undone here.
      TellAnimationEnded(owner);
      return;
    }
  }
  // Stored before the step-time hook runs, because the hook is passed sp->step.
  sp->step = static_cast<uint16_t>(step);
  sp->frame = steps[step].frame;
  int32_t time = steps[step].time;
  TaskRecord* owner = TASK_Get(sp->owner);
  if (owner && owner->live &&
      (owner->category == TASK_CAT_MEKA || owner->category == TASK_CAT_TAMA)) {
    // The hook may overwrite the time; without a hook the value from the set stands.
    TechniqueStepTime(owner, sp, &time);
  }
  sp->timer = static_cast<int16_t>(time);
}

// In range mode the fields have other meanings: sequence is the signed frame increment, step the
// lower limit and loop the upper limit, both exclusive. With step 4, loop 8 and increment 1, frame
// 6 goes to 7, and the next call stops with 7 still shown.
int32_t SPR_Range_Step(int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp) return 0;
  uint16_t before = sp->frame;
  // Going below zero wraps to a large value: 0 with increment -1 gives 65535, which is never below
  // loop, so the range ends there too.
  uint16_t frame = static_cast<uint16_t>(sp->frame + sp->sequence);
  if (frame <= sp->step || frame >= sp->loop) {
    sp->running = 0;
    sp->frame = before;
    if (sp->auto_free) {
      int32_t i = index;
      SPR_Delete(&i);
    }
    return 0;
  }
  sp->frame = frame;
  // Counting up uses the time of the new frame, counting down that of the frame below it, or frame
  // 0's own time at the bottom.
  int32_t timed = sp->sequence > 0 ? frame : (frame > 0 ? frame - 1 : 0);
  const SpriteFrame* f = SPR_Set_Frame(sp->set, timed);
  sp->timer = static_cast<int16_t>(f ? f->time : 0);
  return 1;
}

// Expected once per game tick for each playing instance. It can delete the instance when the
// animation ends and auto_free is set.
void SPR_Anim_Tick(int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp || !sp->running) return;
  if (--sp->timer >= 0) return;
  // Pinned at -1 so that a timer which is not reloaded, as when a range ends, does not keep
  // running down.
  sp->timer = -1;
  if (sp->mode == SPR_ANIM_SEQUENCE) {
    SPR_Anim_Advance(index);
  } else {
    SPR_Range_Step(index);
  }
}

// ---------------------------------------------------------------------------
// Draw-mode dispatch

void SPR_Blt_Mode(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source,
                  const Rect* src, int32_t level1, int32_t level2, uint32_t word) {
  int32_t m = static_cast<int32_t>(word & 3);
  // level1 has three uses: a single level, a 16-bit silhouette colour, or red and green packed in
  // its two low bytes with level2 as the third channel. 0x2010 gives red 16 and green 32.
  int32_t red = level1 & 0xFF, green = (level1 >> 8) & 0xFF;
  if (word & DM_HALF) {
    if (word & DM_SILHOUETTE) {
      BltSilhouetteHalf(target, x, y, source, src, static_cast<uint16_t>(level1), m);
    } else {
      BltHalfBlend(target, x, y, source, src, m, 1);
    }
  } else if (word & DM_ADD) {
    BltAdd(target, x, y, source, src, m, 1);
  } else if (word & DM_ADD_HALF) {
    BltAddHalf(target, x, y, source, src, m, 1);
  } else if (word & DM_ADD_QUARTER) {
    BltAddQuarter(target, x, y, source, src, m, 1);
  } else if (word & DM_SUB) {
    BltSub(target, x, y, source, src, m, 1);
  } else if (word & DM_SUB_HALF) {
    BltSubHalf(target, x, y, source, src, m, 1);
  } else if (word & DM_SUB_QUARTER) {
    BltSubQuarter(target, x, y, source, src, m, 1);
  } else if (word & DM_DITHER) {
    BltDither(target, x, y, source, src, level1, m, 1);
  } else if (word & DM_ALPHA) {
    BltAlpha(target, x, y, source, src, level1, m, 1);
  } else if (word & DM_ADD_LEVEL) {
    BltAddLevel(target, x, y, source, src, level1, m, 1);
  } else if (word & DM_SILHOUETTE) {
    BltSilhouette(target, x, y, source, src, static_cast<uint16_t>(level1), m);
  } else if (word & DM_BRIGHTNESS) {
    BltBrightness(target, x, y, source, src, level1, m, 1);
  } else if (word & DM_NO_KEY) {
    BltClipped(target, x, y, source, src, 0);
  } else if (word & DM_DARKEN) {
    BltDarken(target, x, y, source, src, level1, m, level2 == 0 ? 1 : 0);
  } else if (word & DM_TINT) {
    BltTint(target, x, y, source, src, red, green, level2, m, 1);
  } else if (word & DM_CHANNEL_ALPHA) {
    BltChannelAlpha(target, x, y, source, src, red, green, level2, m, 1);
  } else if (word & DM_CHANNEL_ADD) {
    BltChannelAdd(target, x, y, source, src, red, green, level2, m, 1);
  } else if (m) {
    BltMirrored(target, x, y, source, src, m, 1);
  } else {
    BltClipped(target, x, y, source, src, 1);
  }
}

// Follows the same order of tests as SPR_Blt_Mode. The plain case needs no separate mirrored
// branch because BltStretched takes the mirror bits itself.
void SPR_Blt_Mode_Stretch(DisplaySurface* target, const Rect* dst, DisplaySurface* source,
                          const Rect* src, int32_t level1, int32_t level2, uint32_t word) {
  int32_t m = static_cast<int32_t>(word & 3);
  int32_t red = level1 & 0xFF, green = (level1 >> 8) & 0xFF;
  if (word & DM_HALF) {
    if (word & DM_SILHOUETTE) {
      BltSilhouetteHalfStretched(target, dst, source, src, static_cast<uint16_t>(level1), m);
    } else {
      BltHalfBlendStretched(target, dst, source, src, m, 1);
    }
  } else if (word & DM_ADD) {
    BltAddStretched(target, dst, source, src, m, 1);
  } else if (word & DM_ADD_HALF) {
    BltAddHalfStretched(target, dst, source, src, m, 1);
  } else if (word & DM_ADD_QUARTER) {
    BltAddQuarterStretched(target, dst, source, src, m, 1);
  } else if (word & DM_SUB) {
    BltSubStretched(target, dst, source, src, m, 1);
  } else if (word & DM_SUB_HALF) {
    BltSubHalfStretched(target, dst, source, src, m, 1);
  } else if (word & DM_SUB_QUARTER) {
    BltSubQuarterStretched(target, dst, source, src, m, 1);
  } else if (word & DM_DITHER) {
    BltDitherStretched(target, dst, source, src, level1, m, 1);
  } else if (word & DM_ALPHA) {
    BltAlphaStretched(target, dst, source, src, level1, m, 1);
  } else if (word & DM_ADD_LEVEL) {
    BltAddLevelStretched(target, dst, source, src, level1, m, 1);
  } else if (word & DM_SILHOUETTE) {
    BltSilhouetteStretched(target, dst, source, src, static_cast<uint16_t>(level1), m);
  } else if (word & DM_BRIGHTNESS) {
    BltBrightnessStretched(target, dst, source, src, level1, m, 1);
  } else if (word & DM_NO_KEY) {
    BltStretched(target, dst, source, src, m, 0);
  } else if (word & DM_DARKEN) {
    BltDarkenStretched(target, dst, source, src, level1, m, 1);
  } else if (word & DM_TINT) {
    BltTintStretched(target, dst, source, src, red, green, level2, m, 1);
  } else if (word & DM_CHANNEL_ALPHA) {
    BltChannelAlphaStretched(target, dst, source, src, red, green, level2, m, 1);
  } else if (word & DM_CHANNEL_ADD) {
    BltChannelAddStretched(target, dst, source, src, red, green, level2, m, 1);
  } else {
    BltStretched(target, dst, source, src, m, 1);
  }
}

// ---------------------------------------------------------------------------
// Drawing

int32_t SPR_Draw_Frame(DisplaySurface* target, int32_t index) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp || !sp->visible || !target) return 0;
  // The set may have gone, or the frame index run past it: not drawn.
  const SpriteFrame* frame = ShownFrame(sp);
  if (!frame) return 0;
  uint32_t word = static_cast<uint32_t>(sp->draw_mode);
  uint32_t frame_mirror = frame->mirror & 3;
  // Frame and instance mirroring combine by exclusive or, so a mirrored frame in a mirrored
  // instance faces the original way again.
  uint32_t m = (frame->mirror ^ word) & 3;
  // z is height above the ground line, so it is subtracted: a larger z draws higher on the screen.
  int32_t base_x = sp->x + DrawOffset.x, base_y = sp->y - sp->z + DrawOffset.y;
  for (const SpritePart& part : frame->parts) {
    DisplaySurface* surface = PartSurface(sp->set, part);
    if (!surface) continue;
    Rect d = MirrorRect(part.dst, m);
    // Below 4 the instance has only mirror bits, so the part's own mode applies in full. Otherwise
    // the instance's mode replaces it and only the part's mirror bits are mixed in. With word 1,
    // frame mirror 1 and part flags 2 the result is 2: the left-right flips cancel and top-bottom
    // remains.
    uint32_t part_word = word < 4 ? ((word & 3) ^ frame_mirror ^ part.flags)
                                  : (word ^ ((part.flags ^ frame->mirror) & 3));
    int32_t pw = part.dst.right - part.dst.left, ph = part.dst.bottom - part.dst.top;
    int32_t sw = part.src.right - part.src.left, sh = part.src.bottom - part.src.top;
    Rect out;
    // The unstretched path needs full scale and also equal part sizes, since a part can itself be
    // stored stretched.
    if (sp->scale_x == 256 && sp->scale_y == 256 && pw == sw && ph == sh) {
      SPR_Blt_Mode(target, base_x + d.left, base_y + d.top, surface, &part.src, sp->level1,
                   sp->level2, part_word);
      out = Rect{base_x + d.left, base_y + d.top, base_x + d.left + pw, base_y + d.top + ph};
    } else {
      int32_t left = sp->scale_x == 256 ? d.left : (d.left * sp->scale_x) >> 8;
      int32_t top = sp->scale_y == 256 ? d.top : (d.top * sp->scale_y) >> 8;
      int32_t w = (pw * sp->scale_x) >> 8, h = (ph * sp->scale_y) >> 8;
      out = Rect{base_x + left, base_y + top, base_x + left + w, base_y + top + h};
      // Shifts by half the size lost against the source. A part from 0 to 80 at scale 128 becomes
      // 0 to 40, then moves by 20 to 20 to 60, centred in the old area.
      if (sp->centring) RectOffset(&out, (sw - w) / 2, (sh - h) / 2);
      SPR_Blt_Mode_Stretch(target, &out, surface, &part.src, sp->level1, sp->level2, part_word);
    }
    DebugOutline(target, out);
  }
  return 1;
}

int32_t SPR_Draw_Image(DisplaySurface* target, int32_t index) {
  SpriteInstance* sp = SPR_Get(index);
  if (!sp || sp->kind != SPR_KIND_IMAGE || !sp->visible || !target) return 0;
  DisplaySurface* surface = SPR_Surf_Get(sp->surface_slot);
  if (!surface) return 0;
  uint32_t word = static_cast<uint32_t>(sp->draw_mode);
  int32_t sw = sp->src.right - sp->src.left, sh = sp->src.bottom - sp->src.top;
  int32_t base_x = sp->x + DrawOffset.x, base_y = sp->y - sp->z + DrawOffset.y;
  Rect out;
  if (sp->scale_x == 256 && sp->scale_y == 256 && sp->width == sw && sp->height == sh) {
    out = Rect{base_x + sp->anchor_x, base_y + sp->anchor_y, base_x + sp->anchor_x + sw,
               base_y + sp->anchor_y + sh};
    SPR_Blt_Mode(target, out.left, out.top, surface, &sp->src, sp->level1, sp->level2, word);
  } else {
    // The anchor is scaled along with the picture, so the sprite's position stays the fixed point
    // unless centring shifts it.
    int32_t left = base_x + ((sp->anchor_x * sp->scale_x) >> 8);
    int32_t top = base_y + ((sp->anchor_y * sp->scale_y) >> 8);
    int32_t w = (sp->width * sp->scale_x) >> 8, h = (sp->height * sp->scale_y) >> 8;
    out = Rect{left, top, left + w, top + h};
    if (sp->centring) RectOffset(&out, (sp->width - w) / 2, (sp->height - h) / 2);
    SPR_Blt_Mode_Stretch(target, &out, surface, &sp->src, sp->level1, sp->level2, word);
  }
  DebugOutline(target, out);
  return 1;
}

// The list ends at the first negative entry and is drawn in order, later entries over earlier
// ones; priority is not looked at here. The result counts the entries passed, including freed ones
// that were skipped.
int32_t SPR_Draw_List(const int16_t* list) {
  if (!list) return 0;
  int32_t i = 0;
  DisplaySurface* target = RenderTarget ? *RenderTarget : nullptr;
  for (; list[i] >= 0; ++i) {
    SpriteInstance* sp = SPR_Get(list[i]);
    if (!sp) continue;
    if (sp->kind == SPR_KIND_FRAME) {
      SPR_Draw_Frame(target, list[i]);
    } else if (sp->kind == SPR_KIND_IMAGE) {
      SPR_Draw_Image(target, list[i]);
    } else if (sp->kind == SPR_KIND_FUNC && sp->visible && sp->callback) {
      // Callbacks get only the index and run even when there is no target, so they must find their
      // own surface.
      sp->callback(list[i]);
    }
  }
  return i;
}

// Draws without an instance, placing the top left corner of the frame's bounds at x, y instead of
// its origin. With bounds starting at -20 and x 0, a part at -20 lands at 0, which is how a frame
// fits a surface of exactly its size.
void SPR_Draw_Frame_At(DisplaySurface* target, int32_t set, int32_t frame_no, int32_t x,
                       int32_t y) {
  const SpriteFrame* frame = SPR_Set_Frame(set, frame_no);
  if (!frame || !target) return;
  Rect bounds;
  SPR_Frame_Bounds(set, frame_no, &bounds);
  uint32_t mirror = frame->mirror & 3;
  for (const SpritePart& part : frame->parts) {
    DisplaySurface* surface = PartSurface(set, part);
    if (!surface) continue;
    Rect d = MirrorRect(part.dst, mirror);
    RectOffset(&d, x - bounds.left, y - bounds.top);
    uint32_t word = part.flags ^ mirror;
    int32_t pw = part.dst.right - part.dst.left, ph = part.dst.bottom - part.dst.top;
    if (pw == part.src.right - part.src.left && ph == part.src.bottom - part.src.top) {
      SPR_Blt_Mode(target, d.left, d.top, surface, &part.src, 0, 0, word);
    } else {
      SPR_Blt_Mode_Stretch(target, &d, surface, &part.src, 0, 0, word);
    }
  }
}

// ---------------------------------------------------------------------------
// Bounds and boxes

void SPR_Frame_Bounds(int32_t set, int32_t frame_no, Rect* out) {
  if (!out) return;
  *out = Rect{0, 0, 0, 0};
  const SpriteFrame* frame = SPR_Set_Frame(set, frame_no);
  if (!frame) return;
  // The first part seeds the result. Growing from the zero rectangle would pull in the origin: a
  // frame from 10 to 30 would come out as 0 to 30.
  bool any = false;
  for (const SpritePart& part : frame->parts) {
    // Parts without a picture are left out here as in drawing, so a frame with none left has zero
    // size.
    if (!PartSurface(set, part)) continue;
    Rect d = MirrorRect(part.dst, frame->mirror);
    if (!any) {
      *out = d;
      any = true;
      continue;
    }
    if (d.left < out->left) out->left = d.left;
    if (d.top < out->top) out->top = d.top;
    if (d.right > out->right) out->right = d.right;
    if (d.bottom > out->bottom) out->bottom = d.bottom;
  }
}

// A part number of 0 or more gives that part, a negative one the union of all of them. Pictures
// are not looked up, so parts with missing pictures count too.
int32_t SPR_Part_Bounds(int32_t index, int32_t part, Rect* out, int32_t scale) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp || !out) return 0;
  const SpriteFrame* frame = ShownFrame(sp);
  if (!frame) return 0;
  int32_t count = static_cast<int32_t>(frame->parts.size());
  auto one = [&](int32_t i) {
    Rect r = MirrorRect(frame->parts[i].dst, frame->mirror);
    if (scale) ScaleRect(&r, sp->scale_x, sp->scale_y);
    return r;
  };
  if (part >= 0) {
    if (part >= count) return 0;
    *out = one(part);
    return 1;
  }
  *out = Rect{999, 999, -999, -999};
  // Returns 0 for a frame without parts, with out left as the inverted starting rectangle.
  if (count == 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    Rect r = one(i);
    if (r.left < out->left) out->left = r.left;
    if (r.top < out->top) out->top = r.top;
    if (r.right > out->right) out->right = r.right;
    if (r.bottom > out->bottom) out->bottom = r.bottom;
  }
  return 1;
}

int32_t SPR_Image_Bounds(int32_t index, Rect* out, int32_t scale) {
  SpriteInstance* sp = SPR_Get(index);
  if (!sp || sp->kind != SPR_KIND_IMAGE || !out) return 0;
  int32_t w = sp->src.right - sp->src.left, h = sp->src.bottom - sp->src.top;
  Rect r;
  r.left = (sp->draw_mode & 1) ? -sp->src.right : sp->src.left;
  r.top = (sp->draw_mode & 2) ? -sp->src.bottom : sp->src.top;
  r.right = r.left + w;
  r.bottom = r.top + h;
  if (scale) ScaleRect(&r, sp->scale_x, sp->scale_y);
  *out = r;
  return 1;
}

// Measures a frame by its part 0 alone, and gives the result relative to the sprite, without its
// position. Callback instances have no bounds.
int32_t SPR_Get_Bounds(int32_t index, Rect* out) {
  SpriteInstance* sp = SPR_Get(index);
  if (!sp || !out) return 0;
  Rect r, unscaled;
  if (sp->kind == SPR_KIND_FRAME) {
    if (!SPR_Part_Bounds(index, 0, &r, 1)) return 0;
    SPR_Part_Bounds(index, 0, &unscaled, 0);
  } else if (sp->kind == SPR_KIND_IMAGE) {
    SPR_Image_Bounds(index, &r, 1);
    SPR_Image_Bounds(index, &unscaled, 0);
  } else {
    return 0;
  }
  // The unscaled size is needed to centre: 0 to 40 at scale 128 is 0 to 20, moved by 10 to give 10
  // to 30.
  if (sp->centring) {
    CentreRect(&r, unscaled.right - unscaled.left, unscaled.bottom - unscaled.top);
  }
  *out = r;
  return 1;
}

// The box is relative to the sprite's position, mirrored by the draw mode and then scaled edge by
// edge, with division rounding toward zero: -15 at scale 128 becomes -7.
int32_t SPR_Get_Box(int32_t index, int32_t box, Rect* out) {
  SpriteInstance* sp = FrameInstance(index);
  if (!sp || !out || box < 0 || box >= SPRITE_BOX_COUNT) return 0;
  const SpriteFrame* frame = ShownFrame(sp);
  if (!frame) return 0;
  Rect r = MirrorRect(frame->boxes[box], static_cast<uint32_t>(sp->draw_mode));
  if (sp->scale_x != 256) {
    r.left = r.left * sp->scale_x / 256;
    r.right = r.right * sp->scale_x / 256;
  }
  if (sp->scale_y != 256) {
    r.top = r.top * sp->scale_y / 256;
    r.bottom = r.bottom * sp->scale_y / 256;
  }
  *out = r;
  return 1;
}

// ---------------------------------------------------------------------------
// Baking

void SPR_Bake(int32_t task_no) {
  TaskRecord* task = TASK_Get(task_no);
  if (!task || !task->live || !task->sprite) return;
  SpriteInstance* sp = FrameInstance(task->sprite->instance);
  if (!sp) return;
  // A copy is needed because SPR_Delete wipes the instance before the new one is filled in from
  // it.
  SpriteInstance kept = *sp;
  Rect bounds;
  SPR_Frame_Bounds(kept.set, kept.frame + kept.frame_offset, &bounds);
  // Any earlier picture of the task is released before the new one takes
  // its slot.
  SPR_Surf_Release(&task->sprite->surface_slot);
  // A release that is not the last leaves the number in place, so it is cleared here to stop the
  // task from naming a picture it has given up.
  task->sprite->surface_slot = -1;
  int32_t slot = SPR_Surf_Create(bounds.right - bounds.left, bounds.bottom - bounds.top, 0);
  if (slot < 0) {
    // Nothing to show (an empty frame) or no surface: the instance goes.
    SPR_Delete(&task->sprite->instance);
    return;
  }
  SPR_Draw_Frame_At(SPR_Surf_Get(slot), kept.set, kept.frame + kept.frame_offset, 0, 0);
  // Deleting before the search means an index is free even when the pool was full.
  SPR_Delete(&task->sprite->instance);
  // Recorded before the image instance is made, so the surface still has a holder to release it if
  // that step fails.
  task->sprite->surface_slot = slot;
  int32_t index = SPR_Find_Free();
  if (index < 0 ||
      !SPR_Create_Image(index, kept.owner, kept.priority, kept.x, kept.y, slot, nullptr)) {
    return;
  }
  SpriteInstance* image = SPR_Get(index);
  // Puts the copy where the frame stood: one spanning -20 to 30 becomes a picture 50 wide, drawn
  // from -20.
  image->anchor_x = bounds.left;
  image->anchor_y = bounds.top;
  image->draw_mode = kept.draw_mode;
  image->level1 = kept.level1;
  image->level2 = kept.level2;
  image->centring = kept.centring;
  task->sprite->instance = index;
}

// Must run before the set is freed, since baking still reads its frames and pictures.
void SPR_Set_Bake_Users(int32_t set) {
  for (int32_t n = TASK_Live_Head(); n >= 0;) {
    TaskRecord* task = TASK_Get(n);
    if (!task) break;
    if (task->sprite) {
      SpriteInstance* sp = FrameInstance(task->sprite->instance);
      if (sp && sp->set == set) SPR_Bake(n);
    }
    n = task->live_next;
  }
  // Every other frame instance of the set (a second instance, one without
  // an owner) would keep naming a set that is about to go: it goes too.
  for (int32_t i = 0; i < SPRITE_INSTANCE_COUNT; ++i) {
    SpriteInstance* sp = FrameInstance(i);
    if (sp && sp->set == set) {
      // SPR_Delete writes -1 to its argument; passing i itself would restart the loop.
      int32_t index = i;
      SPR_Delete(&index);
    }
  }
}
