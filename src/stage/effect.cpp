/*
 * Creates, moves and ends short-lived battle effects such as smoke, debris, lightning and bullet
 * trails, each one a task with its own sprite, and runs the emitters that repeat them. EFT_Create
 * checks the type, has EFT_Setup build the task and then calls the type's init from kHandlers.
 * EFT_Step calls the matching update until it returns a negative value or the animation has ended,
 * and EFT_Destroy takes the effect off the shared counts. Landings, effect specs and emitters all
 * end in EFT_Create. EFT_Init has to come first: it loads the sprite set and its images and resets
 * the counts and the emitter table.
 */
#include "stage/effect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

int32_t EffectSpriteSet = -1;
int32_t EffectCount = 0;

namespace {

// The slot's running emitter task, or null. A pointer here can outlive its task, so reads go
// through EFT_Emit_Get, which checks that the task is still a live emitter.
TaskRecord* EmitterTable[EFT_EMITTER_COUNT];

// The task link an effect follows: the anchor of a trail piece, the
// segment a lightning segment hangs from. Links 1-4 are the sibling lists
// of bullets and effects.
constexpr int32_t kLink = 5;

// refs counts the users of each animation; paths holds the file of each image under the same index
// as in the sprite set, and count says how many paths are filled.
struct EffectImageTable {
  int32_t refs[ANIM_SEQUENCE_COUNT];
  char paths[SPRITE_SET_MAX_IMAGES][EFT_IMAGE_PATH_SIZE];
  int32_t count;
};
EffectImageTable EffectImages;

// Raised for each new effect and not reset by EFT_Init, so a link that remembers a serial can tell
// its effect from a later one in the same task record.
uint32_t gSerial = 0;
// Live lightning segments of both colours. InitLightning raises it, EFT_Destroy lowers it and
// EFT_Create compares it with EFT_LIGHTNING_MAX.
int32_t gLightning = 0;

// EFT_Init takes one reference on each of these animations and EFT_Release gives it back, so both
// must walk the same list.
constexpr int32_t kPreloaded[] = {92, 141, 97,  129, 104, 105, 106, 101, 102, 103, 93,  137, 57, 58,
                                  59, 60,  107, 108, 128, 61,  115, 131, 132, 87,  171, 111, 52, 53,
                                  66, 65,  134, 62,  63,  64,  114, 138, 116, 181, 182, 41,  174};
static_assert(std::size(kPreloaded) == 41);

// Emitter values from the script or a save: spreads and random intervals
// are kept inside what the random draws can take.
constexpr int32_t kEmitRangeMax = 1 << 20;

// ---------------------------------------------------------------------------
// Small pieces

EffectState* State(TaskRecord* task) {
  // Null for anything but a live effect with data. InitTrailPiece and InitLightning use that to
  // tell an owner that is itself an effect from a bullet or other task.
  if (!task || !task->live || task->category != TASK_CAT_EFFECT || !task->data) return nullptr;
  return static_cast<EffectState*>(task->data);
}

SpriteInstance* Instance(TaskRecord* task) {
  return task && task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
}

bool LiveOf(TaskRecord* task, int32_t category) {
  return task && task->live && task->category == category;
}

// A linked effect still alive as the very effect that was linked, not a
// later one in its reused task.
bool LinkedEffectLive(TaskRecord* effect, TaskRecord* link) {
  const EffectState* self = State(effect);
  const EffectState* other = State(link);
  return self && other && other->serial == self->priv.link_serial;
}

// A missing owner or one without motion reads as heading 0, so effects made by emitters, which
// pass no owner, still get a direction.
int32_t OwnerHeading(TaskRecord* owner) {
  return owner && owner->motion ? owner->motion->heading : 0;
}

int32_t OwnerSpeed(TaskRecord* owner) {
  return owner && owner->motion ? owner->motion->speed : 0;
}

// The owner's heading + spread - r, r random 0..2 spread.
int32_t AroundOwnerHeading(TaskRecord* owner, int32_t spread) {
  const int32_t r = GameRand() % (2 * spread + 1);
  return Wrap360(OwnerHeading(owner) + spread - r);
}

void Anim(TaskRecord* effect, int32_t n, bool loop) {
  if (TaskSprite* s = effect->sprite) SPR_Anim_Start(s->instance, n, loop ? 1 : 0, 1);
}

void Scale(TaskRecord* effect, int32_t s) {
  if (SpriteInstance* sp = Instance(effect)) sp->scale_x = sp->scale_y = static_cast<uint16_t>(s);
}

void AddMode(TaskRecord* effect, uint32_t mode) {
  if (SpriteInstance* sp = Instance(effect)) sp->draw_mode |= static_cast<int32_t>(mode);
}

// The offset is added to the frame of the animation step and kept in 8 bits, so callers bring it
// into range first, as InitLightning does with 0..23.
void FrameOffset(TaskRecord* effect, int32_t offset) {
  if (SpriteInstance* sp = Instance(effect)) sp->frame_offset = static_cast<uint8_t>(offset);
}

// Motion layer 0 moves the effect: speed and its change in pixels per
// frame (x 256 inside the vector), the heading in degrees.
void Fly(TaskRecord* effect, int32_t speed256, int32_t step256, int32_t heading,
         uint8_t heading_mode = VEC_MODE_SHORTEST, int32_t target256 = 0) {
  // The speed runs from speed256 towards target256 by step256 a frame. A negative speed moves
  // against the heading: -8 * 256 with a step of 2 * 256 goes -8, -6, -4, -2 and is still after
  // four steps.
  TaskMotion* m = effect->motion;
  if (!m || !m->layers[0]) return;
  // EFT_Setup leaves row 1 on a step that does nothing; step 0 is the one that applies the vector,
  // so without this change the effect would stay where it was made.
  TASK_Func_Change(effect, 1, 0);
  MoveVector* v = m->layers[0];
  v->active = 1;
  v->comp[VEC_SPEED].mode = VEC_MODE_LINEAR;
  VEC_Ramp(effect, 0, VEC_SPEED, speed256, target256, 0, step256);
  v->comp[VEC_HEADING].mode = heading_mode;
  VEC_Set(effect, 0, VEC_HEADING, heading * 256);
  // With the vertical part off the vector leaves the height alone, and dirt and rock set it
  // themselves through SetZ.
  v->comp[VEC_VERTICAL].mode = VEC_MODE_OFF;
  v->comp[VEC_FACING].mode = VEC_MODE_OFF;
}

int32_t LayerSpeed256(TaskRecord* effect) {
  TaskMotion* m = effect->motion;
  return m && m->layers[0] ? m->layers[0]->comp[VEC_SPEED].current : 0;
}

// The new effects have this effect as their owner, so they take their heading and speed from it
// and not from whatever made it.
void Spawn(TaskRecord* effect, int32_t count, int32_t type) {
  const TaskMotion* m = effect->motion;
  for (int32_t i = 0; i < count && m; ++i) EFT_Create(effect, type, m->x, m->y, m->z);
}

// Writes the position to the sprite as well as the motion, so that the two agree at once. The task
// must have motion, which EFT_Setup gives each effect.
void PlaceAt(TaskRecord* task, int32_t x, int32_t y, int32_t z) {
  TASK_Pos_Init(task->motion, x, y, z);
  if (SpriteInstance* sp = Instance(task)) {
    sp->x = x;
    sp->y = y;
    sp->z = z;
  }
}

void SetZ(TaskRecord* task, int32_t z) {
  if (TaskMotion* m = task->motion) {
    m->z = m->copy_z = z;
    // fix_z holds the height with 16 fraction bits, so 3 becomes 196608. The shift is done
    // unsigned because shifting a negative signed value left was undefined before C++20.
    m->fix_z = static_cast<int32_t>(static_cast<uint32_t>(z) << 16);
  }
  if (SpriteInstance* sp = Instance(task)) sp->z = z;
}

// The point of a sprite box of the task: its position plus the box's
// top-left corner. False when the task has no frame instance.
bool BoxPoint(TaskRecord* task, int32_t box, int32_t* x, int32_t* y) {
  // x and y are written only on success, so a caller may preset them and keep its own values when
  // the box is missing, as InitTrailPiece does through AnchorPoint.
  Rect r{};
  if (!task || !task->motion || !task->sprite || !SPR_Get_Box(task->sprite->instance, box, &r)) {
    return false;
  }
  *x = task->motion->x + r.left;
  *y = task->motion->y + r.top;
  return true;
}

// Box 2 of a falling piece meets a cell with bit 0 of attribute 1. A frame
// without that box meets nothing.
bool BoxBlocked(TaskRecord* effect) {
  Rect r{};
  if (!effect->motion || !SPR_Get_Box(effect->sprite->instance, 2, &r) || r.right <= r.left ||
      r.bottom <= r.top) {
    return false;
  }
  // The box is relative to the sprite; this moves it to map coordinates for the check.
  RectOffset(&r, effect->motion->x, effect->motion->y);
  return Map_Box_Check(&r, 0) != 0;
}

// ---------------------------------------------------------------------------
// Init and update handlers

using InitFunc = bool (*)(TaskRecord* effect, TaskRecord* owner);
using UpdateFunc = int32_t (*)(TaskRecord* effect, TaskRecord* link);

// Copies the owner's scale and mirroring and then fades out. EFT_Setup has already chosen the
// frame the owner was showing.
bool InitAfterimage(TaskRecord* e, TaskRecord* owner) {
  SpriteInstance* sp = Instance(e);
  const SpriteInstance* o = Instance(owner);
  if (!sp || !o) return false;
  sp->scale_x = o->scale_x;
  sp->scale_y = o->scale_y;
  const SpriteFrame* frame = SPR_Set_Frame(sp->set, sp->frame);
  const uint32_t part_flags = frame && !frame->parts.empty() ? frame->parts[0].flags : 0;
  const uint32_t word = static_cast<uint32_t>(o->draw_mode);
  // A bit set in both the owner's mode and the first part's flags cancels out. Only when exactly
  // DM_ADD or DM_ADD_LEVEL remains is the image additive; any other result gives plain alpha.
  const uint32_t x = word ^ part_flags;
  sp->draw_mode =
      static_cast<int32_t>((word & (DM_MIRROR_X | DM_MIRROR_Y)) |
                           ((x == DM_ADD || x == DM_ADD_LEVEL) ? DM_ADD_LEVEL : DM_ALPHA));
  sp->level1 = 30;
  return true;
}

int32_t UpdateAfterimage(TaskRecord* e, TaskRecord*) {
  SpriteInstance* sp = Instance(e);
  if (!sp) return -1;
  // The level runs 30, 24, 18, 12 and the image is gone at the fourth update, when it reaches 6.
  sp->level1 = static_cast<int16_t>(sp->level1 - 6);
  return sp->level1 <= 6 ? -1 : 0;
}

bool InitAfterimage2(TaskRecord* e, TaskRecord* owner) {
  SpriteInstance* sp = Instance(e);
  const SpriteInstance* o = Instance(owner);
  if (!sp || !o) return false;
  sp->scale_x = o->scale_x;
  sp->scale_y = o->scale_y;
  sp->draw_mode = (o->draw_mode & (DM_MIRROR_X | DM_MIRROR_Y)) | DM_CHANNEL_ALPHA;
  // Two levels share one field, red in the low byte and green in the high one, so
  // UpdateAfterimage2 has to unpack and repack them.
  sp->level1 = static_cast<int16_t>(16 | (16 << 8));  // red, green
  sp->level2 = 32;                                    // blue
  return true;
}

int32_t UpdateAfterimage2(TaskRecord* e, TaskRecord*) {
  SpriteInstance* sp = Instance(e);
  if (!sp) return -1;
  int32_t r = (sp->level1 & 0xFF) - 4, g = ((sp->level1 >> 8) & 0xFF) - 4, b = sp->level2 - 4;
  // Ends only once all three have run out. Red and green reach 0 after four updates, blue falls
  // from 32 to 0 in eight, and the ninth ends the effect.
  if (r < 0 && g < 0 && b < 0) return -1;
  // Without the clamp a negative red would set the upper bits of the packed word and spoil green.
  r = std::max(r, 0);
  g = std::max(g, 0);
  b = std::max(b, 0);
  sp->level1 = static_cast<int16_t>(r | (g << 8));
  sp->level2 = static_cast<int16_t>(b);
  return 0;
}

bool InitSmokeGround(TaskRecord* e, TaskRecord* owner) {
  Anim(e, 92, false);
  AddMode(e, DM_ADD_HALF);
  Fly(e, -8 * 256, 2 * 256, AroundOwnerHeading(owner, 45));
  return true;
}

bool InitFallSmoke(TaskRecord* e, TaskRecord*) {
  Anim(e, 141, false);
  Scale(e, 384);
  return true;
}

bool InitShotgunSmoke(TaskRecord* e, TaskRecord* owner) {
  Anim(e, 129, false);
  // The frame is the owner's heading counted in sectors of 15 degrees.
  FrameOffset(e, AngleToSector(OwnerHeading(owner), 15));
  return true;
}

// Not running until it lands.
void HeldAnim(TaskRecord* e, int32_t n) {
  Anim(e, n, false);
  if (SpriteInstance* sp = Instance(e)) sp->running = 0;
  e->sprite->shadow_mode = 1;
}

// Acts once, so the updates can call it on each frame the piece lies at height 0. The held
// animation starts here, and its end is what ends dirt and rock.
void Land(TaskRecord* e, EffectState* st) {
  if (st->priv.landed) return;
  st->priv.landed = 1;
  if (SpriteInstance* sp = Instance(e)) sp->running = 1;
}

// The counter is the starting climb for UpdateDirt. The piece flies backwards from the owner's
// movement, no faster than 16, and loses one pixel per frame of speed each frame.
bool InitDirt(TaskRecord* e, TaskRecord* owner) {
  HeldAnim(e, GameRandRange(104, 106));
  EFT_State(e)->priv.counter = GameRandRange(1, 6);
  const int32_t speed = std::min(OwnerSpeed(owner), 16);
  Fly(e, -speed * 256, 256, AroundOwnerHeading(owner, 90));
  return true;
}

int32_t UpdateDirt(TaskRecord* e, TaskRecord*) {
  EffectState* st = EFT_State(e);
  int32_t& c = st->priv.counter;
  // The change in height is the counter times its own size, so it keeps the sign. From 0 with
  // counter 3 the height goes 9, 13, 14, 14, 13, 9, 0 and the piece lands at the seventh update.
  // Later steps are more negative still, and the clamp holds it on the ground.
  int32_t z = std::max(e->motion->z + c * std::abs(c), 0);
  --c;
  SetZ(e, z);
  if (z <= 0) Land(e, st);
  if (BoxBlocked(e)) {
    const MoveComponent& h = e->motion->layers[0]->comp[VEC_HEADING];
    // Turns the piece back the way it came. Headings carry 256 units per degree, so 270 degrees
    // plus 180 wraps to 90.
    VEC_Set(e, 0, VEC_HEADING, (h.current + 180 * 256) % VEC_FULL_TURN);
  }
  return 0;
}

bool InitRock(TaskRecord* e, TaskRecord* owner) {
  HeldAnim(e, GameRandRange(101, 103));
  // A vertical speed of 1 to 3 with 8 fraction bits; UpdateRock takes away 128, half a unit, per
  // frame.
  EFT_State(e)->priv.vertical = 256 * GameRandRange(1, 3);
  const int32_t speed = std::min(OwnerSpeed(owner), 8);
  const int32_t heading = AroundOwnerHeading(owner, 45);
  Fly(e, -speed * 256, 128, heading, VEC_MODE_SHORTEST, GameRandRange(0, 2));
  if (GameRand() % 3 == 0) SE_Play(143, 0);
  return true;
}

int32_t UpdateRock(TaskRecord* e, TaskRecord*) {
  EffectState* st = EFT_State(e);
  int32_t& v = st->priv.vertical;
  const int32_t whole = v >> 8;
  // The whole part squared, with the sign put back. Starting at 512 the steps are 4, 1, 1, 0, 0,
  // -1, -1, -4, so the height goes 4, 5, 6, 6, 6, 5, 4, 0. The shift rounds down, which is why
  // -128 already counts as -1.
  const int32_t d = v < 256 ? -(whole * whole) : whole * whole;
  v -= 128;
  const int32_t z = std::max(e->motion->z + d, 0);
  SetZ(e, z);
  if (z <= 0) Land(e, st);
  // Unlike dirt, a rock stops at an obstacle and goes on falling in place.
  if (BoxBlocked(e)) VEC_Set(e, 0, VEC_SPEED, 0);
  return 0;
}

bool InitDroplet(TaskRecord* e, TaskRecord* owner) {
  Anim(e, 93, false);
  AddMode(e, DM_ADD);
  Fly(e, -8 * 256, 256, AroundOwnerHeading(owner, 45));
  if (GameRand() % 2 == 0) SE_Play(144, 0);
  return true;
}

// Covers the types that play one animation and may throw off other effects. A kScale of 256 leaves
// the scale alone, and a kSpawn of 0 makes nothing. The animation doesn't loop, and its end
// removes the effect.
template <int32_t kAnim, int32_t kScale = 256, int32_t kSpawn = 0, int32_t kSpawnType = 0>
bool InitPlain(TaskRecord* e, TaskRecord*) {
  Anim(e, kAnim, false);
  if (kSpawn > 0) Spawn(e, kSpawn, kSpawnType);
  if (kScale != 256) Scale(e, kScale);
  return true;
}

// Lightning: each segment hangs from the one before and makes the next.
bool InitLightning(TaskRecord* e, TaskRecord* owner, int32_t anim) {
  EffectState* st = EFT_State(e);
  st->priv.counter = 0;
  // For the first segment the link is whatever started the lightning; for later ones it is the
  // segment before. EFT_Step hands this link to UpdateLightning.
  e->links[kLink] = owner;
  int32_t offset;
  if (const EffectState* o = State(owner)) {
    // Kept so that UpdateLightning notices when the segment before has gone, even if its task
    // already holds another effect.
    st->priv.link_serial = o->serial;
    const SpriteInstance* osp = Instance(owner);
    offset = osp ? osp->frame_offset : 0;
    // Half the segments keep the direction of the one before; the others may bend by up to two of
    // the 24 frames.
    if (GameRand() % 2 == 0) offset += GameRandRange(-2, 2);
    // The remainder of a negative number is negative in C++, so 24 is added before the second one:
    // 1 - 2 = -1 becomes 23.
    offset = (offset % 24 + 24) % 24;
  } else {
    offset = GameRand() % 24;
  }
  FrameOffset(e, offset);
  Anim(e, anim, true);
  // EFT_Destroy lowers the count by type, so each lightning effect must be counted here exactly
  // once.
  ++gLightning;
  return true;
}

bool InitShockBlue(TaskRecord* e, TaskRecord* owner) {
  return InitLightning(e, owner, 87);
}
bool InitShockGreen(TaskRecord* e, TaskRecord* owner) {
  return InitLightning(e, owner, 171);
}

// Follows the segment before, grows a new segment at its own box 8 and then decides whether to
// end. Growing comes first, so a segment in its last update can still leave a successor, which
// then ends when it finds its link gone.
int32_t UpdateLightning(TaskRecord* e, TaskRecord* link) {
  EffectState* st = EFT_State(e);
  if (link && link->category == TASK_CAT_EFFECT) {
    // The end of one segment therefore runs down the chain. A first segment whose owner isn't an
    // effect skips this test and stays where it was made.
    if (!LinkedEffectLive(e, link)) return -1;
    int32_t x, y;
    if (BoxPoint(link, 8, &x, &y)) PlaceAt(e, x, y, e->motion->z);
  }
  int32_t x, y;
  if (BoxPoint(e, 8, &x, &y)) EFT_Create(e, st->type, x, y, e->motion->z);
  ++st->priv.counter;
  // Each update has a one in three chance of being the last, and the eighth always is.
  if (GameRand() % 3 == 0 || st->priv.counter > 7) return -1;
  if (GameRand() % 10 == 0) SE_Play(81, 0);
  return 0;
}

// Trails. A piece made for the bullet itself stays hidden; each piece
// makes the next one toward the bullet once it is far enough behind.
TaskRecord* TrailAnchor(TaskRecord* piece) {
  // Link 5 is the bullet for each piece of a trail. Null once that task is no longer a live
  // bullet, and then the trail stops growing and just fades.
  TaskRecord* anchor = piece->links[kLink];
  return LiveOf(anchor, TASK_CAT_TAMA) ? anchor : nullptr;
}

// The anchor's box-15 point on the screen plane (y less the height).
bool AnchorPoint(TaskRecord* anchor, int32_t* x, int32_t* y) {
  if (!BoxPoint(anchor, 15, x, y)) return false;
  *y -= anchor->motion->z;
  return true;
}

int64_t Distance2(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The squares are taken in 64 bits because a difference above 46340 squared no longer fits in
  // 32.
  const int64_t dx = x1 - x0, dy = y1 - y0;
  return dx * dx + dy * dy;
}

// Makes the next piece at this one's box 8 when the bullet is far enough from that point.
// EFT_Create runs the same test for the new piece during its init, so one call can lay a row of
// pieces until the gap is closed.
void TrailSpawnTest(TaskRecord* e, EffectState* st) {
  TaskRecord* anchor = TrailAnchor(e);
  int32_t ax, ay, bx, by;
  if (st->priv.spawned || !anchor || !AnchorPoint(anchor, &ax, &ay) || !BoxPoint(e, 8, &bx, &by)) {
    return;
  }
  // Squared distances: 16 pixels for EFT_TRAIL_2 and 32 for EFT_TRAIL. A gap of 30 gives 900 and
  // makes nothing for EFT_TRAIL, while 40 gives 1600 and makes a piece.
  const int64_t limit = st->type == EFT_TRAIL_2 ? 256 : 1024;
  const int64_t d = Distance2(bx, by, ax, ay);
  // A next piece no nearer the anchor than this one would make the next at
  // its own place again, without end.
  if (d <= limit || d >= Distance2(e->motion->x, e->motion->y - e->motion->z, ax, ay)) return;
  // Set whether or not the creation succeeds, so each piece tries only once.
  st->priv.spawned = 1;
  EFT_Create(e, st->type, bx, by, e->motion->z);
}

// More than 90 degrees left for the bullet's heading to turn.
bool AnchorTurning(TaskRecord* anchor) {
  const MoveVector* v = anchor->motion ? anchor->motion->layers[3] : nullptr;
  if (!v || v->comp[VEC_HEADING].mode == VEC_MODE_OFF) return false;
  const MoveComponent& h = v->comp[VEC_HEADING];
  // Takes the shorter way round. From 350 to 10 degrees the plain difference is 340, and 360 - 340
  // leaves 20, which is no sharp turn. Exactly 90 counts as turning.
  int32_t d = std::abs(h.target + h.offset - h.current) % VEC_FULL_TURN;
  d = std::min(d, VEC_FULL_TURN - d);
  return d >= 90 * 256;
}

// The first piece has the bullet as its owner; later ones have the piece before and copy its link,
// so the whole trail shares one bullet.
bool InitTrailPiece(TaskRecord* e, TaskRecord* owner, int32_t anim) {
  EffectState* st = EFT_State(e);
  SpriteInstance* sp = Instance(e);
  const EffectState* from = State(owner);
  TaskRecord* anchor = from ? owner->links[kLink] : owner;
  e->links[0] = owner;
  e->links[kLink] = anchor;
  Anim(e, anim, true);
  if (!from) {
    // The first piece is an invisible root. While it lives it stands for the bullet's trail, and
    // EFT_Destroy calls TrailClear when it goes.
    st->priv.hidden = 1;
    sp->visible = 0;
  } else {
    int32_t ax = e->motion->x, ay = e->motion->y;
    if (LiveOf(anchor, TASK_CAT_TAMA)) AnchorPoint(anchor, &ax, &ay);
    // Turns the piece towards the bullet, in sectors of 9 degrees.
    FrameOffset(e,
                AngleToSector(AngleBetween(e->motion->x, e->motion->y - e->motion->z, ax, ay), 9));
    const SpriteInstance* osp = Instance(owner);
    sp->draw_mode |= DM_ADD_LEVEL;
    // Each piece starts a little stronger than the one it came from, 20 giving 22, within 16 to
    // 30, so the trail grows stronger towards the bullet.
    sp->level1 = static_cast<int16_t>(std::clamp((osp ? osp->level1 : 0) + 2, 16, 30));
    // Pieces of EFT_TRAIL made during a sharp turn stay unseen but still carry the trail on;
    // EFT_TRAIL_2 shows them.
    if (st->type == EFT_TRAIL && LiveOf(anchor, TASK_CAT_TAMA) && AnchorTurning(anchor)) {
      sp->visible = 0;
    }
  }
  TrailSpawnTest(e, st);
  return true;
}

bool InitTrail(TaskRecord* e, TaskRecord* owner) {
  return InitTrailPiece(e, owner, 97);
}
bool InitTrail2(TaskRecord* e, TaskRecord* owner) {
  return InitTrailPiece(e, owner, 37);
}

int32_t UpdateTrail(TaskRecord* e, TaskRecord*) {
  EffectState* st = EFT_State(e);
  SpriteInstance* sp = Instance(e);
  TaskRecord* anchor = TrailAnchor(e);
  const bool anchor_on = anchor && TrailStep(anchor);
  if (anchor_on) {
    TrailSpawnTest(e, st);
    // The root's work is done once a piece follows it.
    if (st->priv.hidden && st->priv.spawned) return -1;
  }
  // Loses 1 a frame down to 15 and 2 a frame after that. A piece starting at 30 needs 15 updates
  // to reach 15 and 7 more to reach 1.
  sp->level1 = static_cast<int16_t>(sp->level1 - (sp->level1 < 16 ? 2 : 1));
  if (sp->level1 <= 2) {
    sp->level1 = 0;
    // A faded piece that has made no successor waits at level 0 while the bullet lives, because it
    // is the only one that can carry the trail on.
    if (st->priv.spawned || !anchor) return -1;
  }
  return 0;
}

bool InitTrailAnchor(TaskRecord* e, TaskRecord* owner) {
  e->layer = 3;
  e->links[kLink] = owner;
  Anim(e, 111, true);
  FrameOffset(e, 0);
  return true;
}

// Keeps the effect on the bullet's box 15 with the bullet's frame offset and scale. Ends with the
// bullet, when TrailStep returns false or when the frame has no such box.
int32_t UpdateTrailAnchor(TaskRecord* e, TaskRecord* link) {
  if (!LiveOf(link, TASK_CAT_TAMA) || !TrailStep(link)) return -1;
  int32_t x, y;
  if (!BoxPoint(link, 15, &x, &y)) return -1;
  PlaceAt(e, x, y, link->motion->z);
  SpriteInstance* sp = Instance(e);
  const SpriteInstance* b = Instance(link);
  if (sp && b) {
    sp->frame_offset = b->frame_offset;
    sp->scale_x = b->scale_x;
    sp->scale_y = b->scale_y;
  }
  return 0;
}

bool InitClash1(TaskRecord* e, TaskRecord*) {
  Anim(e, 66, false);
  SpriteInstance* sp = Instance(e);
  // Uses the instance without a test: EFT_Setup gives up on a task that gets none, so an init
  // always has one.
  sp->timer = static_cast<int16_t>(GameRandRange(1, 3));
  Scale(e, GameRandRange(128, 256));
  const int32_t f = GameRand() % 24;
  FrameOffset(e, f);
  const int32_t speed = GameRandRange(16, 39);
  const int32_t step = GameRandRange(1, 5);
  // The frame and the flight direction come from the same draw: f = 20 gives 300 + 90 = 390, which
  // wraps to 30 degrees.
  Fly(e, speed * 256, -step * 256, (15 * f + 90) % 360);
  return true;
}

bool InitClash2(TaskRecord* e, TaskRecord*) {
  e->layer = 3;
  // Shows one of the first three steps of animation 65 as a still; UpdateClash2 counts the updates
  // and ends it at the second.
  SPR_Anim_Set_Step(e->sprite->instance, 65, GameRand() % 3);
  AddMode(e, DM_ADD_HALF);
  Scale(e, 192);
  e->motion->speed = 0;
  return true;
}

int32_t UpdateClash2(TaskRecord* e, TaskRecord*) {
  return ++EFT_State(e)->priv.counter >= 2 ? -1 : 0;
}

// The animation loops and so can't end the effect. The speed loses one pixel per frame each frame,
// and UpdateUntilStill ends the spark when it is used up, about 20 frames for a starting speed of
// 20.
bool InitSpark1(TaskRecord* e, TaskRecord*) {
  Anim(e, GameRandRange(62, 64), true);
  const int32_t speed = GameRandRange(16, 47);
  Fly(e, speed * 256, -256, GameRand() % 360, VEC_MODE_LINEAR);
  return true;
}

int32_t UpdateUntilStill(TaskRecord* e, TaskRecord*) {
  return LayerSpeed256(e) <= 0 ? -1 : 0;
}

bool InitSpark2(TaskRecord* e, TaskRecord*) {
  Anim(e, 114, true);
  Scale(e, GameRandRange(128, 255));
  const int32_t speed = GameRandRange(8, 23);
  Fly(e, speed * 256, -256, GameRand() % 360, VEC_MODE_LINEAR);
  return true;
}

// Both scales fall by 16 a frame; gone once the x scale is 16 or less.
int32_t ShrinkScales(SpriteInstance* sp) {
  // A scale of 128 falls to 16 in seven calls and the eighth ends the effect; 255 lasts until the
  // sixteenth. The y scale is held at 0 because a negative value would wrap to a huge one in 16
  // bits.
  if (sp->scale_x <= 16) return -1;
  sp->scale_x = static_cast<uint16_t>(sp->scale_x - 16);
  sp->scale_y = static_cast<uint16_t>(std::max(sp->scale_y - 16, 0));
  return 0;
}

int32_t UpdateSpark2(TaskRecord* e, TaskRecord*) {
  SpriteInstance* sp = Instance(e);
  // Whichever comes first ends the spark, standing still or shrinking away.
  if (LayerSpeed256(e) <= 0) return -1;
  return ShrinkScales(sp);
}

bool InitSuperLines(TaskRecord* e, TaskRecord*) {
  Anim(e, 138, true);
  Scale(e, GameRandRange(128, 255));
  const int32_t speed = GameRandRange(64, 127);
  const int32_t step = GameRandRange(8, 39);
  // The speed settles at 64 and not at 0, so these lines keep moving until ShrinkScales ends them.
  Fly(e, speed * 256, -step * 256, 90, VEC_MODE_LINEAR, 64 * 256);
  return true;
}

int32_t UpdateSuperLines(TaskRecord* e, TaskRecord*) {
  return ShrinkScales(Instance(e));
}

bool InitDebris(TaskRecord* e, int32_t anim, int32_t max_speed) {
  Anim(e, anim, false);
  Scale(e, GameRandRange(128, 255));
  const int32_t speed = GameRandRange(12, max_speed);
  // One heading serves the flight, the facing and the frame, so the piece points the way it flies.
  const int32_t heading = GameRand() % 360;
  Fly(e, speed * 256, -2 * 256, heading, VEC_MODE_LINEAR);
  SetFaceAngle(e, heading);
  FrameOffset(e, AngleToSector(heading, 15));
  return true;
}

bool InitDebris1(TaskRecord* e, TaskRecord*) {
  return InitDebris(e, 181, 27);
}
bool InitDebris2(TaskRecord* e, TaskRecord*) {
  return InitDebris(e, 182, 35);
}

bool InitSmokeAir(TaskRecord* e, TaskRecord* owner) {
  Anim(e, 96, false);
  const int32_t speed = GameRandRange(4, 7);
  Fly(e, speed * 256, -256, AroundOwnerHeading(owner, 45));
  return true;
}

bool InitSmokeAirL(TaskRecord* e, TaskRecord* owner) {
  Anim(e, 96, false);
  Scale(e, 384);
  const int32_t speed = GameRandRange(16, 31);
  const int32_t heading = AroundOwnerHeading(owner, 45);
  Fly(e, speed * 256, -256, heading, VEC_MODE_SHORTEST, GameRandRange(0, 2));
  return true;
}

bool InitSmokeRing(TaskRecord* e, TaskRecord*) {
  Anim(e, 53, false);
  const TaskMotion* m = e->motion;
  for (int32_t k = 0; k < 30; ++k) {
    if (TaskRecord* ring = EFT_Create(e, EFT_SMOKE_AIR_L, m->x, m->y, m->z)) {
      // InitSmokeAirL picks a random heading; this replaces it so that the 30 puffs stand 12
      // degrees apart and close the circle, puff 5 going to 60 degrees. Their speeds stay random.
      // A puff that couldn't be made leaves a gap.
      VEC_Set(ring, 0, VEC_HEADING, 12 * k * 256);
    }
  }
  Scale(e, 384);
  return true;
}

// An init that returns false has its task deleted by EFT_Create; an update that returns a negative
// value has it killed by EFT_Step. A null update leaves the end to the animation.
struct EffectHandlers {
  InitFunc init;
  UpdateFunc update;
};

// Indexed by effect type, so a row's place must match the value of its EFT_ constant. A row put in
// the middle would shift the meaning of all those after it.
constexpr EffectHandlers kHandlers[EFT_TYPE_COUNT] = {
    /* 0 */ {InitAfterimage, UpdateAfterimage},
    /* 1 */ {InitAfterimage2, UpdateAfterimage2},
    /* 2 */ {InitSmokeGround, nullptr},
    /* 3 */ {InitFallSmoke, nullptr},
    /* 4 */ {InitTrail, UpdateTrail},
    /* 5 */ {InitShotgunSmoke, nullptr},
    /* 6 */ {InitDirt, UpdateDirt},
    /* 7 */ {InitRock, UpdateRock},
    /* 8 */ {InitDroplet, nullptr},
    /* 9 */ {InitPlain<137, 384>, nullptr},
    /* 10 */ {InitPlain<57>, nullptr},
    /* 11 */ {InitPlain<58, 256, 1, EFT_DEBRIS_1>, nullptr},
    /* 12 */ {InitPlain<59, 256, 4, EFT_DEBRIS_2>, nullptr},
    /* 13 */ {InitPlain<60, 256, 8, EFT_DEBRIS_2>, nullptr},
    /* 14 */ {InitPlain<107>, nullptr},
    /* 15 */ {InitPlain<108>, nullptr},
    /* 16 */ {InitPlain<128>, nullptr},
    /* 17 */ {InitPlain<61>, nullptr},
    /* 18 */ {InitPlain<115>, nullptr},
    /* 19 */ {InitPlain<131>, nullptr},
    /* 20 */ {InitPlain<132, 256, 1, EFT_DEBRIS_2>, nullptr},
    /* 21 */ {InitShockBlue, UpdateLightning},
    /* 22 */ {InitShockGreen, UpdateLightning},
    /* 23 */ {InitTrailAnchor, UpdateTrailAnchor},
    /* 24 */ {InitPlain<52, 384, 32, EFT_SPARK_1>, nullptr},
    /* 25 */ {InitClash1, nullptr},
    /* 26 */ {InitClash2, UpdateClash2},
    /* 27 */ {InitPlain<134>, nullptr},
    /* 28 */ {InitSpark1, UpdateUntilStill},
    /* 29 */ {InitSpark2, UpdateSpark2},
    /* 30 */ {InitSuperLines, UpdateSuperLines},
    /* 31 */ {InitDebris1, UpdateUntilStill},
    /* 32 */ {InitDebris2, UpdateUntilStill},
    /* 33 */ {InitTrail2, UpdateTrail},
    /* 34 */ {InitSmokeAir, nullptr},
    /* 35 */ {InitSmokeAirL, nullptr},
    /* 36 */ {InitSmokeRing, nullptr},
    /* 37 */ {InitPlain<53, 224, 16, EFT_SPARK_1>, nullptr},
    /* 38 */ {InitPlain<41>, nullptr},
    /* 39 */ {InitPlain<174>, nullptr},
    /* 40 */ {InitPlain<194>, nullptr},
    /* 41 */ {InitPlain<195>, nullptr},
    /* 42 */ {InitPlain<196>, nullptr},
};

bool TypeOk(int32_t type) {
  return type >= 0 && type < EFT_TYPE_COUNT;
}

// These hold still while the camera reports stop state 1 or 2; other types run on.
bool FreezesInStop(int32_t type) {
  return type == EFT_AFTERIMAGE || type == EFT_AFTERIMAGE_2 || type == EFT_TRAIL ||
         type == EFT_TRAIL_2;
}

bool IsLightning(int32_t type) {
  return type == EFT_SHOCK_BLUE || type == EFT_SHOCK_GREEN;
}

// The images of every part of every frame the animation's steps name, in
// one walk for loading and releasing, so that each load is paired with
// exactly one release.
template <typename F>
void ForEachAnimPart(int32_t animation, F&& f) {
  // The animation number isn't checked here, so callers do it first. An image used by several
  // parts is visited once for each use.
  SpriteSet* set = SPR_Set_Get(EffectSpriteSet);
  if (!set) return;
  for (const AnimStep& step : set->sequences[animation]) {
    if (step.frame >= set->frames.size()) continue;
    for (const SpritePart& part : set->frames[step.frame].parts) {
      if (part.image < set->image_count && part.image < SPRITE_SET_MAX_IMAGES) f(set, part.image);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up and images

void EFT_Emitter_Table_Clear() {
  // Only forgets the pointers. The tasks themselves are left alone, unlike in EFT_Emit_Stop(-1),
  // which deletes them.
  std::fill(std::begin(EmitterTable), std::end(EmitterTable), nullptr);
}

int32_t EFT_Init() {
  EffectCount = 0;
  gLightning = 0;
  // Clears the reference counts, so the preloading below sees each first use and loads the images.
  EffectImages = EffectImageTable{};
  std::fill(std::begin(EmitterTable), std::end(EmitterTable), nullptr);
  const std::string path = MakePath("Bmp\\Effect\\Effect.spr");
  EffectSpriteSet = SPR_Set_Find_Free();
  if (EffectSpriteSet < 0 || !SPR_Set_Load_Data(EffectSpriteSet, path.c_str())) {
    DebugTrace("EFT: %s not loaded", path.c_str());
    EffectSpriteSet = -1;
    return 0;
  }
  // The paths must be in place before the loop below, since EFT_Spr_Add looks them up to load the
  // images.
  EFT_Image_List_Read(path.c_str());
  for (int32_t n : kPreloaded) EFT_Spr_Add(n);
  return 1;
}

void EFT_Release() {
  if (EffectSpriteSet >= 0) {
    // The images go before the set is freed, because releasing them means walking the set's
    // frames.
    for (int32_t n : kPreloaded) EFT_Spr_Del(n);
    SPR_Set_Free(EffectSpriteSet);
  }
  EffectSpriteSet = -1;
  EffectImages = EffectImageTable{};
}

// Reads the sprite file for its image names and builds a path for each next to that file: image
// "a" of Bmp\Effect\Effect.spr becomes Bmp\Effect\a.grp. On failure the count stays 0 and
// EFT_Image_Path gives an empty string.
int32_t EFT_Image_List_Read(const char* path) {
  EffectImages.count = 0;
  SprFile file;
  if (!path || !SprFileRead(path, &file)) return 0;
  std::string folder(path);
  const size_t sep = folder.find_last_of("\\/");
  folder = sep == std::string::npos ? std::string() : folder.substr(0, sep + 1);
  const size_t count = std::min<size_t>(file.images.size(), SPRITE_SET_MAX_IMAGES);
  for (size_t i = 0; i < count; ++i) {
    const std::string p = folder + file.images[i] + ".grp";
    char* out = EffectImages.paths[i];
    // A path that does not fit stays empty: its image is never loaded.
    if (p.size() < EFT_IMAGE_PATH_SIZE) {
      // The extra byte is the closing zero, which the size test above has left room for.
      std::memcpy(out, p.c_str(), p.size() + 1);
    } else {
      out[0] = '\0';
    }
  }
  EffectImages.count = static_cast<int32_t>(count);
  return 1;
}

const char* EFT_Image_Path(int32_t image) {
  if (image < 0 || image >= EffectImages.count) return "";
  return EffectImages.paths[image];
}

int32_t EFT_Spr_Count(int32_t animation) {
  if (animation < 0 || animation >= ANIM_SEQUENCE_COUNT) return 0;
  return EffectImages.refs[animation];
}

// Counts users per animation and loads the images only for the first. Returns the new count even
// when an image couldn't be loaded, or 0 for a number out of range. Each call needs one
// EFT_Spr_Del.
int32_t EFT_Spr_Add(int32_t animation) {
  if (animation < 0 || animation >= ANIM_SEQUENCE_COUNT) return 0;
  const int32_t count = ++EffectImages.refs[animation];
  if (count != 1) return count;
  ForEachAnimPart(animation, [](SpriteSet* set, uint16_t image) {
    const char* path = EFT_Image_Path(image);
    const int32_t slot = path[0] ? SPR_Surf_Load(path, 0) : -1;
    if (slot < 0) {
      // "EFTがない(%s)"
      NoticeBox("EFT\x82\xaa\x82\xc8\x82\xa2(%s)", path);
      return;
    }
    set->images[image] = slot;
  });
  return count;
}

// Gives back one use; the images go with the last. A call too many shows a notice and leaves the
// count at 0, so it can't turn negative and upset later loads.
void EFT_Spr_Del(int32_t animation) {
  if (animation < 0 || animation >= ANIM_SEQUENCE_COUNT) return;
  if (EffectImages.refs[animation] == 0) {
    // "EFT_Spr_Del：登録してないのに消そうとした"
    NoticeBox(
        "EFT_Spr_Del\x81"
        "F\x93o\x98^\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc9\x8f\xc1\x82\xbb\x82\xa4\x82"
        "\xc6\x82\xb5\x82\xbd");
    return;
  }
  if (--EffectImages.refs[animation] > 0) return;
  ForEachAnimPart(animation, [](SpriteSet* set, uint16_t image) {
    // Skips images that have no surface.
    if (set->images[image] >= 0) SPR_Surf_Release(&set->images[image]);
  });
}

// Only sets a flag. The effect ends at its next EFT_Step, so it isn't deleted in the middle of
// whatever reports the end.
void EFT_Anim_Ended(TaskRecord* effect) {
  if (EffectState* st = State(effect)) st->anim_ended = 1;
}

// ---------------------------------------------------------------------------
// Effects

EffectState* EFT_State(TaskRecord* task) {
  return State(task);
}

int32_t EFT_Lightning_Count() {
  return gLightning;
}

// Builds the task, sprite, vectors and rows shared by all types, without the type's own init.
// Returns null when the task pool or the sprite instances run out.
TaskRecord* EFT_Setup(TaskRecord* owner, int32_t type, int32_t x, int32_t y, int32_t z) {
  // After-images show their owner's own frame; without one there is nothing
  // to show.
  const bool own_frame = type == EFT_AFTERIMAGE || type == EFT_AFTERIMAGE_2;
  const SpriteInstance* o = own_frame ? Instance(owner) : nullptr;
  if (own_frame && (!o || o->kind != SPR_KIND_FRAME)) return nullptr;
  TaskRecord* task =
      TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, static_cast<int32_t>(sizeof(EffectState)));
  if (!task) {
    if (DebugModeFlag) DebugTrace("EFT: task pool full, effect %d dropped", type);
    return nullptr;
  }
  TaskSprite* sprite = TASK_Spr_Create(task);
  TASK_Motion_Create(task);
  task->on_destroy = EFT_Destroy;
  task->layer =
      (type == EFT_TRAIL || type == EFT_TRAIL_ANCHOR || type == EFT_CLASH_2 || type == EFT_TRAIL_2)
          ? 3
          : 4;
  task->links[0] = owner;
  sprite->instance = SPR_Find_Free();
  const int32_t set = own_frame ? o->set : EffectSpriteSet;
  // The after-image takes the exact frame its owner shows now, offset included.
  const int32_t frame = own_frame ? o->frame + o->frame_offset : 0;
  if (!SPR_Create_Frame(sprite->instance, task->tNo, 128, x, y, set, frame)) {
    sprite->instance = -1;
    // EffectCount hasn't been raised yet, so EFT_Destroy must not run for this task and lower it.
    task->on_destroy = nullptr;
    TASK_Delete(task);
    if (DebugModeFlag) DebugTrace("EFT: no sprite instance, effect %d dropped", type);
    return nullptr;
  }
  EffectState* st = static_cast<EffectState*>(task->data);
  st->type = type;
  // Serials start at 1, so a link_serial of 0 matches no effect until the counter wraps.
  st->serial = ++gSerial;
  VEC_Alloc(task, 0);
  VEC_Alloc(task, 1);
  Map_Gravity_Init(task);
  TASK_Pos_Init(task->motion, x, y, z);
  SPR_Get(sprite->instance)->z = z;
  ++EffectCount;

  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, EFT_Step, nullptr);
  // Step 1 is empty: a row put on it ends, and with it the effect.
  TASK_Func_Set(task, 0, 1, nullptr, nullptr);
  // Row 1 moves the effect. Step 0 applies the vector and step 1 does nothing; it starts on step
  // 1, so an effect stands still unless its init calls Fly.
  TASK_Exec_Create(task, 1);
  TASK_Step_Vector(task, 1, 0);
  TASK_Func_Set(task, 1, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Change(task, 1, 1);
  return task;
}

// Returns null for an unknown type, at the lightning cap, without a free task or sprite, or when
// the init refuses, so callers must test the result before using it.
TaskRecord* EFT_Create(TaskRecord* owner, int32_t type, int32_t x, int32_t y, int32_t z) {
  if (!TypeOk(type)) {
    DebugTrace("EFT: no effect type %d", type);
    return nullptr;
  }
  // Every live segment of a lightning makes another each frame; left alone
  // they would fill the task pool. Past the cap a chain stops growing.
  if (IsLightning(type) && gLightning >= EFT_LIGHTNING_MAX) return nullptr;
  TaskRecord* task = EFT_Setup(owner, type, x, y, z);
  if (!task) return nullptr;
  if (!kHandlers[type].init(task, owner)) {
    // The delete runs EFT_Destroy, which takes back EffectCount and, for lightning, gLightning. A
    // lightning init that can fail would have to count itself first.
    TASK_Delete(task);
    return nullptr;
  }
  return task;
}

int32_t EFT_Step(TaskRecord* effect, int32_t) {
  EffectState* st = State(effect);
  if (!st) return effect ? effect->live_next : -1;
  // Moving row 0 to its empty step ends the effect. This is tested before the stop state, so a
  // finished animation also ends a frozen type.
  if (st->anim_ended) return TASK_Func_Change(effect, 0, 1);
  if (FreezesInStop(st->type)) {
    const int32_t stop = CAM_Get_Stop_State();
    if (stop == 1 || stop == 2) {
      effect->stop_rows = 1;
      return effect->live_next;
    }
  }
  const UpdateFunc update = TypeOk(st->type) ? kHandlers[st->type].update : nullptr;
  if (update && update(effect, effect->links[kLink]) < 0) return TASK_KILL;
  return effect->live_next;
}

int32_t EFT_Destroy(TaskRecord* effect) {
  // Reads the data directly rather than through State, so the counts are lowered whatever the
  // task's live flag says.
  const EffectState* st = effect ? static_cast<const EffectState*>(effect->data) : nullptr;
  if (!st) return 1;
  --EffectCount;
  if (IsLightning(st->type)) --gLightning;
  // The bullet may start a new trail once its own piece is gone.
  if ((st->type == EFT_TRAIL || st->type == EFT_TRAIL_2) && st->priv.hidden) {
    TaskRecord* anchor = effect->links[kLink];
    if (LiveOf(anchor, TASK_CAT_TAMA)) TrailClear(anchor);
  }
  return 1;
}

// Makes as many effects as the spec's count code asks for, all at one point. A missing spec or a
// negative type makes none.
void EFT_Create_Spec(TaskRecord* task, const EffectSpec* spec, int32_t x, int32_t y, int32_t z) {
  if (!spec || spec->type < 0) return;
  Rect box{};
  if (spec->sprite_box >= 0 && task && task->sprite &&
      SPR_Get_Box(task->sprite->instance, spec->sprite_box, &box)) {
    // Puts the effect on the ground under the box and raises it by the box's height, so on the
    // screen it sits at the top-left corner. With y 100, z 0, top -40 and bottom -10, y is 90 and
    // z 30, which shows at 60 = 100 - 40.
    x += box.left;
    y += box.bottom;
    z += box.bottom - box.top;
  }
  const int32_t n = EFT_Count_Decode(spec->count_code);
  for (int32_t i = 0; i < n; ++i) EFT_Create(task, spec->type, x, y, z);
}

int32_t EFT_Count_Decode(int32_t code) {
  // Codes below 64 are fixed counts: 0 gives 64 and 63 gives 1. From 64 to 95 one effect is usual
  // and none the exception, 1 in 33 at 64 and 1 in 2 at 95. Above that one effect is the
  // exception, 1 in 3 at 96 and rarer with each step.
  if (code < 64) return 64 - code;
  if (code <= 95) return GameRand() % (97 - code) == 0 ? 0 : 1;
  return GameRand() % (code - 93) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Landing effects

namespace {

void Around(TaskRecord* task, int32_t type, int32_t x, int32_t y) {
  // Each draw is 0 to 32, so the effect lands up to 16 pixels either side of the point, on the
  // ground.
  const int32_t r1 = GameRand() % 33;
  const int32_t r2 = GameRand() % 33;
  EFT_Create(task, type, x + 16 - r1, y + 16 - r2, 0);
}

}  // namespace

// Chooses the effects by the cell's second attribute. A negative kind, or a first attribute of 2,
// makes nothing. Heavy landings always show their effects; light ones draw lots, so that steps
// don't leave one each time.
void EFT_Impact(TaskRecord* task, int32_t x, int32_t y, int32_t heavy) {
  const int32_t kind = Map_Attr2_Get(x, y);
  if (kind < 0 || Map_Attr_Get(x, y) == 2) return;
  // -1 leaves the choice to the task: heavy means a vertical speed above 1000 either way while it
  // is at or below height 0.
  if (heavy == -1) {
    const int32_t z = task && task->motion ? task->motion->z : 0;
    heavy = std::abs(TechniqueVerticalSpeed(task)) > 1000 && z <= 0 ? 1 : 0;
  }
  switch (kind) {
    case 0:
      if (heavy) {
        // Both y and z are lowered by 32, so y less z, the place on the screen, stays the same.
        // The water splash does the same with +32.
        EFT_Create(task, EFT_MEKA_FALL_SMOKE, x, y - 32, -32);
        EFT_Create(task, EFT_SHOCKWAVE, x, y - 32, -32);
      } else if (GameRand() % 4 == 0) {
        EFT_Create(task, EFT_SMOKE_GROUND, x, y, 0);
      }
      break;
    case 1:
      if (heavy) {
        EFT_Create(task, EFT_MEKA_FALL_SMOKE, x, y - 32, -32);
        for (int32_t i = 0; i < 4; ++i) Around(task, EFT_DIRT, x, y);
        EFT_Create(task, EFT_SHOCKWAVE, x, y - 32, -32);
      } else {
        if (GameRand() % 4 == 0) EFT_Create(task, EFT_SMOKE_GROUND, x, y, 0);
        if (GameRand() % 4 == 0) Around(task, EFT_DIRT, x, y);
      }
      break;
    case 2:
      if (heavy) {
        EFT_Create(task, EFT_MEKA_FALL_SMOKE, x, y - 32, -32);
        for (int32_t i = 0; i < 8; ++i) Around(task, EFT_ROCK, x, y);
        for (int32_t i = 0; i < 4; ++i) Around(task, EFT_DIRT, x, y);
        EFT_Create(task, EFT_SHOCKWAVE, x, y - 32, -32);
      } else {
        if (GameRand() % 2 == 0) Around(task, EFT_ROCK, x, y);
        if (GameRand() % 5 == 0) Around(task, EFT_DIRT, x, y);
      }
      break;
    case 4:
      if (heavy) {
        SE_Play(145, 0);
        EFT_Create(task, EFT_WATER_SPLASH, x, y + 32, 32);
      } else if (GameRand() % 3 == 0) {
        EFT_Create(task, EFT_DROPLET, x, y, 0);
      }
      break;
    default:
      break;
  }
}

void EFT_Foot_Impact(TaskRecord* task, int32_t spread) {
  const SpriteInstance* sp = Instance(task);
  if (!sp || !sp->visible || !task->motion) return;
  const TaskMotion& m = *task->motion;
  // In the air there is one impact at the task's own position, always a light one because the
  // height is above 0, and none at all in a script battle.
  if (m.z > 0) {
    if (!ScriptBattle()) EFT_Impact(task, m.x, m.y, -1);
    return;
  }
  // Held at 0 or more, so the divisors below are at least 2, and at the upper limit, so doubling
  // it can't overflow.
  const int32_t s = std::clamp(spread, 0, kEmitRangeMax);
  for (int32_t box : {14, 15}) {
    Rect r{};
    if (!SPR_Get_Box(task->sprite->instance, box, &r) || r.right <= r.left || r.bottom <= r.top) {
      continue;
    }
    // Draws 0 to 2s + 1, so with s = 4 the offset runs from +4 to -5.
    const int32_t r1 = GameRand() % (2 * s + 2);
    const int32_t r2 = GameRand() % (2 * s + 2);
    EFT_Impact(task, m.x + r.left + s - r1, m.y + r.top + s - r2, -1);
  }
}

// ---------------------------------------------------------------------------
// Emitters

namespace {

EffectEmitter* Emitter(TaskRecord* task) {
  if (!LiveOf(task, TASK_CAT_EFFECT_LOOP) || !task->data) return nullptr;
  return static_cast<EffectEmitter*>(task->data);
}

bool SlotOk(int32_t slot) {
  return slot >= 0 && slot < EFT_EMITTER_COUNT;
}

int32_t EmitterDestroy(TaskRecord* task) {
  const EffectEmitter* e = static_cast<const EffectEmitter*>(task->data);
  // Empties the slot only if it still belongs to this task, so a late delete can't drop a newer
  // emitter. This also frees the slot of an emitter that has used up its count.
  if (e && SlotOk(e->slot) && EmitterTable[e->slot] == task) EmitterTable[e->slot] = nullptr;
  return 1;
}

void NotInUse(int32_t slot) {
  // "%d番のエフェクト垂れ流し処理は使われてないよ！"
  NoticeBox(
      "%d\x94\xd4\x82\xcc\x83G\x83t\x83"
      "F\x83N\x83g\x90\x82\x82\xea\x97\xac\x82\xb5\x8f\x88\x97\x9d\x82\xcd\x8eg\x82\xed\x82\xea\x82"
      "\xc4\x82\xc8\x82\xa2\x82\xe6\x81I",
      slot);
}

// The slot's emitter, or the not-in-use notice and null.
EffectEmitter* InUse(int32_t slot) {
  EffectEmitter* e = EFT_Emit_Get(slot);
  if (!e) NotInUse(slot);
  return e;
}

}  // namespace

EffectEmitter* EFT_Emit_Get(int32_t slot) {
  return SlotOk(slot) ? Emitter(EmitterTable[slot]) : nullptr;
}

// Refuses a slot out of range or in use with a notice. The new emitter sits at 0, 0, 0 with no
// spread and no mecha, so the caller sets its place with EFT_Emit_Pos or EFT_Emit_Attach before
// the first effect is due.
TaskRecord* EFT_Emit_Start(int32_t slot, int32_t type, int32_t count, int32_t interval) {
  if (!SlotOk(slot)) {
    NotInUse(slot);
    return nullptr;
  }
  if (EFT_Emit_Get(slot)) {
    // "%d番のエフェクト垂れ流し処理は使用中だよ！"
    NoticeBox(
        "%d\x94\xd4\x82\xcc\x83G\x83t\x83"
        "F\x83N\x83g\x90\x82\x82\xea\x97\xac\x82\xb5\x8f\x88\x97\x9d\x82\xcd\x8eg\x97p\x92\x86\x82"
        "\xbe\x82\xe6\x81I",
        slot);
    return nullptr;
  }
  TaskRecord* task = TASK_Create(TASK_CAT_EFFECT_LOOP, TASK_GROUP_BATTLE,
                                 static_cast<int32_t>(sizeof(EffectEmitter)));
  if (!task) {
    if (DebugModeFlag) DebugTrace("EFT: task pool full, emitter %d not started", slot);
    return nullptr;
  }
  *static_cast<EffectEmitter*>(task->data) =
      EffectEmitter{slot, type,  0,        0,  0,
                    0,    count, interval, -1, std::clamp(interval, -kEmitRangeMax, kEmitRangeMax)};
  task->on_destroy = EmitterDestroy;
  EmitterTable[slot] = task;
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, EFT_Emit_Step, nullptr);
  return task;
}

int32_t EFT_Emit_Step(TaskRecord* task, int32_t) {
  EffectEmitter* e = Emitter(task);
  if (!e) return task ? task->live_next : -1;
  // An interval of 3 waits three steps and fires on the fourth. A new emitter starts with its
  // interval as countdown, so a negative interval fires at the first step.
  if (--e->countdown >= 0) return task->live_next;
  const int32_t interval = std::max(e->interval, -kEmitRangeMax);
  // A negative interval asks for a random wait: -3 draws 0 to 3, which is one effect every 1 to 4
  // steps. The limit above keeps the negation and the + 1 from overflowing.
  e->countdown = interval >= 0 ? interval : GameRand() % (-interval + 1);
  if (e->mecha >= 0) {
    // An attached emitter takes the mecha's place each time it fires, 48 above it. If the mecha is
    // gone it goes on from the last place.
    if (TaskRecord* m = MekaTask(e->mecha); m && m->motion) {
      e->x = m->motion->x;
      e->y = m->motion->y;
      e->z = m->motion->z + 48;
    }
  }
  int32_t x = e->x, y = e->y;
  const int32_t s = std::min(e->spread, kEmitRangeMax);
  if (s > 0) {
    // Evenly from -s to +s; a spread of 0 or less leaves the point as it is.
    x += s - GameRand() % (2 * s + 1);
    y += s - GameRand() % (2 * s + 1);
  }
  // There is no owner, so the effect sees heading and speed 0, and after-image types, which need
  // an owner's frame, make nothing.
  EFT_Create(nullptr, e->type, x, y, e->z);
  if (e->count != EFT_EMIT_ENDLESS) {
    // The effect just made was the last one; a count of 3 thus makes three.
    if (e->count <= 1) return TASK_KILL;
    --e->count;
  }
  return task->live_next;
}

void EFT_Emit_Stop(int32_t slot) {
  if (slot == -1) {
    for (TaskRecord*& t : EmitterTable) {
      // Only live emitters are deleted; a pointer left over from an ended one is just cleared.
      if (Emitter(t)) TASK_Delete(t);
      t = nullptr;
    }
    return;
  }
  if (!EFT_Emit_Get(slot)) {
    NotInUse(slot);
    return;
  }
  TASK_Delete(EmitterTable[slot]);
  EmitterTable[slot] = nullptr;
}

void EFT_Emit_Pos(int32_t slot, int32_t x, int32_t y, int32_t z) {
  if (EffectEmitter* e = InUse(slot)) {
    e->x = x;
    e->y = y;
    e->z = z;
    // Lets go of the mecha, which would otherwise replace this position at the next effect.
    e->mecha = -1;
  }
}

void EFT_Emit_Attach(int32_t slot, int32_t mecha) {
  EffectEmitter* e = InUse(slot);
  if (!e) return;
  if (!MekaTask(mecha)) {
    // "%d番のメカなんぞおらん！"
    NoticeBox(
        "%d\x94\xd4\x82\xcc\x83\x81\x83J\x82\xc8\x82\xf1\x82\xbc\x82\xa8\x82\xe7\x82\xf1\x81I",
        mecha);
    return;
  }
  // Takes effect when the emitter next fires. An unknown mecha returns above and leaves the
  // earlier setting in place.
  e->mecha = mecha;
}

void EFT_Emit_Spread(int32_t slot, int32_t spread) {
  // Stored as given; EFT_Emit_Step limits it when it is used.
  if (EffectEmitter* e = InUse(slot)) e->spread = spread;
}

void EFT_Emit_Save(EffectEmitter records[EFT_EMITTER_COUNT]) {
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    if (const EffectEmitter* e = EFT_Emit_Get(i)) {
      // The whole record goes out, remaining count and countdown included, so a loaded emitter
      // carries on where it was. A free slot gets only its type marked, and its other fields keep
      // what they held.
      records[i] = *e;
    } else {
      records[i].type = EFT_EMIT_FREE;
    }
  }
}

void EFT_Emit_Load(const EffectEmitter records[EFT_EMITTER_COUNT]) {
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    const EffectEmitter& r = records[i];
    // A free record doesn't stop an emitter already running in that slot.
    if (r.type == EFT_EMIT_FREE) continue;
    // The ten fields come from a save file: a record naming another slot,
    // an effect type or a mecha id that does not exist is not restored.
    if (r.slot != i || !TypeOk(r.type) || r.mecha < -1 || r.mecha >= 32) {
      DebugTrace("EFT: emitter record %d refused", i);
      continue;
    }
    // The values are placeholders: this just gets a task into the slot, and the record replaces
    // them below. An emitter already running there is overwritten in place.
    if (!EFT_Emit_Get(i)) EFT_Emit_Start(i, 0, 0, 0);
    if (EffectEmitter* e = EFT_Emit_Get(i)) {
      *e = r;
      // EFT_Emit_Step decrements the countdown before testing it, so the lowest possible integer
      // would overflow, and a huge one would keep the emitter silent.
      e->countdown = std::clamp(r.countdown, -kEmitRangeMax, kEmitRangeMax);
    }
  }
}
