/*
 * Builds, resets and destroys the tasks of live mecha and loads the model resources they share. A
 * model is loaded first, which counts one user of its sprite set, techniques, AI data and voices;
 * creating a mecha then allocates the task, fills its technique state and actor, and wires four
 * function rows for gate, control, motion and facing. The slot table is how the rest of the battle
 * finds a mecha by id. Image loading and releasing pass through two shared counter arrays that are
 * refilled on each call, so one call has to finish before the next begins.
 */
#include "battle/meka.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/hud.h"
#include "battle/meka_control.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/util.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

// The rows are the game's content, filled in with the models.
MekaType MekaTypeTable[MEKA_TYPE_COUNT];
TaskRecord* MekaSlots[MEKA_SLOT_COUNT];
MekaHookTable MekaHooks;
int32_t MekaAnimUse[MEKA_ANIMS];
int32_t MekaImageUse[MEKA_SET_IMAGES];

namespace {

// A cleared record has sprite_set 0, which looks like a real index, so sprite_refs above 0 has to
// be tested before sprite_set is used.
MekaBattleData g_battle_data[MEKA_TYPE_COUNT];

constexpr int16_t kDefaultSounds[6] = {40, 121, 122, 123, 124, 41};
constexpr int32_t kMaxBars = 7;
constexpr int32_t kMaxPower = 20;

bool IdOk(int32_t id) {
  return id >= 0 && id < MEKA_SLOT_COUNT;
}

// A model without a usable stem gives an empty path instead of a name with a hole in it.
std::string SprPath(int32_t type) {
  const char* stem = MEKA_File_Stem(type);
  return stem ? MakePath("Bmp\\Meka\\%s.spr", stem) : std::string();
}

// Adds one user to every image the animation's frames draw. Images past
// the 48 of a mecha set are never counted.
void MarkAnimation(const SpriteSet& set, int32_t animation) {
  // Out-of-range animations are skipped, so callers may pass script or file numbers. An image
  // drawn by several parts is counted several times; the users of the counters ask just whether a
  // count is zero.
  if (animation < 0 || animation >= MEKA_ANIMS) return;
  for (const AnimStep& step : set.sequences[static_cast<size_t>(animation)]) {
    if (step.frame >= set.frames.size()) continue;
    for (const SpritePart& part : set.frames[step.frame].parts) {
      if (part.image < MEKA_SET_IMAGES) ++MekaImageUse[part.image];
    }
  }
}

void CountEntries(const WazaRecord& record) {
  for (const WazaStep& step : record.steps) {
    for (const WazaStepEntry& e : step.entries) {
      // An entry that keeps the running animation brings no dash pose
      // either.
      if (e.animation < 0) continue;
      // A negative duration in either place drops the entry's own animation, but its dash
      // animation is still counted below.
      if (e.animation < MEKA_ANIMS && e.duration[0] >= 0 && e.duration[1] >= 0) {
        ++MekaAnimUse[e.animation];
      }
      if (e.dash_animation >= 0 && e.dash_animation < MEKA_ANIMS) ++MekaAnimUse[e.dash_animation];
    }
  }
}

// Loads or releases the images MekaImageUse marks.
void ApplyImages(int32_t type, int32_t load) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data || data->sprite_refs <= 0) return;
  if (load) {
    // The load goes back to the .spr file because the picture names are read from there; the
    // release below needs just the slots held by the set.
    MEKA_Spr_Load_Images(data->sprite_set, SprPath(type).c_str(), 0);
    return;
  }
  SpriteSet* set = SPR_Set_Get(data->sprite_set);
  if (!set) return;
  for (int32_t i = 0; i < MEKA_SET_IMAGES && i < set->image_count; ++i) {
    // One user is given back per marked image, however high its count, because the load also took
    // one per marked image. Load and release therefore balance when both are called with the same
    // choice of animations.
    if (MekaImageUse[i] > 0) SPR_Surf_Release(&set->images[i]);
  }
}

