/*
 * Settles a finished fight for the player's loadout, shows the result and hands control back.
 * SkillUp_Step runs the function SkillUpStepIndex selects and goes straight on to the next while
 * the result is 1; any other result ends the frame's work. SkillUp_Start calculates the gains,
 * unlocks techniques and registers the screen, then SkillUp_End waits for that screen to go before
 * it changes the main mode. The gains are written to the progress block and, for display, to
 * SkillUpLines, with one line per loadout slot.
 */
#include "battle_modes/skill_up.h"

#include <algorithm>
#include <cstring>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "battle_modes/skill_up_screen.h"
#include "platform/shell/app.h"
#include "stage/se.h"
#include "stage/task.h"

SkillUpLine SkillUpLines[SKILL_UP_LINES];
// Kept between frames: 0 settles the fight, 1 waits for the screen to close.
int8_t SkillUpStepIndex = 0;
const WazaProgress* SkillUpWaveCaps = nullptr;

const SkillUpStepFunc SkillUpStepTable[2] = {SkillUp_Start, SkillUp_End};

namespace {

// Marks an unused prerequisite place; SkillUp_Unlock skips any negative group.
constexpr int32_t N = -999;

}  // namespace

// Per technique group: the groups that must be owned first, each with the
// use points it needs (beyond the 25 every prerequisite needs).
const SkillUpPrerequisite SkillUpUnlockTable[SKILL_UP_GROUPS][3] = {
    {{N, 0}, {N, 0}, {N, 0}},           // 0
    {{N, 0}, {N, 0}, {N, 0}},           // 1
    {{N, 0}, {N, 0}, {N, 0}},           // 2
    {{2, 25}, {N, 0}, {N, 0}},          // 3
    {{N, 0}, {N, 0}, {N, 0}},           // 4
    {{0, 100}, {N, 0}, {N, 0}},         // 5
    {{4, 25}, {N, 0}, {N, 0}},          // 6
    {{23, 50}, {N, 0}, {N, 0}},         // 7
    {{7, 50}, {6, 50}, {N, 0}},         // 8
    {{7, 0}, {4, 50}, {N, 0}},          // 9
    {{7, 100}, {N, 0}, {N, 0}},         // 10
    {{10, 50}, {8, 50}, {N, 0}},        // 11
    {{18, 75}, {N, 0}, {N, 0}},         // 12
    {{8, 100}, {N, 0}, {N, 0}},         // 13
    {{1, 100}, {23, 50}, {N, 0}},       // 14
    {{1, 150}, {46, 100}, {N, 0}},      // 15
    {{15, 100}, {N, 0}, {N, 0}},        // 16
    {{N, 0}, {N, 0}, {N, 0}},           // 17
    {{21, 75}, {N, 0}, {N, 0}},         // 18
    {{57, 50}, {N, 0}, {N, 0}},         // 19
    {{4, 150}, {N, 0}, {N, 0}},         // 20
    {{6, 100}, {N, 0}, {N, 0}},         // 21
    {{5, 100}, {N, 0}, {N, 0}},         // 22
    {{N, 0}, {N, 0}, {N, 0}},           // 23
    {{23, 50}, {19, 50}, {N, 0}},       // 24
    {{24, 100}, {N, 0}, {N, 0}},        // 25
    {{N, 0}, {N, 0}, {N, 0}},           // 26
    {{26, 50}, {N, 0}, {N, 0}},         // 27
    {{2, 100}, {26, 100}, {N, 0}},      // 28
    {{46, 100}, {8, 100}, {N, 0}},      // 29
    {{8, 150}, {17, 50}, {N, 0}},       // 30
    {{1, 150}, {30, 75}, {51, 50}},     // 31
    {{N, 0}, {N, 0}, {N, 0}},           // 32
    {{N, 0}, {N, 0}, {N, 0}},           // 33
    {{N, 0}, {N, 0}, {N, 0}},           // 34
    {{32, 50}, {34, 50}, {N, 0}},       // 35
    {{34, 50}, {N, 0}, {N, 0}},         // 36
    {{33, 100}, {N, 0}, {N, 0}},        // 37
    {{33, 50}, {N, 0}, {N, 0}},         // 38
    {{38, 75}, {N, 0}, {N, 0}},         // 39
    {{38, 75}, {N, 0}, {N, 0}},         // 40
    {{33, 100}, {46, 100}, {N, 0}},     // 41
    {{38, 50}, {39, 50}, {40, 50}},     // 42
    {{46, 100}, {38, 100}, {N, 0}},     // 43
    {{16, 100}, {N, 0}, {N, 0}},        // 44
    {{N, 0}, {N, 0}, {N, 0}},           // 45
    {{45, 25}, {N, 0}, {N, 0}},         // 46
    {{35, 50}, {N, 0}, {N, 0}},         // 47
    {{47, 100}, {N, 0}, {N, 0}},        // 48
    {{50, 50}, {47, 50}, {N, 0}},       // 49
    {{37, 75}, {N, 0}, {N, 0}},         // 50
    {{50, 75}, {52, 75}, {N, 0}},       // 51
    {{50, 50}, {N, 0}, {N, 0}},         // 52
    {{52, 100}, {N, 0}, {N, 0}},        // 53
    {{52, 150}, {53, 150}, {48, 150}},  // 54
    {{26, 25}, {N, 0}, {N, 0}},         // 55
    {{N, 0}, {N, 0}, {N, 0}},           // 56
    {{56, 25}, {N, 0}, {N, 0}},         // 57
    {{34, 150}, {35, 100}, {36, 100}},  // 58
    {{52, 150}, {51, 150}, {55, 100}},  // 59
    {{42, 100}, {49, 100}, {48, 50}},   // 60
    {{47, 100}, {39, 50}, {35, 50}},    // 61
    {{3, 50}, {57, 50}, {N, 0}},        // 62
};

