/*
 * Plays sound effects in two ways. Numbered sounds live in a working copy of the static table:
 * SE_Load and SE_Release count the users of a row, whose one buffer is shared by its plays, and
 * SE_Play rewinds and starts that buffer. Group numbers are turned into their member rows before
 * the per-row functions run. Channels instead load a buffer of their own by file name and give it
 * back in SE_Ch_Stop or SE_Ch_Update. SE_Init has to run before other loads, because the static
 * counts of 1 come without a buffer.
 */
#include "stage/se.h"

#include <cstring>

#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"

namespace {

// The static data, rows 0-180 and the terminator. Load count 1 marks the
// rows loaded at start-up.
constexpr SoundEffectEntry kSeTableStart[SE_COUNT + 1] = {
    {"Menu_Open", 1, 0},   // 0
    {"Menu_Close", 1, 0},  // 1
    {"Menu_Sel", 1, 0},    // 2
    {"Factory", 0, 0},     // 3
    {"Warning", 0, 0},     // 4
    {"Beep", 1, 0},        // 5
    {"Stage", 1, 0},       // 6
    {"force_max", 1, 0},   // 7
    {"DeadBom", 1, 0},     // 8
    {"Ganbare", 0, 0},     // 9
    {"System01", 0, 0},    // 10
    {"System02", 0, 0},    // 11
    {"System03", 0, 0},    // 12
    {"System04", 0, 0},    // 13
    {"System05", 0, 0},    // 14
    {"System06", 0, 0},    // 15
    {"System07", 0, 0},    // 16
    {"System08", 0, 0},    // 17
    {"System09", 0, 0},    // 18
    {"Ganbare", 0, 0},     // 19
    {"Ganbare", 0, 0},     // 20
    {"Ganbare", 0, 0},     // 21
    {"Ganbare", 0, 0},     // 22
    {"Ganbare", 0, 0},     // 23
    {"Ganbare", 0, 0},     // 24
    {"Ganbare", 0, 0},     // 25
    {"Ganbare", 0, 0},     // 26
    {"Ganbare", 0, 0},     // 27
    {"Ganbare", 0, 0},     // 28
    {"Ganbare", 0, 0},     // 29
    {"Hit01", 0, 0},       // 30
    {"Hit02", 0, 0},       // 31
    {"Hit03", 0, 0},       // 32
    {"Hit04", 1, 0},       // 33
    {"Hit05", 1, 0},       // 34
    {"Hit06", 1, 0},       // 35
    {"Hit07", 1, 0},       // 36
    {"Hit08", 1, 0},       // 37
    {"Hit09", 1, 0},       // 38
    {"Ganbare", 0, 0},     // 39
    {"Landing", 0, 0},     // 40
    {"Down", 0, 0},        // 41
    {"Sp", 0, 0},          // 42
    {"Sousai1", 0, 0},     // 43
    {"Sousai2", 0, 0},     // 44
    {"bom01", 0, 0},       // 45
    {"bom02", 1, 0},       // 46
    {"bom03", 1, 0},       // 47
    {"bom04", 0, 0},       // 48
    {"bom05", 1, 0},       // 49
    {"bom06", 0, 0},       // 50
    {"bom07", 0, 0},       // 51
    {"bom08", 0, 0},       // 52
    {"bom09", 0, 0},       // 53
    {"Ganbare", 0, 0},     // 54
    {"Ganbare", 0, 0},     // 55
    {"Ganbare", 0, 0},     // 56
    {"Ganbare", 0, 0},     // 57
    {"Ganbare", 0, 0},     // 58
    {"Ganbare", 0, 0},     // 59
    {"Ganbare", 0, 0},     // 60
    {"kiru01", 0, 0},      // 61
    {"kiru02", 0, 0},      // 62
    {"kiru03", 0, 0},      // 63
    {"kiru04", 0, 0},      // 64
    {"kiru05", 0, 0},      // 65
    {"ninja2", 0, 0},      // 66
    {"syuriken", 0, 0},    // 67
    {"Down02", 0, 0},      // 68
    {"Down03", 0, 0},      // 69
    {"Down04", 0, 0},      // 70
    {"field01", 0, 0},     // 71
    {"field02", 0, 0},     // 72
    {"field03", 0, 0},     // 73
    {"field04", 0, 0},     // 74
    {"field05", 0, 0},     // 75
    {"field06", 0, 0},     // 76
    {"field07", 1, 0},     // 77
    {"field08", 0, 0},     // 78
    {"Ganbare", 0, 0},     // 79
    {"Ganbare", 0, 0},     // 80
    {"elec01", 1, 0},      // 81
    {"elec02", 0, 0},      // 82
    {"elec03", 0, 0},      // 83
    {"elec04", 0, 0},      // 84
    {"elec05", 1, 0},      // 85
    {"elec06", 0, 0},      // 86
    {"elec07", 0, 0},      // 87
    {"Ganbare", 0, 0},     // 88
    {"Ganbare", 0, 0},     // 89
    {"Ganbare", 0, 0},     // 90
    {"tama01", 0, 0},      // 91
    {"tama02", 0, 0},      // 92
    {"tama03", 0, 0},      // 93
    {"tama04", 0, 0},      // 94
    {"tama05", 0, 0},      // 95
    {"pistol", 0, 0},      // 96
    {"tama06", 0, 0},      // 97
    {"tama07", 0, 0},      // 98
    {"tama08", 0, 0},      // 99
    {"Ganbare", 0, 0},     // 100
    {"vulcan01", 0, 0},    // 101
    {"vulcan02", 0, 0},    // 102
    {"vulcan03", 0, 0},    // 103
    {"vulcan04", 0, 0},    // 104
    {"vulcan05", 0, 0},    // 105
    {"vulcanG01", 0, 0},   // 106
    {"vulcanG02", 0, 0},   // 107
    {"vulcanG03", 0, 0},   // 108
    {"vulcanG04", 0, 0},   // 109
    {"Ganbare", 0, 0},     // 110
    {"beam01", 0, 0},      // 111
    {"beam02", 0, 0},      // 112
    {"beam03", 0, 0},      // 113
    {"beam04", 0, 0},      // 114
    {"Ganbare", 0, 0},     // 115
    {"Ganbare", 0, 0},     // 116
    {"Ganbare", 0, 0},     // 117
    {"Ganbare", 0, 0},     // 118
    {"Ganbare", 0, 0},     // 119
    {"musi", 0, 0},        // 120
    {"dash01", 0, 0},      // 121
    {"dash02", 0, 0},      // 122
    {"dash03", 0, 0},      // 123
    {"dash04", 0, 0},      // 124
    {"drill1", 0, 0},      // 125
    {"drill2", 0, 0},      // 126
    {"Ganbare", 0, 0},     // 127
    {"Ganbare", 0, 0},     // 128
    {"Ganbare", 0, 0},     // 129
    {"Ganbare", 0, 0},     // 130
    {"attack01", 0, 0},    // 131
    {"attack02", 0, 0},    // 132
    {"attack03", 0, 0},    // 133
    {"attack04", 0, 0},    // 134
    {"attack05", 0, 0},    // 135
    {"attack06", 0, 0},    // 136
    {"attack07", 0, 0},    // 137
    {"attack08", 0, 0},    // 138
    {"pikiiin", 0, 0},     // 139
    {"Ganbare", 0, 0},     // 140
    {"se01", 0, 0},        // 141
    {"se02", 0, 0},        // 142
    {"grass", 1, 0},       // 143
    {"water1", 1, 0},      // 144
    {"water2", 1, 0},      // 145
    {"kin1", 1, 0},        // 146
    {"kin2", 1, 0},        // 147
    {"kin3", 1, 0},        // 148
    {"Ganbare", 1, 0},     // 149
    {"kati", 0, 0},        // 150
    {"biyon1", 0, 0},      // 151
    {"biyon2", 0, 0},      // 152
    {"fall1", 0, 0},       // 153
    {"fall2", 0, 0},       // 154
    {"muti1", 0, 0},       // 155
    {"muti2", 0, 0},       // 156
    {"Catapira", 0, 0},    // 157
    {"muti3", 0, 0},       // 158
    {"muti4", 0, 0},       // 159
    {"muti5", 0, 0},       // 160
    {"fire1", 0, 0},       // 161
    {"fire2", 0, 0},       // 162
    {"fire3", 0, 0},       // 163
    {"fire4", 0, 0},       // 164
    {"Ganbare", 0, 0},     // 165
    {"Ganbare", 0, 0},     // 166
    {"Ganbare", 0, 0},     // 167
    {"Ganbare", 0, 0},     // 168
    {"Ganbare", 0, 0},     // 169
    {"Ganbare", 0, 0},     // 170
    {"meka01", 0, 0},      // 171
    {"meka02", 0, 0},      // 172
    {"meka03", 0, 0},      // 173
    {"meka04", 0, 0},      // 174
    {"meka05", 0, 0},      // 175
    {"meka06", 0, 0},      // 176
    {"meka07", 0, 0},      // 177
    {"gatya", 0, 0},       // 178
    {"renSp", 0, 0},       // 179
    {"gatya2", 0, 0},      // 180
    {"", 0, 0},
};

// The working copy, whose counts change at run time; kSeTableStart stays as it is and serves to
// reset it.
SoundEffectEntry g_table[SE_COUNT + 1];
bool g_table_ready = false;
// Row 181 is the terminator: numbers up to it are kept harmless.
SoundBufferHandle* g_buffers[SE_COUNT + 1] = {};
// A channel owns its buffer apart from g_buffers, so stopping it does not touch a table sound made
// from the same file.
SeChannel g_channels[SE_CHANNEL_COUNT] = {};
int32_t g_volume = 100;
int32_t g_stream_volume = 100;

// "%sが、見つかりません。"
constexpr const char kNotFoundTrace[] =
    "%s\x82\xaa\x81\x41\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// "SEがない(%s)"
constexpr const char kNoSeNotice[] = "SE\x82\xaa\x82\xc8\x82\xa2(%s)";
// "ＳＥロードしてないのに消そうとした。"
constexpr const char kNotLoadedNotice[] =
    "\x82r\x82\x64\x83\x8d\x81[\x83h\x82\xb5\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc9\x8f\xc1\x82"
    "\xbb\x82\xa4\x82\xc6\x82\xb5\x82\xbd\x81\x42";

// Playing `number` means playing one of the `count` rows from `first` on: 39 stands for rows
// 34-38, 110 for 106-109 and 149 for 146-148.
struct SeGroup {
  int32_t number, first, count;
};
constexpr SeGroup kGroups[3] = {{39, 34, 5}, {110, 106, 4}, {149, 146, 3}};

const SeGroup* FindGroup(int32_t n) {
  for (const SeGroup& g : kGroups) {
    if (g.number == n) return &g;
  }
  return nullptr;
}

// The copy is made on first use, so a row can be read even before SE_Init. Such a row still has
// its static load count, not a count of real users.
SoundEffectEntry* Table() {
  if (!g_table_ready) {
    std::memcpy(g_table, kSeTableStart, sizeof g_table);
    g_table_ready = true;
  }
  return g_table;
}

// Numbers come from data files: anything outside the table is refused.
bool ValidRow(int32_t n) {
  return n >= 0 && n < SE_COUNT;
}

SoundBufferHandle* LoadSe(const char* name) {
  std::string path = MakePath("SE\\%s.wav", name);
  return LoadSoundBuffer(path.c_str());
}

}  // namespace

