/*
 * Loads, counts and plays the battle voices of each model. BatVoice_Acquire reads the table file
 * and fills the model's voice array on the first reference, and BatVoice_Release closes it with
 * the last. BatVoice_Play picks a variant and weighs its priority against the voice last recorded
 * in the object's technique state. The voice array belongs to the model, while the record of the
 * last voice belongs to the object, so objects of one model share the same buffers.
 */
#include "battle/bat_voice.h"

#include <cstring>

#include "battle/battle_script.h"
#include "battle/data_file.h"
#include "battle/meka.h"
#include "host/audio.h"
#include "platform/shell/path_sjis.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/task.h"

int32_t BatVoiceVolume = 100;
BatVoiceHookTable BatVoiceHooks = {};

namespace {

constexpr int32_t kPriorities[VOICE_KINDS] = {2, 4, 4, 7, 6, 8, 5, 9, 9, 9, 5, 5};
// Model 3 keeps its two voice sets under a stem apart from its file stem.
constexpr int32_t kTwoSetModel = 3;
constexpr char kTwoSetStem[] = "Voice03";

SoundBuffer* Slot(MekaBattleData* data, int32_t kind, int32_t variant) {
  if (!data || kind < 0 || kind >= VOICE_KINDS || variant < 0 || variant >= VOICE_VARIANTS) {
    return nullptr;
  }
  // The array has the order of the table records: kind 4, variant 2 is entry 18.
  return data->voices[kind * VOICE_VARIANTS + variant].get();
}

bool Sounding(SoundBuffer* buffer) {
  return buffer && (host::VoiceGetStatus(buffer->Buffer()) &
                    (host::VOICE_PLAYING | host::VOICE_LOOPING)) != 0;
}

// Volume, then from the start once.
void Start(SoundBuffer* buffer) {
  if (buffer->Buffer()) {
    host::VoiceSetVolume(buffer->Buffer(), BatVoice_Volume_Level(BatVoiceVolume));
  }
  buffer->Play();
}

void CloseSet(MekaBattleData* data) {
  for (auto& voice : data->voices) {
    if (voice) voice->Close();
    voice.reset();
  }
}

}  // namespace

int32_t BatVoice_Priority(int32_t kind) {
  return kind >= 0 && kind < VOICE_KINDS ? kPriorities[kind] : -1;
}

bool DecodeBatVoiceTable(const uint8_t* bytes, size_t size, BatVoiceTable* out) {
  if (!bytes || !out || size != static_cast<size_t>(BATVOICE_TABLE_SIZE)) return false;
  RecordReader reader(bytes, size);
  for (auto& name : out->names) reader.Bytes(name, sizeof name);
  return reader.ok();
}

std::vector<uint8_t> EncodeBatVoiceTable(const BatVoiceTable& table) {
  std::vector<uint8_t> out;
  RecordWriter writer(&out);
  for (const auto& name : table.names) writer.Bytes(name, sizeof name);
  return out;
}

std::string BatVoice_Record_Name(const BatVoiceTable& table, int32_t n) {
  if (n < 0 || n >= BATVOICE_RECORDS) return std::string();
  const char* name = table.names[n];
  // The search stops at 31 bytes, so a record without a terminator cannot run on into the next
  // one.
  return std::string(name, strnlen(name, BATVOICE_RECORD_SIZE - 1));
}

std::string BatVoice_Table_Path(int32_t type, int32_t selector) {
  if (type == kTwoSetModel) {
    return MakePath("Dat\\BatVoice\\%s%s.dat", kTwoSetStem, selector == 1 ? "" : "2");
  }
  const char* stem = MEKA_File_Stem(type);
  return stem ? MakePath("Dat\\BatVoice\\%s.dat", stem) : std::string();
}

