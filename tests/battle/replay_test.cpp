// The replay recorder: the words and wave records of a run, seeking and
// playback into the pad, the file's layout and what its reader refuses,
// the block's growth, and a pad-driven fight recorded, saved, loaded and
// played back to the same state every frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/replay.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "host/files.h"
#include "host/headless/input_control.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

namespace hl = host::headless;
using battle_test::Bytes;
using battle_test::CpuBuilder;
using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;

class ReplayTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    ASSERT_EQ(InitInput(), 1);
    InitVirtualPad(&GamePad, nullptr, nullptr);
    Replay_Clear();
    WriteSprite(1, MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
  }
  void TearDown() override {
    TASK_Del_Tama_Eft();
    TamaTable.clear();
    Replay_Clear();
    Replay_Set_Mode(REPLAY_OFF);
    hl::ReleaseAllKeys();
    ReleaseInput();
    MekaWorldTest::TearDown();
  }
  // This frame's pad word as the devices would have given it.
  static void Pad(uint16_t held) {
    UpdateVirtualPad(&GamePad, 0, held);
    Replay_Rec();
  }
  static TaskRecord* Player() {
    TaskRecord* t = MEKA_Create(0, 0, 1, 1, 0, 100, 100, 0, 0, 0);
    EXPECT_NE(t, nullptr);
    return t;
  }
  static std::vector<uint16_t> Words() {
    return {Replay->words.begin(), Replay->words.begin() + Replay->word_count};
  }
  static Bytes Unpack(const Bytes& file) {
    const std::string path = "unpack.bin";
    Write(path, file);
    host::File* f = host::FileOpen(path, host::FILE_READ);
    Bytes out;
    EXPECT_TRUE(LzssReadAlloc(f, &out, nullptr));
    host::FileClose(f);
    return out;
  }
  static Bytes Pack(const Bytes& contents) {
    Bytes file;
    LzssPack(contents.data(), static_cast<uint32_t>(contents.size()), &file);
    return file;
  }
  // A stream of literals only, the way another encoder may write one.
  static Bytes LiteralStream(const Bytes& contents) {
    Bytes out;
    RecordWriter w(&out);
    const uint32_t n = static_cast<uint32_t>(contents.size());
    w.U32(n);
    w.U32(n);
    w.Zeros((n + 7) / 8);
    w.U32(n);
    w.Bytes(contents.data(), n);
    return out;
  }
};

// 3 frames, a clear, 2 frames and the player's destruction.
TEST_F(ReplayTest, ARunKeepsItsWordsMarksAndTheStateAtEachWaveEnd) {
  TaskRecord* player = Player();
  MekaActor* a = MEKA_Actor(player);
  PlayerProgress* progress = PlayerProgressBlock(0);
  WazaLoadout* loadout = CurrentLoadout(progress);
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) loadout->slots[i] = static_cast<int16_t>(i + 7);
  progress->waza[7] = WazaProgress{WAZA_ST_OWNED, 2, {}, 0, 0, 12345, 0, -3, {}};
  WazaProgress block[WAZA_LOADOUT_SLOTS] = {};
  block[12].exp = 99;

  for (int32_t w : {int32_t{PAD_UP}, PAD_BUTTON1 | PAD_BUTTON9, 0}) Pad(static_cast<uint16_t>(w));
  a->bar_remainder = 1500;
  a->bars = 2;
  a->force = 40;
  Replay_Wave_End();
  EXPECT_EQ(Replay_Wave_Store(player, 1, block), 1);
  Pad(PAD_LEFT);
  Pad(PAD_RIGHT);
  a->bar_remainder = 0;
  a->bars = -1;
  Replay_Wave_End();
  EXPECT_EQ(Replay_Wave_Store(player, 1, nullptr), 1);

  EXPECT_EQ(Words(),
            (std::vector<uint16_t>{PAD_UP, 0x1010, 0, 0xFFFF, PAD_LEFT, PAD_RIGHT, 0xFFFF}));
  EXPECT_EQ(Replay_Wave_Get(), 1);
  const ReplayWave& cleared = Replay->waves[0];
  EXPECT_EQ(cleared.bar_remainder, 1500);
  EXPECT_EQ(cleared.bars, 2);
  EXPECT_EQ(cleared.force, 40);
  EXPECT_EQ(cleared.techniques[0][0], -3);
  EXPECT_EQ(cleared.techniques[0][1], 2);
  EXPECT_EQ(cleared.techniques[0][2], 12345);
  EXPECT_EQ(Replay->waves[1].bars, -1);
  EXPECT_EQ(Replay->waves[1].bar_remainder, 0);
  EXPECT_EQ(Replay->techniques[12], 19);
  EXPECT_EQ(Replay->technique_block[12].exp, 99);  // a null block keeps the stored one

  // Wave 999 and a cleared wave 0 have no record; the wave reached is kept.
  a->bars = 1;
  const std::vector<uint8_t> before = ReplayEncode(*Replay);
  EXPECT_EQ(Replay_Wave_Store(player, 999, nullptr), 0);
  EXPECT_EQ(Replay_Wave_Get(), 999);
  EXPECT_EQ(Replay_Wave_Store(player, 0, nullptr), 0);
  EXPECT_EQ(Replay_Wave_Get(), 0);
  std::vector<uint8_t> after = ReplayEncode(*Replay);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin() + 16, before.end(), after.begin() + 16));

  // A slot naming no progress record stores zeros, not a stray read.
  loadout->slots[0] = 300;
  a->bars = 2;
  EXPECT_EQ(Replay_Wave_Store(player, 3, nullptr), 1);
  EXPECT_EQ(Replay->waves[2].techniques[0][2], 0);
  TASK_Delete(player);
}

