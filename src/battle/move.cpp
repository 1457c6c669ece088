/*
 * Moves the mechas and bullets of a frame and resolves their contacts with each other and the
 * stage. Move_Collide_All makes passes over its list until nothing moves, since an attached bullet
 * waits for the moved flag of an anchor that is itself a mover. A free move picks its switches,
 * then its candidates, then sweeps the boxes: contacts gathered in a MoveContactList become
 * corrections, with at most one retry as a slide. Contacts leave bits in hit_flags, which can stop
 * a later move or branch the technique. The 16.16 fix_x and fix_y lead; x and y are derived from
 * them.
 */
#include "battle/move.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

// The motion layer of the pushed mecha that Move_Push_Apart writes to.
constexpr int32_t kPushLayer = 4;
// A step's flags2, read as a signed byte, is a distance threshold for the impact effect; this
// value switches the effect off.
constexpr int8_t kNoDust = -128;
// The stage contacts among the hit_flags. They are cleared before each move, so Move_Wall_Branch
// sees only what this frame's move touched.
constexpr uint8_t kEdgeBits = (1u << CONTACT_OBJECT) | (1u << CONTACT_CELL) | (1u << CONTACT_EDGE);
// The resolver works on 16-bit map pixels; maps never reach past them.
constexpr int32_t kPixelMin = -32768;
constexpr int32_t kPixelMax = 32767;

bool IsMeka(const TaskRecord* t) {
  return t && t->technique && t->technique->object_kind == 0;
}
// A mecha keeps a running flag in its actor, while any other object counts as running as long as
// it has a technique.
bool TechniqueRuns(TaskRecord* t) {
  if (!t || !t->technique) return false;
  if (t->technique->object_kind == 0) {
    const MekaActor* a = MEKA_Actor(t);
    return a && a->technique_running;
  }
  return t->technique->technique != nullptr;
}
int32_t Sign(int32_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
// Pixel -1 lands in cell -1, where a plain division by 16 would give cell 0.
int32_t FloorDiv16(int32_t v) {
  return v >> 4;  // arithmetic: rounds toward minus infinity
}
// Boxes that merely share an edge do not intersect, unlike in SpansMeet. On false, out is left
// untouched.
bool Intersect(const Rect& a, const Rect& b, Rect* out) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}
Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
Rect BodyAt(const TaskBodyBox& b, int32_t x, int32_t y) {
  return Rect{x + b.x, y + b.y, x + b.x + b.width, y + b.y + b.height};
}
// Two spans meet when they share a point, ends included.
bool SpansMeet(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  return a0 <= b1 && b0 <= a1;
}
int32_t ClampPixel(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, kPixelMin, kPixelMax));
}
// A 16.16 coordinate moved by a whole-pixel or 16.16 amount, kept on the
// 16-bit pixel range.
int32_t FixAdd(int32_t fix, int64_t delta) {
  // The sum is taken in 64 bits so that it cannot wrap before the clamp. The upper limit includes
  // the fraction 65535, so a coordinate on pixel 32767 keeps its sub-pixel part.
  const int64_t v = int64_t{fix} + delta;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, int64_t{kPixelMin} * 65536, int64_t{kPixelMax} * 65536 + 65535));
}
// The result has no fraction: putting a coordinate back to an old pixel with this drops any
// sub-pixel travel.
int32_t FixOf(int32_t pixel) {
  return static_cast<int32_t>(int64_t{ClampPixel(pixel)} * 65536);
}

// The object's height band: z - depth .. z + height; a mecha lying down
// counts with an eighth of its height.
void Band(TaskRecord* t, int32_t* lo, int32_t* hi) {
  const WazaState* w = t->technique;
  int32_t above = w->body_extents[0];
  // A height of 40 counts as 5 here, so what passes above the lying mecha is no longer a
  // candidate.
  if (w->object_kind == 0 && MEKA_Motion_State(t) == 6) above >>= 3;
  *lo = t->motion->z - w->body_extents[1];
  *hi = t->motion->z + above;
}

// Box 2 of a bullet's current frame at (x, y); false when it cannot be read
// or is empty.
bool BulletBox(TaskRecord* t, int32_t x, int32_t y, Rect* out) {
  Rect r{};
  if (!t->sprite || !SPR_Get_Box(t->sprite->instance, 2, &r)) return false;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  *out = Rect{r.left + x, r.top + y, r.right + x, r.bottom + y};
  return true;
}

// The mover's two boxes at a position: a mecha's body boxes, a bullet's box
// 2 twice.
bool MoverBoxes(TaskRecord* t, int32_t x, int32_t y, Rect out[2]) {
  // The index matters to callers: box 0 is resolved against objects, cells and edges, box 1
  // against mechas and bullets, as Move_Contact_Add assigns them.
  if (IsMeka(t)) {
    if (!t->sprite) return false;
    out[0] = BodyAt(t->sprite->body[0], x, y);
    out[1] = BodyAt(t->sprite->body[1], x, y);
    return true;
  }
  if (!BulletBox(t, x, y, &out[0])) return false;
  out[1] = out[0];
  return true;
}

uint8_t CellBits(TaskRecord* t) {
  if (IsMeka(t)) return CELL_BLOCK_MEKA;
  // A bullet at or below height 0 is also stopped by cells that block only at ground level; above
  // that it passes over them.
  return t->motion->z <= 0 ? CELL_BLOCK_TAMA | CELL_BLOCK_TAMA_GROUND : CELL_BLOCK_TAMA;
}

const WazaStepEntry* CurrentEntry(const TaskRecord* t) {
  const WazaStep* step = WAZA_Current_Step(t);
  if (!step || t->technique->current_entry >= step->entries.size()) return nullptr;
  return &step->entries[t->technique->current_entry];
}

SpriteInstance* Instance(TaskRecord* t) {
  return t->sprite ? SPR_Get(t->sprite->instance) : nullptr;
}

