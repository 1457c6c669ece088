// Battle voices on the headless sound device: the table file, the names it
// may give, loading per model and selector, the priority rule, the variant
// draw, the switch and the volume, and the one draw of every call.
#include "battle/bat_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "stage/task.h"

namespace {

using battle_test::Bytes;

// "%s が、見つかりません。" without the name
const std::string kNotFound =
    " \x82\xaa\x81\x41\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";

// Wires a bare task to a technique state of its own, so `BatVoice_Play(&task_, ...)` finds both
// the model (`mecha_type`) and the last voice spoken in `state_`. A test must load a voice table
// and set `mecha_type` before it plays anything; `LoadModel1` does both for model 1.
class VoiceTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_EQ(InitSound(), 1);
    for (const char* name : {"atk.wav", "big.wav", "small.wav", "ko.wav", "v0.wav", "v2.wav"}) {
      WriteWave(std::string("Se\\Voice\\") + name, 4410);  // 0.2 s
    }
    // A zeroed state would read as kind 0, variant 0, which is a real voice (`VOICE_ATTACK`). With
    // -1 a test can tell "nothing recorded" from "the attack voice was recorded".
    state_.last_voice_kind = -1;
    state_.last_voice_variant = -1;
    task_.technique = &state_;
  }
  void TearDown() override {
    // The voice sets own sound buffers, so they go while the sound device is still open.
    // `BattleTest::TearDown` clears the sets as well, but only after `ReleaseSound`.
    MEKA_Battle_Data_Clear();
    ReleaseSound();
    BattleTest::TearDown();
  }
  static void WriteWave(const std::string& path, size_t samples) {
    // Mono, 8 bits, 22050 samples a second: one byte a sample, so 4410 bytes last 4410 / 22050 =
    // 0.2 s. Unsigned 8-bit sound rests at 0x80, so 0xC0 is a constant level away from silence.
    WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    std::vector<uint8_t> pcm(samples, 0xC0);
    std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
    ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
  }
  // A table of records n -> name; the rest empty.
  static Bytes Table(const std::map<int32_t, std::string>& names) {
    BatVoiceTable t{};
    // `copy` writes no terminator; the zeroed table supplies it for names shorter than the record.
    // A name of 32 characters fills its record to the last byte.
    for (const auto& [n, name] : names) name.copy(t.names[n], sizeof t.names[n]);
    return EncodeBatVoiceTable(t);
  }
  static SoundBuffer* Slot(int32_t type, int32_t kind, int32_t variant) {
    // Four variants stand side by side for each kind: kind 5, variant 0 is record 20, and kind 9,
    // variant 3 is record 39. The set keeps ownership, so the pointer is fetched afresh for each
    // check and not held across a release.
    return MEKA_Battle_Data(type)->voices[kind * 4 + variant].get();
  }
  static bool Playing(SoundBuffer* b) {
    // False for an empty slot as well as for a silent one. A test that must tell the two apart
    // checks the slot itself.
    return b && (host::VoiceGetStatus(b->Buffer()) & host::VOICE_PLAYING) != 0;
  }
  // A mecha of model 1 with its usual voices.
  void LoadModel1() {
    Write(
        "Dat\\BatVoice\\Meka01.dat",
        Table(
            {{0, "atk.wav"}, {4 * 4 + 1, "small.wav"}, {5 * 4, "big.wav"}, {9 * 4 + 3, "ko.wav"}}));
    // Selector 1 makes the set load its waves; with selector 0 the slots would stay empty. The
    // four voices have priorities 2, 6, 8 and 9, which gives the interruption tests both weaker
    // and stronger kinds to choose from.
    ASSERT_EQ(BatVoice_Acquire(1, 1), 1);
    state_.mecha_type = 1;
  }
  WazaState state_{};
  TaskRecord task_{};
};

