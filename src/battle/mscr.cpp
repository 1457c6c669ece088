/*
 * Carries out battle script commands: loading mecha types and weapons, placing and adjusting mecha
 * by slot number, and running scripted moves. For story types the load table records what is held,
 * so a type is loaded before its weapons and released after them. Moves are first queued per slot,
 * then mSCR_Chr_Mov_Start begins the filled queues. From there mSCR_Chr_Ctrl_Script works on the
 * current entry once per call, and a finished entry begins the next through NextEntry. When no
 * entry is left the queue is emptied and the shared count of running queues drops.
 */
#include "battle/mscr.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/progress.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

// Indexed by the same slot number as MekaSlots. The ai field describes the mecha rather than its
// moves, so it outlives the emptying of a queue.
ChrMovQueue ChrMovQueues[32]{};

namespace {

// Asks for a mecha without any weapon; the weapon commands themselves refuse it for story types.
constexpr int32_t kWeaponNone = -4;
// Marks a free place in a weapon list. It has to differ from -1, -2 and -3, which are stored there
// like ordinary ids.
constexpr int32_t kWeaponEmpty = -999;

// "メカID %d はセットされてない"
constexpr const char* kNoMeka =
    "\x83\x81\x83JID %d \x82\xcd\x83Z\x83"
    "b\x83g\x82\xb3\x82\xea\x82\xc4\x82\xc8\x82\xa2";
// "メカNo.%d は範囲外"
constexpr const char* kBadType = "\x83\x81\x83JNo.%d \x82\xcd\x94\xcd\x88\xcd\x8aO";

// Story types own a row in the load table; the types above them go through the guest hooks instead
// and must not reach Row.
bool StoryType(int32_t type) {
  return type >= 0 && type < MEKA_STORY_TYPES;
}

bool TypeOk(int32_t type) {
  if (type >= 0 && type < MEKA_TYPE_COUNT) return true;
  NoticeBox(kBadType, type);
  return false;
}

// The live mecha of a script slot; the script's slot numbers are not
// trusted, an empty or foreign slot gives the notice and nothing.
TaskRecord* Meka(int32_t slot) {
  if (MEKA_Live_Actor(slot)) return MekaSlots[slot];
  NoticeBox(kNoMeka, slot);
  return nullptr;
}

// Accepts null, so it can be wrapped directly around Meka(slot) without a test in between.
SpriteInstance* Sprite(TaskRecord* m) {
  return m && m->sprite ? SPR_Get(m->sprite->instance) : nullptr;
}

MoveComponent* Layer0(TaskRecord* m, int32_t component) {
  MoveVector* v = m && m->motion ? m->motion->layers[0] : nullptr;
  return v ? &v->comp[component] : nullptr;
}

// Does no range check: the type has to pass StoryType first.
MekaLoadEntry& Row(int32_t type) {
  return BattleScript.load_table[type];
}

// The techniques of a loadout as the -3 and -2 weapons name them: each
// equipped index raised by the level of its group. Levels come from save
// data, so a technique past the model's list is left out.
template <typename F>
void EachLoadoutTechnique(int32_t type, int32_t weapon, F f) {
  PlayerProgress* p = PlayerProgressBlock(weapon == -3 ? 0 : 1);
  const MekaBattleData* data = MEKA_Battle_Data(type);
  if (!p || !data) return;
  const WazaLoadout* loadout = CurrentLoadout(p);
  for (int16_t index : loadout->slots) {
    if (index < 0) continue;
    // Missing progress counts as level 0. Index 4 at level 2 names technique 6.
    const WazaProgress* w = WazaProgressAt(p, WAZA_Base_Index_Of(type, index));
    const int32_t technique = index + (w ? w->level : 0);
    if (technique >= 0 && technique < static_cast<int32_t>(data->waza.size())) f(technique);
  }
}

// Weapon -1 is handed on as it is, -3 and -2 are spread into single techniques, and other negative
// codes load nothing.
void LoadWeapon(int32_t type, int32_t weapon) {
  if (weapon >= 0 || weapon == -1) {
    WAZA_Res_Load(type, weapon);
  } else if (weapon == -3 || weapon == -2) {
    EachLoadoutTechnique(type, weapon, [type](int32_t t) { WAZA_Res_Load(type, t); });
  }
}

// The loadout is read as it stands at this call, not as it stood when the weapon was loaded.
void FreeWeapon(int32_t type, int32_t weapon) {
  if (weapon >= 0) {
    WAZA_Res_Free(type, weapon);
  } else if (weapon == -3 || weapon == -2) {
    EachLoadoutTechnique(type, weapon, [type](int32_t t) { WAZA_Res_Free(type, t); });
  } else if (weapon == -1) {
    WAZA_Res_Free(type, -1);
  }
}

// The slot must hold a live mecha. It is cleared last because ending the queue looks the mecha up
// there and the team count searches the slots for it; cleared earlier, the team would keep
// counting a deleted mecha.
void DeleteMeka(int32_t slot) {
  TaskRecord* m = MekaSlots[slot];
  // A queue left running would keep a moves wait of the script open.
  if (ChrMovQueues[slot].running) mSCR_Chr_Mov_End(slot);
  MEKA_Target_Lost(slot);
  mSCR_Team_Count_Down(m);
  TASK_Delete(m);
  MekaSlots[slot] = nullptr;
}

// An unused entry or one past the end makes Begin return -1, which ends the queue. Ending wipes
// all entries, so callers must not read their entry after this call.
void NextEntry(int32_t slot) {
  if (mSCR_Chr_Mov_Begin(slot, ChrMovQueues[slot].current + 1) == -1) mSCR_Chr_Mov_End(slot);
}

// Returns 0 whether the entry was stored or refused, so a full queue shows itself to the script
// only by the notice.
int32_t Queue(int32_t slot, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
              int32_t p5) {
  const int32_t n = mSCR_Chr_Mov_Set(slot);
  if (n < 0) return 0;
  ChrMovEntry& e = ChrMovQueues[slot].entries[n];
  // Marking the entry used is what makes the next call take the following one, so moves run in the
  // order they were queued.
  e.used = 1;
  e.kind = kind;
  e.p[0] = p1;
  e.p[1] = p2;
  e.p[2] = p3;
  e.p[3] = p4;
  e.p[4] = p5;
  return 0;
}

void StopSpeed(TaskRecord* m) {
  if (MoveComponent* c = Layer0(m, VEC_SPEED)) {
    c->current = c->target = 0;
    c->step = 0;
  }
  m->motion->speed = 0;
}

// One frame of walking to a point: arrive when close enough, otherwise steer again. A mecha with
// flight height 0 that is still above the ground does neither until it has landed.
void ExecGoto(TaskRecord* m, int32_t slot, ChrMovEntry& e) {
  TaskMotion* mo = m->motion;
  const MekaActor* a = MEKA_Actor(m);
  if (!m->technique->technique) WAZA_Set_Face_Angle(m, 0, mo->heading);
  // A mecha that already stands on its point arrives like one that walked
  // there: left waiting, it would hold its queue and the script forever.
  if (a->flight_height == 0 && mo->z > 0) return;
  // Widened to 64 bits because the square of a distance above 46340 no longer fits in 32.
  const int64_t dx = int64_t{e.p[0]} - mo->x, dy = int64_t{e.p[1]} - mo->y;
  // Arrival is within one frame's travel plus one, so a fast mecha can't step back and forth over
  // its point. At speed 8 the limit is 81: an offset of (6, 6) gives 72 and arrives, (7, 6) gives
  // 85 and walks on.
  const int64_t reach = int64_t{mo->speed} + 1;
  if (dx * dx + dy * dy <= reach * reach) {
    TASK_Pos_Init(mo, e.p[0], e.p[1], mo->z);
    if (SpriteInstance* sp = Sprite(m)) {
      sp->x = e.p[0];
      sp->y = e.p[1];
    }
    // Speed and motion are reset before the next entry begins; done afterwards, they would undo
    // the motion that entry has just set.
    StopSpeed(m);
    MEKA_Motion_Change(m, 0);
    NextEntry(slot);
    return;
  }
  if (MoveComponent* c = Layer0(m, VEC_HEADING)) {
    // Only the target is set, leaving the current heading to turn towards it. Layer headings are
    // degrees times 256, so 90 is stored as 23040.
    c->target = AngleBetween(mo->x, mo->y, e.p[0], e.p[1]) * 256;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Mecha types and weapons

int32_t mSCR_Meka_Load(int32_t type, int32_t weapon, int32_t voice) {
  if (!TypeOk(type)) return 0;
  if (!StoryType(type)) {
    // Without a hook, or when the hook declines, nothing is loaded.
    if (!BattleScriptHooks.guest_claim || !BattleScriptHooks.guest_claim(type)) return 0;
  } else if (Row(type).loaded) {
    // Type 0 may be asked for again without a notice; the call then just adds the weapon.
    if (type == 0) {
      if (weapon != kWeaponNone) mSCR_Wpn_Load(0, weapon);
      return 0;
    }
    // "すでにロードしてるメカデータ(%d:%s)をまたロードしようとした。"
    NoticeBox(
        "\x82\xb7\x82\xc5\x82\xc9\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xe9\x83\x81\x83J\x83"
        "f"
        "\x81[\x83^(%d:%s)\x82\xf0\x82\xdc\x82\xbd\x83\x8d\x81[\x83h\x82\xb5\x82\xe6\x82\xa4\x82"
        "\xc6\x82\xb5\x82\xbd\x81"
        "B",
        type, MekaTypeTable[type].name);
    return 0;
  } else {
    Row(type).voice_selector = voice;
    // Set before the weapon is loaded further down, since mSCR_Wpn_Load turns away a type whose
    // row is not marked.
    Row(type).loaded = 1;
    const int32_t chapter = BattleScriptHooks.chapter ? BattleScriptHooks.chapter() : 0;
    // Loading a type in a script battle also records it as met in progress block 0, except type 8
    // in chapter 1.
    if (BattleKind == BKIND_SCRIPT && !(type == 8 && chapter == 1)) {
      if (EnemyRecord* e = EnemyRecordAt(PlayerProgressBlock(0), type)) e->met = 1;
    }
  }
  MEKA_Type_Load(type, voice);
  if (weapon != kWeaponNone) mSCR_Wpn_Load(type, weapon);
  return 0;
}

int32_t mSCR_Meka_Del(int32_t type, int32_t weapon) {
  if (!TypeOk(type)) return 0;
  if (!StoryType(type)) {
    if (!BattleScriptHooks.guest_release || !BattleScriptHooks.guest_release(type)) return 0;
  } else if (!Row(type).loaded) {
    if (type == 0) {
      if (weapon != kWeaponNone) mSCR_Wpn_Del(0, weapon);
      return 0;
    }
    // "ロードしてないメカデータ(%d:%s)を消そうとした。"
    NoticeBox(
        "\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x83\x81\x83J\x83"
        "f\x81[\x83^(%d:%s)"
        "\x82\xf0\x8f\xc1\x82\xbb\x82\xa4\x82\xc6\x82\xb5\x82\xbd\x81"
        "B",
        type, MekaTypeTable[type].name);
    return 0;
  }
  // Reverse order of loading: the weapon goes while the row is still marked loaded, because
  // mSCR_Wpn_Del refuses an unmarked row.
  if (weapon != kWeaponNone) mSCR_Wpn_Del(type, weapon);
  MEKA_Type_Unload(type);
  if (StoryType(type)) Row(type).loaded = 0;
  return 0;
}

void mSCR_Meka_Del_All() {
  for (int32_t type = 0; type < MEKA_STORY_TYPES; ++type) {
    if (!Row(type).loaded) continue;
    for (int32_t i = 0; i < MEKA_LOAD_WEAPONS; ++i) {
      // Read anew on each pass: deleting a listed -1 empties the whole row, and the remaining
      // places are then skipped.
      const int32_t id = Row(type).weapons[i];
      if (id != kWeaponEmpty) mSCR_Wpn_Del(type, id);
    }
    mSCR_Meka_Del(type, kWeaponNone);
  }
  // Guest types have no row to test, so the release hook decides for each whether there is
  // anything to free.
  for (int32_t type = MEKA_STORY_TYPES; type < MEKA_TYPE_COUNT; ++type) mSCR_Meka_Del(type, -1);
}

// Story types list the id exactly as given, so -3 takes one place however many techniques it
// stands for. Guest types load without being listed.
int32_t mSCR_Wpn_Load(int32_t type, int32_t weapon) {
  if (!TypeOk(type)) return 0;
  if (StoryType(type)) {
    MekaLoadEntry& row = Row(type);
    if (!row.loaded) {
      // "メカロードしてないのに兵器ロードしようとした。"
      NoticeBox(
          "\x83\x81\x83J\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc9\x95\xba"
          "\x8a\xed\x83\x8d\x81[\x83h\x82\xb5\x82\xe6\x82\xa4\x82\xc6\x82\xb5\x82\xbd\x81"
          "B");
      return 0;
    }
    if (weapon == kWeaponNone) {
      // "何も兵器ロードしないのかＹＯ！"
      NoticeBox(
          "\x89\xbd\x82\xe0\x95\xba\x8a\xed\x83\x8d\x81[\x83h\x82\xb5\x82\xc8\x82\xa2\x82\xcc\x82"
          "\xa9\x82x\x82n\x81I");
      return 0;
    }
    int32_t* end = row.weapons + MEKA_LOAD_WEAPONS;
    // Loading a listed weapon again is silently ignored, which keeps an id from appearing twice
    // and lets one delete undo it.
    if (std::find(row.weapons, end, weapon) != end) return 0;
    int32_t* place = std::find(row.weapons, end, kWeaponEmpty);
    if (place == end) {
      // "兵器ロード回数が最大値超えた。"
      NoticeBox(
          "\x95\xba\x8a\xed\x83\x8d\x81[\x83h\x89\xf1\x90\x94\x82\xaa\x8d\xc5\x91\xe5\x92l\x92\xb4"
          "\x82\xa6\x82\xbd\x81"
          "B");
      return 0;
    }
    *place = weapon;
  }
  LoadWeapon(type, weapon);
  return 0;
}

int32_t mSCR_Wpn_Del(int32_t type, int32_t weapon) {
  if (!TypeOk(type)) return 0;
  if (!StoryType(type)) {
    FreeWeapon(type, weapon);
    return 0;
  }
  MekaLoadEntry& row = Row(type);
  if (!row.loaded) {
    // "メカロードしてないのに兵器消そうとした。"
    NoticeBox(
        "\x83\x81\x83J\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc9\x95\xba"
        "\x8a\xed\x8f\xc1\x82\xbb\x82\xa4\x82\xc6\x82\xb5\x82\xbd\x81"
        "B");
    return 0;
  }
  if (weapon == kWeaponNone) {
    // "何も兵器削除しないのかＹＯ！"
    NoticeBox(
        "\x89\xbd\x82\xe0\x95\xba\x8a\xed\x8d\xed\x8f\x9c\x82\xb5\x82\xc8\x82\xa2\x82\xcc\x82\xa9"
        "\x82x\x82n\x81I");
    return 0;
  }
  // Empties the whole row, whether or not -1 itself is listed. A row holding -3 and 5 releases -1
  // and then 5.
  if (weapon == -1) {
    for (int32_t& id : row.weapons) {
      if (id == kWeaponEmpty) continue;
      // A listed negative id releases as "all".
      WAZA_Res_Free(type, id < 0 ? -1 : id);
      id = kWeaponEmpty;
    }
    return 0;
  }
  int32_t* end = row.weapons + MEKA_LOAD_WEAPONS;
  int32_t* place = std::find(row.weapons, end, weapon);
  if (place == end) {
    // "ロードしてない兵器を消そうとした。"
    NoticeBox(
        "\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x95\xba\x8a\xed\x82\xf0\x8f\xc1\x82"
        "\xbb\x82\xa4\x82\xc6\x82\xb5\x82\xbd\x81"
        "B");
    return 0;
  }
  *place = kWeaponEmpty;
  FreeWeapon(type, weapon);
  return 0;
}

// ---------------------------------------------------------------------------
// Mecha

int32_t mSCR_Chr_Set(int32_t team, int32_t slot, int32_t type, int32_t level, int32_t kind,
                     int32_t x, int32_t y, int32_t z) {
  // The team indexes the team counts.
  if (team < 0 || team > 3 || !TypeOk(type)) return 0;
  // When creation fails, neither the queue nor the team count is touched.
  TaskRecord* m = MEKA_Create(team, slot, type, level, kind, x, y, z, 0, 5);
  if (!m) return 0;
  // Decides which control function mSCR_Chr_Ctrl_On gives the mecha: 1 for zero, 4 for anything
  // else.
  ChrMovQueues[slot].ai = static_cast<uint8_t>(kind);
  TASK_Func_Change(m, 3, 1);
  // Taken back by mSCR_Team_Count_Down when the mecha is deleted.
  ++BattleScript.team_counts[team];
  return 0;
}

// A slot of 0 or more deletes that mecha, -1 deletes all live ones, and anything lower deletes
// team 1 and then forces its count to zero.
int32_t mSCR_Chr_Del(int32_t slot) {
  if (slot >= 0) {
    if (Meka(slot)) DeleteMeka(slot);
    return 0;
  }
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (a && (slot == -1 || a->team == 1)) DeleteMeka(s);
  }
  if (slot < -1) BattleScript.team_counts[1] = 0;
  return 0;
}

int32_t mSCR_Chr_Pos_Set(int32_t slot, int32_t x, int32_t y, int32_t z) {
  TaskRecord* m = Meka(slot);
  if (!m) return 0;
  TASK_Pos_Init(m->motion, x, y, z);
  // The sprite keeps its own position, so it is moved along with the task.
  if (SpriteInstance* sp = Sprite(m)) {
    sp->x = x;
    sp->y = y;
    sp->z = z;
  }
  if (z > 0) MEKA_Anim_Set(0, m, 26, 1, 1);
  return 0;
}

int32_t mSCR_Chr_Dir_Set(int32_t slot, int32_t heading) {
  TaskRecord* m = Meka(slot);
  if (!m) return 0;
  // Script headings lie 90 degrees behind the internal ones: 90 becomes 180 and 270 becomes 0. A
  // single wrap is made, so inputs from -90 to 629 end within 0 to 359.
  int32_t h = heading + 90;
  if (h > 359) h -= 360;
  if (MoveComponent* c = Layer0(m, VEC_HEADING)) {
    c->current = c->target = h * 256;
    // A layer that is switched off gets a turning mode here, while a mode already chosen is kept.
    if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
  }
  m->motion->heading = h;
  return 0;
}

int32_t mSCR_Chr_Face_Set(int32_t slot, int32_t direction) {
  TaskRecord* m = Meka(slot);
  if (!m) return 0;
  if (SpriteInstance* sp = Sprite(m)) sp->frame_offset = static_cast<uint8_t>(direction);
  // Eight directions of 45 degrees, shifted by two: direction 0 faces 90, 6 faces 0 and 7 faces
  // 45.
  WAZA_Set_Face_Angle(m, 0, ((direction + 2) & 7) * 45);
  return 0;
}

int32_t mSCR_Chr_Speed_Set(int32_t slot, int32_t speed, int32_t rate) {
  if (TaskRecord* m = Meka(slot)) WAZA_Set_Speed(m, 0, speed, 0, rate);
  return 0;
}

// Sets two separate things: speed goes to the technique state, so 3 is stored as 768, and value
// goes to the vertical layer and the combined motion.
int32_t mSCR_Chr_Vspeed_Set(int32_t slot, int32_t speed, int32_t value) {
  TaskRecord* m = Meka(slot);
  if (!m) return 0;
  // Only the low 24 bits of the speed are kept (x 256 fills the word).
  m->technique->vertical_speed = static_cast<int32_t>(static_cast<uint32_t>(speed) << 8);
  if (MoveComponent* c = Layer0(m, VEC_VERTICAL)) c->current = c->target = value;
  m->motion->vertical = value;
  return 0;
}

int32_t mSCR_Chr_Target_Set(int32_t slot, int32_t target) {
  TaskRecord* m = Meka(slot);
  if (!m) return 0;
  WazaState* w = m->technique;
  // A negative target clears every target entry and puts function 1 in place 3; a real target
  // fills them all with the same mecha and puts function 4 there.
  if (target < 0) {
    for (WazaTarget& t : w->targets) t.object = nullptr;
    TASK_Func_Change(m, 3, 1);
    return 0;
  }
  // Looked up before anything is written, so a bad target number leaves the old targets standing.
  TaskRecord* t = Meka(target);
  if (!t) return 0;
  for (WazaTarget& e : w->targets) {
    e.object = t;
    e.x = t->motion->x;
    e.y = t->motion->y;
    e.z = t->motion->z;
    // Offsets run from the target to the mecha: with the mecha at x 100 and the target at 130, dx
    // is -30.
    e.dx = m->motion->x - e.x;
    e.dy = m->motion->y - e.y;
    e.dz = m->motion->z - e.z;
  }
  TASK_Func_Change(m, 3, 4);
  return 0;
}

int32_t mSCR_Chr_Camera_Set(int32_t slot) {
  if (TaskRecord* m = Meka(slot)) CAM_Attach(0, m);
  return 0;
}

int32_t mSCR_Chr_Level_Set(int32_t slot, int32_t level) {
  if (TaskRecord* m = Meka(slot)) MEKA_Set_Waza_Level(m, level);
  return 0;
}

int32_t mSCR_Chr_Reset(int32_t slot, int32_t parameter) {
  if (slot >= 0) {
    if (TaskRecord* m = Meka(slot)) MEKA_Reset(m, parameter);
    return 0;
  }
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MEKA_Live_Actor(s)) MEKA_Reset(MekaSlots[s], parameter);
  }
  return 0;
}