void SpriteAt(TaskRecord* t) {
  if (SpriteInstance* sp = Instance(t)) {
    sp->x = static_cast<int16_t>(ClampPixel(t->motion->x));
    sp->y = static_cast<int16_t>(ClampPixel(t->motion->y));
  }
}

// Must run before the position changes: Dust measures the frame's travel from this copy, and
// BulletMove takes its starting point for the sprite direction from it.
void RememberPosition(TaskMotion* m) {
  m->copy_x = m->x;
  m->copy_y = m->y;
  m->copy_z = m->z;
}

// Mecha (1) or bullet (0) mover, or -1 for anything else.
int32_t MoverKind(const TaskRecord* t) {
  // This goes by the task's category, while IsMeka goes by object_kind. A record without technique
  // or motion is no mover, so callers may use both after a result of 0 or 1.
  if (!Live(t) || !t->technique || !t->motion) return -1;
  if (t->category == TASK_CAT_MEKA) return 1;
  if (t->category == TASK_CAT_TAMA) return 0;
  return -1;
}

// 1 means the object has had its move, 0 that it must be tried again in a later pass or cannot
// move at all.
int32_t Mover(TaskRecord* t) {
  switch (MoverKind(t)) {
    case 1:
      return Move_Meka(t);
    case 0:
      return t->technique->fire_type == 0 ? Move_Bullet(t) : Move_Bullet_Attached(t);
    default:
      return 0;
  }
}

// Each axis is tested alone and strictly: with a threshold of 8, a move of 8 pixels does not pass
// but 9 does. A negative threshold passes even without movement.
bool MovedMore(const TaskMotion* m, int32_t threshold) {
  return std::abs(m->x - m->copy_x) > threshold || std::abs(m->y - m->copy_y) > threshold;
}

// Runs once the passes are over, when the remembered and the current position span the frame's
// move. A mecha's effect is started on the mecha itself, a bullet's at the point it came from.
void Dust(TaskRecord* t) {
  const TaskMotion* m = t->motion;
  const WazaStep* step = WAZA_Current_Step(t);
  if (IsMeka(t)) {
    const MekaActor* a = MEKA_Actor(t);
    if (MovedMore(m, 8) || m->z > 0 || (a && a->pose_class == 1)) {
      EFT_Foot_Impact(t, 0);
    } else if (TechniqueRuns(t) && step && static_cast<int8_t>(step->flags2) != kNoDust &&
               MovedMore(m, static_cast<int8_t>(step->flags2))) {
      EFT_Foot_Impact(t, 0);
    }
    return;
  }
  if (step && static_cast<int8_t>(step->flags2) != kNoDust &&
      MovedMore(m, static_cast<int8_t>(step->flags2))) {
    EFT_Impact(t, m->copy_x, m->copy_y, -1);
  }
}

// Index of the chosen correction on each axis (ties keep the earlier one).
int32_t ChooseX(const MoveCorrection* c, int32_t n, int32_t direction) {
  // The winner is the correction that pushes back furthest against the move. Moving right with -3
  // and -7, it takes -7, which clears both obstacles. On a straight vertical move no test applies
  // and index 0 stays.
  int32_t best = 0;
  const bool left = direction == 1 || direction == 4 || direction == 7;
  const bool right = direction == 3 || direction == 6 || direction == 9;
  for (int32_t i = 1; i < n; ++i) {
    if ((left && c[i].x > c[best].x) || (right && c[i].x < c[best].x)) best = i;
  }
  return best;
}
int32_t ChooseY(const MoveCorrection* c, int32_t n, int32_t direction) {
  int32_t best = 0;
  const bool down = direction >= 1 && direction <= 3;
  const bool up = direction >= 7 && direction <= 9;
  for (int32_t i = 1; i < n; ++i) {
    if ((down && c[i].y < c[best].y) || (up && c[i].y > c[best].y)) best = i;
  }
  return best;
}

}  // namespace

// Directions are numbered like a numeric keypad with y growing downward: dx 5, dy -2 gives column
// 2, row 2 and so 9, up and right. No movement gives 5.
int32_t Move_Direction(int32_t dx, int32_t dy) {
  const int32_t col = dx < 0 ? 0 : (dx == 0 ? 1 : 2);
  const int32_t row = dy > 0 ? 0 : (dy == 0 ? 1 : 2);
  return row * 3 + col + 1;
}

// ---------------------------------------------------------------------------
// The frame

int32_t Move_Collide_All(TaskRecord* pass, TaskRecord** list, int32_t* count) {
  // Without a list there is nothing to move, but the next live task is still returned so that the
  // caller's walk goes on.
  if (!list || !count) return pass ? pass->live_next : -1;
  for (int32_t i = 0; i < *count; ++i) {
    TaskRecord* t = list[i];
    if (MoverKind(t) < 0 || t->technique->moved) continue;
    // Speeds and headings are brought up to date for the whole list before anything moves.
    VEC_Update(t, VEC_ALL_SLOTS);
    VEC_Combine(t);
    t->technique->hit_flags &= static_cast<uint8_t>(~kEdgeBits);
  }
  // A successful move sets moved, so each object succeeds at most once and the passes must end.
  // Bullets whose anchor never gets its turn simply stay where they are.
  bool any = true;
  while (any) {
    any = false;
    int32_t i = 0;
    while (i < *count) {
      TaskRecord* t = list[i];
      if (MoverKind(t) < 0 || t->technique->moved || !Mover(t)) {
        ++i;
        continue;
      }
      any = true;
      // A result of 0 means the task has been deleted, so it has to leave the list at once and t
      // must not be used again.
      if (Move_Wall_Branch(t)) {
        ++i;
        continue;
      }
      // The object that slides into the freed place waits for the next pass.
      std::copy(list + i + 1, list + *count, list + i);
      --*count;
      ++i;
    }
  }
  for (int32_t i = 0; i < *count; ++i) {
    TaskRecord* t = list[i];
    if (MoverKind(t) < 0) continue;
    // The flag is cleared only here, after all passes: clearing it earlier would let an object
    // move twice or keep its attached bullets waiting.
    t->technique->moved = 0;
    Dust(t);
  }
  return pass ? pass->live_next : -1;
}