TEST_F(VoiceTest, KindsHaveTheirPriorities) {
  const int32_t expected[12] = {2, 4, 4, 7, 6, 8, 5, 9, 9, 9, 5, 5};
  for (int32_t kind = 0; kind < 12; ++kind) EXPECT_EQ(BatVoice_Priority(kind), expected[kind]);
  EXPECT_EQ(BatVoice_Priority(-1), -1);
  EXPECT_EQ(BatVoice_Priority(12), -1);
}

TEST_F(VoiceTest, TheVolumeMapsPercentToHundredthsOfADecibel) {
  // Each percent below 100 takes off 20 hundredths of a decibel: 50 gives (50 - 100) * 20 = -1000
  // and 1 gives -99 * 20 = -1980. Volume 0 stays on the same line at -2000.
  const struct { int32_t volume, level; } cases[] = {{100, 0}, {1, -1980}, {50, -1000}, {0, -2000}};
  for (const auto& c : cases) EXPECT_EQ(BatVoice_Volume_Level(c.volume), c.level) << c.volume;
}

TEST_F(VoiceTest, TheTableIsExactly48RecordsKeptByteForByte) {
  Bytes b = Table({{0, "a.wav"}, {47, "z.wav"}});
  // Records are 32 bytes, so byte 40 is the ninth byte of record 1. Its first byte is still zero,
  // so the name reads as empty although the stray byte survives the round trip.
  b[40] = 0x77;                                    // after record 1's terminator: meaningless, kept
  std::fill(b.begin() + 64, b.begin() + 96, 'q');  // record 2 without a terminator
  BatVoiceTable t;
  ASSERT_TRUE(DecodeBatVoiceTable(b.data(), b.size(), &t));
  EXPECT_EQ(EncodeBatVoiceTable(t), b);
  EXPECT_EQ(BatVoice_Record_Name(t, 0), "a.wav");
  EXPECT_EQ(BatVoice_Record_Name(t, 1), "");
  // A record without a terminator gives at most 31 characters, so the last of its 32 bytes never
  // becomes part of the name.
  EXPECT_EQ(BatVoice_Record_Name(t, 2), std::string(31, 'q'));
  EXPECT_EQ(BatVoice_Record_Name(t, 47), "z.wav");
  EXPECT_EQ(BatVoice_Record_Name(t, 48), "");
  // 48 records of 32 bytes make 1536. An empty file, one a byte short and one a byte long are all
  // refused.
  for (size_t size : {0u, 1535u, 1537u}) {
    Bytes other(size, 0);
    EXPECT_FALSE(DecodeBatVoiceTable(other.data(), other.size(), &t)) << size;
  }
}

TEST_F(VoiceTest, EachNamedVoiceLoadsAndNamesLeadNowhereOutsideTheVoiceFolder) {
  // These two waves exist where "..\..\outside.wav" and "..\outside.wav" lead from the voice
  // folder. Without them the names would fail simply because no file was there, and the test would
  // prove nothing about the names.
  WriteWave("outside.wav", 100);
  WriteWave("Se\\outside.wav", 100);
  // 27 letters and ".wav" fill the 31 bytes; the 32nd byte is cut off.
  const std::string long_name = std::string(27, 'l') + ".wav";
  WriteWave("Se\\Voice\\" + long_name, 100);
  std::map<int32_t, std::string> names = {{0, "atk.wav"},
                                          {1, "missing.wav"},
                                          {2, "..\\outside.wav"},
                                          {3, "..\\..\\outside.wav"},
                                          {4, "C:outside.wav"},
                                          {5, "sub/../atk.wav"},
                                          {6, ".."},
                                          {7, long_name + "X"}};
  Write("Dat\\BatVoice\\Meka02.dat", Table(names));
  ASSERT_EQ(BatVoice_Acquire(2, 1), 1);
  ASSERT_NE(Slot(2, 0, 0), nullptr);
  EXPECT_NE(Slot(2, 0, 0)->Buffer(), nullptr);
  EXPECT_NE(Slot(2, 1, 3)->Buffer(), nullptr);  // the long name
  // Record n belongs to kind n / 4, variant n % 4, so record 5 is kind 1, variant 1. Record 5 also
  // names a path that would end at the existing "atk.wav", and is still taken as missing.
  for (int32_t n = 1; n <= 6; ++n) {
    // Taken as missing: a slot with no sound, and a trace naming it.
    ASSERT_NE(Slot(2, n / 4, n % 4), nullptr) << n;
    EXPECT_EQ(Slot(2, n / 4, n % 4)->Buffer(), nullptr) << names[n];
    const std::vector<std::string> traces = Traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), names[n] + kNotFound), 1) << names[n];
  }
  EXPECT_EQ(Slot(2, 2, 0), nullptr);  // an empty record
}