// The division comes out even: 50 gives 4500000 / 500 - 10000 = -1000, and 100 gives 0, full
// volume. Volume 0 needs its own case because the formula would give -2000, which is still
// audible.
int32_t SE_Volume_To_Level(int32_t volume) {
  if (volume == 0) return -10000;
  return (volume * 10000 + 4000000) / 500 - 10000;
}

// Turns the static load counts into real loads. Row 149 is a group number marked resident: its own
// count ends at 0, while rows 146-148, already loaded by then, go from 1 to 2.
int32_t SE_Init() {
  SoundEffectEntry* table = Table();
  for (int32_t n = 0; n < SE_COUNT; ++n) {
    if (table[n].load_count == 0) continue;
    // The count must be 0 before SE_Load, since SE_Load_One reads the file only on the step from 0
    // to 1. Left at 1 it would become 2 and the row would stay silent.
    table[n].load_count = 0;
    table[n].loop_users = 0;
    SE_Load(n);
  }
  for (SeChannel& c : g_channels) c = SeChannel{};
  return 1;
}

void SE_Release_All() {
  // The battle-side stream has no sound of its own, so there is nothing to
  // stop for it.
  for (SoundBufferHandle*& b : g_buffers) {
    // Releases whatever the load counts say, so users that still hold a count lose their sound
    // here.
    ReleaseSoundBuffer(b);
    b = nullptr;
  }
  for (SeChannel& c : g_channels) {
    ReleaseSoundBuffer(c.buffer);
    c = SeChannel{};
  }
  // Back to the static data, so that a later start-up starts as the first.
  std::memcpy(g_table, kSeTableStart, sizeof g_table);
  g_table_ready = true;
  g_volume = 100;
  g_stream_volume = 100;
}