// ---------------------------------------------------------------------------
// Movers

int32_t Move_Meka(TaskRecord* t) {
  if (MoverKind(t) != 1) return 0;
  RememberPosition(t->motion);
  if (!Move_Object(t)) {
    // Standing still, a mecha still pushes away the mecha it overlaps.
    MoveContactList list;
    Move_Collision_Mask(t, &list);
    Move_Candidates(t, &list);
    if ((list.switches[CONTACT_MEKA_ALLY] || list.switches[CONTACT_MEKA_ENEMY]) && t->sprite) {
      const Rect box = BodyAt(t->sprite->body[0], t->motion->x, t->motion->y);
      Move_Contacts_Actors(t, &list, TASK_CAT_MEKA, box);
      // No sweep has classified these contacts, and Move_Push_Apart acts only on embedded ones, so
      // the state is set by hand.
      for (int32_t i = 0; i < list.contact_count; ++i) list.contacts[i].state = MOVE_EMBEDDED;
      Move_Push_Apart(t, &list);
    }
  }
  // While a technique runs, its own layer decides the facing. The layer holds it times 256, and
  // the sprite shows the nearest of the 45 degree sectors that AngleToSector gives.
  if (TechniqueRuns(t)) {
    const MoveVector* layer = t->motion->layers[WAZA_LAYER];
    if (layer) {
      t->motion->facing = layer->comp[VEC_FACING].current / 256;
      if (SpriteInstance* sp = Instance(t)) {
        sp->frame_offset = static_cast<uint8_t>(AngleToSector(t->motion->facing, 45));
      }
    }
  }
  t->technique->moved = 1;
  return 1;
}

namespace {
// A return of 0 leaves moved clear, and Move_Collide_All tries the bullet again in the next pass.
int32_t BulletMove(TaskRecord* t, bool attached) {
  if (MoverKind(t) != 0) return 0;
  TaskMotion* m = t->motion;
  RememberPosition(m);
  if (attached) {
    if (!Move_Attach(t)) return 0;
  } else {
    const WazaStep* step = WAZA_Current_Step(t);
    // A step with this source places even a free bullet by its anchor, so it has to wait for the
    // anchor in the same way.
    if (step && step->move_direction.source == 5) {
      if (!Move_Attach(t)) return 0;
    } else {
      // The result is ignored on purpose of the moved flag: a bullet at rest or stopped by a hit
      // has still had its turn.
      Move_Object(t);
    }
  }
  // Height lifts a point on the screen, so the start is passed as y - z. This comes after the move
  // because it compares the start with the new position.
  Move_Dir_Frame(t, m->copy_x, m->copy_y - m->copy_z);
  t->technique->moved = 1;
  return 1;
}
}  // namespace

int32_t Move_Bullet(TaskRecord* t) {
  return BulletMove(t, false);
}
int32_t Move_Bullet_Attached(TaskRecord* t) {
  return BulletMove(t, true);
}

// Returns 1 only when a horizontal move was made. On 0 a mecha still checks for overlaps in
// Move_Meka.
int32_t Move_Object(TaskRecord* t) {
  if (!t || !t->technique || !t->motion) return 0;
  WazaState* w = t->technique;
  // An enemy contact already noted in hit_flags holds the object in place; the step's hit flag 1
  // decides whether its vertical motion goes on meanwhile.
  if (w->hit_flags & ((1u << CONTACT_MEKA_ENEMY) | (1u << CONTACT_TAMA_ENEMY))) {
    const WazaStep* step = WAZA_Current_Step(t);
    if (step && (step->hit.flags & 1)) WAZA_Vertical_Step(t);
    return 0;
  }
  // Comes before the speed test, so an object without horizontal speed still gets its vertical
  // step.
  WAZA_Vertical_Step(t);
  if (t->motion->speed == 0) return 0;
  MoveContactList list;
  // The order is fixed: the mask empties the list and sets the switches, the candidates are
  // filtered by those switches, and the step needs both.
  Move_Collision_Mask(t, &list);
  Move_Candidates(t, &list);
  Move_Step(t, &list);
  return 1;
}

void Move_Step(TaskRecord* t, MoveContactList* list) {
  TaskMotion* m = t->motion;
  const int32_t old_x = m->x;
  const int32_t old_y = m->y;
  m->fix_x = FixAdd(m->fix_x, int64_t{CosDeg(m->heading)} * m->speed);
  m->fix_y = FixAdd(m->fix_y, int64_t{SinDeg(m->heading)} * m->speed);
  // The sweep corrects fix_x and fix_y in place, so the pixel position may be derived only
  // afterwards.
  Move_Collide(t, old_x, old_y, 0, list);
  m->x = m->fix_x >> 16;
  m->y = m->fix_y >> 16;
  if (t->sprite) {
    // Where the body's corner lies inside its 16-pixel cell. Move_Cell_Touch relies on 0 meaning
    // exactly on a cell border, which also holds for negative coordinates.
    t->technique->cell_offsets[0] = static_cast<int16_t>((t->sprite->body[0].x + m->x) % 16);
    t->technique->cell_offsets[1] = static_cast<int16_t>((t->sprite->body[0].y + m->y) % 16);
  }
  SpriteAt(t);
}

// ---------------------------------------------------------------------------
// The swept move