// Clears what a fight builds up: heat, force, chain marks and per-slot statistics. Bars, powers
// and armour are left to MEKA_Param_Init, which MEKA_Reset calls next.
void ClearActorGauges(MekaActor* a) {
  a->pending_restore = 0;
  a->heat = 0;
  a->force = 0;
  a->chain_active = 0;
  a->chain_end_countdown = 0;
  a->cancel_allowed = 0;
  a->grace = 0;
  a->super_used = 0;
  std::memset(a->slot_used, 0, sizeof a->slot_used);
  std::memset(a->slot_chain_hits, 0, sizeof a->slot_chain_hits);
  std::memset(a->slot_chain_damage, 0, sizeof a->slot_chain_damage);
  std::memset(a->slot_damage, 0, sizeof a->slot_damage);
  std::memset(a->slot_uses, 0, sizeof a->slot_uses);
  a->chain_hits = 0;
  a->chain_damage = 0;
  a->combo_correction = 0;
  std::memset(a->history, 0, sizeof a->history);
  a->chain_length = 0;
  a->destroy_countdown = 0;
  a->level_choice = -1;
  a->last_slot = -1;
  a->queued_slot = -1;
}

// The rows are 0 the frame gate, 1 the controller, 2 the motion state and 3 the facing. Within row
// 1 the step number is the controller number: 1 pad, 2 passive, 3 fixed technique, 4 AI, 5 and 6
// script.
void InitRows(TaskRecord* task, int32_t controller) {
  for (int32_t row = 0; row < 4; ++row) TASK_Exec_Create(task, row);
  TASK_Func_Set(task, 0, 0, MEKA_Frame_Gate, MEKA_Enter_Idle);
  TASK_Func_Set(task, 0, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Set(task, 1, 0, TASK_Func_Nop, nullptr);
  TASK_Func_Set(task, 1, 1, MekaPadControl, nullptr);
  TASK_Func_Set(task, 1, 2, MEKA_Passive_Control, nullptr);
  TASK_Func_Set(task, 1, 3, MEKA_Pad_Fixed_Control, nullptr);
  TASK_Func_Set(task, 1, 4, MEKA_Cpu_Control, nullptr);
  TASK_Func_Set(task, 1, 5, mSCR_Chr_Ctrl_Script, nullptr);
  TASK_Func_Set(task, 1, 6, mSCR_Chr_Ctrl_Script, nullptr);
  // All eleven motion states share one enter and one step function; these switch on the state
  // number themselves, so a new state needs a case in both and a wider loop here.
  for (int32_t step = 0; step <= 10; ++step) {
    TASK_Func_Set(task, 2, step, MEKA_Motion_Step, MEKA_Motion_Enter);
  }
  TASK_Func_Set(task, 3, 0, TASK_Func_Nop, nullptr);
  // MEKA_Facing_Step reads the current step to pick its rule for the facing. Step 0 does nothing
  // and so freezes the facing, which the down state relies on.
  for (int32_t step = 1; step <= 5; ++step) TASK_Func_Set(task, 3, step, MEKA_Facing_Step, nullptr);
  TASK_Func_Change(task, 0, 0);
  // A controller outside 0-6 falls back to step 0, where the mecha has no control function: 9
  // becomes 0.
  TASK_Func_Change(task, 1, controller >= 0 && controller <= 6 ? controller : 0);
  TASK_Func_Change(task, 2, 0);
  TASK_Func_Change(task, 3, 1);
}

}  // namespace

MekaBattleData* MEKA_Battle_Data(int32_t type) {
  if (type < 0 || type >= MEKA_TYPE_COUNT) return nullptr;
  return &g_battle_data[type];
}

void MEKA_Battle_Data_Clear() {
  for (MekaBattleData& d : g_battle_data) d = MekaBattleData{};
}

const char* MEKA_File_Stem(int32_t type) {
  if (type < 0 || type >= MEKA_TYPE_COUNT) return nullptr;
  const char* stem = MekaTypeTable[type].file_stem;
  // The table is the game's own; a stem not terminated inside its field is
  // taken as none.
  for (int32_t i = 0; i < MEKA_NAME_SIZE; ++i) {
    // A terminator in the first place means an empty name, which counts as no stem.
    if (stem[i] == '\0') return i > 0 ? stem : nullptr;
  }
  return nullptr;
}

void MEKA_Init() {
  for (TaskRecord*& slot : MekaSlots) slot = nullptr;
}