TEST_F(VoiceTest, AMissingTableLeavesTheSetEmptyWithTheReferenceTaken) {
  // A failed acquire still counts, so each acquire needs its release whatever it returned. The
  // count stops at 0, and a release too many cannot push it below.
  EXPECT_EQ(BatVoice_Acquire(5, 1), 0);
  EXPECT_EQ(MEKA_Battle_Data(5)->voice_refs, 1);
  for (int32_t n = 0; n < 48; ++n) EXPECT_EQ(MEKA_Battle_Data(5)->voices[n], nullptr);
  BatVoice_Release(5);
  EXPECT_EQ(MEKA_Battle_Data(5)->voice_refs, 0);
  BatVoice_Release(5);  // without an acquire: nothing
  EXPECT_EQ(MEKA_Battle_Data(5)->voice_refs, 0);
}

TEST_F(VoiceTest, OnlyTheFirstReferenceLoadsWhateverTheLaterSelectors) {
  Write("Dat\\BatVoice\\Meka06.dat", Table({{0, "atk.wav"}}));
  // Selector 0 takes the first reference without loading a wave, and the second acquire only
  // raises the count to 2. The selector matters again once both references are gone, as the third
  // acquire shows.
  ASSERT_EQ(BatVoice_Acquire(6, 0), 1);
  ASSERT_EQ(BatVoice_Acquire(6, 1), 1);
  EXPECT_EQ(Slot(6, 0, 0), nullptr);
  BatVoice_Release(6);
  EXPECT_EQ(Slot(6, 0, 0), nullptr);
  BatVoice_Release(6);
  ASSERT_EQ(BatVoice_Acquire(6, 1), 1);
  EXPECT_NE(Slot(6, 0, 0), nullptr);
  BatVoice_Release(6);
  EXPECT_EQ(Slot(6, 0, 0), nullptr);
}

TEST_F(VoiceTest, ModelThreeHasTwoSetsUnderAStemOfItsOwn) {
  auto ends = [](const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends(BatVoice_Table_Path(3, 1), "Dat\\BatVoice\\Voice03.dat"));
  EXPECT_TRUE(ends(BatVoice_Table_Path(3, 2), "Dat\\BatVoice\\Voice032.dat"));
  EXPECT_TRUE(ends(BatVoice_Table_Path(3, 7), "Dat\\BatVoice\\Voice032.dat"));
  EXPECT_TRUE(ends(BatVoice_Table_Path(4, 2), "Dat\\BatVoice\\Meka04.dat"));
  // The fixture gives file stems to models 0 to 9 alone, so model 40 has nothing to build a path
  // from.
  EXPECT_EQ(BatVoice_Table_Path(40, 1), "");  // no stem
}