int32_t Move_Collide(TaskRecord* t, int32_t old_x, int32_t old_y, int32_t level,
                     MoveContactList* list) {
  // Returns 1 when the position was corrected and 0 when the move stands as it is. Level 0 is the
  // original move, level 1 the slide tried in its place.
  TaskMotion* m = t->motion;
  WazaState* w = t->technique;
  const int32_t new_x = static_cast<int16_t>(m->fix_x >> 16);
  const int32_t new_y = static_cast<int16_t>(m->fix_y >> 16);
  const int32_t dx = new_x - old_x;
  const int32_t dy = new_y - old_y;
  // Travel that does not reach another pixel is kept in the fraction and tested for nothing.
  if (dx == 0 && dy == 0) return 0;
  const int32_t direction = Move_Direction(dx, dy);
  Rect old_box[2], new_box[2];
  if (!MoverBoxes(t, old_x, old_y, old_box) || !MoverBoxes(t, new_x, new_y, new_box)) return 0;
  // One box around start and end, so a fast mover cannot skip an obstacle between them. On a
  // diagonal it covers more than the path, and Move_Corrections sorts out what was missed.
  const Rect sweep = Union(old_box[1], new_box[1]);

  const uint8_t* sw = list->switches;
  // The list is filled anew, since a slide calls this a second time with the same list.
  list->contact_count = 0;
  if (sw[CONTACT_MEKA_ALLY] || sw[CONTACT_MEKA_ENEMY]) {
    Move_Contacts_Actors(t, list, TASK_CAT_MEKA, sweep);
  }
  if (sw[CONTACT_TAMA_ALLY] || sw[CONTACT_TAMA_ENEMY]) {
    Move_Contacts_Actors(t, list, TASK_CAT_TAMA, sweep);
  }
  if (sw[CONTACT_OBJECT]) Move_Contacts_Objects(list, sweep);
  if (sw[CONTACT_EDGE]) Move_Contacts_Edges(t, list, sweep);
  if (sw[CONTACT_CELL]) {
    Move_Contacts_Cells(list, old_box[0], new_box[0], dx, dy, CellBits(t));
  }

  MoveCorrection corrections[MOVE_CORRECTIONS_MAX];
  const int32_t n = Move_Corrections(list, old_box, new_box, direction, corrections);
  // An overlap the mover already sat in gives no correction but still counts
  // as a contact, and overlapping mecha are pushed apart.
  Move_Contact_Bits(t, list);
  if (IsMeka(t)) Move_Push_Apart(t, list);
  // The signs of the last real movement are remembered per axis; a later slide takes its side from
  // them.
  if (n == 0) {
    if (dx != 0) w->last_dir[0] = static_cast<int16_t>(Sign(dx));
    if (dy != 0) w->last_dir[1] = static_cast<int16_t>(Sign(dy));
    return 0;
  }
  // Each axis takes its own strongest correction, so the two may come from different contacts.
  const MoveCorrection cx = corrections[ChooseX(corrections, n, direction)];
  const MoveCorrection cy = corrections[ChooseY(corrections, n, direction)];
  const int32_t fixed_x = new_x + cx.x;
  const int32_t fixed_y = new_y + cy.y;
  auto apply = [&] {
    m->fix_x = FixAdd(m->fix_x, int64_t{cx.x} * 65536);
    m->fix_y = FixAdd(m->fix_y, int64_t{cy.y} * 65536);
  };
  // Something of the move is left after correcting, so the mover stops flush with the obstacle and
  // no slide is needed.
  if (fixed_x != old_x || fixed_y != old_y) {
    if (fixed_x != old_x) w->last_dir[0] = static_cast<int16_t>(Sign(fixed_x - old_x));
    if (fixed_y != old_y) w->last_dir[1] = static_cast<int16_t>(Sign(fixed_y - old_y));
    apply();
    return 1;
  }
  // From here on the corrections would put the mover back on its starting pixel. Only an obstacle
  // switched to slide gives it another try.
  const MoveContact& kx = list->contacts[cx.contact];
  if (sw[kx.kind] != MOVE_SLIDE) {
    apply();
    return 1;
  }
  // The slide is blocked too. The remembered side is reversed, so the next blocked move tries the
  // other way, and the recursion ends here.
  if (level == 1) {
    const bool flip_x = direction != 2 && direction != 8;
    const bool flip_y = direction != 4 && direction != 6;
    if (flip_x) w->last_dir[0] = static_cast<int16_t>(-w->last_dir[0]);
    if (flip_y) w->last_dir[1] = static_cast<int16_t>(-w->last_dir[1]);
    apply();
    return 1;
  }
  const MoveContact& ky = list->contacts[cy.contact];
  const int32_t adx = std::abs(dx);
  const int32_t ady = std::abs(dy);
  // A blocked vertical move becomes a sideways one of equal length, cut short at the obstacle's
  // end. With ady 8, last_dir 1, box.left 100 and c.right 105 the slide is 5, leaving the box just
  // past the corner. With last_dir 0 it slides only if the left end is nearer than ady.
  if (direction == 2 || direction == 8) {
    const Rect& box = old_box[ky.box];
    const Rect& c = ky.rect;
    int32_t s = w->last_dir[0] * ady;
    if (w->last_dir[0] > 0 && c.right - box.left < ady) {
      s = c.right - box.left;
    } else if (w->last_dir[0] <= 0 && c.left - box.right > -ady) {
      s = c.left - box.right;
    }
    m->fix_x = FixAdd(m->fix_x, int64_t{s} * 65536);
    m->fix_y = FixOf(old_y);
  } else if (direction == 4 || direction == 6) {
    const Rect& box = old_box[kx.box];
    const Rect& c = kx.rect;
    int32_t s = w->last_dir[1] * adx;
    if (w->last_dir[1] > 0 && c.bottom - box.top < adx) {
      s = c.bottom - box.top;
    } else if (w->last_dir[1] <= 0 && c.top - box.bottom > -adx) {
      s = c.top - box.bottom;
    }
    m->fix_y = FixAdd(m->fix_y, int64_t{s} * 65536);
    m->fix_x = FixOf(old_x);
  } else if (cx.type == MOVE_VERTICAL && (cy.type == MOVE_VERTICAL || cy.y == cx.y)) {
    const Rect& box = old_box[kx.box];
    const Rect& c = kx.rect;
    if (dx > 0 && c.right - box.left < dx) {
      m->fix_x = FixOf(old_x + c.right - box.left);
    } else if (dx < 0 && c.left - box.right > dx) {
      m->fix_x = FixOf(old_x + c.left - box.right);
    }
    m->fix_y = FixOf(old_y);
  } else {
    const Rect& box = old_box[ky.box];
    const Rect& c = ky.rect;
    if (dy > 0 && c.bottom - box.top < dy) {
      m->fix_y = FixOf(old_y + c.bottom - box.top);
    } else if (dy < 0 && c.top - box.bottom > dy) {
      m->fix_y = FixOf(old_y + c.top - box.bottom);
    }
    m->fix_x = FixOf(old_x);
  }
  // The slid position is swept from the same start, since it may run into something else.
  return Move_Collide(t, old_x, old_y, 1, list);
}

