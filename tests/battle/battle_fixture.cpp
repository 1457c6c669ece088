/*
 * Puts the battle's global state into a known condition for each test and builds the records and
 * files the tests feed to the game. `BattleTest` resets tables, hooks, progress and the random
 * seed; `MekaWorldTest` runs on top of it, adding tasks, sprites and the view hooks, and undoes
 * its own part before the base undoes the rest. The builders start from the game's default
 * initialisers and change single fields, and the write helpers pass the results through the game's
 * encoders into the data folders.
 */
#include "battle/battle_fixture.h"

#include <cstdio>
#include <cstring>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/tama.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/battle_view.h"
#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace battle_test {

void BattleTest::SetUp() {
  HostTest::SetUp();
  RememberWorkingDirectory();
  ResetWriteFailureReport();
  // A fixed seed makes every random draw in a test repeat from run to run.
  GameSrand(1);
  // Parents stand before their subfolders, so each folder is created inside one that already
  // exists.
  for (const char* dir : {"Dat", "Dat\\Waza", "Dat\\Cpu", "Dat\\BatVoice", "Se", "Se\\Voice"}) {
    ASSERT_TRUE(host::CreateDirectory(dir)) << dir;
  }
  // All types are blanked before the first ten get their names, so a type from 10 up has an empty
  // stem and no files of its own. Type 7 becomes "Meka07" and "Name07".
  for (int32_t type = 0; type < MEKA_TYPE_COUNT; ++type) MekaTypeTable[type] = MekaType{};
  for (int32_t type = 0; type < 10; ++type) {
    std::snprintf(MekaTypeTable[type].file_stem, MEKA_NAME_SIZE, "Meka%02d", type);
    std::snprintf(MekaTypeTable[type].name, MEKA_NAME_SIZE, "Name%02d", type);
  }
  MEKA_Battle_Data_Clear();
  TamaTable.clear();
  ResetPlayerProgress(PlayerProgressBlock(0));
  ResetPlayerProgress(PlayerProgressBlock(1));
  BattleKind = BKIND_STORY;
  BatVoiceVolume = 100;
  BatVoiceHooks = BatVoiceHookTable{};
  // Comes last so that traces written by the setup itself do not turn up in `Traces` or
  // `TraceCount`.
  host::headless::ClearRecords();
}

// These tables and hooks are global and outlive the test object. Hooks in particular may hold a
// test's own lambdas, which the next test must not inherit.
void BattleTest::TearDown() {
  MEKA_Battle_Data_Clear();
  TamaTable.clear();
  for (MekaType& t : MekaTypeTable) t = MekaType{};
  BatVoiceHooks = BatVoiceHookTable{};
  HostTest::TearDown();
}

Bytes BattleTest::Read(const std::string& game_path) {
  Bytes bytes;
  host::ReadWholeFile(game_path, &bytes);
  return bytes;
}

void BattleTest::Write(const std::string& game_path, const Bytes& bytes) {
  // A failed assertion here leaves only this helper: the calling test is marked failed but runs
  // on.
  ASSERT_TRUE(host::WriteFileAtomic(game_path, bytes.data(), bytes.size())) << game_path;
}