TEST_F(VoiceTest, AVoiceInterruptsOnlyOneOfNoHigherPriority) {
  LoadModel1();
  BatVoice_Play(&task_, VOICE_DAMAGE_LARGE, 0);
  ASSERT_TRUE(Playing(Slot(1, 5, 0)));
  // Kind 4 (priority 6) under kind 5 (priority 8): dropped.
  BatVoice_Play(&task_, VOICE_DAMAGE_SMALL, 1);
  EXPECT_FALSE(Playing(Slot(1, 4, 1)));
  EXPECT_TRUE(Playing(Slot(1, 5, 0)));
  EXPECT_EQ(state_.last_voice_kind, 5);
  EXPECT_EQ(state_.last_voice_variant, 0);
  // Kind 9 (priority 9) stops it.
  BatVoice_Play(&task_, VOICE_KO, 3);
  EXPECT_FALSE(Playing(Slot(1, 5, 0)));
  EXPECT_TRUE(Playing(Slot(1, 9, 3)));
  EXPECT_EQ(state_.last_voice_kind, 9);
  // The same kind starts again from the beginning.
  host::headless::MixAudio(2000);
  uint32_t position = 0;
  ASSERT_TRUE(host::VoiceGetPosition(Slot(1, 9, 3)->Buffer(), &position));
  EXPECT_GT(position, 0u);
  // Kind 9 meets itself here: equal priority is enough to interrupt, and the position going back
  // to 0 shows a restart rather than a voice left running.
  BatVoice_Play(&task_, VOICE_KO, 3);
  ASSERT_TRUE(host::VoiceGetPosition(Slot(1, 9, 3)->Buffer(), &position));
  EXPECT_EQ(position, 0u);
  EXPECT_TRUE(Playing(Slot(1, 9, 3)));
  // Once it has played out, any kind may speak.
  host::headless::MixAudio(44100);
  // The state still records kind 9, and the attack voice has only priority 2. It gets through
  // because the rule protects a voice just while its buffer plays.
  BatVoice_Play(&task_, VOICE_ATTACK, 0);
  EXPECT_TRUE(Playing(Slot(1, 0, 0)));
  EXPECT_EQ(state_.last_voice_kind, 0);
}

TEST_F(VoiceTest, AnyVariantIsDrawnAmongTheLoadedOnesAMissingWaveIncluded) {
  // Kind 6 has variants 0 and 2; the wave of 2 is missing.
  Write("Dat\\BatVoice\\Meka01.dat", Table({{6 * 4, "v0.wav"}, {6 * 4 + 2, "gone.wav"}}));
  ASSERT_EQ(BatVoice_Acquire(1, 1), 1);
  state_.mecha_type = 1;
  int32_t seen[3] = {0, 0, 0};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Seeding twice with the same value lets the test look at the number first: `r` is the very
    // number `BatVoice_Play` will draw.
    GameSrand(seed);
    const int32_t r = GameRand();
    GameSrand(seed);
    state_.last_voice_kind = -1;
    BatVoice_Play(&task_, VOICE_GET_UP, -1);
    // The draw picks from the list of loaded variants {0, 2}, not from all four: an even `r` gives
    // entry 0 (variant 0), an odd one entry 1 (variant 2). Variant 2 has a slot but no sound, and
    // is still drawn and recorded.
    const int32_t expected = r % 2 == 0 ? 0 : 2;
    EXPECT_EQ(state_.last_voice_kind, 6) << seed;
    EXPECT_EQ(state_.last_voice_variant, expected) << "seed " << seed << " r " << r;
    ++seen[expected];
    Slot(1, 6, 0)->Stop();
  }
  // The seeds must have reached both variants, or the loop would have checked only one side of the
  // draw.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[2], 0);
  // A kind without any loaded variant says nothing.
  state_.last_voice_kind = -1;
  BatVoice_Play(&task_, VOICE_TAUNT, -1);
  EXPECT_EQ(state_.last_voice_kind, -1);
  BatVoice_Play(&task_, VOICE_GET_UP, 1);  // a named variant that is not there
  EXPECT_EQ(state_.last_voice_kind, -1);
}

TEST_F(VoiceTest, WithTheSwitchOffTheVoiceIsRecordedButNotPlayed) {
  LoadModel1();
  BatVoiceHooks.voices_on = [] { return 0; };
  BatVoice_Play(&task_, VOICE_DAMAGE_LARGE, 0);
  // Kind 5 is now on record with priority 8 although it made no sound. The attack voice below,
  // with priority 2, therefore shows that the record alone blocks nothing.
  EXPECT_EQ(state_.last_voice_kind, 5);
  EXPECT_FALSE(Playing(Slot(1, 5, 0)));
  BatVoiceHooks.voices_on = [] { return 1; };
  BatVoice_Play(&task_, VOICE_ATTACK, 0);  // nothing plays, so nothing holds it back
  EXPECT_TRUE(Playing(Slot(1, 0, 0)));
}