// ---------------------------------------------------------------------------
// Switches and candidates

void Move_Collision_Mask(TaskRecord* t, MoveContactList* list) {
  list->contact_count = 0;
  list->candidate_count = 0;
  std::fill(std::begin(list->switches), std::end(list->switches), uint8_t{0});
  const WazaState* w = t->technique;
  const bool script = BattleKind == BKIND_SCRIPT;
  if (w->object_kind == 0) {
    if (w->full_collision != 0) {
      // Full collision overrides both the script battle and the running technique.
      std::fill(std::begin(list->switches), std::end(list->switches), MOVE_SOLID);
      return;
    }
    if (!TechniqueRuns(t)) {
      for (int32_t k = 0; k < CONTACT_KINDS; ++k) {
        const bool tama = k == CONTACT_TAMA_ALLY || k == CONTACT_TAMA_ENEMY;
        // In a script battle an idle mecha collides with bullets only.
        list->switches[k] = script && !tama ? 0 : w->contact[k];
      }
      return;
    }
  }
  const WazaStep* step = WAZA_Current_Step(t);
  // All switches are still 0 at this point, so without a step the object collides with nothing.
  if (!step) return;
  for (int32_t k = 0; k < CONTACT_KINDS; ++k) list->switches[k] = step->switches[k];
  if (w->object_kind == 0 && script) {
    list->switches[CONTACT_OBJECT] = list->switches[CONTACT_CELL] = list->switches[CONTACT_EDGE] =
        0;
  }
}

// Both sides have to agree: the mover's switch for the kind must be set, and the other object must
// accept that kind too, unless it is a mecha running a technique. Their height bands must also
// meet.
void Move_Candidates(TaskRecord* t, MoveContactList* list) {
  list->candidate_count = 0;
  int32_t lo = 0, hi = 0;
  Band(t, &lo, &hi);
  const bool mover_bullet = !IsMeka(t);
  for (int32_t no = TASK_Live_Head(); no >= 0;) {
    TaskRecord* c = TASK_Get(no);
    if (!c) break;
    // The next link is taken before the filters, so each continue below still advances the walk.
    no = c->live_next;
    if (c == t || MoverKind(c) < 0 || list->candidate_count >= MOVE_CANDIDATES_MAX) continue;
    const bool same = c->technique->team == t->technique->team;
    if (c->category == TASK_CAT_MEKA) {
      const int32_t k = same ? CONTACT_MEKA_ALLY : CONTACT_MEKA_ENEMY;
      if (!list->switches[k]) continue;
      if (!TechniqueRuns(c) && !c->technique->contact[k]) continue;
      // Bullets pass through a mecha in this motion state; other mechas do not.
      if (mover_bullet && MEKA_Motion_State(c) == 7) continue;
    } else {
      const int32_t k = same ? CONTACT_TAMA_ALLY : CONTACT_TAMA_ENEMY;
      const WazaStep* step = WAZA_Current_Step(c);
      if (!list->switches[k] || !step || !step->switches[k]) continue;
    }
    int32_t clo = 0, chi = 0;
    Band(c, &clo, &chi);
    if (!SpansMeet(lo, hi, clo, chi)) continue;
    list->candidates[list->candidate_count++] = c->tNo;
  }
}

// ---------------------------------------------------------------------------
// Contacts

void Move_Contact_Add(MoveContactList* list, int32_t kind, int32_t task, const Rect& rect) {
  // Contacts beyond the list's capacity are dropped, so those gathered first take precedence:
  // actors, then objects, edges and cells.
  if (list->contact_count >= MOVE_CONTACTS_MAX) return;
  MoveContact& c = list->contacts[list->contact_count++];
  c.kind = kind;
  // Depends on the order of the contact kinds: the mecha and bullet kinds must stay numbered
  // before the stage kinds.
  c.box = kind <= CONTACT_TAMA_ENEMY ? 1 : 0;
  c.state = MOVE_TOUCHED;
  c.task = task;
  c.rect = rect;
}

void Move_Contacts_Actors(TaskRecord* t, MoveContactList* list, int32_t category,
                          const Rect& sweep) {
  for (int32_t i = 0; i < list->candidate_count; ++i) {
    TaskRecord* c = TASK_Get(list->candidates[i]);
    if (!Live(c) || c->category != category || !c->sprite || !c->motion) continue;
    Rect r{};
    // The contact is the part of the other body inside the sweep, not the whole body.
    if (!Intersect(BodyAt(c->sprite->body[1], c->motion->x, c->motion->y), sweep, &r)) continue;
    const bool same = c->technique->team == t->technique->team;
    const int32_t kind = category == TASK_CAT_MEKA
                             ? (same ? CONTACT_MEKA_ALLY : CONTACT_MEKA_ENEMY)
                             : (same ? CONTACT_TAMA_ALLY : CONTACT_TAMA_ENEMY);
    Move_Contact_Add(list, kind, c->tNo, r);
  }
}