TEST_F(ReplayTest, SeekFindsTheWordsOfAWave) {
  EXPECT_EQ(Replay_Wave_Seek(0), 1);
  EXPECT_EQ(Replay->play_position, 0u);
  for (uint16_t w : {1, 2, 3}) Pad(w);
  Replay_Wave_End();
  Pad(4);
  Pad(5);
  Replay_Wave_End();
  struct Case {
    int32_t wave, result;
    uint32_t position;
  };
  for (const Case& c :
       {Case{0, 1, 0}, Case{-2, 1, 0}, Case{1, 1, 4}, Case{2, 1, 7}, Case{3, 0, 7}}) {
    Replay->play_position = 5;
    EXPECT_EQ(Replay_Wave_Seek(c.wave), c.result) << c.wave;
    EXPECT_EQ(Replay->play_position, c.position) << c.wave;
  }
}

TEST_F(ReplayTest, PlaybackFeedsThePadAndPastTheEndTheDevicesDriveIt) {
  Pad(PAD_BUTTON2);
  Replay_Wave_End();
  Pad(PAD_DOWN);
  ASSERT_EQ(Replay_Wave_Seek(0), 1);
  hl::SetKeyDown(DefaultKeyMap[0], true);
  std::vector<uint16_t> held;
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Replay_Play(), 1);
    held.push_back(GamePad.held);
  }
  // The mark and the frames past the end read the keyboard.
  EXPECT_EQ(held, (std::vector<uint16_t>{PAD_BUTTON2, PadKeyBits[0], PAD_DOWN, PadKeyBits[0]}));
  EXPECT_EQ(Replay->play_position, 3u);
}

TEST_F(ReplayTest, TheBlockGrowsIn54000WordSteps) {
  EXPECT_EQ(Replay->capacity, 0u);
  EXPECT_TRUE(Replay->words.empty());
  Pad(1);
  EXPECT_EQ(Replay->capacity, 54000u);
  for (int32_t i = 1; i < 54000; ++i) Pad(1);
  EXPECT_EQ(Replay->capacity, 54000u);
  Pad(2);
  EXPECT_EQ(Replay->capacity, 108000u);
  EXPECT_EQ(Replay->word_count, 54001u);
  EXPECT_EQ(Replay->words[54000], 2);
  EXPECT_EQ(Replay_Clear(), 1);
  EXPECT_EQ(Replay->word_count, 0u);
  EXPECT_TRUE(Replay->words.empty());
}