TEST_F(VoiceTest, EveryCallDrawsOneNumberWhateverItDoes) {
  LoadModel1();
  GameSrand(99);
  GameRand();
  // The generator's state after exactly one draw from seed 99. Each case starts from the same seed
  // and must end here; a call that drew nothing or drew twice would end elsewhere, and later
  // battle draws would then depend on the voice settings.
  const uint32_t after_one = GameRandState();
  const struct {
    const char* name;
    uint8_t kind;
    int32_t volume;
    TaskRecord* object;
    int32_t voice_kind;
  } cases[] = {
      {"a voice played", BKIND_STORY, 100, &task_, VOICE_ATTACK},
      {"a scripted battle", BKIND_SCRIPT, 100, &task_, VOICE_ATTACK},
      {"the volume below 1", BKIND_STORY, 0, &task_, VOICE_ATTACK},
      {"no object", BKIND_STORY, 100, nullptr, VOICE_ATTACK},
      {"a kind out of range", BKIND_STORY, 100, &task_, 12},
  };
  for (const auto& c : cases) {
    BattleKind = c.kind;
    BatVoiceVolume = c.volume;
    state_.last_voice_kind = -1;
    GameSrand(99);
    BatVoice_Play(c.object, c.voice_kind, 0);
    EXPECT_EQ(GameRandState(), after_one) << c.name;
    // Only the first case may record a voice, kind 0; the pointers are compared because `c` refers
    // to the array's own element. The others must leave the -1 set before the call.
    EXPECT_EQ(state_.last_voice_kind, c.name == cases[0].name ? 0 : -1) << c.name;
  }
}

TEST_F(VoiceTest, TheVoiceSpeaksAtTheBattleVolumeAndThePreviewSkipsTheTests) {
  LoadModel1();
  BatVoiceVolume = 50;
  BatVoice_Play(&task_, VOICE_ATTACK, 0);
  // Starts at a value no volume from 0 to 100 maps to, so the check cannot pass on a result that
  // was never written.
  int32_t volume = 1;
  ASSERT_TRUE(host::VoiceGetVolume(Slot(1, 0, 0)->Buffer(), &volume));
  EXPECT_EQ(volume, -1000);
  Slot(1, 0, 0)->Stop();
  // A scripted battle and the switch turned off would each keep `BatVoice_Play` silent; the
  // preview must sound in spite of both.
  BattleKind = BKIND_SCRIPT;
  BatVoiceHooks.voices_on = [] { return 0; };
  BatVoice_Preview(1, VOICE_KO, 3);
  EXPECT_TRUE(Playing(Slot(1, 9, 3)));
  // Variant 4 of kind 9 would compute record 40, which is variant 0 of kind 10. The variant has to
  // be checked by itself, since the record number would still lie inside the table.
  BatVoice_Preview(1, VOICE_KO, 4);  // outside the set: nothing
  BatVoice_Preview(77, VOICE_KO, 3);
}

TEST_F(VoiceTest, TheLastReleaseClosesEveryVoice) {
  LoadModel1();
  // Counted with the four voices of model 1 already open. The second acquire adds a reference but
  // no buffers, so the last release must bring the count down by exactly 4, the voice still
  // playing included.
  const size_t live = host::headless::LiveVoices().size();
  ASSERT_EQ(BatVoice_Acquire(1, 1), 1);
  BatVoice_Play(&task_, VOICE_KO, 3);
  BatVoice_Release(1);
  EXPECT_TRUE(Playing(Slot(1, 9, 3)));
  BatVoice_Release(1);
  EXPECT_EQ(Slot(1, 9, 3), nullptr);
  EXPECT_EQ(host::headless::LiveVoices().size(), live - 4);
}

}  // namespace