void Move_Contacts_Objects(MoveContactList* list, const Rect& sweep) {
  const int32_t n = std::clamp(BattleMap.object_count, 0, static_cast<int32_t>(MAP_OBJECT_MAX));
  for (int32_t i = 0; i < n; ++i) {
    TaskRecord* o = TASK_Get(BattleMap.object_tasks[i]);
    const MapObject* d = Live(o) ? Map_Obj_Data(o) : nullptr;
    if (!d || !d->animated || !o->sprite) continue;
    Rect r{};
    if (Intersect(BodyAt(o->sprite->body[1], d->x, d->y), sweep, &r)) {
      Move_Contact_Add(list, CONTACT_OBJECT, -1, r);
    }
  }
}

void Move_Contacts_Edges(TaskRecord* t, MoveContactList* list, const Rect& sweep) {
  const MapArea* area = Map_Current_Area();
  if (!area || !t->sprite) return;
  // The area's borders act as walls 16 pixels thick. With the area's left at 0 and a body 32 wide,
  // the left wall spans 0 to 16 and the box's left side stops at 16. At the top it stops a full
  // body height inside.
  const int32_t w = t->sprite->body[0].width;
  const int32_t h = t->sprite->body[0].height;
  const Rect walls[4] = {
      {area->left + w / 2 - 16, 0, area->left + w / 2, BattleMap.height},
      {area->right - w / 2, 0, area->right - w / 2 + 16, BattleMap.height},
      {0, area->top + h - 16, BattleMap.width, area->top + h},
      {0, area->bottom, BattleMap.width, area->bottom + 16},
  };
  for (const Rect& wall : walls) {
    Rect r{};
    if (Intersect(wall, sweep, &r)) Move_Contact_Add(list, CONTACT_EDGE, -1, r);
  }
}

namespace {
// Cells outside the map count as open; the area's borders are handled as edges.
bool CellBlocked(int32_t col, int32_t row, uint8_t bits) {
  if (col < 0 || row < 0 || col >= BattleMap.columns || row >= BattleMap.rows) return false;
  const size_t i =
      static_cast<size_t>(row) * static_cast<size_t>(BattleMap.columns) + static_cast<size_t>(col);
  return i < BattleMap.grid.size() && (BattleMap.grid[i].attr1 & bits) != 0;
}
}  // namespace

