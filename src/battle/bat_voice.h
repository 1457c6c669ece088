// Battle voices: per model 12 event kinds of up to 4 variants, named in a
// table file and played one at a time per mecha, a new line interrupting
// the one still playing only when its kind has at least the same priority.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TaskRecord;

enum VoiceKind : int32_t {
  VOICE_ATTACK,
  VOICE_EVADE,
  VOICE_INTERCEPT,
  VOICE_SUPER,
  VOICE_DAMAGE_SMALL,
  VOICE_DAMAGE_LARGE,
  VOICE_GET_UP,
  VOICE_BATTLE_START,
  VOICE_VICTORY,
  VOICE_KO,
  VOICE_TAUNT,
  VOICE_OTHER,
};

// The priority of a kind, or -1 outside 0-11.
int32_t BatVoice_Priority(int32_t kind);

// "Dat\BatVoice\%s.dat": 48 records of 32 bytes (kind x 4 + variant), no
// header. A record holds the file name of a wave under "Se\Voice\",
// terminated; a first byte 0 means no voice. Bytes after the terminator
// mean nothing and are kept as read.
constexpr int32_t BATVOICE_RECORD_SIZE = 32;
constexpr int32_t BATVOICE_RECORDS = 48;
constexpr int32_t BATVOICE_TABLE_SIZE = BATVOICE_RECORD_SIZE * BATVOICE_RECORDS;

struct BatVoiceTable {
  char names[BATVOICE_RECORDS][BATVOICE_RECORD_SIZE];
};
static_assert(sizeof(BatVoiceTable) == BATVOICE_TABLE_SIZE);

// False unless the bytes are exactly one table.
bool DecodeBatVoiceTable(const uint8_t* bytes, size_t size, BatVoiceTable* out);
std::vector<uint8_t> EncodeBatVoiceTable(const BatVoiceTable& table);
// The wave of record n as the loader takes it: cut at 31 bytes when the
// record has no terminator. Empty for no voice.
std::string BatVoice_Record_Name(const BatVoiceTable& table, int32_t n);

// The table of a model for a voice selector: model 3 has two sets under a
// stem of its own (selector 1, and any other selector with "2" appended);
// every other model uses its file stem. Empty without a stem.
std::string BatVoice_Table_Path(int32_t type, int32_t selector);

// The battle voice volume in percent; below 1 the battle is silent.
extern int32_t BatVoiceVolume;
// Hundredths of a decibel for a volume: 100 gives 0, 1 gives -1980.
int32_t BatVoice_Volume_Level(int32_t volume);

// The settings above the battle: the player's battle-voice switch. Without
// it voices are on.
struct BatVoiceHookTable {
  int32_t (*voices_on)();
};
extern BatVoiceHookTable BatVoiceHooks;

// Takes one reference to the model's voice set; the first loads it from
// the table of the selector (selector 0 leaves the set empty). 1, or 0 when
// the table cannot be read (the reference stays taken, the set empty).
int32_t BatVoice_Acquire(int32_t type, int32_t selector);
// Drops one reference; the last closes every voice of the set.
void BatVoice_Release(int32_t type);
// An object's voice of a kind (variant 0-3, or -1 for any loaded one): one
// random number is drawn first on every call, whatever follows.
void BatVoice_Play(TaskRecord* object, int32_t kind, int32_t variant);
// Plays one voice of a loaded set at once, without the battle's tests.
void BatVoice_Preview(int32_t type, int32_t kind, int32_t variant);