MekaActor* MEKA_Actor(TaskRecord* task) {
  // The cast below holds because the category is checked first: a task of another category keeps a
  // different record in data. The live test makes a finished task answer null too.
  if (!task || !task->live || task->category != TASK_CAT_MEKA) return nullptr;
  return static_cast<MekaActor*>(task->data);
}

MekaActor* MEKA_Live_Actor(int32_t id) {
  return IdOk(id) ? MEKA_Actor(MekaSlots[id]) : nullptr;
}

// ---------------------------------------------------------------------------
// Resources

int32_t MEKA_Type_Load(int32_t type, int32_t voice_selector) {
  // The sprite set comes before its images, since MEKA_Spr_Base_Images does nothing for a model
  // without a sprite reference. Just the voice loader's result is returned, so a missing sprite
  // set does not show in it.
  if (!MEKA_Battle_Data(type)) return 0;
  MEKA_Spr_Acquire(type);
  MEKA_Spr_Base_Images(type, 1);
  WAZA_Acquire(type);
  CPU_Load(type);
  return BatVoice_Acquire(type, voice_selector);
}

void MEKA_Type_Unload(int32_t type) {
  if (!MEKA_Battle_Data(type)) return;
  WAZA_Release(type);
  CPU_Release(type);
  BatVoice_Release(type);
  // The images go before the set reference, because the slots to release are looked up in the set.
  MEKA_Spr_Base_Images(type, 0);
  MEKA_Spr_Release(type);
}

// The first user loads the set and later ones raise the count. A failed load leaves the count at
// 0, so the next call tries the file again.
int32_t MEKA_Spr_Acquire(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data) return -1;
  if (data->sprite_refs > 0) {
    ++data->sprite_refs;
    return data->sprite_set;
  }
  const int32_t set = SPR_Set_Find_Free();
  if (set < 0 || !SPR_Set_Load_Data(set, SprPath(type).c_str())) {
    data->sprite_set = -1;
    return -1;
  }
  data->sprite_set = set;
  data->sprite_refs = 1;
  return set;
}

int32_t MEKA_Spr_Release(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  // A release without its acquire changes nothing.
  if (!data || data->sprite_refs <= 0 || --data->sprite_refs > 0) return 0;
  // Reached when the decrement above took the count from 1 to 0; from 2 it goes to 1 and the
  // function has already returned 0.
  SPR_Set_Free(data->sprite_set);
  data->sprite_set = -1;
  return 1;
}

void MEKA_Spr_Base_Images(int32_t type, int32_t load) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  const SpriteSet* set = data && data->sprite_refs > 0 ? SPR_Set_Get(data->sprite_set) : nullptr;
  if (!set) return;
  // The counters are shared by all models, so marks left by an earlier call would load or release
  // the wrong pictures here.
  std::fill(std::begin(MekaImageUse), std::end(MekaImageUse), 0);
  for (int32_t anim = 0; anim < MEKA_BASE_ANIMS; ++anim) MarkAnimation(*set, anim);
  ApplyImages(type, load);
}

// Works in two passes: the chosen technique entries mark animations, then the marked animations
// mark images. Both counter arrays start from zero.
void MEKA_Spr_Waza_Images(int32_t type, int32_t technique, int32_t load) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  const SpriteSet* set = data && data->sprite_refs > 0 ? SPR_Set_Get(data->sprite_set) : nullptr;
  if (!set) return;
  std::fill(std::begin(MekaAnimUse), std::end(MekaAnimUse), 0);
  std::fill(std::begin(MekaImageUse), std::end(MekaImageUse), 0);
  // This value is negative as well, so it has to be tested before the branch that takes any other
  // negative number as all techniques.
  if (technique == MEKA_ANIMS_ALL) {
    std::fill(std::begin(MekaAnimUse), std::end(MekaAnimUse), 1);
  } else if (technique < 0) {
    for (const WazaRecord& r : data->waza) CountEntries(r);
  } else if (technique < static_cast<int32_t>(data->waza.size())) {
    CountEntries(data->waza[static_cast<size_t>(technique)]);
  } else {
    // Weapon numbers come from the script unchecked: one past the model's
    // techniques marks nothing.
    return;
  }
  for (int32_t anim = 0; anim < MEKA_ANIMS; ++anim) {
    if (MekaAnimUse[anim] > 0) MarkAnimation(*set, anim);
  }
  ApplyImages(type, load);
}