int32_t mSCR_Chr_Hp_Get(int32_t slot) {
  const MekaActor* a = MEKA_Live_Actor(slot);
  if (!a) return -1;
  // Whole percent, rounded down. There is one bar more than max_bars says: with max_bars 1, bars 1
  // and no remainder the result is 50.
  return (a->bar_remainder + a->bars * MEKA_BAR_HP) * 100 / ((a->max_bars + 1) * MEKA_BAR_HP);
}

int32_t mSCR_Chr_Show(int32_t slot, int32_t flag) {
  if (SpriteInstance* sp = Sprite(Meka(slot))) sp->visible = flag ? 1 : 0;
  return 0;
}

int32_t mSCR_Chr_Unknown_Set(int32_t slot, int32_t flag) {
  if (MekaActor* a = MEKA_Actor(Meka(slot))) a->unknown_identity = flag ? 1 : 0;
  return 0;
}

int32_t mSCR_Chr_Fly_Set(int32_t slot, int32_t value) {
  TaskRecord* m = Meka(slot);
  MekaActor* a = MEKA_Actor(m);
  if (!a) return 0;
  // A negative value restores the type's own height. Zero makes the move queue treat the mecha as
  // one that must be on the ground.
  a->flight_height = value >= 0 ? value : MekaTypeTable[m->technique->mecha_type].flight_height;
  return 0;
}