TEST_F(ReplayTest, SavedFilesHoldTheLayoutAndLoadBack) {
  ASSERT_TRUE(host::CreateDirectory("Replay"));
  Replay->start_time = -123456;
  Replay->wave_reached = 4;
  Replay->techniques[3] = 299;
  Replay->waves[998].force = 77;
  Replay->technique_block[0].cost_reduction = -5;
  for (uint16_t w : {0x1FFF, 0, 0x0101}) Pad(w);
  Replay_Wave_End();
  Replay->play_position = 2;
  EXPECT_EQ(Replay_Save(7, 0), 1);
  EXPECT_EQ(Replay_Save(7, 1), 1);

  const Bytes running = Read("Replay\\_Replay007.dat");
  EXPECT_EQ(running, Read("Replay\\Replay007.dat"));
  const Bytes contents = Unpack(running);
  ASSERT_EQ(contents.size(), 2u * 4 + 168188);
  EXPECT_EQ(static_cast<int32_t>(GetLe32(&contents[0])), -123456);
  EXPECT_EQ(GetLe32(&contents[4]), 4u);
  EXPECT_EQ(GetLe32(&contents[8]), 2u);
  EXPECT_EQ(GetLe32(&contents[12]), 4u);
  EXPECT_EQ(GetLe16(&contents[16 + 3 * 2]), 299);
  EXPECT_EQ(GetLe32(&contents[42 + 998 * 168 + 8]), 77u);
  EXPECT_EQ(static_cast<int16_t>(GetLe16(&contents[167874 + 20])), -5);
  EXPECT_EQ(GetLe16(&contents[168186]), 0x1FFF);
  EXPECT_EQ(GetLe16(&contents[168186 + 6]), 0xFFFF);
  EXPECT_EQ(GetLe16(&contents[168186 + 8]), 0);

  Replay_Clear();
  ASSERT_EQ(Replay_Load(7, 1), 1);
  EXPECT_EQ(Replay->capacity, 4u);
  EXPECT_EQ(Replay->words.size(), 4u);
  EXPECT_EQ(ReplayEncode(*Replay), contents);
  // The recording goes on at the end of the words read.
  Pad(PAD_UP);
  EXPECT_EQ(Replay->capacity, 54004u);
  EXPECT_EQ(Words(), (std::vector<uint16_t>{0x1FFF, 0, 0x0101, 0xFFFF, PAD_UP}));

  // Another encoder's stream of the same contents reads the same.
  Write("Replay\\Replay008.dat", LiteralStream(contents));
  Replay_Clear();
  ASSERT_EQ(Replay_Load(8, 1), 1);
  EXPECT_EQ(ReplayEncode(*Replay), contents);
}

TEST_F(ReplayTest, AFileThatCannotBeWrittenIsReported) {
  // No "Replay" folder: nothing can be created in it.
  EXPECT_EQ(Replay_Save(1, 0), 0);
  EXPECT_FALSE(host::FileExists("Replay\\_Replay001.dat"));
}

TEST_F(ReplayTest, DamagedFilesAreRefusedAndLeaveTheRecordAsItWas) {
  ASSERT_TRUE(host::CreateDirectory("Replay"));
  Replay->wave_reached = 2;
  for (uint16_t w : {5, 6}) Pad(w);
  const Bytes good = ReplayEncode(*Replay);
  auto with = [&](size_t at, uint32_t v, int32_t bytes) {
    Bytes b = good;
    if (bytes == 4)
      PutLe32(&b[at], v);
    else
      PutLe16(&b[at], static_cast<uint16_t>(v));
    return b;
  };
  Bytes packed = Pack(good);
  struct Case {
    const char* what;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"short stream", Bytes(packed.begin(), packed.end() - 1)},
      {"no stream", {}},
      {"contents end inside the words", Pack(Bytes(good.begin(), good.end() - 3))},
      {"header only", Pack(Bytes(good.begin(), good.begin() + 100))},
      // 168,186 + 2N wraps to a small number in 32 bits.
      {"count wrapping", Pack(with(4, 0x80000000u, 4))},
      {"negative wave", Pack(with(12, 0xFFFFFFFFu, 4))},
      {"technique past the records", Pack(with(16 + 24, 300, 2))},
      {"negative technique", Pack(with(16, 0xFFFF, 2))},
  };
  Replay->start_time = 42;
  for (const Case& c : cases) {
    Write("Replay\\Replay009.dat", c.file);
    EXPECT_EQ(Replay_Load(9, 1), 0) << c.what;
    EXPECT_EQ(Replay->start_time, 42) << c.what;
    EXPECT_EQ(Words(), (std::vector<uint16_t>{5, 6})) << c.what;
  }
  EXPECT_EQ(Replay_Load(10, 1), 0);  // missing

  // Longer contents and bytes after the stream are not read.
  Bytes longer = good;
  longer.resize(good.size() + 9, 0xAB);
  Bytes file = Pack(longer);
  file.push_back(0x55);
  Write("Replay\\Replay009.dat", file);
  Replay_Clear();
  EXPECT_EQ(Replay_Load(9, 1), 1);
  EXPECT_EQ(Words(), (std::vector<uint16_t>{5, 6}));
}

