// Shared pieces of the battle-rule tests: a game folder with the battle's
// data folders, models with file stems, the battle's records put back
// between tests, and builders of technique and AI records that start from
// the game's own defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/cpu.h"
#include "battle/waza.h"
#include "stage/sprite.h"
#include "support/test_support.h"

namespace battle_test {

using Bytes = std::vector<uint8_t>;

// The game folder holds "Dat\Waza", "Dat\Cpu", "Dat\BatVoice" and
// "Se\Voice"; models 0-9 have the stems "Meka00" ... "Meka09" and the
// names "Name00" ...; the models' resources, the bullet table and both
// progress blocks start empty or reset.
class BattleTest : public tvo_test::HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static Bytes Read(const std::string& game_path);
  static void Write(const std::string& game_path, const Bytes& bytes);
  // The trace lines written since the test began.
  static std::vector<std::string> Traces();
  static int32_t TraceCount(const std::string& text_sjis);
};

// A technique from the defaults, changed field by field.
class WazaBuilder {
 public:
  WazaBuilder();
  explicit WazaBuilder(const char* name);
  WazaBuilder& Group(uint8_t group);
  WazaBuilder& HeatCost(int16_t cost);
  WazaBuilder& Exp(int16_t exp);
  // Steps with these entry counts in place of the one default step.
  WazaBuilder& Steps(std::initializer_list<int32_t> entry_counts);
  // Step n fires bullet `bullet` and plays the fire and hit sounds.
  WazaBuilder& Fires(int32_t step, int16_t bullet, int16_t fire_se, int16_t hit_se);
  // Every entry of step n plays sound `se` and animation `animation`.
  WazaBuilder& EntrySound(int32_t step, int16_t se, int16_t animation);
  // Every byte the layout does not name (spare, padding, unnamed, the
  // name's tail after its terminator) set to a pattern.
  WazaBuilder& SpareBytes(uint8_t pattern);
  WazaRecord Build() const { return record_; }

 private:
  WazaRecord record_;
};

// The file of records, as the game writes it.
Bytes WazaFile(const std::vector<WazaRecord>& records);

// An AI data set from the defaults with n moves, combos of the given
// attack counts, and c counters; with `spare` set every byte that carries
// no meaning holds a pattern.
CpuData CpuBuilder(int32_t moves, std::initializer_list<int32_t> combo_attacks, int32_t counters,
                   bool spare);

// A battle stage around BattleTest: the task pool and the sprite tables
// made, the stage's technique-state seams pointing at the battle rules, no
// live mecha, no super technique, and "Bmp\Meka" for the models' sprites.
class MekaWorldTest : public BattleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the model's "Bmp\Meka\MekaNN.spr" and, for each image it names,
  // a small "<name>.grp" beside it.
  static void WriteSprite(int32_t type, const SprFile& file);
  static void WriteWaza(int32_t type, const std::vector<WazaRecord>& records);
  static void WriteCpu(int32_t type, const CpuData& data);
  // Users of the surface slot holding the picture "<name>.grp" (0 when none
  // is loaded).
  static int32_t ImageRefs(const std::string& name);
  // One frame of a technique-driven object, in the order the battle moves
  // it: the technique, the motion layers, the move, the height, then the
  // sprite's animation.
  static void Frame(TaskRecord* task);
};

// A sprite set of `images` pictures "Img00"...; frame n draws one part of
// image `frame_images[n]`; animation a plays the frames `animations[a]`
// (step times 0).
SprFile MekaSprite(int32_t images, const std::vector<int32_t>& frame_images,
                   const std::vector<std::pair<int32_t, std::vector<int32_t>>>& animations);

// A step entry that runs `frames` frames (end kind 2) on animation `anim`.
WazaStepEntry TimedEntry(int16_t frames, int16_t anim);

}  // namespace battle_test