// Returns 1 for any valid number, even when a file was not found; that shows only in the notice of
// SE_Load_One and in SE_Play_One returning 0.
int32_t SE_Load(int32_t n) {
  if (!ValidRow(n)) return 0;
  if (const SeGroup* g = FindGroup(n)) {
    for (int32_t i = 0; i < g->count; ++i) SE_Load_One(g->first + i);
  } else {
    SE_Load_One(n);
  }
  return 1;
}

// Adds one user to a single row without looking at groups, so a group number given here would load
// its own row.
void SE_Load_One(int32_t n) {
  if (!ValidRow(n)) return;
  SoundEffectEntry& row = Table()[n];
  // Only the first user loads. The count rises even if the load then fails, which keeps later
  // releases balanced, but a second SE_Load does not try the file again until the count has been
  // back to 0.
  if (++row.load_count != 1 || g_buffers[n]) return;
  g_buffers[n] = LoadSe(row.name);
  if (!g_buffers[n]) {
    DebugTrace(kNotFoundTrace, row.name);
    NoticeBox(kNoSeNotice, row.name);
  }
}

// Mirrors SE_Load: a group number takes one user from each member row, so a load and a release
// with the same number cancel out.
int32_t SE_Release(int32_t n) {
  if (!ValidRow(n)) return 0;
  if (const SeGroup* g = FindGroup(n)) {
    for (int32_t i = 0; i < g->count; ++i) SE_Release_One(g->first + i);
  } else {
    SE_Release_One(n);
  }
  return 1;
}