// A fight of two AI mecha shooting bullets, steered by the pad: the
// direction bits shift mecha 1 and the buttons decide whether each AI
// thinks this frame. The wave mode's seeding is kept: start time, then
// start time + wave at each wave.
class ReplayFightTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    CpuData data = CpuBuilder(2, {1}, 0, false);
    for (CpuMove& m : data.moves) {
      m.trigger.own_mask = 0;
      m.trigger.chance = 400;
      m.move_time = 30;
      m.attack_chance = 80;
      // A walking pace: the fight has no map to stop a mecha, and the
      // builder's speeds of 100 would carry it past any position in a wave.
      m.speed = 8;
    }
    data.moves[1].aim = 1;
    data.moves[1].gait = 2;
    for (CpuCombo& c : data.combos) {
      for (CpuAttack& at : c.attacks) {
        at.trigger.own_mask = 0;
        at.trigger.chance = 700;
        at.time = 8;
      }
    }
    WazaRecord shot;
    WAZA_Record_Init(&shot);
    shot.heat_cost = 0;
    shot.type = WAZA_TYPE_SHOT;
    shot.steps[0].flags = 0;
    WazaStepEntry e = TimedEntry(10, -1);
    e.flags = 8;
    e.end_kind = 2;
    shot.steps[0].entries = {e};
    shot.steps[0].emitter.bullet = 0;
    shot.steps[0].emitter.fire_se = -1;
    shot.steps[0].emitter.volleys = 2;
    shot.steps[0].emitter.per_volley[0] = 2;
    shot.steps[0].emitter.interval[0] = 3;
    shot.steps[0].emitter.spread[0] = shot.steps[0].emitter.spread[1] = 10;
    WriteWaza(1, {shot});
    WriteCpu(1, data);
    MEKA_Type_Load(1, 0);
    TamaRecord bullet;
    WAZA_Record_Init(&bullet);
    bullet.steps[0].flags = 0;
    bullet.steps[0].entries = {TimedEntry(12, -1)};
    bullet.steps[0].speed.start[0] = bullet.steps[0].speed.start[1] = 3;
    bullet.steps[0].speed.target[0] = bullet.steps[0].speed.target[1] = 3;
    TamaTable = {bullet};
  }

  // Runs waves first..last - 1 of `frames` frames, each with a fresh pair
  // of mecha, as the wave mode spawns each wave. `input` gives a frame's pad
  // word (recording: the words are recorded, the file written after each
  // wave) or is null (playback from the play position). The hash of the
  // mecha and bullet tasks after every frame.
  std::vector<uint64_t> Fight(int32_t first, int32_t last, int32_t frames,
                              uint16_t (*input)(uint32_t)) {
    std::vector<uint64_t> hashes;
    for (int32_t wave = first; wave < last; ++wave) {
      GameSrand(static_cast<uint32_t>(Replay->start_time + wave));
      TaskRecord* a = MEKA_Create(1, 1, 1, 3, 4, 100, 100, 0, 0, 4);
      TaskRecord* b = MEKA_Create(0, 2, 1, 5, 4, 300, 140, 0, 0, 4);
      EXPECT_TRUE(a && b);
      if (!a || !b) return hashes;
      for (int32_t f = 0; f < frames; ++f) {
        if (input) {
          Pad(input(static_cast<uint32_t>(wave * frames + f)));
        } else {
          Replay_Play();
        }
        const uint16_t held = GamePad.held;
        // The pad steps mecha 1 a pixel, held at the edge of the position range.
        TaskMotion* am = a->motion;
        if (held & PAD_LEFT) am->fix_x = SatInt32(int64_t{am->fix_x} - (1 << 16));
        if (held & PAD_RIGHT) am->fix_x = SatInt32(int64_t{am->fix_x} + (1 << 16));
        if (held & PAD_UP) am->fix_y = SatInt32(int64_t{am->fix_y} - (1 << 16));
        for (TaskRecord* t : {a, b}) {
          TaskRecord* at = t == a ? b : a;
          WazaTarget& target = t->technique->targets[WAZA_TARGET_MOVE];
          target.object = at;
          target.x = at->motion->x;
          target.y = at->motion->y;
          target.z = at->motion->z;
          t->technique->distances[t == a ? 2 : 1] =
              DistanceSquared(a->motion->x, a->motion->y, b->motion->x, b->motion->y);
          if (!(held & (t == a ? PAD_BUTTON1 : PAD_BUTTON2))) CPU_Exec(t);
          Frame(t);
        }
        for (int32_t n = TASK_Live_Head(); n >= 0;) {
          TaskRecord* t = TASK_Get(n);
          n = t->category == TASK_CAT_TAMA ? TASK_Run(t) : t->live_next;
        }
        uint64_t h = GameRandState();
        for (int32_t n = TASK_Live_Head(); n >= 0; n = TASK_Get(n)->live_next) {
          const TaskRecord* t = TASK_Get(n);
          if (t->category != TASK_CAT_MEKA && t->category != TASK_CAT_TAMA) continue;
          for (int64_t v : {int64_t{t->category}, int64_t{t->motion->fix_x},
                            int64_t{t->motion->fix_y}, int64_t{t->motion->fix_z}}) {
            h = h * 1099511628211ull ^ static_cast<uint64_t>(v);
          }
        }
        hashes.push_back(h);
        most_bullets_ = std::max<int32_t>(most_bullets_, TaskCounts[TASK_CAT_TAMA]);
      }
      TASK_Del_Tama_Eft();
      TASK_Delete(a);
      TASK_Delete(b);
      if (input) {
        Replay_Wave_End();
        EXPECT_EQ(Replay_Save(1, 0), 1);
      } else {
        Replay_Wave_Seek(wave + 1);
      }
    }
    return hashes;
  }
  int32_t most_bullets_ = 0;
};