int32_t BatVoice_Volume_Level(int32_t volume) {
  // Volume 50 gives (500000 + 4000000) / 500 - 10000 = -1000. The 64-bit product keeps a large
  // volume from overflowing before the division.
  return static_cast<int32_t>((int64_t{volume} * 10000 + 4000000) / 500 - 10000);
}

int32_t BatVoice_Acquire(int32_t type, int32_t selector) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  if (!data) return 0;
  // Only the first reference loads, whatever the later selectors are.
  if (++data->voice_refs > 1) return 1;
  if (selector == 0) return 1;
  const std::string path = BatVoice_Table_Path(type, selector);
  std::vector<uint8_t> bytes;
  BatVoiceTable table;
  // The reference was counted above, so a caller that gets 0 here still owes a BatVoice_Release.
  if (path.empty() || ReadDataFile(path, &bytes) != DATA_FILE_READ) return 0;
  if (!DecodeBatVoiceTable(bytes.data(), bytes.size(), &table)) {
    TraceDamagedDataFile(path);
    return 0;
  }
  for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) {
    const std::string name = BatVoice_Record_Name(table, n);
    if (name.empty()) continue;
    auto buffer = std::make_unique<SoundBuffer>();
    // A name from the table stands for one file of "Se\Voice": anything
    // else is not loaded, as a missing wave is not.
    if (!IsPlainFileName(name) || !buffer->LoadFile(MakePath("Se\\Voice\\%s", name.c_str()))) {
      // "%s が、見つかりません。"
      DebugTrace(
          "%s \x82\xaa\x81\x41\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42",
          name.c_str());
    }
    data->voices[n] = std::move(buffer);
  }
  return 1;
}

void BatVoice_Release(int32_t type) {
  MekaBattleData* data = MEKA_Battle_Data(type);
  // A release without its acquire changes nothing.
  if (!data || data->voice_refs <= 0 || --data->voice_refs > 0) return;
  CloseSet(data);
}

void BatVoice_Play(TaskRecord* object, int32_t kind, int32_t variant) {
  // Drawn before any test: the number of draws is part of a replay.
  const int32_t r = GameRand();
  if (BatVoiceVolume < 1 || BattleKind == BKIND_SCRIPT) return;
  WazaState* state = object ? object->technique : nullptr;
  if (!state || BatVoice_Priority(kind) < 0 || variant < -1 || variant >= VOICE_VARIANTS) return;
  MekaBattleData* data = MEKA_Battle_Data(state->mecha_type);
  if (!data) return;
  SoundBuffer* last = Slot(data, state->last_voice_kind, state->last_voice_variant);
  if (Sounding(last)) {
    // Equal priority interrupts. A small-damage voice (6) leaves a super voice (7) playing, while
    // a large-damage voice (8) cuts it off.
    if (BatVoice_Priority(kind) < BatVoice_Priority(state->last_voice_kind)) return;
    last->Stop();
  }
  if (variant < 0) {
    int32_t loaded[VOICE_VARIANTS];
    int32_t count = 0;
    // The filled variants are packed together so that the draw cannot land on an empty slot: with
    // variants 0 and 3 filled and r = 5, 5 % 2 = 1 picks variant 3.
    for (int32_t v = 0; v < VOICE_VARIANTS; ++v) {
      if (Slot(data, kind, v)) loaded[count++] = v;
    }
    if (count == 0) return;
    variant = loaded[r % count];
  }
  SoundBuffer* voice = Slot(data, kind, variant);
  if (!voice) return;
  // Recorded before the switch is asked, so the technique state comes out the same whether the
  // player has voices on or off.
  state->last_voice_kind = static_cast<int8_t>(kind);
  state->last_voice_variant = static_cast<int8_t>(variant);
  if (BatVoiceHooks.voices_on && !BatVoiceHooks.voices_on()) return;
  Start(voice);
}

void BatVoice_Preview(int32_t type, int32_t kind, int32_t variant) {
  SoundBuffer* voice = Slot(MEKA_Battle_Data(type), kind, variant);
  if (voice) Start(voice);
}