void SE_Release_One(int32_t n) {
  if (!ValidRow(n)) return;
  SoundEffectEntry& row = Table()[n];
  // A release without a load is reported and dropped. A negative count would make a later load
  // miss the step to 1 and leave the row without a buffer.
  if (row.load_count <= 0) {
    NoticeBox("%s", kNotLoadedNotice);
    return;
  }
  // With two users the first release only lowers the count to 1; the second brings it to 0 and
  // frees the buffer.
  if (--row.load_count == 0) {
    ReleaseSoundBuffer(g_buffers[n]);
    g_buffers[n] = nullptr;
  }
}

// For group 39 a remainder of 0-4 picks row 34-38. A group play is a single shot: `loop` is not
// passed on, because a looping variant could not be found again from the group number.
int32_t SE_Play(int32_t n, int32_t loop) {
  if (!ValidRow(n)) return 0;
  // The variant is drawn whatever the volume, so replays stay in step.
  if (const SeGroup* g = FindGroup(n)) return SE_Play_One(g->first + GameRand() % g->count, 0);
  return SE_Play_One(n, loop);
}

int32_t SE_Play_One(int32_t n, int32_t loop) {
  if (!ValidRow(n) || !g_buffers[n]) return 0;
  // Muted counts as success, so the caller sees no error, but nothing starts and no loop user is
  // added.
  if (g_volume == 0) return 1;
  SoundEffectEntry& row = Table()[n];
  SoundBufferHandle* b = g_buffers[n];
  SetSoundBufferVolume(b, SE_Volume_To_Level(g_volume));
  // The row has one buffer, so a new play restarts a sound that is still running instead of
  // overlapping it.
  SetSoundBufferPosition(b, 0);
  if (loop) {
    ++row.loop_users;
    PlaySoundBuffer(b, 1);
  } else {
    // While someone loops this sound, a single shot must also start it looping; passing 0 would
    // let the shared buffer run out under the loop's user.
    PlaySoundBuffer(b, row.loop_users > 0 ? 1 : 0);
  }
  return 1;
}