std::vector<std::string> BattleTest::Traces() {
  return host::headless::TraceLines();
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int32_t BattleTest::TraceCount(const std::string& text) {
  int32_t n = 0;
  for (const std::string& line : host::headless::TraceLines()) {
    if (line.find(text) != std::string::npos) ++n;
  }
  return n;
}

WazaBuilder::WazaBuilder() {
  WAZA_Record_Init(&record_);
}

WazaBuilder::WazaBuilder(const char* name) : WazaBuilder() {
  // Clears the default name first so that none of it remains behind a shorter one. Copying at most
  // size - 1 characters keeps the last byte zero, and a longer name is cut there.
  std::memset(record_.name, 0, sizeof record_.name);
  std::strncpy(record_.name, name, sizeof record_.name - 1);
}

WazaBuilder& WazaBuilder::Group(uint8_t group) {
  record_.group = group;
  return *this;
}

WazaBuilder& WazaBuilder::HeatCost(int16_t cost) {
  record_.heat_cost = cost;
  return *this;
}

WazaBuilder& WazaBuilder::Exp(int16_t exp) {
  record_.exp = exp;
  return *this;
}

// `Steps({2, 1})` leaves two steps, with two entries and one. All earlier steps are dropped, so
// call this before `Fires`, `EntrySound` and `SpareBytes`, whose changes would otherwise be lost.
WazaBuilder& WazaBuilder::Steps(std::initializer_list<int32_t> entry_counts) {
  record_.steps.clear();
  for (int32_t n : entry_counts) {
    WazaStep step;
    WAZA_Step_Init(&step);
    // Every entry is a copy of the step's default first entry; a count of 0 leaves the step
    // without entries.
    step.entries.resize(static_cast<size_t>(n), step.entries[0]);
    record_.steps.push_back(step);
  }
  return *this;
}

WazaBuilder& WazaBuilder::Fires(int32_t step, int16_t bullet, int16_t fire_se, int16_t hit_se) {
  // `at` throws for a step that does not exist, so a wrong index fails the test instead of writing
  // outside the vector.
  WazaStep& s = record_.steps.at(static_cast<size_t>(step));
  s.emitter.bullet = bullet;
  s.emitter.fire_se = fire_se;
  s.hit.se = hit_se;
  return *this;
}

WazaBuilder& WazaBuilder::EntrySound(int32_t step, int16_t se, int16_t animation) {
  for (WazaStepEntry& e : record_.steps.at(static_cast<size_t>(step)).entries) {
    e.se = se;
    e.animation = animation;
  }
  return *this;
}

namespace {

template <size_t N>
void Fill(uint8_t (&bytes)[N], uint8_t pattern) {
  // Neighbouring bytes differ, so a field read at the wrong offset or in the wrong order shows up
  // in a comparison. The sum wraps at 256: pattern 0xFE gives FE, FF, 00, 01.
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(pattern + i);
}
// Lets a field that is a single byte be filled with the same call as an array.
void Fill(uint8_t& byte, uint8_t pattern) {
  byte = pattern;
}
void FillEffect(EffectSpec& e, uint8_t pattern) {
  e.spare5 = pattern;
}
void FillPath(WazaPath& p, uint8_t pattern) {
  p.spare3 = pattern;
}
void FillDirection(WazaDirectionBlock& d, uint8_t pattern) {
  Fill(d.spare10, pattern);
  Fill(d.unnamed20, pattern);
  Fill(d.spare23, pattern);
}

}  // namespace

WazaBuilder& WazaBuilder::SpareBytes(uint8_t p) {
  WazaRecord& r = record_;
  // The name and its terminator stay untouched: with "Punch" the pattern starts at byte 6. Set the
  // name before this call, as the tail is measured from it.
  const size_t used = std::strlen(r.name) + 1;
  for (size_t i = used; i < sizeof r.name; ++i) r.name[i] = static_cast<char>(p + i);
  // Multiplying by 257 puts the pattern in both halves of the word: 0x21 gives 0x2121.
  r.word50 = static_cast<int16_t>(p * 257);
  r.spare107 = p;
  // Reaches only the steps and entries present now, so this belongs at the end of a chain.
  for (WazaStep& s : r.steps) {
    Fill(s.spare9, p);
    Fill(s.speed.spare15, p);
    Fill(s.spare54, p);
    FillDirection(s.move_direction, p);
    FillDirection(s.facing, p);
    Fill(s.jump.spare3, p);
    Fill(s.jump.unnamed20, p);
    Fill(s.jump.spare23, p);
    Fill(s.hit.spare3, p);
    Fill(s.hit.spare21, p);
    FillEffect(s.hit.mecha_effect, p);
    FillEffect(s.hit.bullet_effect, p);
    Fill(s.mecha_knockback.spare5, p);
    Fill(s.bullet_knockback.spare5, p);
    FillEffect(s.effect, p);
    FillEffect(s.landing_effect, p);
    Fill(s.spare238, p);
    Fill(s.emitter.spare8, p);
    FillPath(s.emitter.fire_position, p);
    FillEffect(s.emitter.fire_effect, p);
    Fill(s.emitter.unnamed82, p);
    Fill(s.shake.spare3, p);
    Fill(s.afterimage.unnamed8, p);
    Fill(s.afterimage.unnamed12, p);
    for (WazaPath& path : s.paths) FillPath(path, p);
    Fill(s.spare393, p);
    for (WazaStepEntry& e : s.entries) {
      Fill(e.spare11, p);
      Fill(e.spare17, p);
      Fill(e.spare25, p);
      Fill(e.spare31, p);
      Fill(e.spare46, p);
    }
  }
  return *this;
}

Bytes WazaFile(const std::vector<WazaRecord>& records) {
  return EncodeWazaFile(records);
}

CpuData CpuBuilder(int32_t moves, std::initializer_list<int32_t> combo_attacks, int32_t counters,
                   bool spare) {
  CpuData data;
  CPU_Data_Default(&data);
  // The default moves are dropped so that the set ends up with exactly `moves` of them. Each
  // insertion is then at the end, and `back()` is the move just made.
  data.moves.clear();
  for (int32_t i = 0; i < moves; ++i) {
    CPU_Move_Insert(&data, i);
    // Speeds 100, 101, 102 and so on tell the moves apart, so a test can see when their order
    // changes.
    data.moves.back().speed = 100 + i;
  }
  for (int32_t attacks : combo_attacks) {
    // Inserting at the current size appends, which makes `back()` the new combo.
    CPU_Combo_Insert(&data, static_cast<int32_t>(data.combos.size()));
    CpuCombo& combo = data.combos.back();
    for (int32_t i = 0; i < attacks; ++i) {
      CPU_Attack_Insert(&combo, i);
      combo.attacks.back().technique = static_cast<int16_t>(i);
    }
  }
  for (int32_t i = 0; i < counters; ++i) {
    CPU_Counter_Insert(&data, i);
    data.counters.back().target = static_cast<int16_t>(i);
  }
  // Runs after all the insertions so that every move, combo, attack and counter gets its pattern.
  // The fields use different values, so bytes landing in the wrong field do not go unnoticed.
  if (spare) {
    data.param.spare33 = 0x33;
    data.header_spare[0] = 0x48;
    data.header_spare[1] = 0x49;
    for (CpuMove& m : data.moves) {
      Fill(m.spare9, 0x90);
      Fill(m.spare54, 0x54);
      Fill(m.trigger.spare2, 0x02);
    }
    for (CpuCombo& c : data.combos) {
      c.spare1 = 0xC1;
      for (CpuAttack& a : c.attacks) a.spare1 = 0xA1;
    }
    for (CpuCounter& c : data.counters) Fill(c.spare18, 0x18);
  }
  return data;
}

namespace {

// A game path from a pattern and a number.
std::string Named(const char* pattern, int32_t n) {
  // `pattern` must take exactly one int: "Img%02d" with 3 gives "Img03". Text beyond 63 characters
  // is cut.
  char text[64];
  std::snprintf(text, sizeof text, pattern, n);
  return text;
}

}  // namespace

void MekaWorldTest::SetUp() {
  BattleTest::SetUp();
  ASSERT_EQ(TASK_Init(), 1);
  ASSERT_EQ(SPR_Init(), 1);
  // Emptied first, so a hook not set below has its default and not one from an earlier test.
  BattleViewHooks = BattleViewHookTable{};
  // Reads the counter at each call, so a test may change `SuperWazaCount` in mid-run and the stage
  // sees the new value.
  BattleViewHooks.super_count = [] { return int32_t{SuperWazaCount}; };
  BattleViewHooks.state_alloc = WAZA_State_Alloc;
  BattleViewHooks.state_free = WAZA_State_Free;
  BattleViewHooks.anim_ended = WAZA_Anim_Ended;
  BattleViewHooks.step_time = WAZA_Step_Time;
  BattleViewHooks.speed_classes = WAZA_Speed_Classes;
  BattleViewHooks.bullet_follow = TAMA_Follow_Refs;
  MEKA_Init();
  SuperWazaCount = 0;
  DebugModeFlag = 1;
  for (const char* dir : {"Bmp", "Bmp\\Meka"}) ASSERT_TRUE(host::CreateDirectory(dir)) << dir;
}

void MekaWorldTest::TearDown() {
  // Mecha go first, while the sprite tables, the task pool and the hooks, `state_free` among them,
  // are still in place. The loop takes each slot by reference so that the global pointer itself is
  // cleared and none is left to a deleted task.
  for (TaskRecord*& slot : MekaSlots) {
    if (slot) TASK_Delete(slot);
    slot = nullptr;
  }
  SPR_Release_All();
  TASK_Release();
  stage_test::ClearSurfaceTable();
  BattleViewHooks = BattleViewHookTable{};
  SuperWazaCount = 0;
  DebugModeFlag = 0;
  BattleTest::TearDown();
}

void MekaWorldTest::WriteSprite(int32_t type, const SprFile& file) {
  GrpImage image;
  image.bpp = 16;
  image.width = 2;
  image.height = 2;
  RecordWriter w(&image.data);
  // Four 16-bit pixels fill the 2 x 2 picture. All images share the same pixels, so tests tell
  // them apart by name only.
  for (int32_t i = 0; i < 4; ++i) w.U16(0x1234);
  for (const std::string& name : file.images) {
    ASSERT_EQ(WriteGrp(("Bmp\\Meka\\" + name + ".grp").c_str(), &image, true), 1);
  }
  ASSERT_TRUE(SprFileWrite(Named("Bmp\\Meka\\Meka%02d.spr", type), file));
}

void MekaWorldTest::WriteWaza(int32_t type, const std::vector<WazaRecord>& records) {
  Write(Named("Dat\\Waza\\Meka%02d.waz", type), WazaFile(records));
}

void MekaWorldTest::WriteCpu(int32_t type, const CpuData& data) {
  Write(Named("Dat\\Cpu\\Meka%02d.cpu", type), EncodeCpuFile(data));
}

int32_t MekaWorldTest::ImageRefs(const std::string& name) {
  for (const SurfaceSlot& slot : SurfaceTable) {
    // A slot without users is passed over whatever name it still holds.
    if (slot.refs > 0 && name == slot.name) return slot.refs;
  }
  return 0;
}

void MekaWorldTest::Frame(TaskRecord* task) {
  WAZA_Tick(task);
  VEC_Update(task, VEC_ALL_SLOTS);
  VEC_Combine(task);
  VEC_Move(task);
  WAZA_Vertical_Step(task);
  // A task may come without a sprite; the steps before this run all the same.
  if (task->sprite) SPR_Anim_Tick(task->sprite->instance);
}

SprFile MekaSprite(int32_t images, const std::vector<int32_t>& frame_images,
                   const std::vector<std::pair<int32_t, std::vector<int32_t>>>& animations) {
  SprFile f;
  for (int32_t i = 0; i < images; ++i) f.images.push_back(Named("Img%02d", i));
  for (int32_t image : frame_images) {
    SpriteFrame frame{};
    // One 2 x 2 part centred on the object's point, the size of the pictures `WriteSprite` makes.
    frame.parts = {
        SpritePart{static_cast<uint16_t>(image), Rect{-1, -1, 1, 1}, Rect{0, 0, 2, 2}, 0}};
    // Left, top, right, bottom relative to the object's point, with y growing downwards: box 0 is
    // 16 x 16 standing on the point, box 4 is 16 x 48 and reaches 8 below it, box 13 is 12 x 12.
    frame.boxes[0] = Rect{-8, -16, 8, 0};
    frame.boxes[4] = Rect{-8, -40, 8, 8};
    frame.boxes[13] = Rect{-6, -12, 6, 0};
    f.frames.push_back(frame);
  }
  for (const auto& [anim, frames] : animations) {
    for (int32_t frame : frames) {
      // Animations not named stay empty, and naming one twice appends to its sequence. Frame
      // numbers are not checked against the frames made above, so the caller must keep them in
      // range.
      f.sequences[static_cast<size_t>(anim)].push_back(
          AnimStep{static_cast<uint16_t>(frame), 0, {}});
    }
  }
  return f;
}

WazaStepEntry TimedEntry(int16_t frames, int16_t anim) {
  WazaStepEntry e;
  WAZA_Entry_Init(&e);
  // Both durations are equal, so the entry lasts the same time whichever of them is used.
  e.duration[0] = e.duration[1] = frames;
  e.animation = anim;
  e.end_kind = 2;
  e.voice_chance = 0;
  return e;
}

}  // namespace battle_test