void Move_Contacts_Cells(MoveContactList* list, const Rect& ob, const Rect& nb, int32_t dx,
                         int32_t dy, uint8_t bits) {
  if (!Map_Current_Area()) return;
  const int32_t area_l = std::max<int32_t>(BattleMap.area_cell_left, 0);
  const int32_t area_t = std::max<int32_t>(BattleMap.area_cell_top, 0);
  // The area's right and bottom cells are exclusive bounds, hence the -1 for the inclusive loops
  // below.
  const int32_t area_r = std::min<int32_t>(BattleMap.area_cell_right, BattleMap.columns) - 1;
  const int32_t area_b = std::min<int32_t>(BattleMap.area_cell_bottom, BattleMap.rows) - 1;
  const int32_t o_first_col = FloorDiv16(ob.left);
  // A side exactly on a cell border belongs to the cell before it: a box from 16 to 32 occupies
  // column 1 only.
  const int32_t o_last_col = FloorDiv16(ob.right) - (ob.right % 16 == 0 ? 1 : 0);
  const int32_t o_first_row = FloorDiv16(ob.top);
  const int32_t o_last_row = FloorDiv16(ob.bottom) - (ob.bottom % 16 == 0 ? 1 : 0);
  const int32_t n_first_col = FloorDiv16(nb.left);
  const int32_t n_first_row = FloorDiv16(nb.top);
  // Here the border is not taken back: a new right side at 32 gives column 2, so a box pressed
  // flush against a wall still touches it.
  const int32_t n_right_col = FloorDiv16(nb.right);
  const int32_t n_bottom_row = FloorDiv16(nb.bottom);

  // First the columns the leading side runs through, over all rows of the move, which includes the
  // corner cells of a diagonal.
  if (!(o_first_col == n_first_col && o_last_col == n_right_col)) {
    const int32_t c0 = std::max(dx > 0 ? o_last_col : n_first_col, area_l);
    const int32_t c1 = std::min(dx > 0 ? n_right_col : o_first_col - 1, area_r);
    const int32_t r0 = std::max(dy > 0 ? o_first_row : n_first_row, area_t);
    const int32_t r1 = std::min(dy > 0 ? n_bottom_row : o_last_row, area_b);
    for (int32_t col = c0; col <= c1; ++col) {
      for (int32_t row = r0; row <= r1; ++row) {
        if (!CellBlocked(col, row, bits)) continue;
        // Blocked cells in a row are joined into one contact, so a slide ends at the end of the
        // wall and not at each cell. Rows 3 to 5 of column 2 become 32, 48 to 48, 96.
        const int32_t start = row;
        while (row + 1 <= r1 && CellBlocked(col, row + 1, bits)) ++row;
        Move_Contact_Add(list, CONTACT_CELL, -1,
                         Rect{col * 16, start * 16, col * 16 + 16, row * 16 + 16});
      }
    }
  }
  if (!(o_first_row == n_first_row && o_last_row == n_bottom_row)) {
    const int32_t r0 = std::max(dy > 0 ? o_last_row : n_first_row, area_t);
    const int32_t r1 = std::min(dy > 0 ? n_bottom_row : o_first_row - 1, area_b);
    // Only the columns of the old box are needed, since the pass over the columns has covered
    // those newly entered.
    const int32_t c0 = std::max(o_first_col, area_l);
    const int32_t c1 = std::min(o_last_col, area_r);
    for (int32_t row = r0; row <= r1; ++row) {
      for (int32_t col = c0; col <= c1; ++col) {
        if (!CellBlocked(col, row, bits)) continue;
        const int32_t start = col;
        while (col + 1 <= c1 && CellBlocked(col + 1, row, bits)) ++col;
        Move_Contact_Add(list, CONTACT_CELL, -1,
                         Rect{start * 16, row * 16, col * 16 + 16, row * 16 + 16});
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Corrections

int32_t Move_Corrections(MoveContactList* list, const Rect old_box[2], const Rect new_box[2],
                         int32_t direction, MoveCorrection* out) {
  // Each correction is the offset that takes the new box back to where it first meets the contact.
  // Contacts that were already overlapped or were missed get only a state.
  int32_t n = 0;
  auto add = [&](int32_t i, int32_t x, int32_t y, uint8_t type) {
    list->contacts[i].state = MOVE_TOUCHED;
    if (n < MOVE_CORRECTIONS_MAX) out[n++] = MoveCorrection{x, y, i, type};
  };
  for (int32_t i = 0; i < list->contact_count; ++i) {
    MoveContact& mc = list->contacts[i];
    const Rect& o = old_box[mc.box];
    const Rect& nw = new_box[mc.box];
    const Rect& c = mc.rect;
    // The slopes of the move; both axes move on a diagonal.
    const int64_t ddx = nw.left - o.left;
    const int64_t ddy = nw.top - o.top;
    // Slopes carry 8 fraction bits: a move of 8 across and 4 down gives sxy 512, two pixels across
    // per pixel down.
    const int64_t sxy = ddy != 0 ? ddx * 256 / ddy : 0;
    const int64_t syx = ddx != 0 ? ddy * 256 / ddx : 0;
    const int32_t W = o.right - o.left;
    const int32_t H = o.bottom - o.top;
    auto along = [](int64_t slope, int64_t d) { return static_cast<int32_t>((slope * d) >> 8); };
    switch (direction) {
      case 2:
        // The mover overlapped this before moving. Correcting it would trap the mover inside, so
        // it may move on. Otherwise c.top 100 and a new bottom of 106 give -6.
        if (c.top < o.bottom) {
          mc.state = MOVE_EMBEDDED;
        } else {
          add(i, 0, c.top - nw.bottom, MOVE_VERTICAL);
        }
        break;
      case 8:
        if (c.bottom > o.top) {
          mc.state = MOVE_EMBEDDED;
        } else {
          add(i, 0, c.bottom - nw.top, MOVE_VERTICAL);
        }
        break;
      case 4:
        if (c.right > o.left) {
          mc.state = MOVE_EMBEDDED;
        } else {
          add(i, c.right - nw.left, 0, MOVE_HORIZONTAL);
        }
        break;
      case 6:
        if (c.left < o.right) {
          mc.state = MOVE_EMBEDDED;
        } else {
          add(i, c.left - nw.right, 0, MOVE_HORIZONTAL);
        }
        break;
      case 1:
      case 3:
      case 7:
      case 9: {
        // A diagonal, by the signs of its axes: the leading edges of the
        // box meet the facing edges of the contact.
        const bool right = direction == 3 || direction == 9;
        const bool down = direction == 1 || direction == 3;
        const int32_t lead_x = right ? o.right : o.left;
        const int32_t lead_y = down ? o.bottom : o.top;
        const int32_t face_x = right ? c.left : c.right;
        const int32_t face_y = down ? c.top : c.bottom;
        // The box is followed until its leading edge reaches the facing side. With a 10 by 10 box
        // at 0, 0 moved by 8, 4 and a contact whose top is 12, it arrives at left 4, top 2. If the
        // spans meet there, the correction is -4, -2. This side is tried first, so an exact corner
        // hit counts as vertical.
        if (down ? face_y >= lead_y : face_y <= lead_y) {
          const int32_t x = lead_x + along(sxy, face_y - lead_y);
          const int32_t left = right ? x - W : x;
          if (SpansMeet(left, left + W, c.left, c.right)) {
            add(i, left - nw.left, face_y - (down ? nw.bottom : nw.top), MOVE_VERTICAL);
            break;
          }
        }
        if (right ? face_x >= lead_x : face_x <= lead_x) {
          const int32_t y = lead_y + along(syx, face_x - lead_x);
          const int32_t top = down ? y - H : y;
          if (SpansMeet(top, top + H, c.top, c.bottom)) {
            add(i, face_x - (right ? nw.right : nw.left), top - nw.top, MOVE_HORIZONTAL);
          } else {
            mc.state = MOVE_MISSED;
          }
        } else {
          mc.state = (down ? c.top < o.bottom : c.bottom > o.top) ? MOVE_EMBEDDED : MOVE_MISSED;
        }
        break;
      }
      default:
        mc.state = MOVE_MISSED;
        break;
    }
  }
  return n;
}

// ---------------------------------------------------------------------------
// After the move

void Move_Contact_Bits(TaskRecord* t, const MoveContactList* list) {
  // Bits are only added here. Embedded contacts count as well, missed ones do not.
  for (int32_t i = 0; i < list->contact_count; ++i) {
    const MoveContact& c = list->contacts[i];
    if (c.state != MOVE_MISSED && c.kind >= 0 && c.kind < CONTACT_KINDS) {
      t->technique->hit_flags |= static_cast<uint8_t>(1u << c.kind);
    }
  }
}

// The mover keeps its own position; the push goes into the other mecha's layer. Stage contacts and
// bullets are filtered out by their kind.
void Move_Push_Apart(TaskRecord* t, const MoveContactList* list) {
  const int32_t id = t->technique->mecha_id;
  for (int32_t i = 0; i < list->contact_count; ++i) {
    const MoveContact& c = list->contacts[i];
    if (c.state != MOVE_EMBEDDED || c.kind > CONTACT_MEKA_ENEMY) continue;
    TaskRecord* other = TASK_Get(c.task);
    if (MoverKind(other) != 1) continue;
    MoveVector* layer = other->motion->layers[kPushLayer];
    if (!layer) continue;
    // The distance table holds squared distances, so the push is nearly
    // always the floor of 4: the game's own push, kept as it is.
    const int32_t d = id >= 0 && id < MEKA_SLOT_COUNT ? other->technique->distances[id] : 0;
    // A table value of 50 gives a speed of 11; from 120 upward it stays at 4.
    const int32_t speed = std::max(16 - d / 10, 4);
    layer->active = 1;
    layer->countdown = 1;
    WAZA_Set_Speed(other, kPushLayer, speed, speed, 0);
    // At distance 0 there is no direction from one to the other, so a random heading separates
    // them.
    const int32_t heading = d != 0 ? AngleBetween(t->motion->fix_x, t->motion->fix_y,
                                                  other->motion->fix_x, other->motion->fix_y)
                                   : GameRandRange(0, 359);
    WAZA_Set_Heading(other, kPushLayer, heading);
  }
}

// Returns 0 only after deleting the task. A branch to an existing step is merely queued in
// pending_slot; one past the last step ends the technique, and WAZA_End has to run while the
// record still exists.
int32_t Move_Wall_Branch(TaskRecord* t) {
  WazaState* w = t->technique;
  const WazaStep* step = WAZA_Current_Step(t);
  if (!step || !w->technique || step->branches[6] == WAZA_BRANCH_UNUSED) return 1;
  if (!(w->hit_flags & kEdgeBits)) return 1;
  w->pending_slot = step->branches[6];
  if (w->pending_slot < static_cast<int32_t>(w->technique->steps.size())) return 1;
  WAZA_End(t);
  TASK_Delete(t);
  return 0;
}

// Tests the cells under the box at rest, without a sweep. Unlike Move_Contact_Bits it also clears
// the bit when nothing is touched.
void Move_Cell_Touch(TaskRecord* t, const Rect& box, uint8_t bits) {
  WazaState* w = t->technique;
  const int32_t c0 = std::max(FloorDiv16(box.left), 0);
  const int32_t r0 = std::max(FloorDiv16(box.top), 0);
  const int32_t c1 = std::min(FloorDiv16(box.right) - (w->cell_offsets[0] == 0 ? 1 : 0),
                              static_cast<int32_t>(BattleMap.columns) - 1);
  const int32_t r1 = std::min(FloorDiv16(box.bottom) - (w->cell_offsets[1] == 0 ? 1 : 0),
                              static_cast<int32_t>(BattleMap.rows) - 1);
  bool hit = false;
  for (int32_t row = r0; row <= r1 && !hit; ++row) {
    for (int32_t col = c0; col <= c1 && !hit; ++col) hit = CellBlocked(col, row, bits);
  }
  constexpr uint8_t bit = 1u << CONTACT_CELL;
  w->hit_flags = static_cast<uint8_t>(hit ? (w->hit_flags | bit) : (w->hit_flags & ~bit));
}

// Without a facing sector in the entry the sprite frame is left alone.
void Move_Dir_Frame(TaskRecord* t, int32_t x0, int32_t y0) {
  const WazaStep* step = WAZA_Current_Step(t);
  const WazaStepEntry* e = CurrentEntry(t);
  if (!step || !e || e->facing_sector == 0) return;
  const TaskMotion* m = t->motion;
  int32_t angle = 0;
  if (step->facing.source == 2) {
    // Without movement on the screen there is no angle, and the previous frame is kept.
    if (x0 == m->x && y0 == m->y - m->z) return;
    angle = AngleBetween(x0, y0, m->x, m->y - m->z);
  } else if (t->technique->fire_type == 0) {
    angle = m->facing;
  } else if (t->technique->fire_type <= 2) {
    angle = m->heading;
  } else {
    return;
  }
  if (SpriteInstance* sp = Instance(t)) {
    sp->frame_offset = static_cast<uint8_t>(AngleToSector(angle, e->facing_sector));
  }
}

// ---------------------------------------------------------------------------
// Attached bullets

int32_t Move_Attach(TaskRecord* t) {
  // Returns 0 while the anchor has yet to move, and also when the bullet has no readable box.
  // Without a step or a live anchor it returns 1, and the bullet counts as moved where it is.
  WazaState* w = t->technique;
  TaskMotion* m = t->motion;
  const WazaStep* step = WAZA_Current_Step(t);
  if (!step) return 1;
  WazaTarget* anchor = &w->targets[WAZA_TARGET_ORIGIN];
  if (!WAZA_Path_Resolve(t, &step->paths[0], anchor) || !Live(anchor->object)) return 1;
  const TaskRecord* a = anchor->object;
  // Following an anchor before its own move would leave the bullet a frame behind. An anchor that
  // is no mover never sets the flag and is not waited for.
  if (MoverKind(a) >= 0 && !a->technique->moved) return 0;
  WAZA_Path_Box(t, &step->paths[0], anchor, -1);
  const int32_t px = anchor->x;
  const int32_t py = anchor->y;
  int32_t pz = anchor->z;
  if (step->jump.flags & 8) pz += w->floor_height;
  m->fix_x = FixOf(px);
  m->fix_y = FixOf(py);
  m->fix_z = FixOf(pz);
  // Shifts the bullet by its speed beyond the anchor point, along the line from the anchor's box
  // point through it.
  if (step->move_direction.flags & 4) {
    const int32_t heading = AngleBetween(px - anchor->box_x, py - anchor->box_y, px, py);
    m->fix_x = FixAdd(m->fix_x, int64_t{CosDeg(heading)} * m->speed);
    m->fix_y = FixAdd(m->fix_y, int64_t{SinDeg(heading)} * m->speed);
  }
  m->x = m->fix_x >> 16;
  m->y = m->fix_y >> 16;
  m->z = m->fix_z >> 16;
  SpriteAt(t);
  if (SpriteInstance* sp = Instance(t)) sp->z = static_cast<int16_t>(ClampPixel(m->z));
  Rect box{};
  if (!BulletBox(t, m->x, m->y, &box)) return 0;
  // Chosen by the height just set, with the same rule as CellBits.
  Move_Cell_Touch(t, box, m->z > 0 ? CELL_BLOCK_TAMA : CELL_BLOCK_TAMA | CELL_BLOCK_TAMA_GROUND);
  return 1;
}