// Returns 0 only for a bad number or a row without a buffer. A sound kept alive for its loop users
// still returns 1.
int32_t SE_Stop(int32_t n, int32_t mode) {
  if (!ValidRow(n) || !g_buffers[n]) return 0;
  SoundEffectEntry& row = Table()[n];
  if (mode == 0) {
    if (row.loop_users > 0) return 1;
  } else if (mode == 1) {
    // With two loop users the first call leaves one and the sound runs on; the second reaches 0
    // and falls through to the stop.
    if (row.loop_users > 0) --row.loop_users;
    if (row.loop_users > 0) return 1;
  }
  StopSoundBuffer(g_buffers[n]);
  // Modes other than 0 and 1 get here with loop users left, so the count is cleared to match the
  // stopped buffer.
  row.loop_users = 0;
  return 1;
}

int32_t SE_Is_Playing(int32_t n) {
  if (!ValidRow(n)) return 0;
  return IsSoundBufferPlaying(g_buffers[n]);
}

// Changes the loaded table buffers at once, running loops included. Rows loaded later get the
// level when SE_Play_One starts them.
int32_t SE_Set_Volume(int32_t volume) {
  g_volume = volume;
  int32_t level = SE_Volume_To_Level(volume);
  for (int32_t n = 0; n < SE_COUNT; ++n) {
    if (g_buffers[n]) SetSoundBufferVolume(g_buffers[n], level);
  }
  return 1;
}

int32_t SE_Set_Stream_Volume(int32_t volume) {
  // The volume is kept as given, not as a level, so SE_Get_Stream_Volume returns the caller's own
  // number.
  g_stream_volume = volume;
  SetSoundStreamVolume(SE_Volume_To_Level(volume));
  return 1;
}

// Returns 0 for a null name, a bad channel or a busy one. At volume 0 it returns 1 without taking
// the channel.
int32_t SE_Ch_Play(int32_t channel, const char* name, int32_t loop) {
  if (!name || channel < 0 || channel >= SE_CHANNEL_COUNT) return 0;
  SeChannel& c = g_channels[channel];
  // A running sound is not cut off: the channel has to be freed by SE_Ch_Stop or SE_Ch_Update
  // first.
  if (c.in_use) return 0;
  if (g_volume == 0) return 1;
  c.in_use = 1;
  c.loop = loop;
  ReleaseSoundBuffer(c.buffer);
  c.buffer = LoadSe(name);
  SetSoundBufferVolume(c.buffer, SE_Volume_To_Level(g_volume));
  SetSoundBufferPosition(c.buffer, 0);
  PlaySoundBuffer(c.buffer, loop ? 1 : 0);
  return 1;
}

// A number outside the range other than -1 matches no channel and does nothing.
void SE_Ch_Stop(int32_t channel) {
  for (int32_t i = 0; i < SE_CHANNEL_COUNT; ++i) {
    if (channel != -1 && channel != i) continue;
    SeChannel& c = g_channels[i];
    if (!c.in_use) continue;
    ReleaseSoundBuffer(c.buffer);
    c = SeChannel{};
  }
}

// Has to be called regularly, because a single shot that has ended keeps its channel busy until
// this frees it. Looping sounds are still playing here and so stay until SE_Ch_Stop.
void SE_Ch_Update() {
  for (SeChannel& c : g_channels) {
    if (!c.in_use || IsSoundBufferPlaying(c.buffer)) continue;
    ReleaseSoundBuffer(c.buffer);
    c = SeChannel{};
  }
}

// Unlike ValidRow this also accepts 181, so a reader can walk the rows up to the empty name that
// ends them.
const SoundEffectEntry* SE_Entry(int32_t n) {
  return n >= 0 && n <= SE_COUNT ? &Table()[n] : nullptr;
}

SoundBufferHandle* SE_Buffer(int32_t n) {
  return n >= 0 && n <= SE_COUNT ? g_buffers[n] : nullptr;
}

const SeChannel* SE_Channel(int32_t channel) {
  return channel >= 0 && channel < SE_CHANNEL_COUNT ? &g_channels[channel] : nullptr;
}

int32_t SE_Get_Volume() {
  return g_volume;
}
int32_t SE_Get_Stream_Volume() {
  return g_stream_volume;
}