int32_t mSCR_Chr_Hp_Add(int32_t slot, int32_t percent) {
  // Added to what is still pending, so repeated calls add up. The division comes before the last
  // factor and drops fractions: 50 gives 65, then 1040.
  if (MekaActor* a = MEKA_Actor(Meka(slot))) a->pending_restore += percent * 130 / 100 * 16;
  return 0;
}

void mSCR_Chr_Ctrl_On() {
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MEKA_Live_Actor(s)) TASK_Func_Change(MekaSlots[s], 1, ChrMovQueues[s].ai ? 4 : 1);
  }
}

// Function 5 is also what mSCR_Chr_Mov_Start sets. Ending a queue doesn't change it back, so
// mSCR_Chr_Ctrl_On has to follow.
void mSCR_Chr_Ctrl_Off() {
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MEKA_Live_Actor(s)) TASK_Func_Change(MekaSlots[s], 1, 5);
  }
}

// Returns 0 and counts nothing for a mecha no longer found in the slots, so it has to run before
// the slot is cleared.
int32_t mSCR_Team_Count_Down(TaskRecord* mecha) {
  const MekaActor* a = MEKA_Actor(mecha);
  const int32_t slot =
      a ? static_cast<int32_t>(std::find(MekaSlots, MekaSlots + MEKA_SLOT_COUNT, mecha) - MekaSlots)
        : MEKA_SLOT_COUNT;
  if (slot >= MEKA_SLOT_COUNT || a->team < 0 || a->team > 3) return 0;
  uint8_t& count = BattleScript.team_counts[a->team];
  // The count is an unsigned byte; lowering it at zero would wrap to 255.
  if (count > 0) --count;
  return 1;
}

