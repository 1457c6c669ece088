/*
 * Holds the live settings block, fills it with defaults and converts it to and from a packed file
 * behind an 8-byte header. Loading sets the defaults first and decodes into a separate block; a
 * complete decode replaces the live block, which is clamped before its maps go to the virtual pad.
 * Saving encodes the live block and writes it atomically. The small getters near both ends read
 * the same global, so they reflect a loaded file or a reset without further calls.
 */
#include "adventure/records/system_data.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "adventure/records/packed_block.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/field_io.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"

SystemData gSystemData;

int32_t SystemDifficulty() {
  return gSystemData.difficulty;
}
int32_t SystemBattleVoices() {
  return gSystemData.battle_voices;
}
// Collapses the option to 0 or 1, so a stored 2 or -1 still counts as on; the voice switch above
// is passed on as stored.
int32_t SystemMapSeeThrough() {
  return gSystemData.battle_display ? 1 : 0;
}

namespace {

// Entries 17 to 19 hold 0xFFFF, the same value ClampSystemData puts in place of a key code it
// cannot accept.
constexpr uint16_t kKeyMapDefaults[20] = {0x50, 0x4F, 0x4B, 0x47,   0x48,   0x49,  0x4D,
                                          0x51, 0x2C, 0x2D, 0x2E,   0x4C,   0x1F,  0x20,
                                          0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
// Entries 8 to 16 are single-bit masks from 0x1 up to 0x100; the first eight have no bit set.
constexpr uint16_t kPadMapDefaults[20] = {0,    0,    0,     0,      0,      0,     0,
                                          0,    0x1,  0x2,   0x4,    0x8,    0x10,  0x20,
                                          0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF};

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kSchemeDefaults[SD_SCHEME_COLOURS] = {
    {160, 240, 240}, {240, 204, 0},   {128, 200, 240}, {40, 240, 128},  {240, 124, 104},
    {200, 152, 240}, {16, 240, 240},  {240, 240, 240}, {240, 240, 240}, {240, 240, 240},
    {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240}, {240, 240, 240},
    {240, 240, 240}, {240, 240, 240}};

// The table keeps 8-bit components while the block stores 16-bit packed colours, so each entry is
// converted here. Both the full defaults and the colour reset go through this.
void FillSchemeDefaults(SystemData* data) {
  for (int32_t i = 0; i < SD_SCHEME_COLOURS; ++i) {
    data->colour_scheme[i] =
        PackScreenColor(kSchemeDefaults[i].r, kSchemeDefaults[i].g, kSchemeDefaults[i].b);
  }
}

// The block's fields in file order; one walk serves the reader and the
// writer.
template <typename Io, typename Data>
void WalkSystemData(Io& io, Data* d) {
  // The calls must follow the struct's declaration order, reserved regions included, and add up to
  // SYSTEM_DATA_SIZE. A field left out or moved would shift everything after it in the file. Data
  // is const when writing and mutable when reading.
  io.U16s("key_map", d->key_map, 20);
  io.U16s("pad_map", d->pad_map, 20);
  io.Spare("reserved_80", d->reserved_80, sizeof d->reserved_80);
  for (auto& row : d->chapter_records) io.S32s("chapter_records", row, 8);
  for (auto& row : d->scene_records) io.S32s("scene_records", row, 8);
  io.Spare("reserved_13540", d->reserved_13540, sizeof d->reserved_13540);
  io.S32s("item_obtained", d->item_obtained, SD_ITEM_ROOM);
  io.S32s("item_active", d->item_active, SD_ITEM_ROOM);
  io.S32s("item_hint", d->item_hint, SD_ITEM_ROOM);
  for (auto& row : d->cg_seen) io.S32s("cg_seen", row, SD_CG_VISUALS);
  io.Spare("reserved_44104", d->reserved_44104, sizeof d->reserved_44104);
  io.S32s("scene_gallery", d->scene_gallery, SD_SCENE_GALLERY);
  io.Spare("reserved_50028", d->reserved_50028, sizeof d->reserved_50028);
  io.S32s("bgm_heard", d->bgm_heard, SD_BGM_TRACKS);
  io.S32s("voice_switches", d->voice_switches, SD_VOICE_SWITCHES);
  io.S32("screen_mode_option", d->screen_mode_option);
  io.S32("menu_at_right_edge", d->menu_at_right_edge);
  io.S32("battle_display", d->battle_display);
  io.S32("battle_voices", d->battle_voices);
  io.S32s("item_switches", d->item_switches, 4);
  io.S32("punctuation_pauses", d->punctuation_pauses);
  io.S32("help_balloons", d->help_balloons);
  io.U16s("colour_scheme", d->colour_scheme, SD_SCHEME_COLOURS);
  // The 17 two-byte colours end at offset 50358; these two bytes bring read_positions to its
  // 4-byte boundary at 50360.
  io.U16("reserved_50358", d->reserved_50358);
  io.S32s("read_positions", d->read_positions, SD_SCRIPTS * SD_LABELS);
  io.Spare("reserved_651704", d->reserved_651704, sizeof d->reserved_651704);
  io.S32("frame_skip_option", d->frame_skip_option);
  io.S32s("menu_choices", d->menu_choices, 4);
  io.S32("movie_quality", d->movie_quality);
  io.S32("middle_button", d->middle_button);
  io.S32("skip_read_only", d->skip_read_only);
  io.S32("text_speed", d->text_speed);
  io.S32("effect_speed", d->effect_speed);
  io.S32("backlog_size", d->backlog_size);
  io.S32("bgm_volume", d->bgm_volume);
  io.S32("voice_volume", d->voice_volume);
  io.S32("se_volume", d->se_volume);
  io.S32("difficulty", d->difficulty);
  io.S32("options_scroll", d->options_scroll);
  io.S32("options_focus", d->options_focus);
  io.S32("special_item", d->special_item);
}

// Appends to whatever the vector already holds, so a caller wanting the block alone passes an
// empty one.
void SerializeSystemData(const SystemData& data, std::vector<uint8_t>* out) {
  out->reserve(out->size() + SYSTEM_DATA_SIZE);
  RecordWriter w(out);
  FieldWriter io{w};
  WalkSystemData(io, &data);
}

bool DeserializeSystemData(const uint8_t* bytes, size_t size, SystemData* out) {
  RecordReader r(bytes, size);
  FieldReader io{r};
  WalkSystemData(io, out);
  // Bytes left over count as failure just as a short read does, which catches a field walk that no
  // longer matches the block size.
  return r.ok() && r.remaining() == 0;
}

// Keeps a settings file that did not read, under the first free name.
void MoveConfigAside(const std::vector<uint8_t>& bytes) {
  std::string aside;
  // The names tried are ".bad", ".bad1", ".bad2" and so on to ".bad99", which is also the name
  // kept if all of them exist.
  for (int32_t i = 0; i < 100; ++i) {
    aside = std::string(CONFIG_PATH) + ".bad" + (i ? std::to_string(i) : std::string());
    if (!host::FileExists(aside)) break;
  }
  // The original is deleted only once its bytes are stored under the new name, so a failed copy
  // still leaves the player one file.
  if (host::WriteFileAtomic(aside, bytes.data(), bytes.size())) {
    host::DeleteFile(CONFIG_PATH);
    DebugTrace(
        "Config.dat \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42%s "
        "\x82\xc9\x91\xde\x94\xf0\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
        aside.c_str());  // "Config.dat を読めません。%s に退避しました"
  } else {
    DebugTrace(
        "Config.dat \x82\xf0\x91\xde\x94\xf0\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1");  // "Config.dat
                                                                                         // を退避できません"
  }
}

}  // namespace

void SetSystemDataDefaults(SystemData* data) {
  // Zero is the default for everything not set below, including the records, the seen flags and
  // the reserved regions.
  std::memset(data, 0, sizeof *data);
  std::memcpy(data->key_map, kKeyMapDefaults, sizeof kKeyMapDefaults);
  std::memcpy(data->pad_map, kPadMapDefaults, sizeof kPadMapDefaults);
  data->bgm_heard[0] = 1;
  for (int32_t& v : data->voice_switches) v = 1;
  data->menu_at_right_edge = 1;
  data->battle_display = 1;
  data->battle_voices = 1;
  data->punctuation_pauses = 1;
  data->help_balloons = 1;
  FillSchemeDefaults(data);
  data->middle_button = 2;
  data->skip_read_only = 1;
  data->text_speed = 2;
  data->effect_speed = 2;
  data->backlog_size = 64;
  data->bgm_volume = 128;
  data->voice_volume = 128;
  data->se_volume = 128;
  data->difficulty = 1;
}

void ClampSystemData(SystemData* data) {
  // Key codes index the 256-entry keyboard state.
  for (uint16_t& k : data->key_map) {
    if (k >= 256 && k != 0xFFFF) k = 0xFFFF;
  }
  // An unknown button choice falls back to the default instead of the nearest value: -5 becomes 2,
  // not 0.
  if (data->middle_button < 0 || data->middle_button > 2) data->middle_button = 2;
  data->text_speed = std::clamp(data->text_speed, TEXT_SPEED_SLOW, TEXT_SPEED_INSTANT);
  data->effect_speed = std::clamp(data->effect_speed, EFFECT_SPEED_SLOW, EFFECT_SPEED_FAST);
  data->backlog_size = std::clamp(data->backlog_size, 1, 256);
  data->bgm_volume = std::clamp(data->bgm_volume, 0, 128);
  data->voice_volume = std::clamp(data->voice_volume, 0, 128);
  data->se_volume = std::clamp(data->se_volume, 0, 128);
  // The lower bound is -1 because very easy lies below zero; clamping from 0 would silently turn
  // it into easy.
  data->difficulty = std::clamp(data->difficulty, -1, 2);
  data->special_item = std::clamp(data->special_item, 0, 6);
}

std::vector<uint8_t> EncodeConfigFile(const SystemData& data) {
  std::vector<uint8_t> block;
  SerializeSystemData(data, &block);
  std::vector<uint8_t> packed = PackBlock(block.data(), block.size());
  // An empty result means packing failed. It is passed on as an empty file image, which
  // SaveSystemData treats as a failure before it touches the old file.
  if (packed.empty()) return {};
  std::vector<uint8_t> out;
  RecordWriter w(&out);
  w.S32(CONFIG_TAG);
  w.S32(SYSTEM_DATA_SIZE);
  w.Bytes(packed.data(), packed.size());
  return out;
}

bool DecodeConfigFile(const uint8_t* bytes, size_t size, SystemData* out) {
  RecordReader r(bytes, size);
  r.S32();  // the tag is not checked
  // Checking r.ok() here also guarantees at least 8 bytes, so size - 8 below cannot wrap around.
  if (r.S32() != SYSTEM_DATA_SIZE || !r.ok()) return false;
  std::vector<uint8_t> block(SYSTEM_DATA_SIZE);
  if (!UnpackBlock(bytes + 8, size - 8, block.data(), block.size())) return false;
  return DeserializeSystemData(block.data(), block.size(), out);
}

int32_t LoadSystemData() {
  SetSystemDataDefaults(&gSystemData);
  std::vector<uint8_t> bytes;
  if (!host::FileExists(CONFIG_PATH)) return 0;
  // A file that exists but cannot be read is kept as it is; the defaults
  // stay for this run.
  if (!host::ReadWholeFile(CONFIG_PATH, &bytes)) return 0;
  // The block is over 600 KB, so it is decoded on the heap; being separate, it also keeps a failed
  // decode from disturbing the defaults already in gSystemData.
  auto loaded = std::make_unique<SystemData>();
  if (!DecodeConfigFile(bytes.data(), bytes.size(), loaded.get())) {
    MoveConfigAside(bytes);
    return 0;
  }
  gSystemData = *loaded;
  // This must come before InitVirtualPad, which would otherwise be given key codes outside the
  // keyboard state.
  ClampSystemData(&gSystemData);
  InitVirtualPad(&GamePad, gSystemData.key_map, gSystemData.pad_map);
  return 1;
}

int32_t SaveSystemData() {
  int error = 0;
  // A folder that cannot be made is the first cause of the failure.
  if (!host::CreateDirectory("Save", &error)) {
    ReportWriteFailure(CONFIG_PATH, error);
    return 0;
  }
  std::vector<uint8_t> bytes = EncodeConfigFile(gSystemData);
  // When packing is what failed, the write is skipped and error is still 0 in the report.
  if (bytes.empty() || !host::WriteFileAtomic(CONFIG_PATH, bytes.data(), bytes.size(), &error)) {
    ReportWriteFailure(CONFIG_PATH, error);
    return 0;
  }
  return 1;
}

void ResetColourScheme() {
  FillSchemeDefaults(&gSystemData);
}

// Index 16 doubles as the fallback colour: -1, 16 and 40 all give entry 16, while 13 to 15 map
// straight through.
uint16_t GetSchemeColour(int32_t n) {
  if (n == 11) return gSystemData.colour_scheme[12];
  if (n == 12) return gSystemData.colour_scheme[11];
  if (n < 0 || n > 15) return gSystemData.colour_scheme[16];
  return gSystemData.colour_scheme[n];
}

// Rows are scripts: script 2, label 5 is entry 2 * 576 + 5 = 1157. The pointer leads into the live
// block, so a write through it is stored by the next SaveSystemData.
int32_t* ReadPositionEntry(int32_t script, int32_t label) {
  if (script < 0 || script >= SD_SCRIPTS || label < 0 || label >= SD_LABELS) return nullptr;
  return &gSystemData.read_positions[script * SD_LABELS + label];
}

// Linear from 128 at full level: 128 gives 0, 64 gives -2500 and 1 gives -4960. Zero or less jumps
// to -10000 instead of following the line to -5000, so the lowest setting is silent.
int32_t SoundVolumeLevel(int32_t setting) {
  if (setting <= 0) return -10000;
  return (setting * 5000 - 640000) / 128;
}
