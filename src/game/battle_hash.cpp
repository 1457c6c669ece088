/*
 * Reduces the state of a running battle to one 64-bit number, so that two runs can be compared.
 * BattleStateHash feeds the random state and counters, then the live tasks, then the cameras into
 * one Fnv object. The order and choice of values are part of the result, so changing either makes
 * new hashes incomparable with old ones.
 */
#include "game/battle_hash.h"

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "platform/shell/random.h"
#include "stage/camera.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

class Fnv {
 public:
  void Add(int64_t v) {
    // Takes the low byte first by shifting, so the result does not depend on the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) {
      hash_ ^= static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
      hash_ *= 0x100000001b3ull;
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

bool Hashed(int8_t category) {
  return category == TASK_CAT_MEKA || category == TASK_CAT_TAMA || category == TASK_CAT_EFFECT ||
         category == TASK_CAT_EFFECT_LOOP;
}

// Parts a task lacks add nothing.
void AddTask(Fnv& h, TaskRecord* t) {
  h.Add(t->category);
  if (const TaskMotion* m = t->motion) {
    for (int32_t v : {m->fix_x, m->fix_y, m->fix_z, m->heading, m->speed, m->vertical, m->facing})
      h.Add(v);
  }
  if (const TaskSprite* s = t->sprite) h.Add(s->anim);
  if (const WazaState* w = t->technique) {
    h.Add(w->current_step);
    h.Add(w->current_entry);
    h.Add(w->entry_countdown);
  }
  if (const MekaActor* a = MEKA_Actor(t)) {
    for (int32_t v : {int32_t{a->bars}, int32_t{a->bar_remainder}, int32_t{a->heat},
                      int32_t{a->force}, int32_t{a->motion}, int32_t{a->technique_running}})
      h.Add(v);
  }
}

}  // namespace

uint64_t BattleStateHash() {
  Fnv h;
  h.Add(GameRandState());
  h.Add(BattleFrameCount);
  h.Add(BattleEndCount);
  // In the order the tasks run, which the fight depends on; which pool slot
  // a task took does not matter to it (a playback from a later wave puts the
  // same fight in other slots).
  int32_t walked = 0;
  // The walked limit ends the loop even if the links form a circle.
  for (int32_t n = TASK_Live_Head(); n >= 0 && walked < TASK_MAX; ++walked) {
    TaskRecord* t = TASK_Get(n);
    if (!t || !t->live) break;
    if (Hashed(t->category)) AddTask(h, t);
    n = t->live_next;
  }
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    const CameraState* c = CAM_State(CAM_Get(i));
    if (!c) continue;
    // The index tells apart equal states held by different cameras.
    h.Add(i);
    for (int32_t v : {c->follow_mode, c->centre_fx, c->centre_fy, c->view_left, c->view_top,
                      c->scale_x, c->scale_y, c->shake_offset, c->hit_stop_counter})
      h.Add(v);
  }
  return h.value();
}