// Adds the counts of the other teams: with counts 2, 3, 0 and 1, a mecha of team 1 gets 3. Without
// an actor the answer is -1, distinct from no enemies left.
int32_t mSCR_Enemy_Count(TaskRecord* mecha) {
  const MekaActor* a = MEKA_Actor(mecha);
  if (!a) return -1;
  int32_t sum = 0;
  for (int32_t t = 0; t < 4; ++t) {
    if (t != a->team) sum += BattleScript.team_counts[t];
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Scripted moves

int32_t mSCR_Chr_Mov_Goto(int32_t slot, int32_t x, int32_t y, int32_t gait, int32_t speed) {
  return Queue(slot, CHRMOV_GOTO, x, y, gait, speed, 0);
}
// The first two parameters belong to the goto point; other moves leave them zero and start their
// own at p[2], where Begin and Exec read them.
int32_t mSCR_Chr_Mov_Wait(int32_t slot, int32_t direction, int32_t frames) {
  return Queue(slot, CHRMOV_WAIT, 0, 0, direction, frames, 0);
}
int32_t mSCR_Chr_Mov_Waza(int32_t slot, int32_t technique, int32_t frames) {
  return Queue(slot, CHRMOV_WAZA, 0, 0, technique, frames, 0);
}
int32_t mSCR_Chr_Mov_Anim(int32_t slot, int32_t animation, int32_t parameter, int32_t frames) {
  return Queue(slot, CHRMOV_ANIM, 0, 0, animation, parameter, frames);
}
int32_t mSCR_Chr_Mov_Destroy(int32_t slot) {
  return Queue(slot, CHRMOV_DESTROY, 0, 0, 0, 0, 0);
}
int32_t mSCR_Chr_Mov_Motion8(int32_t slot) {
  return Queue(slot, CHRMOV_MOTION8, 0, 0, 0, 0, 0);
}
int32_t mSCR_Chr_Mov_Motion9(int32_t slot) {
  return Queue(slot, CHRMOV_MOTION9, 0, 0, 0, 0, 0);
}
int32_t mSCR_Chr_Mov_Motion10(int32_t slot) {
  return Queue(slot, CHRMOV_MOTION10, 0, 0, 0, 0, 0);
}

// Finds the first unused entry but doesn't reserve it; Queue does that. Finished entries stay used
// until the queue ends, so they still count towards the limit.
int32_t mSCR_Chr_Mov_Set(int32_t slot) {
  if (!Meka(slot)) return -1;
  const ChrMovQueue& q = ChrMovQueues[slot];
  for (int32_t n = 0; n < CHRMOV_ENTRIES; ++n) {
    if (!q.entries[n].used) return n;
  }
  // "mSCR_Chr_Mov_Set関数のエラー：最大範囲を超えて移動情報を設定しようとしました。"
  NoticeBox(
      "mSCR_Chr_Mov_Set\x8a\xd6\x90\x94\x82\xcc\x83G\x83\x89\x81[\x81"
      "F\x8d\xc5\x91\xe5\x94\xcd"
      "\x88\xcd\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x88\xda\x93\xae\x8f\xee\x95\xf1\x82\xf0\x90\xdd"
      "\x92\xe8\x82\xb5\x82\xe6\x82\xa4\x82\xc6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
      "B");
  return -1;
}

int32_t mSCR_Chr_Mov_Start() {
  // Counted afresh from zero; a queue that still holds entries starts over at entry 0.
  BattleScript.running_queues = 0;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    ChrMovQueue& q = ChrMovQueues[s];
    if (!MekaSlots[s] || !q.entries[0].used) continue;
    TASK_Func_Change(MekaSlots[s], 1, 5);
    // Counted before it begins, so that a queue ending in its first frame
    // takes itself off again.
    q.running = 1;
    ++BattleScript.running_queues;
    if (mSCR_Chr_Mov_Begin(s, 0) == -1) mSCR_Chr_Mov_End(s);
  }
  return 0;
}

// Does the one-time part of an entry and returns -1 only when there is none to begin. Entries that
// need no waiting pass straight on to the next from in here.
int32_t mSCR_Chr_Mov_Begin(int32_t slot, int32_t n) {
  if (slot < 0 || slot >= MEKA_SLOT_COUNT || n < 0 || n >= CHRMOV_ENTRIES) return -1;
  TaskRecord* m = MekaSlots[slot];
  MekaActor* a = MEKA_Actor(m);
  ChrMovQueue& q = ChrMovQueues[slot];
  if (!a || !q.entries[n].used) return -1;
  q.current = n;
  const ChrMovEntry& e = q.entries[n];
  switch (e.kind) {
    case CHRMOV_GOTO: {
      // Gait 3 maps to motion 4, not 3. A gait outside 0 to 3 leaves the motion as it is.
      static constexpr int32_t kGaitStates[4] = {0, 1, 2, 4};
      a->gait_speed = e.p[3];
      if (e.p[2] >= 0 && e.p[2] <= 3) MEKA_Motion_Change(m, kGaitStates[e.p[2]]);
      const int32_t angle = AngleBetween(m->motion->x, m->motion->y, e.p[0], e.p[1]);
      if (MoveComponent* c = Layer0(m, VEC_HEADING)) {
        if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
        // Current and target are set together, so the mecha sets off already turned; later frames
        // only move the target.
        c->current = c->target = angle * 256;
      }
      m->motion->heading = angle;
      break;
    }
    case CHRMOV_WAIT:
      // A mecha that has a move target keeps facing it, and the direction of the wait is ignored.
      if (!m->technique->targets[WAZA_TARGET_MOVE].object) {
        mSCR_Chr_Face_Set(slot, e.p[2]);
        TASK_Func_Change(m, 3, 1);
      }
      break;
    case CHRMOV_WAZA:
      WAZA_Start(m, e.p[2]);
      // With zero frames the queue goes on at once and may even end in this call. Returning 0
      // afterwards keeps the caller from ending it a second time.
      if (e.p[3] == 0) NextEntry(slot);
      break;
    case CHRMOV_ANIM:
      MEKA_Anim_Set(1, m, e.p[2], 1, e.p[3]);
      break;
    case CHRMOV_HIDE:
      if (SpriteInstance* sp = Sprite(m)) sp->visible = 0;
      break;
    case CHRMOV_DESTROY:
      // Only starts the countdown, which MEKA_Destroy_Count handles in mSCR_Chr_Ctrl_Script.
      a->destroy_countdown = 1;
      NextEntry(slot);
      break;
    case CHRMOV_MOTION8:
    case CHRMOV_MOTION9:
    case CHRMOV_MOTION10:
      // Relies on the three kinds having consecutive values, giving motions 8, 9 and 10.
      MEKA_Motion_Change(m, 8 + (e.kind - CHRMOV_MOTION8));
      break;
    default:
      break;
  }
  return 0;
}

void mSCR_Chr_Mov_End(int32_t slot) {
  if (slot < 0 || slot >= MEKA_SLOT_COUNT) return;
  ChrMovQueue& q = ChrMovQueues[slot];
  TaskRecord* m = MekaSlots[slot];
  // Motions 0 to 7 fall back to 0; from 8 on they are left to play out.
  if (MEKA_Motion_State(m) >= 0 && MEKA_Motion_State(m) < 8) MEKA_Motion_Change(m, 0);
  // Remembered before the wipe, so ending a queue that never ran, or ending it twice, doesn't
  // lower the running count.
  const bool was_running = q.running != 0;
  const uint8_t ai = q.ai;
  q = ChrMovQueue{};
  q.ai = ai;
  if (was_running) --BattleScript.running_queues;
}

void mSCR_Chr_Mov_Exec(TaskRecord* m) {
  MekaActor* a = MEKA_Actor(m);
  if (!a || !m->technique) return;
  const int32_t slot = m->technique->mecha_id;
  if (slot < 0 || slot >= MEKA_SLOT_COUNT) return;
  ChrMovQueue& q = ChrMovQueues[slot];
  if (!q.running || q.current < 0 || q.current >= CHRMOV_ENTRIES) return;
  ChrMovEntry& e = q.entries[q.current];
  if (!e.used) return;
  // Such a mecha is falling or thrown; the waits below that test this stand still until it lands.
  const bool grounded_in_air = a->flight_height == 0 && m->motion->z > 0;
  switch (e.kind) {
    case CHRMOV_GOTO:
      ExecGoto(m, slot, e);
      break;
    case CHRMOV_WAIT:
      // The entry itself is the counter, lowered before the test: 3 frames end on the third call,
      // and 0 ends on the first.
      if (--e.p[3] <= 0) NextEntry(slot);
      break;
    case CHRMOV_WAZA:
      if (grounded_in_air) break;
      if (--e.p[3] <= 0) NextEntry(slot);
      break;
    case CHRMOV_ANIM: {
      SpriteInstance* sp = Sprite(m);
      // A frame count of 999 means wait until the animation reports its end, however long that
      // takes.
      if (e.p[4] == 999) {
        if (!m->technique->entry_ended) break;
        if (sp) sp->running = 1;
        NextEntry(slot);
        break;
      }
      // The last pose holds once the animation has played through.
      if (m->technique->entry_ended && sp && sp->step == 0) sp->running = 0;
      if (--e.p[4] <= 0) {
        // Lets the sprite run again, in case the last pose was being held.
        if (sp) sp->running = 1;
        NextEntry(slot);
      }
      break;
    }
    case CHRMOV_HIDE:
      if (--e.p[2] <= 0) {
        if (SpriteInstance* sp = Sprite(m)) sp->visible = 1;
        NextEntry(slot);
      }
      break;
    case CHRMOV_MOTION8:
    case CHRMOV_MOTION9:
    case CHRMOV_MOTION10:
      // No counter here: the entry lasts until something else changes the motion.
      if (a->motion != 8 + (e.kind - CHRMOV_MOTION8)) NextEntry(slot);
      break;
    default:
      break;
  }
}

int32_t mSCR_Chr_Ctrl_Script(TaskRecord* m, int32_t) {
  MekaActor* a = MEKA_Actor(m);
  if (!a || !m->technique || !m->motion) return m->live_next;
  // Comes first, so a mecha whose countdown has run out is removed before its queue or technique
  // does anything more.
  if (MEKA_Destroy_Count(m)) return TASK_KILL;
  // Runs before the technique test, so a technique started by the queue gets its first tick in the
  // same call.
  mSCR_Chr_Mov_Exec(m);
  if (!m->technique->technique) {
    MEKA_Target_Track(m);
  } else {
    WAZA_Tick(m);
  }
  MEKA_Landing(m);
  if (a->motion == 6) {
    // Motion 6 gives way to 7 after 20 calls with unchanged speed. A call where the speed changed
    // doesn't count, but doesn't reset the counter here either.
    if (m->motion->speed == m->motion->prev_speed && ++m->technique->motion_counters[0] >= 20) {
      MEKA_Motion_Change(m, 7);
    }
  } else if (a->motion == 7 && !SPR_Anim_Is_Playing(m->sprite ? m->sprite->instance : -1)) {
    TASK_Func_Change(m, 3, 4);
    MEKA_Motion_Change(m, 0);
    MEKA_Cam_Follow_Reset(m);
  }
  return m->live_next;
}

// Slot 0 must already hold the player's mecha. It starts hidden in motion 8 with the camera
// attached. Direction 90 becomes heading 180 while face 6 gives angle 0, so it travels opposite to
// its face angle.
void mSCR_Player_Entry() {
  mSCR_Chr_Show(0, 0);
  MEKA_Motion_Change(MekaSlots[0], 8);
  mSCR_Chr_Camera_Set(0);
  mSCR_Chr_Speed_Set(0, 8, 48);
  mSCR_Chr_Dir_Set(0, 90);
  mSCR_Chr_Face_Set(0, 6);
  mSCR_Chr_Vspeed_Set(0, 3, 0);
}