// Scripted input: runs of held buttons that change every few frames.
uint16_t Scripted(uint32_t frame) {
  uint32_t x = (frame / 7) * 2654435761u;
  x ^= x >> 13;
  return static_cast<uint16_t>(x & (PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_BUTTON1 | PAD_BUTTON2));
}

TEST_F(ReplayFightTest, ARecordedFightPlaysBackToTheSameStateEveryFrame) {
  ASSERT_TRUE(host::CreateDirectory("Replay"));
  Replay_Set_Mode(REPLAY_RECORDING);
  // The input matters: the same run without it goes elsewhere.
  Replay->start_time = 20261219;
  const std::vector<uint64_t> idle = Fight(0, 3, 1500, [](uint32_t) -> uint16_t { return 0; });
  Replay_Clear();
  Replay->start_time = 20261219;
  const std::vector<uint64_t> recorded = Fight(0, 3, 1500, Scripted);
  ASSERT_EQ(recorded.size(), 4500u);
  ASSERT_EQ(Replay->word_count, 4503u);
  EXPECT_NE(idle, recorded);
  EXPECT_GT(most_bullets_, 0);

  Replay_Clear();
  Replay_Set_Mode(REPLAY_PLAYING);
  ASSERT_EQ(Replay_Load(1, 0), 1);
  ASSERT_EQ(Replay_Wave_Seek(0), 1);
  EXPECT_EQ(Fight(0, 3, 1500, nullptr), recorded);

  // A replay begun at the second wave.
  ASSERT_EQ(Replay_Wave_Seek(1), 1);
  EXPECT_EQ(Fight(1, 3, 1500, nullptr),
            std::vector<uint64_t>(recorded.begin() + 1500, recorded.end()));

  // The file plays the same in a fresh process: this program again, running
  // only the test below on this folder's file and hashes.
  {
    std::ofstream out(game_dir_ + "/hashes.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(recorded.data()),
              static_cast<std::streamsize>(recorded.size() * sizeof(uint64_t)));
  }
  const std::string cmd = "TVO_REPLAY_FROM='" + game_dir_ + "' '" +
                          std::filesystem::read_symlink("/proc/self/exe").string() +
                          "' --gtest_filter=ReplayFightTest.AFileOfAnotherRunPlaysTheSame" + " >'" +
                          game_dir_ + "/child.txt' 2>&1";
  const int raw = std::system(cmd.c_str());
  std::ifstream log(game_dir_ + "/child.txt");
  const std::string child((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << child;
  EXPECT_NE(child.find("[       OK ] ReplayFightTest.AFileOfAnotherRunPlaysTheSame"),
            std::string::npos)
      << child;
}

// The other half of the test above, run by it in a process of its own.
TEST_F(ReplayFightTest, AFileOfAnotherRunPlaysTheSame) {
  const char* from = std::getenv("TVO_REPLAY_FROM");
  if (!from) GTEST_SKIP() << "run by ARecordedFightPlaysBackToTheSameStateEveryFrame";
  ASSERT_TRUE(host::CreateDirectory("Replay"));
  const Bytes file = Read(std::string(from) + "/Replay/_Replay001.dat");
  Write("Replay\\Replay005.dat", file);
  std::ifstream in(std::string(from) + "/hashes.bin", std::ios::binary);
  std::vector<uint64_t> recorded(4500);
  in.read(reinterpret_cast<char*>(recorded.data()),
          static_cast<std::streamsize>(recorded.size() * sizeof(uint64_t)));
  ASSERT_TRUE(in.good());
  Replay_Set_Mode(REPLAY_PLAYING);
  ASSERT_EQ(Replay_Load(5, 1), 1);
  ASSERT_EQ(Replay_Wave_Seek(0), 1);
  EXPECT_EQ(Fight(0, 3, 1500, nullptr), recorded);
}

}  // namespace