int32_t MEKA_Spr_Load_Images(int32_t n, const char* path, int32_t video_memory) {
  SpriteSet* set = SPR_Set_Get(n);
  SprFile file;
  if (!set || !path || !SprFileRead(path, &file)) return 0;
  std::string folder(path);
  const size_t sep = folder.find_last_of("\\/");
  // The separator stays on the folder, so "Bmp\Meka\a.spr" gives "Bmp\Meka\" and the picture name
  // can be appended directly. A path without a separator gives an empty folder.
  folder = sep == std::string::npos ? std::string() : folder.substr(0, sep + 1);
  // The index runs over three arrays at once, the file's names, the 48 counters and the set's
  // slots, so the shortest of them sets the limit.
  const size_t count = std::min<size_t>({file.images.size(), MEKA_SET_IMAGES, set->image_count});
  for (size_t i = 0; i < count; ++i) {
    if (MekaImageUse[i] == 0) continue;
    const int32_t slot = SPR_Surf_Load((folder + file.images[i] + ".grp").c_str(), video_memory);
    // A second load of a shared picture only counts one user more; the slot
    // is the one the set holds already.
    if (slot >= 0) set->images[i] = slot;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Mecha

int32_t MEKA_Level_Resolve(int32_t level) {
  if (level >= 0) return level;
  // With difficulty 2, level -1 gives 2 + 1 - 1 = 2 and level -3 gives 4; with difficulty 0, level
  // -1 gives 0.
  return std::max(Battle_Get_Difficulty() - level - 1, 0);
}

TaskRecord* MEKA_Create(int32_t team, int32_t id, int32_t type, int32_t level, int32_t kind,
                        int32_t x, int32_t y, int32_t z, int32_t angle, int32_t controller) {
  // Ids and types come from the script unchecked.
  if (!IdOk(id) || !MEKA_Battle_Data(type) || kind < 0 || kind > 4) return nullptr;
  if (MekaSlots[id]) {
    // "メカID %d はすでに呼ばれてる"
    NoticeBox(
        "\x83\x81\x83J\x49\x44 %d \x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8c\xc4\x82\xce\x82\xea"
        "\x82\xc4\x82\xe9",
        id);
    return nullptr;
  }
  TaskRecord* task = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, sizeof(MekaActor));
  if (!task) return nullptr;
  MekaActor* a = static_cast<MekaActor*>(task->data);
  TaskSprite* sprite = TASK_Spr_Create(task);
  TaskMotion* motion = TASK_Motion_Create(task);
  WazaState* w = TASK_Waza_Create(task);
  // Set before the parts are checked, so a half-built task already has its clean-up. MEKA_Destroy
  // allows for a missing technique state and leaves a slot alone that does not hold this very
  // task.
  task->on_destroy = MEKA_Destroy;
  if (!sprite || !motion || !w) {
    TASK_Delete(task);
    return nullptr;
  }

  const MekaBattleData* data = MEKA_Battle_Data(type);
  a->team = team;
  a->sprite_set = data->sprite_refs > 0 ? data->sprite_set : -1;
  // A model whose sprite set could not be loaded draws nothing.
  sprite->instance = a->sprite_set >= 0 ? SPR_Find_Free() : -1;
  if (sprite->instance >= 0 &&
      SPR_Create_Frame(sprite->instance, task->tNo, 128, x, y, a->sprite_set, 0)) {
    SPR_Anim_Start(sprite->instance, 6, 1, 1);
  } else {
    // The -1 tells the code below and later users of the sprite record that there is no sprite to
    // work on.
    sprite->instance = -1;
  }

  // The identity fields are written after the initialisation, in the same order MEKA_Reset uses
  // when it puts them back.
  WAZA_State_Init(w);
  w->team = static_cast<int8_t>(team);
  w->mecha_id = id;
  w->mecha_type = type;

  a->kind = static_cast<uint8_t>(kind);
  // MEKA_Param_Init initialises the AI state for kind 4, so the state must exist by then. The
  // actor owns it and MEKA_Destroy deletes it.
  if (kind == 4) a->cpu = new CpuState{};
  // The clamp keeps the level inside its int8_t field.
  a->level = static_cast<int8_t>(std::clamp(MEKA_Level_Resolve(level), 0, 127));
  a->level_choice = -1;
  a->force = 0;
  a->flight_height = MekaTypeTable[type].flight_height;
  // Reads the mecha type from the technique state and the kind and level from the actor, so all
  // three are filled in above.
  MEKA_Param_Init(task, 1);

  for (int32_t layer = 0; layer < VEC_LAYER_COUNT; ++layer) VEC_Alloc(task, layer);
  Map_Gravity_Init(task);
  TASK_Pos_Init(motion, x, y, z);
  WAZA_Body_Init(task);
  WAZA_Set_Face_Angle(task, 0, angle);
  if (SpriteInstance* sp = SPR_Get(sprite->instance)) {
    sp->x = x;
    sp->y = y;
    sp->z = z;
    sp->frame_offset = static_cast<uint8_t>(AngleToSector(angle, 45));
  }
  // Layer 0 begins without lift; the hop of a dash, motion state 2, switches this term on.
  if (MoveVector* v = motion->layers[0]) v->comp[VEC_VERTICAL].mode = VEC_MODE_OFF;
  // A mecha created above the ground starts in the rising pose 26 in place of the standing pose 6
  // set earlier.
  if (z > 0 && sprite->instance >= 0) SPR_Anim_Start(sprite->instance, 26, 1, 1);

  // The slot is taken once nothing can fail any more, so other code does not find an unfinished
  // mecha through the table.
  MekaSlots[id] = task;
  InitRows(task, controller);
  return task;
}

void MEKA_Param_Init(TaskRecord* task, int32_t hp_flag) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !task->technique) return;
  const int32_t type = task->technique->mecha_type;
  if (a->kind <= 1) {
    if (hp_flag) {
      a->bar_remainder = MEKA_BAR_HP;
      // The bars lie under the top bar, so two bars and a full remainder make 3 x 2080 = 6240 HP.
      a->bars = a->max_bars = 2;
    }
    a->pending_restore = 0;
    a->resist_percent = 0;
    a->armor_value = 300;
    a->strike_power = a->shot_power = 10;
    a->strike_heat_percent = a->shot_heat_percent = 100;
    a->walk_style = 0;
    std::copy(std::begin(kDefaultSounds), std::end(kDefaultSounds), a->sounds);
  } else {
    // The AI header as its 23 words; a model without AI data takes the
    // defaults of a new data set.
    CpuData defaults;
    const CpuData* cpu = CPU_Data(type);
    if (!cpu) {
      CPU_Data_Default(&defaults);
      cpu = &defaults;
    }
    int16_t p[23];
    static_assert(sizeof(CpuParam) == sizeof p);
    std::memcpy(p, &cpu->param, sizeof p);
    if (a->kind == 4) CPU_State_Init(task);
    const int32_t l = a->level;
    // In these battle kinds the level does not raise bars, resist or armour, but it still raises
    // powers and lowers heat percents.
    const bool flat = BattleKind == BKIND_WAVE || BattleKind == BKIND_REPLAY;
    if (hp_flag) {
      int32_t bars = 2;
      // Type 0 keeps two bars. With p[0] = 1, p[1] = 1 and level 3, a level-scaled battle gives 4
      // bars and a flat one 2; level 9 would give 10, which the clamp below cuts to 7.
      if (type != 0) bars = flat || BattleKind == BKIND_HELL ? p[0] + p[1] : p[0] + l * p[1];
      a->bars = a->max_bars = static_cast<int16_t>(std::clamp(bars, 0, kMaxBars));
      a->bar_remainder =
          MekaTypeTable[type].frame_kind == 1 ? int16_t{MEKA_BAR_HP / 2} : int16_t{MEKA_BAR_HP};
    }
    // The step count for resist and armour: 1 in flat battles, at most 2 in the hell battle,
    // otherwise the full level.
    const int32_t lr = flat ? 1 : BattleKind == BKIND_HELL ? std::min(l, 2) : l;
    a->resist_percent = static_cast<int16_t>(p[4] + lr * p[5]);
    a->armor_value = static_cast<int16_t>(p[2] + lr * p[3]);
    // A base of 8 with 2 per level reaches 22 at level 7 and is held at 20.
    a->strike_power = static_cast<int16_t>(std::min(p[6] + l * p[7], kMaxPower));
    // Here the level lowers the value: 100 with 10 per level is 70 at level 3, and it stops at 0
    // so that a cost cannot turn negative through the percent.
    a->strike_heat_percent = static_cast<int16_t>(std::max(p[8] - l * p[9], 0));
    a->shot_power = static_cast<int16_t>(std::min(p[10] + l * p[11], kMaxPower));
    a->shot_heat_percent = static_cast<int16_t>(std::max(p[12] - l * p[13], 0));
    a->walk_style = static_cast<uint8_t>(p[16] & 0xFF);
    std::copy(p + 17, p + 23, a->sounds);
  }
  // Kinds 0 and 2 share the first progress block and kinds 1 and 3 the second. Code that books
  // progress must allow for null, which kind 4 has.
  if (a->kind <= 3) a->progress = PlayerProgressBlock(a->kind == 0 || a->kind == 2 ? 0 : 1);
  a->heat = 0;
  a->heat_max = 130;
  a->chain_length = 0;
  a->last_slot = -1;
  a->queued_slot = -1;
}

