// Hit resolution and damage: once a frame every mecha and bullet is moved,
// then every pair of objects of different teams is tested, attack boxes
// against bodies inside height bands; a hit takes damage through technique
// armor from the HP bars and sends the target into its reaction.
#pragma once

#include <cstdint>

struct TaskRecord;

// Reaction flags of HIT_Apply, ORed into the target's hit flags.
enum : int32_t { HIT_ARMOR_HELD = 1, HIT_LIGHT = 2, HIT_STAGGER = 4 };

// The settings above the battle that the damage reads: the difficulty (-1
// very easy to 2 hard) and the ally damage switches. Without them the
// difficulty is normal and both switches are off.
struct HitHookTable {
  int32_t (*difficulty)();
  int32_t (*ally_damage_high)();
  int32_t (*ally_damage_low)();
};
extern HitHookTable HitHooks;

// The pass task (category ACT_ALLEXEC, layer 3); null when it already
// exists or the pool is full.
TaskRecord* HIT_Pass_Create();
void HIT_Pass_Delete();
// The step of the pass task: moves and tests every live mecha and bullet.
int32_t HIT_Collide_Pass(TaskRecord* pass, int32_t row);
void HIT_Collision_Pass(TaskRecord* pass, TaskRecord** list, int32_t count);
// 1 when the attacker hits the target, with the point.
int32_t HIT_Check(TaskRecord* pass, TaskRecord* attacker, TaskRecord* target, int32_t* x,
                  int32_t* y, int32_t* z);
// The reaction flags of a hit.
int32_t HIT_Apply(TaskRecord* attacker, TaskRecord* target, int32_t x, int32_t y, int32_t z);
// Damage of a hit, at least 1.
int32_t HIT_Damage_Calc(TaskRecord* attacker, TaskRecord* target);
void HIT_Armor(TaskRecord* attacker, TaskRecord* target, int32_t damage);
// 0 alive, 1 knocked out by this hit, 2 already knocked out.
int32_t HIT_Damage_Gauge(TaskRecord* attacker, TaskRecord* target, int32_t damage);
void HIT_KO(TaskRecord* attacker, TaskRecord* target);
int32_t HIT_Reaction_Mecha(TaskRecord* attacker, TaskRecord* target);
int32_t HIT_Reaction_Other(TaskRecord* attacker, TaskRecord* target);
void HIT_Knockback(TaskRecord* attacker, TaskRecord* target, int32_t reaction);
void HIT_Launch(TaskRecord* attacker, TaskRecord* target, int32_t speed, int32_t reaction);
// Reaction 0 plain, 1 knock-out, 2 hit while knocked out, 3 absorbed.
void HIT_Shake(TaskRecord* attacker, TaskRecord* target, int32_t x, int32_t y, int32_t z,
               int32_t reaction);
void HIT_Zoom(TaskRecord* attacker, TaskRecord* target);
void HIT_Mutual(TaskRecord* a, TaskRecord* b, int32_t ax, int32_t ay, int32_t az, int32_t bx,
                int32_t by, int32_t bz);
void HIT_Pass_Flags(TaskRecord* attacker, TaskRecord* target);
void HIT_Super_Sparks(TaskRecord* mecha);

// The colour flash of a mecha's sprite: pattern 0-5, or -1 for its normal
// drawing back.
void HIT_Flash_Set(TaskRecord* mecha, int32_t pattern);
// The normal drawing back after a flash.
void HIT_Flash_Restore(TaskRecord* task);
// The collision-pass task of a battle (null when it already exists), and
// its deletion.
TaskRecord* HIT_Pass_Create();
void HIT_Pass_Delete();
