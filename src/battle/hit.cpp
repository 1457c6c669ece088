/*
 * Finds which attacks touch which bodies in a frame and carries out what a touch does. A battle
 * task gathers the mecha and bullets, hands them to the movement collision and then tests pairs of
 * opposing teams in both directions. HIT_Check decides whether and where an attack lands;
 * HIT_Apply then takes damage, armor, gauge, reaction and screen effects in that order, each step
 * reading what the one before left. The objects share their results through their technique state:
 * remaining hits, hit_flags, armor and stagger. Random draws belong to a replay, so their number
 * and order matter throughout.
 */
#include "battle/hit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/move.h"
#include "battle/progress.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "platform/raster/raster.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

// A hook may be null. Without a difficulty hook the damage code assumes 1, and without the two
// ally hooks an ally's damage is halved.
HitHookTable HitHooks;

namespace {

// As a step's limit, 254 works both ways: the object neither lands hits of that class nor takes
// them. A remaining count of 255 is not reduced by hits.
constexpr int32_t kHitsNever = 254;
constexpr int32_t kHitsUnlimited = 255;
constexpr int32_t kKnockbackLayer = 2;
// Attack boxes in the order they are tried.
constexpr int32_t kBoxOrder[] = {2, 11, 16, 17, 18, 4, 12, 19, 20, 1, 10};
constexpr int32_t kSeAbsorbed = 149;
constexpr int32_t kSeKnockOut = 33;
constexpr int32_t kSeMetal = 39;
constexpr int32_t kVoiceKnockOut = 9;
constexpr int32_t kVoiceLarge = 5;
constexpr int32_t kVoiceSmall = 4;
constexpr int32_t kSparkArmor = 25;

// The single pass task, or null. It is cleared by the task's destroy hook too, so a deletion made
// elsewhere still lets a new pass be created.
TaskRecord* gPass = nullptr;

// A record without technique state does not count as a mecha, so after a true answer the technique
// pointer can be read.
bool IsMeka(const TaskRecord* t) {
  return t && t->category == TASK_CAT_MEKA && t->technique;
}
// Holds the value at the 16-bit limits instead of wrapping: 40000 becomes 32767. Callers add in 64
// bits first, so the sum itself cannot overflow before the clamp.
int32_t Sat16(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}
int32_t Sat32(int64_t v) {
  return SatInt32(v);
}

// The mecha a hit is booked on: a mecha itself, a bullet's owner.
TaskRecord* OwnerTask(TaskRecord* t) {
  if (!t || !t->technique) return nullptr;
  if (IsMeka(t)) return t;
  const int32_t id = t->technique->mecha_id;
  TaskRecord* o = id >= 0 && id < MEKA_SLOT_COUNT ? MekaSlots[id] : nullptr;
  // A bullet can outlive its mecha. The answer is then null, and the hit is worked out without an
  // owner's power, gauge or statistics.
  return Live(o) && IsMeka(o) ? o : nullptr;
}
MekaActor* OwnerActor(TaskRecord* t) {
  return MEKA_Actor(OwnerTask(t));
}

const WazaStep* Step(const TaskRecord* t) {
  return WAZA_Current_Step(t);
}
const WazaStepEntry* Entry(const TaskRecord* t) {
  const WazaStep* s = Step(t);
  if (!s || t->technique->current_entry >= s->entries.size()) return nullptr;
  return &s->entries[t->technique->current_entry];
}
// For a mecha a current step is not enough, its running flag must be set as well; a bullet counts
// as running as long as it has a step.
bool TechniqueRuns(TaskRecord* t) {
  if (!t || !t->technique || !t->technique->technique || !Step(t)) return false;
  if (IsMeka(t)) {
    const MekaActor* a = MEKA_Actor(t);
    return a && a->technique_running;
  }
  return true;
}

TaskRecord* CameraOf(TaskRecord* t) {
  TaskRecord* c = t && t->technique ? t->technique->camera : nullptr;
  return CAM_State(c) ? c : nullptr;
}

bool Staged() {
  return BattleStaged == 1;
}

bool OnGround(const TaskRecord* t) {
  return t->motion->z <= 0;
}

void Se(int32_t n) {
  if (n > 0) SE_Play(n, 0);
}

// A draw of 0 to 16 moves the effect by +8 to -8 on each axis. The draws are held in locals
// because C++ leaves the order in which arguments are evaluated open.
void Effect(TaskRecord* at, const EffectSpec* spec, int32_t x, int32_t y, int32_t z) {
  // The draws go x first: their order is part of a replay.
  const int32_t rx = GameRand() % 17;
  const int32_t ry = GameRand() % 17;
  EFT_Create_Spec(at, spec, x + 8 - rx, y + 8 - ry, z);
}

void AnimSet(TaskRecord* t, int32_t anim) {
  if (IsMeka(t)) MEKA_Anim_Set(1, t, anim, 1, 0);
}

// Used when a hit sets vertical_speed, so that the technique's own vertical term does not work
// against it. The other terms of the layer go on.
void VerticalTermOff(TaskRecord* t, int32_t layer) {
  if (t->motion && t->motion->layers[layer]) {
    t->motion->layers[layer]->comp[VEC_VERTICAL].mode = VEC_MODE_OFF;
  }
}

// Undoes the stagger that HIT_Knockback has just set, for a lying mecha that is not thrown up
// again.
void StaggerEnd(TaskRecord* t, int32_t anim) {
  WazaState* w = t->technique;
  w->stagger_timer = 0;
  w->knockback = nullptr;
  AnimSet(t, anim);
}

// An object's height band, its top lowered to an eighth while it lies.
void Band(TaskRecord* t, int32_t* lo, int32_t* hi) {
  const WazaState* w = t->technique;
  int32_t above = w->body_extents[0];
  // Motion state 6 is lying: an extent of 160 leaves a top only 20 above z, and attacks with a
  // higher band pass over.
  if (IsMeka(t) && MEKA_Motion_State(t) == 6) above /= 8;
  *lo = t->motion->z - w->body_extents[1];
  *hi = t->motion->z + above;
}

Rect BodyBox(const TaskRecord* t) {
  const TaskBodyBox& b = t->sprite->body[1];
  return Rect{t->motion->x + b.x, t->motion->y + b.y, t->motion->x + b.x + b.width,
              t->motion->y + b.y + b.height};
}

bool Meet(const Rect& a, const Rect& b, Rect* out) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Boxes that only share an edge do not meet: 0 to 10 against 10 to 20 gives left 10 and right
  // 10. The output is written only for a real overlap.
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

// The attack box moved to the attacker, grown by 2, against the body.
bool BoxHits(const Rect& box, const TaskRecord* a, const Rect& body, Rect* out) {
  const Rect r{box.left + a->motion->x - 2, box.top + a->motion->y - 2,
               box.right + a->motion->x + 2, box.bottom + a->motion->y + 2};
  return Meet(r, body, out);
}

// The height range a box covers, from the attacker's height z, upper extent h and quarter span t.
// With z 0, h 160 and t 40, boxes 4 and 12 cover 120 to 200, box 19 covers 160 to 280, box 20
// covers 280 to 400, boxes 1 and 10 cover -40 to 40, and the others 40 to 120.
void AttackBand(int32_t box, int32_t z, int32_t h, int32_t t, int32_t* lo, int32_t* hi) {
  switch (box) {
    case 4:
    case 12:
      *lo = z + h - t;
      *hi = z + h + t;
      return;
    case 19:
      *lo = z + h;
      *hi = z + h + 3 * t;
      return;
    case 20:
      *lo = z + h + 3 * t;
      *hi = z + h + 6 * t;
      return;
    case 1:
    case 10:
      *lo = z - t;
      *hi = z + t;
      return;
    default:
      *lo = z + h / 2 - t;
      *hi = z + h / 2 + t;
      return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The pass task

namespace {
int32_t ForgetPass(TaskRecord* t) {
  // The comparison keeps the end of an older pass task from clearing the pointer to a newer one.
  if (gPass == t) gPass = nullptr;
  return 0;
}
}  // namespace

TaskRecord* HIT_Pass_Create() {
  // Two passes in one frame would apply the same hits twice. Null therefore means either that a
  // pass already runs or that no task could be made.
  if (Live(gPass)) return nullptr;
  TaskRecord* t = TASK_Create(TASK_CAT_ACT_ALLEXEC, TASK_GROUP_BATTLE, 0);
  if (!t) return nullptr;
  t->layer = 3;
  TASK_Exec_Create(t, 0);
  TASK_Func_Set(t, 0, 0, HIT_Collide_Pass, nullptr);
  TASK_Func_Change(t, 0, 0);
  t->on_destroy = ForgetPass;
  gPass = t;
  return t;
}

void HIT_Pass_Delete() {
  if (Live(gPass)) TASK_Delete(gPass);
  gPass = nullptr;
}

int32_t HIT_Collide_Pass(TaskRecord* pass, int32_t) {
  // The list is static, so the pass must not be entered again while it runs.
  static TaskRecord* list[TASK_MAX];
  int32_t count = 0;
  const bool stopped = CAM_Get_Stop_State() != 0;
  for (int32_t no = TASK_Live_Head(); no >= 0 && count < TASK_MAX;) {
    TaskRecord* t = TASK_Get(no);
    if (!t) break;
    no = t->live_next;
    if (!t->technique || !t->motion) continue;
    // While the camera stop holds, mecha are left out of the list and those with a running super
    // only give off sparks. Bullets of a super stay in it, so they still hit during the stop.
    if (t->category == TASK_CAT_MEKA) {
      if (!stopped) {
        list[count++] = t;
      } else if (t->technique->super_running) {
        HIT_Super_Sparks(t);
      }
    } else if (t->category == TASK_CAT_TAMA && (!stopped || t->technique->super_running)) {
      list[count++] = t;
    }
  }
  if (count > 0) {
    // Movement collision comes first so that hits are tested where the objects ended up. It gets
    // the count by address and may change the list, so the count is used afresh below.
    Move_Collide_All(pass, list, &count);
    HIT_Collision_Pass(pass, list, count);
  }
  return pass ? pass->live_next : -1;
}

void HIT_Collision_Pass(TaskRecord* pass, TaskRecord** list, int32_t count) {
  // Hits each object landed this pass, on mecha and on bullets.
  static int32_t on_mecha[TASK_MAX];
  static int32_t on_bullets[TASK_MAX];
  count = std::clamp<int32_t>(count, 0, TASK_MAX);
  for (int32_t i = 0; i < count; ++i) {
    on_mecha[i] = on_bullets[i] = 0;
    // The low four bits of hit_flags hold the results of one pass and start empty; the upper four
    // are kept from pass to pass.
    if (Live(list[i]) && list[i]->technique) list[i]->technique->hit_flags &= 0xF0;
  }
  auto counts = [](TaskRecord* target, int32_t k) {
    // Hits are only counted here and taken off the attacker's limit after its row of pairs. An
    // attack with one hit left that touches two mecha in the same pass therefore lands on both,
    // and its limit goes to -1, which HIT_Check refuses like 0.
    ++(IsMeka(target) ? on_mecha : on_bullets)[k];
  };
  for (int32_t i = 0; i < count; ++i) {
    TaskRecord* a = list[i];
    if (!Live(a) || !a->technique) continue;
    for (int32_t j = i + 1; j < count; ++j) {
      TaskRecord* b = list[j];
      if (!Live(b) || !b->technique || b->technique->team == a->technique->team) continue;
      int32_t ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
      const bool a_hits = HIT_Check(pass, a, b, &ax, &ay, &az) != 0;
      if (a_hits) {
        // The result is booked on the target. The attacker's own bits are set inside HIT_Apply,
        // through HIT_Pass_Flags.
        b->technique->hit_flags |= static_cast<uint8_t>(HIT_Apply(a, b, ax, ay, az));
        counts(b, i);
      }
      if (!Live(a) || !Live(b)) continue;
      if (HIT_Check(pass, b, a, &bx, &by, &bz)) {
        a->technique->hit_flags |= static_cast<uint8_t>(HIT_Apply(b, a, bx, by, bz));
        counts(a, j);
        if (a_hits) HIT_Mutual(a, b, ax, ay, az, bx, by, bz);
      }
    }
    if (!Live(a)) continue;
    WazaState* w = a->technique;
    const WazaStep* step = Step(a);
    const int32_t before = w->char_hits_left;
    if (w->char_hits_left != kHitsUnlimited) {
      w->char_hits_left = static_cast<int16_t>(Sat16(w->char_hits_left - on_mecha[i]));
    }
    if (w->weapon_hits_left != kHitsUnlimited) {
      w->weapon_hits_left = static_cast<int16_t>(Sat16(w->weapon_hits_left - on_bullets[i]));
    }
    // Armor lasts as long as the attack can still hit mecha: it drops in the pass that uses up the
    // last hit, unless flag 0x40 of the step keeps it.
    if (step && !(step->hit.flags & 0x40) && before > 0 && w->char_hits_left == 0) w->armor = 0;
    // Only a hit on a mecha restarts the wait, and it counts down only in passes without one. With
    // rehit_wait 3 the next three passes are refused and the fourth can hit again.
    if (on_mecha[i] > 0 && step) {
      w->rehit_wait = step->hit.rehit_wait;
    } else if (w->rehit_wait > 0) {
      --w->rehit_wait;
    }
    // By now this mecha has been tested against the whole list, so ending its technique takes no
    // blow away from it: two mecha that strike each other in the same frame can both land.
    if (IsMeka(a) && (w->hit_flags & HIT_STAGGER) && w->technique) WAZA_End(a);
  }
}

// ---------------------------------------------------------------------------
// The test

int32_t HIT_Check(TaskRecord*, TaskRecord* a, TaskRecord* t, int32_t* x, int32_t* y, int32_t* z) {
  if (!TechniqueRuns(a) || !t->technique || !t->sprite || !a->sprite) return 0;
  const WazaStep* as = Step(a);
  const WazaStep* ts = Step(t);
  const WazaState* w = a->technique;
  // The two classes have separate limits: char_hits for mecha, weapon_hits for bullets. An attack
  // that has used up one can go on landing on the other.
  if (IsMeka(t)) {
    if (as->hit.char_hits == kHitsNever || (ts && ts->hit.char_hits == kHitsNever)) return 0;
    if (w->char_hits_left <= 0) return 0;
    if (MEKA_Motion_State(t) == 7) return 0;
  } else {
    if (as->hit.weapon_hits == kHitsNever || (ts && ts->hit.weapon_hits == kHitsNever)) return 0;
    if (w->weapon_hits_left <= 0) return 0;
  }
  int32_t tlo = 0, thi = 0;
  Band(t, &tlo, &thi);
  const Rect body = BodyBox(t);
  const WazaStepEntry* e = Entry(a);
  bool hit = false;
  Rect meet{};
  int32_t blo = 0, bhi = 0;
  // This entry flag hits without any geometry. The target's own position and height band stand in
  // for the overlap, so the hit point below still comes out on the target.
  if (e && (e->flags & WAZA_ENTRY_ANY_HIT)) {
    hit = true;
    meet = Rect{t->motion->x, t->motion->y, t->motion->x, t->motion->y};
    blo = tlo;
    bhi = thi;
  } else if (e && IsMeka(a)) {
    const int32_t h = w->body_extents[0];
    const int32_t l = w->body_extents[1];
    const int32_t q = (h - l) / 4;
    for (int32_t box : kBoxOrder) {
      if (!((e->hit_box_mask >> box) & 1)) continue;
      Rect r{};
      // An empty box is passed over, or the growth by 2 in BoxHits would turn it into a small box
      // that can hit.
      if (!SPR_Get_Box(a->sprite->instance, box, &r) || r.right == r.left || r.bottom == r.top) {
        continue;
      }
      AttackBand(box, a->motion->z, h, q, &blo, &bhi);
      // Height is tested before the plane. The first box that passes both ends the search, so the
      // order of kBoxOrder decides which one places the hit point.
      if (blo > thi || tlo > bhi) continue;
      if (BoxHits(r, a, body, &meet)) {
        hit = true;
        break;
      }
    }
  } else if (e && e->hit_box_mask != 0) {
    Band(a, &blo, &bhi);
    Rect r{};
    if (blo <= thi && tlo <= bhi && SPR_Get_Box(a->sprite->instance, 2, &r)) {
      hit = BoxHits(r, a, body, &meet);
    }
  }
  if (!hit) return 0;
  // Tested after the geometry, so that a step that reacts to contact still learns of it while the
  // wait blocks the damage.
  if (w->rehit_wait > 0) {
    HIT_Pass_Flags(a, t);
    return 0;
  }
  *x = (meet.left + meet.right) / 2;
  *y = meet.top + (meet.bottom - meet.top) / 2 + 16;
  *z = (std::max(blo, tlo) + std::min(bhi, thi)) / 2;
  // The height of the hit is the middle of what both bands share: 40 to 120 against 0 to 90 gives
  // 65.
  return 1;
}

// ---------------------------------------------------------------------------
// Damage

int32_t HIT_Damage_Calc(TaskRecord* a, TaskRecord* t) {
  const WazaStep* step = Step(a);
  const WazaRecord* tech = a && a->technique ? a->technique->technique : nullptr;
  MekaActor* oa = OwnerActor(a);
  MekaActor* ot = OwnerActor(t);
  // The power of an attack without a live owner; at 10 the step's own power counts unchanged,
  // since the product is divided by 10.
  int64_t power = 10;
  int64_t cut = 0;
  if (oa) {
    power = tech && tech->type != WAZA_TYPE_STRIKE ? oa->shot_power : oa->strike_power;
    if (BattleKind == BKIND_STORY && a->technique->team == 0) {
      const int32_t difficulty = HitHooks.difficulty ? HitHooks.difficulty() : 1;
      // In story mode attackers of team 0 gain 5, 3 or 2 for difficulty -1, 0 or 1, and nothing
      // for other values.
      power += difficulty == -1 ? 5 : difficulty == 0 ? 3 : difficulty == 1 ? 2 : 0;
    } else if (BattleKind == BKIND_WAVE || BattleKind == BKIND_REPLAY) {
      power += 2;
    }
    if (ot) {
      // The cut uses the correction from before this hit, which only then grows for the next. With
      // power 20, step power 100 and a correction of 30, the damage is 200 - 60 = 140. Targets
      // outside team 0 take three quarters of the growth, so 10 adds 7.
      cut = power * ot->combo_correction / 10;
      if (IsMeka(t) && step) {
        const int32_t grow = t->technique->team == 0 ? step->hit.combo_correction
                                                     : (step->hit.combo_correction * 3) >> 2;
        ot->combo_correction = Sat32(int64_t{ot->combo_correction} + grow);
      }
    }
  }
  const int64_t block = step ? step->hit.power : 0;
  const int64_t minimum = step ? step->hit.min_power : 1;
  // The step's minimum holds against the combo cut only; the bonus, heat, resistance and grace
  // below still change the value.
  int64_t d = std::max(minimum, power * block / 10 - cut);
  if (a->technique->damage_bonus != 0) d += d * a->technique->damage_bonus / 130;
  if (ot) {
    // Heat adds in parts of 130, so a heat of 130 doubles the damage. Resistance then takes its
    // percentage, and a target in grace keeps a sixteenth.
    d += d * ot->heat / 130;
    d = d * (100 - ot->resist_percent) / 100;
    if (ot->grace > 0) d >>= 4;
  }
  TaskRecord* player = MekaSlots[0];
  TaskRecord* owner = OwnerTask(a);
  // An AI mecha fighting on the player's side in story mode is held back: 100 damage becomes 75
  // with the high hook, 12 with the low one and 50 otherwise.
  if (oa && oa->kind == 4 && BattleKind == BKIND_STORY && Live(player) && player->technique &&
      owner && player->technique->team == owner->technique->team) {
    if (HitHooks.ally_damage_high && HitHooks.ally_damage_high()) {
      d -= d >> 2;
    } else if (HitHooks.ally_damage_low && HitHooks.ally_damage_low()) {
      d >>= 3;
    } else {
      d >>= 1;
    }
  }
  return d <= 0 ? 1 : Sat32(d);
}

void HIT_Armor(TaskRecord* a, TaskRecord* t, int32_t d) {
  WazaState* w = t->technique;
  const WazaStepEntry* e = TechniqueRuns(t) ? Entry(t) : nullptr;
  int64_t armor = w->armor;
  // Outside a running technique a hit costs one point of armor whatever its damage. In one, a
  // positive rate divides: 120 damage at rate 50 costs 2, and damage below the rate costs none.
  // Rate 0 costs one, -99 costs two.
  if (!e) {
    armor -= 1;
  } else {
    const int32_t r = e->armor_rate;
    const WazaStep* as = Step(a);
    if (r > 0) {
      armor -= d / r;
    } else if (r >= -98 && r <= -1) {
      // A gain: taken in 64 bits and held at the top, never wrapped into
      // a broken armor.
      int64_t gain = -int64_t{r} * d * d;
      if (as && (as->hit.flags & 8)) gain *= 2;
      armor = std::min<int64_t>(armor + gain, INT16_MAX);
    } else if (r == 0) {
      armor -= 1;
    } else if (r == -99) {
      armor -= 2;
    }
  }
  w->armor = static_cast<int16_t>(Sat16(armor));
}

int32_t HIT_Damage_Gauge(TaskRecord* a, TaskRecord* t, int32_t d) {
  MekaActor* oa = OwnerActor(a);
  // The attacker's force grows by twice the damage, four times for kind 4, but not once super_used
  // is set. This comes before the target is looked at, so hits on a mecha already knocked out also
  // pay.
  if (oa && !oa->super_used) {
    MEKA_Force_Add(OwnerTask(a), Sat32(int64_t{d} * (oa->kind == 4 ? 4 : 2)));
  }
  MekaActor* at = MEKA_Actor(t);
  if (!at) return 0;
  // A negative bar count is the knocked-out mark; the answer 2 tells the caller that this hit was
  // not the one that did it.
  if (at->bars < 0) return 2;
  const int32_t old_rem = at->bar_remainder;
  const int32_t old_bars = at->bars;
  int64_t rem = int64_t{at->bar_remainder} - d;
  const int64_t first = rem;
  int32_t bars = at->bars;
  // A remainder of exactly 0 also uses up a bar. From 40 left, 50 damage gives -10, so one bar
  // goes and the next stands at MEKA_BAR_HP - 10. With no bar behind it, the count goes to -1 and
  // the remainder stays at 0.
  while (rem <= 0) {
    --bars;
    if (bars < 0) {
      rem = 0;
      break;
    }
    rem += MEKA_BAR_HP;
  }
  at->bars = static_cast<int16_t>(bars);
  at->bar_remainder = static_cast<int16_t>(rem);
  HUD_BatWnd_Hit(t, old_rem, old_bars, d);
  // The gauge piece is made only when the remainder changes by a step of 16. Its end comes from
  // the value before refilling, which may be negative, held at -130.
  if (old_rem / 16 != rem / 16) {
    HUD_Gage_Create(t, old_rem / 16, static_cast<int32_t>(std::max<int64_t>(first / 16, -130)));
  }
  MEKA_Force_Add(t, Sat32(int64_t{d} * (at->kind == 4 ? 2 : 1)));
  return at->bars < 0 ? 1 : 0;
}

void HIT_KO(TaskRecord* a, TaskRecord* t) {
  WazaState* w = t->technique;
  MekaActor* at = MEKA_Actor(t);
  const WazaStep* step = Step(a);
  if (IsMeka(t)) BatVoice_Play(t, kVoiceKnockOut, -1);
  w->knockback = step ? &step->mecha_knockback : nullptr;
  w->stagger_timer = 127;
  w->stagger_stage = 0;
  w->landing_roll = -1;
  const int32_t launch = step ? step->mecha_knockback.launch : 0;
  // A mecha on the ground with no launch in the step still gets 768, three units upward, so it
  // does not go down standing. HIT_Reaction_Mecha runs later and may replace this speed.
  w->vertical_speed = !OnGround(t) || launch > 0 ? launch * 256 : 768;
  // From 100 on a mecha counts as brought down; a higher value already gathered is kept.
  w->down_value = static_cast<int16_t>(std::max<int32_t>(w->down_value, 100));
  if (at) at->queued_slot = -1;
  VerticalTermOff(t, WAZA_LAYER);
  AnimSet(t, 2);
  if (BattleKind != BKIND_PRACTICE) {
    if (w->team == 0) BattleScript.fired_slot = -1;
    Battle_Event_Check(BEVENT_KO, w->mecha_id, 1);
  }
}

// ---------------------------------------------------------------------------
// Reactions

void HIT_Launch(TaskRecord*, TaskRecord* t, int32_t speed, int32_t reaction) {
  WazaState* w = t->technique;
  w->vertical_speed = Sat32(int64_t{speed} * 256);
  w->down_value = 100;
  if (reaction == 4) {
    AnimSet(t, 2);
  } else if (!TechniqueRuns(t)) {
    AnimSet(t, 26);
  }
}

void HIT_Knockback(TaskRecord* a, TaskRecord* t, int32_t reaction) {
  const WazaStep* step = Step(a);
  if (!step) return;
  const WazaKnockbackBlock& k = IsMeka(t) ? step->mecha_knockback : step->bullet_knockback;
  WazaState* w = t->technique;
  // The push direction, from its source.
  TaskRecord* from = nullptr;
  // -1 means that no push direction was found; the layer then keeps the heading it has.
  int32_t heading = -1;
  switch (k.direction) {
    case 1:
      from = a;
      break;
    case 2:
      heading = a->motion->heading;
      break;
    case 3:
      from = a->links[0];
      break;
    case 4:
      from = OwnerTask(a);
      break;
    default:
      break;
  }
  if (Live(from) && from->motion) {
    heading = AngleBetween(from->motion->x, from->motion->y, t->motion->x, t->motion->y);
  }
  MoveVector* v = t->motion->layers[kKnockbackLayer];
  if (v) {
    v->active = 1;
    v->countdown = 0;
    MoveComponent& s = v->comp[VEC_SPEED];
    // With flag 1 the attacker's own speed is added, so a rush pushes harder: push_start 10 and
    // speed 6 give 16, held as 4096 in 256ths.
    const int32_t start = k.push_start + ((k.flags & 1) ? a->motion->speed : 0);
    s.mode = VEC_MODE_FREE;
    s.current = Sat32(int64_t{start} * 256);
    s.target = Sat32(int64_t{k.push_end} * 256);
    s.offset = 0;
    // The sign comes from where the speed has to go, so the sign of push_step in the data does not
    // matter.
    s.step = s.current < s.target ? std::abs(k.push_step) : -std::abs(k.push_step);
    if (heading >= 0) {
      v->comp[VEC_HEADING].mode = VEC_MODE_LINEAR;
      v->comp[VEC_HEADING].current = v->comp[VEC_HEADING].target = heading * 256;
      v->comp[VEC_HEADING].step = 0;
    }
    v->comp[VEC_FACING].mode = VEC_MODE_OFF;
  }
  if (reaction != 4) return;
  // This points into the attacker's step data and is not a copy, so that data must stay in place
  // while the knockback is in use.
  w->knockback = &k;
  if (IsMeka(t)) {
    TASK_Func_Change(t, 3, 0);
    if (MekaActor* at = MEKA_Actor(t)) {
      at->queued_slot = -1;
      // A knocked-out mecha keeps the stagger time of 127 that HIT_KO gave it.
      if (at->bars < 0) return;
    }
  }
  // On the ground the stagger starts anew with each hit; in the air the frames are added to those
  // still left.
  if (OnGround(t)) {
    w->stagger_timer = k.stagger_frames;
  } else {
    // Repeated hits in the air hold for less time: 20 frames with an air_stagger of 8 give 12,
    // though not less than the rehit wait when the step staggers longer than that. Heat then
    // lengthens the result. Afterwards air_stagger grows by a quarter of the 20 for kinds up to 3,
    // by an eighth for others: 5 or 2.
    int32_t frames = k.stagger_frames - w->air_stagger;
    if (k.stagger_frames > step->hit.rehit_wait)
      frames = std::max<int32_t>(frames, step->hit.rehit_wait);
    if (MekaActor* at = MEKA_Actor(t)) frames += frames * at->heat / 130;
    frames = std::max(frames, 0);
    const MekaActor* at = MEKA_Actor(t);
    const int32_t share = at && at->kind <= 3 ? 4 : 8;
    w->air_stagger =
        static_cast<int8_t>(std::clamp(w->air_stagger + k.stagger_frames / share, -128, 127));
    w->stagger_timer = static_cast<int16_t>(Sat16(int64_t{w->stagger_timer} + frames));
  }
  w->stagger_stage = 0;
  w->landing_roll = -1;
}

namespace {
// A mecha sent flying leaves the motion state it was in (the down state
// too, with its heavy gravity) and keeps the solid contacts of a hit
// mecha.
void Stand(TaskRecord* t) {
  MEKA_Motion_Change(t, 0);
  WazaState* w = t->technique;
  for (int32_t c : {CONTACT_OBJECT, CONTACT_CELL, CONTACT_EDGE}) w->contact[c] = MOVE_SOLID;
}
}  // namespace

int32_t HIT_Reaction_Mecha(TaskRecord* a, TaskRecord* t) {
  const WazaStep* step = Step(a);
  WazaState* w = t->technique;
  MekaActor* at = MEKA_Actor(t);
  if (!step || !at) return HIT_LIGHT;
  const WazaKnockbackBlock& k = step->mecha_knockback;
  // Read from the gauge, so HIT_Damage_Gauge has to run before this. HIT_KO has then played its
  // own voice, and the hit voices are left out.
  const bool knocked_out = at->bars < 0;
  if (w->armor <= 0 && !knocked_out) {
    if ((step->hit.flags & 4) || step->hit.power >= 600) {
      BatVoice_Play(t, kVoiceLarge, -1);
    } else if (GameRand() % 100 < step->hit.voice_chance) {
      BatVoice_Play(t, kVoiceSmall, -1);
    }
  }
  for (int32_t c : {CONTACT_OBJECT, CONTACT_CELL, CONTACT_EDGE}) w->contact[c] = MOVE_SOLID;
  if (k.direction == 0 && !knocked_out) return HIT_LIGHT;
  // A stagger needs broken armor, no grace and stagger frames in the step. A mecha already in
  // knockback or knocked out staggers regardless.
  const int32_t reaction =
      (w->armor <= 0 && at->grace <= 0 && k.stagger_frames > 0) || w->knockback || knocked_out
          ? HIT_STAGGER
          : HIT_LIGHT;
  HIT_Knockback(a, t, reaction);
  // Held armor lets the push through but stops here, before the down value and the launch.
  if (w->armor > 0) return reaction;
  w->floor_height = 0;
  w->down_value = static_cast<int16_t>(Sat16(int64_t{w->down_value} + k.down_value));
  // Taken before Stand, which changes the motion state.
  const bool lying = at->motion == 6;
  if (knocked_out) {
    if (!lying) {
      w->stagger_timer = 127;
      Stand(t);
      HIT_Launch(a, t, OnGround(t) ? std::max<int32_t>(k.launch, 2) : k.launch, HIT_STAGGER);
    } else if (k.launch_lying > 1) {
      w->stagger_timer = 127;
      Stand(t);
      HIT_Launch(a, t, k.launch_lying, HIT_STAGGER);
    } else {
      StaggerEnd(t, 50);
    }
    return reaction;
  }
  if (lying) {
    w->motion_counters[0] = 0;
    if (k.launch_lying > 0) {
      Stand(t);
      HIT_Launch(a, t, k.launch_lying, reaction);
    } else {
      StaggerEnd(t, 50);
    }
    return reaction;
  }
  const bool grounded = OnGround(t) && t->motion->copy_z <= 0;
  // Down values add up over hits: two of 40 leave a grounded mecha on its feet at 80, and a third
  // brings 120 and lets the launch below happen.
  if (w->down_value < 100 && grounded) {
    if (reaction == HIT_STAGGER) AnimSet(t, 0);
    return reaction;
  }
  if (!OnGround(t) || k.launch > 0) {
    HIT_Launch(a, t, k.launch, reaction);
    if (OnGround(t)) {
      // Lifts the mecha off the ground at once, since a z of 0 still counts as standing. fix_z
      // holds the same height with 16 fraction bits, so the two must be set together.
      t->motion->z = 1;
      t->motion->fix_z = 65536;
    }
  }
  return reaction;
}

int32_t HIT_Reaction_Other(TaskRecord* a, TaskRecord* t) {
  const WazaStep* step = Step(a);
  if (!step) return HIT_LIGHT;
  const WazaKnockbackBlock& k = step->bullet_knockback;
  if (k.direction == 0) return HIT_LIGHT;
  WazaState* w = t->technique;
  // A bullet's armor prevents the stagger, but the push and the down value below still apply.
  const int32_t reaction = w->armor > 0 || k.stagger_frames <= 0 ? HIT_LIGHT : HIT_STAGGER;
  HIT_Knockback(a, t, reaction);
  w->down_value = static_cast<int16_t>(Sat16(int64_t{w->down_value} + k.down_value));
  // Held at 100, so after the first time each further hit with a down value of 0 or more throws
  // the bullet again.
  if (w->down_value >= 100) {
    w->down_value = 100;
    w->vertical_speed = k.launch * 256;
    VerticalTermOff(t, WAZA_LAYER);
  }
  return reaction;
}

void HIT_Shake(TaskRecord* a, TaskRecord* t, int32_t x, int32_t y, int32_t z, int32_t reaction) {
  const WazaStep* step = Step(a);
  if (!step) return;
  const int32_t p = step->hit.power;
  int32_t strength = 0, frames = 0, minimum = 0;
  // For a step power of 160 the strength is 40 for a knockout, 20 for a hit on one already out, 20
  // for armor between two mecha and 5 with a bullet involved, and 10 for a plain hit.
  switch (reaction) {
    case 1:
      strength = p / 4;
      frames = 2;
      minimum = 3;
      break;
    case 2:
      strength = p / 8;
      frames = 1;
      break;
    case 3:
      if (IsMeka(a) && IsMeka(t)) {
        strength = (p / 16) * 2;
        frames = 2;
        minimum = 1;
      } else {
        strength = p / 32;
        frames = 1;
      }
      break;
    default:
      strength = p / 16;
      frames = 1;
      break;
  }
  TaskRecord* camera = CameraOf(OwnerTask(a));
  if (!camera) camera = CameraOf(t);
  if (camera) {
    // The minimum gives a knockout a stop of 3 frames even when the step's scale is 0. Without a
    // camera on either side there is no stop and half the strength.
    frames = std::max(frames * step->hit.hit_stop_scale, minimum);
    strength = std::max(strength, 8);
  } else {
    strength = std::max(strength / 2, 0);
    frames = 0;
  }
  CAM_Hit_Stop_At(x, y - z, frames, Sat32(int64_t{strength} * (step->hit.shake_scale + 1)));
}

void HIT_Zoom(TaskRecord* a, TaskRecord* t) {
  const WazaStep* step = Step(a);
  if (!step || !step->hit.zoom_pulse.zoom_switch) return;
  TaskRecord* camera = CameraOf(OwnerTask(a));
  if (!camera) camera = CameraOf(t);
  if (!camera) return;
  const WazaZoomBlock& z = step->hit.zoom_pulse;
  CAM_Set_Zoom(camera, z.start[0], z.target[0], z.speed[0], 8);
}

void HIT_Mutual(TaskRecord* a, TaskRecord* b, int32_t ax, int32_t ay, int32_t az, int32_t bx,
                int32_t by, int32_t bz) {
  const int32_t x = (ax + bx) / 2, y = (ay + by) / 2, z = (az + bz) / 2;
  EFT_Create(nullptr, 26, x, y, z);
  if (BattleFrameCount % 5 == 0) EFT_Create(nullptr, 29, x, y, z);
  for (TaskRecord* t : {a, b}) {
    // Setting a pattern that is already on would switch it off, so a mecha already flashing with 5
    // is left alone.
    if (IsMeka(t) && t->technique->flash_pattern != 5) HIT_Flash_Set(t, 5);
  }
  SE_Play(IsMeka(a) || IsMeka(b) ? 43 : 44, 0);
}

// Tells the attacker's technique what it touched: bit 2 for a mecha, bit 8 for anything else, each
// only if the step's switch for it is 1.
void HIT_Pass_Flags(TaskRecord* a, TaskRecord* t) {
  const WazaStep* step = Step(a);
  if (!step) return;
  if (IsMeka(t) && step->switches[1] == 1) a->technique->hit_flags |= 2;
  if (!IsMeka(t) && step->switches[3] == 1) a->technique->hit_flags |= 8;
}

void HIT_Super_Sparks(TaskRecord* t) {
  for (int32_t i = 0; i < 3; ++i) {
    // Each point's x is drawn before its y.
    const int32_t rx = GameRandRange(-320, 320);
    const int32_t ry = GameRandRange(-352, -288);
    TaskRecord* camera = CameraOf(t);
    const CameraState* c = CAM_State(camera);
    if (c) {
      int32_t cx = 0, cy = 0;
      CAM_Get_Target(camera, &cx, &cy);
      EFT_Create(nullptr, 30, cx + rx, cy + ry + 320, 0);
    } else {
      EFT_Create(nullptr, 30, t->motion->x + rx, t->motion->y + ry, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// A hit

int32_t HIT_Apply(TaskRecord* a, TaskRecord* t, int32_t x, int32_t y, int32_t z) {
  const WazaStep* step = Step(a);
  if (!step) return 0;
  const WazaHitBlock& hb = step->hit;
  int32_t result = 0;
  int32_t shake = 0;
  const bool mecha_target = IsMeka(t);
  // Flag 0x20 makes a hit that only pushes: no damage, armor loss, sound or effect, but the
  // reaction, camera and flags still follow.
  if (hb.flags & 0x20) {
    if (mecha_target && hb.flash_pattern) HIT_Flash_Set(t, hb.flash_pattern);
    result |= mecha_target ? HIT_Reaction_Mecha(a, t) : HIT_Reaction_Other(a, t);
  } else {
    int32_t d = HIT_Damage_Calc(a, t);
    // Armor is worn by the full damage, and only then is the damage cut to an eighth if armor is
    // left: 80 wears as 80 and reaches the gauge as 10.
    HIT_Armor(a, t, d);
    WazaState* wt = t->technique;
    if (wt->armor > 0) {
      if (mecha_target) HIT_Flash_Set(t, 5);
      SE_Play(kSeAbsorbed, 0);
      const int32_t sparks = GameRandRange(1, 3);
      for (int32_t i = 0; i < sparks; ++i) EFT_Create(nullptr, kSparkArmor, x, y, z);
      const WazaStep* ts = Step(t);
      if (ts && (ts->flags & 4)) {
        const int32_t extra = IsMeka(a) ? GameRandRange(1, 2) : GameRandRange(0, 1);
        // The target's animation pauses for the attack's rehit wait plus a random frame or two, so
        // armor taking a blow is held for about as long as the attacker must wait.
        wt->anim_pause = static_cast<int16_t>(hb.rehit_wait + extra);
        // The sprite stands still until the technique's tick lets it go.
        if (SpriteInstance* sp = t->sprite ? SPR_Get(t->sprite->instance) : nullptr) {
          sp->running = 0;
        }
      }
      d /= 8;
      result |= HIT_ARMOR_HELD;
      shake = 3;
    } else if (mecha_target && hb.flash_pattern) {
      HIT_Flash_Set(t, hb.flash_pattern);
    }
    ++a->technique->hits_landed;
    if (mecha_target) {
      const int32_t gauge = HIT_Damage_Gauge(a, t, d);
      if (gauge == 1 || gauge == 2) {
        // HIT_KO runs only for the hit that emptied the gauge, the finish check also for later
        // hits on the fallen mecha. Both come before the reaction, which may replace the launch
        // speed set here.
        if (gauge == 1) HIT_KO(a, t);
        MEKA_Finish_Check(a, t);
        for (int32_t i = 0; i < CAM_COUNT; ++i) {
          if (TaskRecord* c = CAM_Get(i)) CAM_Set_Shake_Decay(c, gauge == 1 ? 2048 : 1536);
        }
        SE_Play(kSeKnockOut, 0);
        shake = gauge;
        result |= HIT_STAGGER;
      }
      // Hits of a bullet are booked on its owner, so chains and slot totals cover both. Mecha of
      // kind 4 keep the chain but no progress or slot figures.
      MekaActor* oa = OwnerActor(a);
      if (oa) {
        oa->chain_hits = static_cast<int16_t>(Sat16(int64_t{oa->chain_hits} + 1));
        oa->chain_damage = Sat32(int64_t{oa->chain_damage} + d);
        if (oa->kind != 4) {
          if (!Staged() && BattleKind != BKIND_HELL && oa->progress) {
            if (gauge == 1) ++oa->progress->knockouts;
            oa->progress->best_chain_hits =
                std::max<int32_t>(oa->progress->best_chain_hits, oa->chain_hits);
            oa->progress->best_chain_damage =
                std::max(oa->progress->best_chain_damage, oa->chain_damage);
          }
          const int32_t slot = a->technique->slot;
          if (slot >= 0 && slot < 13) {
            oa->slot_chain_hits[slot] =
                static_cast<int16_t>(Sat16(int64_t{oa->slot_chain_hits[slot]} + 1));
            oa->slot_chain_damage[slot] = Sat32(int64_t{oa->slot_chain_damage[slot]} + d);
            oa->slot_damage[slot] = Sat32(int64_t{oa->slot_damage[slot]} + d);
            HUD_Practice_Row_Stat(slot);
          }
        }
        TaskRecord* owner = OwnerTask(a);
        // A bullet allows the cancel only while its owner is still on the slot that fired it; one
        // left over from an earlier slot does not.
        if (owner && a->technique->slot == owner->technique->slot && a->technique->technique &&
            a->technique->technique->type == WAZA_TYPE_STRIKE) {
          oa->cancel_allowed = 1;
        }
      }
      MekaActor* at = MEKA_Actor(t);
      if (!Staged() && BattleKind != BKIND_HELL && at && at->kind != 4 && at->progress) {
        at->progress->damage_taken = Sat32(int64_t{at->progress->damage_taken} + d);
      }
      if (hb.flags & 2) SE_Play(kSeMetal, 0);
      result |= HIT_Reaction_Mecha(a, t);
    } else {
      result |= HIT_Reaction_Other(a, t);
    }
    Se(hb.se);
    Effect(nullptr, mecha_target ? &hb.mecha_effect : &hb.bullet_effect, x, y, z);
  }
  if (IsMeka(a) || mecha_target) {
    if (mecha_target) HIT_Shake(a, t, x, y, z, shake);
    HIT_Zoom(a, t);
  }
  // Both sides' cameras are sent to the hit point; y - z turns the height into a place on the
  // screen.
  if (step->camera[0] == 2 && mecha_target) {
    for (TaskRecord* c : {CameraOf(OwnerTask(a)), CameraOf(t)}) {
      if (!c) continue;
      CAM_Set_Follow(c, 1, -1, -1, 0);
      CAM_Set_Point(c, x, y - z);
      CAM_Set_Speed(c, 64, 32, 2);
    }
  }
  a->links[5] = t;  // link 6: the last object hit
  HIT_Pass_Flags(a, t);
  if (a->category == TASK_CAT_TAMA && a->technique->fire_type != 0) {
    TAMA_Hit_Notice(a, mecha_target ? step->switches[1] != 0 : step->switches[3] != 0);
  }
  // Comes last, so an event tied to hit points sees the gauge and the reaction already settled.
  if (IsMeka(t)) Battle_Event_Check(BEVENT_HP, t->technique->mecha_id, 1);
  return result;
}

void HIT_Flash_Set(TaskRecord* task, int32_t pattern) {
  WazaState* w = task ? task->technique : nullptr;
  SpriteInstance* sp = w && task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
  if (!sp) return;
  // Asking for the running pattern again, or for one outside 0 to 5, ends the flash and puts back
  // the saved look. The saved values are not taken here, so they must be set before the first
  // flash.
  if (pattern < 0 || pattern > 5 || pattern == w->flash_pattern) {
    sp->draw_mode = w->saved_draw_mode;
    sp->level1 = w->saved_level1;
    w->flash_pattern = -1;
    return;
  }
  w->flash_pattern = static_cast<int8_t>(pattern);
  // Each random level is its own draw, the first level word's first.
  const auto r = [] { return static_cast<int16_t>(GameRand() % 16); };
  switch (pattern) {
    case 0:
      sp->draw_mode = DM_TINT;
      sp->level1 = static_cast<int16_t>(15 + r());
      sp->level2 = 0;
      break;
    case 1:
      sp->draw_mode = DM_TINT;
      // The draw of 0 to 15 stays within the low byte, which runs from 15 to 30 (0x0F to 0x1E);
      // the high byte remains 10.
      sp->level1 = static_cast<int16_t>(0x0A0F + r());
      sp->level2 = 0;
      break;
    case 2:
      sp->draw_mode = DM_TINT;
      sp->level1 = 0;
      sp->level2 = 30;
      break;
    case 3:
      sp->draw_mode = DM_TINT;
      sp->level1 = 0x0A0A;
      sp->level2 = static_cast<int16_t>(15 + r());
      break;
    case 4:
      sp->draw_mode = DM_TINT;
      sp->level1 = static_cast<int16_t>(0x0A0F + r());
      sp->level2 = static_cast<int16_t>(15 + r());
      break;
    // Only pattern 5 gets here, as the range was tested above. It changes brightness instead of
    // tint, from 48 to 55.
    default:
      sp->draw_mode = DM_BRIGHTNESS;
      sp->level1 = static_cast<int16_t>(48 + GameRand() % 8);
      break;
  }
}

void HIT_Flash_Restore(TaskRecord* task) {
  HIT_Flash_Set(task, -1);
}