int32_t MEKA_Reset(TaskRecord* task, int32_t hp_flag) {
  MekaActor* a = MEKA_Actor(task);
  WazaState* w = task ? task->technique : nullptr;
  if (!a || !w || !task->motion) return 1;
  TaskMotion* m = task->motion;
  // All three heights are cleared together. MEKA_Landing takes copy_z above 0 with z at 0 as a
  // touchdown, so a leftover copy_z would start a landing.
  m->z = 0;
  m->fix_z = 0;
  m->copy_z = 0;
  if (SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr) sp->z = 0;
  // The technique is stopped while its state still describes it; WAZA_State_Init wipes that state
  // further down.
  WAZA_Stop(task);
  const int8_t team = w->team;
  const int32_t id = w->mecha_id;
  const int32_t type = w->mecha_type;
  TaskRecord* camera = w->camera;
  // The body's height above and below its origin is its shape, not a
  // technique's state: cleared, the mecha would meet hits, walls and the
  // camera with no height until a technique step read its body again.
  int16_t body[2] = {w->body_extents[0], w->body_extents[1]};
  WAZA_State_Init(w);
  w->team = team;
  w->mecha_id = id;
  w->mecha_type = type;
  w->camera = camera;
  w->body_extents[0] = body[0];
  w->body_extents[1] = body[1];
  // Standing pose 6, restarted and looped, is what the end of a stagger or a landing roll returns
  // to.
  w->pending_anim[0] = 6;
  w->pending_anim[1] = 1;
  w->pending_anim[2] = 1;
  for (MoveVector* v : m->layers) {
    if (!v) continue;
    // The layer's kind and its in_use mark belong to the allocation and survive the wipe; its
    // movement does not.
    const uint8_t kind = v->kind;
    *v = MoveVector{};
    v->in_use = 1;
    v->kind = kind;
  }
  // Gravity lives in one of the layers just wiped, so it is set up again after the loop.
  Map_Gravity_Init(task);
  ClearActorGauges(a);
  MEKA_Param_Init(task, hp_flag);
  // Standing again, with the standing pose class: a mecha reset while
  // lying would otherwise refuse techniques in its next fight.
  a->motion = 0;
  a->pose_class = 0;
  // The row is changed directly, since MEKA_Motion_Change returns early when the mecha is already
  // in state 0 and would skip the entry work.
  TASK_Func_Change(task, 2, 0);
  return 1;
}