namespace {

constexpr int32_t kSuperGroup = 1;
// Added to each minimum in the table: {7, 50} asks for 75 use points in group 7, and {7, 0} still
// asks for 25.
constexpr int32_t kUnlockUsePoints = 25;

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Rounds down for negative values too, where plain division would round toward zero: 3 gives 1 and
// -3 gives -2.
int64_t FloorHalf(int64_t v) {
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

bool IsWave() {
  return BattleKind == BKIND_WAVE || BattleKind == BKIND_REPLAY;
}

// What one slot settles on: the player's mecha, its type's techniques and
// the progress block.
struct SlotContext {
  TaskRecord* mecha;
  MekaActor* actor;
  MekaBattleData* data;
  int32_t type;
  int32_t count;  // techniques of the type
  PlayerProgress* progress;
};

// Fills the context from slot 0. The mecha is dereferenced only after an actor was found for it.
// On false the context may be partly filled and must not be used.
bool Context(SlotContext* c) {
  c->mecha = MekaSlots[0];
  c->actor = MEKA_Actor(c->mecha);
  c->progress = PlayerProgressBlock(0);
  if (!c->actor || !c->progress || !c->mecha->technique) return false;
  c->type = c->mecha->technique->mecha_type;
  c->data = MEKA_Battle_Data(c->type);
  c->count = c->data ? static_cast<int32_t>(c->data->waza.size()) : 0;
  return c->data != nullptr;
}

// The slot's loadout entry, its group's progress record and technique
// record. Entries come from save and resume files, so both the entry and
// its group's record are checked against the type's techniques.
bool SlotRecords(const SlotContext& c, int32_t slot, int32_t* id, WazaProgress** p,
                 const WazaRecord** r) {
  // On success id is the equipped technique itself, while p and r belong to the first technique of
  // its group. id can already be written when the result is false, so callers must test the result
  // first.
  if (slot < 0 || slot >= WAZA_LOADOUT_SLOTS) return false;
  *id = CurrentLoadout(c.progress)->slots[slot];
  if (*id < 0 || *id >= c.count) return false;
  const int32_t base = WAZA_Base_Index(c.mecha, *id);
  if (base < 0 || base >= c.count) return false;
  *p = WazaProgressAt(c.progress, base);
  *r = &c.data->waza[static_cast<size_t>(base)];
  return *p != nullptr;
}

// Reduction steps the uses pay for: step k costs 1 + k / 3 + v uses; at most
// `limit` steps are of any use.
int32_t PaidSteps(int32_t uses, int32_t v, int32_t limit) {
  int32_t steps = 0;
  int64_t left = uses;
  // With 10 uses, v 0 and a high enough limit, the steps cost 1, 1, 1, 2, 2, 2, which makes 9; the
  // seventh would cost 3, so the result is 6. A limit of 0 gives 0.
  while (steps < limit) {
    left -= 1 + steps / 3 + v;
    if (left < 0) break;
    ++steps;
  }
  return steps;
}

}  // namespace

// Settles experience and cost reduction for one slot but leaves level-ups to SkillUp_Calc. A slot
// without valid records gets an empty line, so the screen has no stale data for it.
void SkillUp_Calc_Slot(int32_t slot) {
  SlotContext c{};
  int32_t id = 0;
  WazaProgress* p = nullptr;
  const WazaRecord* r = nullptr;
  if (!Context(&c) || !SlotRecords(c, slot, &id, &p, &r)) {
    if (slot >= 0 && slot < SKILL_UP_LINES) SkillUpLines[slot] = SkillUpLine{};
    return;
  }
  SkillUpLine& line = SkillUpLines[slot];
  // Techniques of this group gain nothing: their progress is held at zero.
  if (r->group == kSuperGroup) {
    p->level = 0;
    p->exp = 0;
    p->cost_reduction = 0;
    return;
  }
  const bool wave = IsWave();
  // Experience: damage / 19 on top of the uses' experience, then the fight's
  // whole gain counts half (story) or one and a half times (wave).
  const int64_t start = p->exp_at_fight_start;
  const int64_t e = int64_t{p->exp} + c.actor->slot_damage[slot] / 19;
  // With 1000 at the start, 1400 now and 1900 damage, e is 1500 and the gain 500. A story fight
  // stores 1000 + 250 = 1250, a wave fight 1500 + 250 = 1750. The sums are 64-bit and are clamped
  // only when stored.
  p->exp = Saturate(wave ? e + FloorHalf(e - start) : start + FloorHalf(e - start));
  line.level = p->level;
  // At the top level the line shows a full bar and no gain, whatever the stored experience does.
  if (p->level < SKILL_UP_LEVEL_MAX) {
    line.exp_before = p->exp_at_fight_start;
    line.exp_gain = Saturate(int64_t{p->exp} - start);
  } else {
    line.exp_before = SKILL_UP_LEVEL_EXP;
    line.exp_gain = 0;
  }

  // A negative cost from a damaged file counts as no cost.
  const int32_t cost = std::max<int32_t>(r->heat_cost, 0);
  const int32_t least = cost / 3;
  // The cost never falls below a third. A cost of 150 with a reduction of 130 gives 50, not 20,
  // and then leaves no steps to gain.
  const int32_t eff = std::max(cost - std::max<int32_t>(p->cost_reduction, 0), least);
  line.base_cost = static_cast<int16_t>(cost);
  line.eff_cost = static_cast<int16_t>(eff);
  int32_t gain = 0;
  // A positive cost also keeps the divisor above 0, as least is at most a third of it.
  if (cost > 0) {
    // The surcharge per step grows as the cost nears its minimum. For cost 300 and least 100, an
    // effective cost of 300 gives -3 + 3 = 0 in a story fight, 250 gives -2 + 3 = 1 (the division
    // drops the fraction), and 100 gives 3. The wave value is one lower, and negative results
    // become 0.
    int32_t v = 3 * (least - eff) / (cost - least) + (wave ? 2 : 3);
    if (v < 0) v = 0;
    gain = PaidSteps(c.actor->slot_uses[slot], v, eff - least);
  }
  line.cost_gain = static_cast<int16_t>(gain);
  p->cost_reduction = static_cast<int16_t>(
      std::min(int32_t{p->cost_reduction} + gain, int32_t{SKILL_UP_COST_REDUCTION_MAX}));
  std::memset(line.name, 0, sizeof line.name);
  // The smaller size bounds the copy on both sides, and the terminator written afterwards covers a
  // name that fills its whole field.
  std::memcpy(line.name, r->name, std::min(sizeof line.name, sizeof r->name));
  line.name[WAZA_NAME_SIZE - 1] = '\0';

  line.exp_capped = line.cost_capped = 0;
  if (wave && SkillUpWaveCaps) {
    const WazaProgress& w = SkillUpWaveCaps[slot];
    // Experience starts over with each level, so it is compared only when the levels match. The
    // cap is applied before the level-ups in SkillUp_Calc, so a slot held below 10,000 does not
    // rise.
    if (p->level == w.level && p->exp >= w.exp) {
      p->exp = w.exp;
      line.exp_capped = 1;
    }
    if (p->cost_reduction >= w.cost_reduction) {
      p->cost_reduction = w.cost_reduction;
      line.cost_capped = 1;
    }
  }
}

// Settles every slot first and raises levels in a second pass, so each line holds the level from
// before the rise. Call it once per fight: the experience at the fight's start is not moved here,
// so a second call would scale the remaining gain again.
void SkillUp_Calc() {
  SlotContext c{};
  if (!Context(&c)) return;
  for (int32_t slot = 0; slot < WAZA_LOADOUT_SLOTS; ++slot) {
    SkillUp_Calc_Slot(slot);
    c.actor->slot_damage[slot] = 0;
    c.actor->slot_uses[slot] = 0;
  }
  for (int32_t slot = 0; slot < WAZA_LOADOUT_SLOTS; ++slot) {
    int32_t id = 0;
    WazaProgress* p = nullptr;
    const WazaRecord* r = nullptr;
    if (!SlotRecords(c, slot, &id, &p, &r)) continue;
    // A negative level would make the technique index below point in front of the group.
    if (p->level < 0) p->level = 0;
    if (p->level >= SKILL_UP_LEVEL_MAX || p->exp < SKILL_UP_LEVEL_EXP) continue;
    // Remembered because the resources to free are those of the level held before the loop.
    const int32_t old_level = p->level;
    // One settlement can give two levels: 23,000 at level 0 ends at level 2 with 3,000 left. The
    // loop stops at the top level and keeps any surplus.
    while (p->level < SKILL_UP_LEVEL_MAX && p->exp >= SKILL_UP_LEVEL_EXP) {
      ++p->level;
      p->exp -= SKILL_UP_LEVEL_EXP;
    }
    // The level's record must exist before its resources are swapped in.
    if (id + p->level < c.count) {
      WAZA_Res_Free(c.type, id + old_level);
      WAZA_Res_Load(c.type, id + p->level);
    }
  }
}

// Only script battles unlock anything. A known group becomes developable when all its
// prerequisites are met; one without prerequisites does so at once.
void SkillUp_Unlock() {
  if (BattleKind != BKIND_SCRIPT) return;
  PlayerProgress* progress = PlayerProgressBlock(0);
  if (!progress) return;
  for (int32_t k = 0; k < SKILL_UP_GROUPS; ++k) {
    // A group's status and use points are read from the first of its three records. Group 8 is
    // record 24, and its prerequisites 7 and 6 are records 21 and 18, each needing 75 use points.
    WazaProgress& group = progress->waza[3 * k];
    if (group.status != WAZA_ST_KNOWN) continue;
    bool met = true;
    for (const SkillUpPrerequisite& need : SkillUpUnlockTable[k]) {
      if (need.group < 0) continue;
      const WazaProgress& before = progress->waza[3 * need.group];
      if (before.status < WAZA_ST_OWNED || before.use_points < need.minimum + kUnlockUsePoints) {
        met = false;
      }
    }
    if (met) group.status = WAZA_ST_DEVELOPABLE;
  }
}

int32_t SkillUp_Start() {
  SkillUp_Calc();
  SkillUp_Unlock();
  // A replay is settled too but shows no screen. The index stays 0, so the next fight begins here
  // again.
  if (BattleKind == BKIND_REPLAY) {
    SetMainMode(MAIN_MODE_WAVE);
    return 0;
  }
  RegisterScreen(NewSkillUpScreen(), nullptr);
  SkillUpStepIndex = 1;
  // The result 1 makes SkillUp_Step call SkillUp_End in the same frame. That function takes an
  // empty screen slot as closed, so the screen must be registered by now.
  return 1;
}

int32_t SkillUp_End() {
  if (gCurrentScreens.skill_up_screen) return 0;
  for (int32_t n = 0; n <= SE_COUNT; ++n) SE_Stop(n, 2);
  FrameSkipCount = 1;
  if (BattleKind == BKIND_WAVE || BattleKind == BKIND_REPLAY) {
    SetMainMode(MAIN_MODE_WAVE);
  } else {
    // Any kind but the wave's goes back to the story: staying in this mode
    // would settle the same fight again every frame.
    Battle_Script_Resume();
    SetMainMode(MAIN_MODE_ADVENTURE);
  }
  // Reset so that the next fight starts with the settlement.
  SkillUpStepIndex = 0;
  return 2;
}

void SkillUp_Step() {
  // The range check keeps the index inside the two-entry table.
  while (SkillUpStepIndex >= 0 && SkillUpStepIndex < 2) {
    if (SkillUpStepTable[SkillUpStepIndex]() != 1) return;
  }
}