// Takes the actor straight from data, without MEKA_Actor, so it does not depend on the task still
// being marked live. The pointers are nulled after use.
int32_t MEKA_Destroy(TaskRecord* task) {
  MekaActor* a = task ? static_cast<MekaActor*>(task->data) : nullptr;
  if (!a) return 0;
  delete a->cpu;
  a->cpu = nullptr;
  HUD_BatWnd_Delete(task);
  if (a->lock_on_site) TASK_Delete(a->lock_on_site);
  a->lock_on_site = nullptr;
  for (TaskRecord*& counter : a->hit_counters) {
    if (counter) TASK_Delete(counter);
    counter = nullptr;
  }
  const int32_t id = task->technique ? task->technique->mecha_id : -1;
  // The slot is emptied if it still holds this task, so a mecha that failed during creation cannot
  // clear the slot of another.
  if (IdOk(id) && MekaSlots[id] == task) MekaSlots[id] = nullptr;
  return 0;
}

// The caller has to pass an id of 0-31; MEKA_Live_Actor is the lookup for unchecked ids.
TaskRecord* MEKA_Slot_Task(int32_t id) {
  return MekaSlots[id];
}

int32_t MEKA_Enter_Idle(TaskRecord*, int32_t, int32_t) {
  return 0;
}

int32_t MEKA_Motion_State(TaskRecord* task) {
  const MekaActor* a = MEKA_Actor(task);
  return a ? a->motion : -1;
}

int32_t MEKA_Keeps_Flash(TaskRecord* mecha) {
  const int32_t state = MEKA_Motion_State(mecha);
  return state == 8 || state == 9 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Control and motion states

int32_t MEKA_Force_Add(TaskRecord* task, int32_t amount) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return 0;
  constexpr int32_t kFull = 10000;
  // The hook may change the amount, so it runs before the sum is formed. The sum is clamped in 64
  // bits before it goes back into the 16-bit gauge.
  if (MekaHooks.mod_force) MekaHooks.mod_force(task, &amount);
  const int32_t before = a->force;
  const int64_t force = std::clamp<int64_t>(int64_t{before} + amount, INT16_MIN, INT16_MAX);
  if (force <= kFull) {
    a->force = static_cast<int16_t>(force);
    return 0;
  }
  a->force = kFull;
  // Sound and result 1 belong to the step that fills the gauge: 9900 + 200 stops at 10000 and
  // returns 1, and a further gain returns 0.
  if (before >= kFull) return 0;
  SE_Play(7, 0);  // "force_max"
  return 1;
}

int32_t MEKA_Finish_Check(TaskRecord* attacker, TaskRecord* target) {
  const WazaStep* step = WAZA_Current_Step(attacker);
  MekaActor* t = MEKA_Actor(target);
  const WazaState* w = attacker ? attacker->technique : nullptr;
  if (BattleKind == BKIND_PRACTICE || !step || !t || !w || !w->technique ||
      w->technique->group != WAZA_GROUP_SUPER) {
    return 0;
  }
  const int32_t type = target->technique->mecha_type;
  if (type >= 0 && type < MEKA_TYPE_COUNT && MekaTypeTable[type].classification == 1) {
    // The explosion is set from the hit's own repeat wait: a wait of 10 gives a countdown of 12,
    // which the controllers run down through MEKA_Destroy_Count.
    t->destroy_countdown = static_cast<int16_t>(step->hit.rehit_wait + 2);
    return 2;
  }
  if (step->hit.destroy_frames != 0) {
    t->destroy_countdown = step->hit.destroy_frames;
    const TaskRecord* owner =
        w->mecha_id >= 0 && w->mecha_id < MEKA_SLOT_COUNT ? MekaSlots[w->mecha_id] : nullptr;
    // The owner is looked up by the id in the technique state, because the attacking task need not
    // itself be a mecha. An owner without progress gets no credit.
    const MekaActor* a = MEKA_Actor(const_cast<TaskRecord*>(owner));
    if (a && a->progress) ++a->progress->finishing_blows;
  }
  return 1;
}
int32_t MEKA_Hit_Reaction(TaskRecord* task) {
  return MEKA_Actor(task) && task->technique->knockback ? 1 : 0;
}
int32_t MEKA_Heat_Hold(TaskRecord* task) {
  const MekaActor* a = MEKA_Actor(task);
  return a && a->chain_active ? 1 : 0;
}
int32_t MEKA_Super_Lock(TaskRecord* task) {
  const MekaActor* a = MEKA_Actor(task);
  // A task that is no mecha counts as locked. The lock of a mecha lasts until its chain ends or it
  // is reset.
  return !a || a->super_used ? 1 : 0;
}
