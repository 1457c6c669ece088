// The settings block kept for the whole run and stored whole, packed, in
// "Save\Config.dat": key and pad maps, the seen and heard flags, options,
// volumes, the colour scheme and the read-position table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SYSTEM_DATA_SIZE = 688640;
constexpr int32_t SD_CHAPTER_COUNT = 94;
constexpr int32_t SD_SCENE_COUNT = 326;  // one per FlowInfo.dat record
constexpr int32_t SD_ITEM_ROOM = 58;
constexpr int32_t SD_CG_ENTRIES = 180;
constexpr int32_t SD_CG_VISUALS = 40;
constexpr int32_t SD_SCENE_GALLERY = 41;
constexpr int32_t SD_BGM_TRACKS = 30;
constexpr int32_t SD_VOICE_SWITCHES = 17;
constexpr int32_t SD_SCHEME_COLOURS = 17;
constexpr int32_t SD_SCRIPTS = 261;
constexpr int32_t SD_LABELS = 576;

// Little-endian on disk; the block is copied whole, so the layout below is
// the file's. Regions marked reserved belong to screens of other modules or
// hold nothing; they are kept and stored unchanged.
struct SystemData {
  uint16_t key_map[20];  // keyboard map of the virtual pad (key codes)
  uint16_t pad_map[20];  // joystick map (button masks)
  uint8_t reserved_80[20];
  int32_t chapter_records[SD_CHAPTER_COUNT][8];  // [0], [1] reached, [2] finished
  int32_t scene_records[SD_SCENE_COUNT][8];
  uint8_t reserved_13540[1068];
  int32_t item_obtained[SD_ITEM_ROOM];
  int32_t item_active[SD_ITEM_ROOM];
  int32_t item_hint[SD_ITEM_ROOM];
  int32_t cg_seen[SD_CG_ENTRIES][SD_CG_VISUALS];
  uint8_t reserved_44104[5760];
  int32_t scene_gallery[SD_SCENE_GALLERY];
  uint8_t reserved_50028[68];
  int32_t bgm_heard[SD_BGM_TRACKS];
  int32_t voice_switches[SD_VOICE_SWITCHES];
  int32_t screen_mode_option;
  int32_t menu_at_right_edge;  // the game menu opens when the mouse rests at x 612-639
  int32_t battle_display;
  int32_t battle_voices;
  int32_t item_switches[4];  // set by items 24, 26, 25 and 27
  int32_t punctuation_pauses;
  int32_t help_balloons;
  uint16_t colour_scheme[SD_SCHEME_COLOURS];
  uint16_t reserved_50358;
  int32_t read_positions[SD_SCRIPTS * SD_LABELS];  // [script * 576 + label]
  uint8_t reserved_651704[36864];
  int32_t frame_skip_option;
  int32_t menu_choices[4];  // last choices of the save and replay menus
  int32_t movie_quality;    // 1: the opening plays "Opening2.mpg" when present
  int32_t middle_button;    // 0 skip, 1 game menu, 2 backlog
  int32_t skip_read_only;
  int32_t text_speed;
  int32_t effect_speed;
  int32_t backlog_size;
  int32_t bgm_volume;
  int32_t voice_volume;
  int32_t se_volume;
  int32_t difficulty;  // -1 very easy, 0 easy, 1 normal, 2 hard
  int32_t options_scroll;
  int32_t options_focus;
  int32_t special_item;  // 1-6, 0 none
};

static_assert(sizeof(SystemData) == SYSTEM_DATA_SIZE);
static_assert(offsetof(SystemData, pad_map) == 40);
static_assert(offsetof(SystemData, chapter_records) == 100);
static_assert(offsetof(SystemData, scene_records) == 3108);
static_assert(offsetof(SystemData, item_obtained) == 14608);
static_assert(offsetof(SystemData, item_active) == 14840);
static_assert(offsetof(SystemData, item_hint) == 15072);
static_assert(offsetof(SystemData, cg_seen) == 15304);
static_assert(offsetof(SystemData, scene_gallery) == 49864);
static_assert(offsetof(SystemData, bgm_heard) == 50096);
static_assert(offsetof(SystemData, voice_switches) == 50216);
static_assert(offsetof(SystemData, screen_mode_option) == 50284);
static_assert(offsetof(SystemData, menu_at_right_edge) == 50288);
static_assert(offsetof(SystemData, battle_display) == 50292);
static_assert(offsetof(SystemData, battle_voices) == 50296);
static_assert(offsetof(SystemData, item_switches) == 50300);
static_assert(offsetof(SystemData, punctuation_pauses) == 50316);
static_assert(offsetof(SystemData, help_balloons) == 50320);
static_assert(offsetof(SystemData, colour_scheme) == 50324);
static_assert(offsetof(SystemData, read_positions) == 50360);
static_assert(offsetof(SystemData, frame_skip_option) == 688568);
static_assert(offsetof(SystemData, menu_choices) == 688572);
static_assert(offsetof(SystemData, movie_quality) == 688588);
static_assert(offsetof(SystemData, middle_button) == 688592);
static_assert(offsetof(SystemData, skip_read_only) == 688596);
static_assert(offsetof(SystemData, text_speed) == 688600);
static_assert(offsetof(SystemData, effect_speed) == 688604);
static_assert(offsetof(SystemData, backlog_size) == 688608);
static_assert(offsetof(SystemData, bgm_volume) == 688612);
static_assert(offsetof(SystemData, voice_volume) == 688616);
static_assert(offsetof(SystemData, se_volume) == 688620);
static_assert(offsetof(SystemData, difficulty) == 688624);
static_assert(offsetof(SystemData, options_scroll) == 688628);
static_assert(offsetof(SystemData, special_item) == 688636);

extern SystemData gSystemData;

// The settings the battle reads: the difficulty, the battle-voice switch, and
// the battle display option as the map see-through switch (0/1).
int32_t SystemDifficulty();
int32_t SystemBattleVoices();
int32_t SystemMapSeeThrough();

// The one range of each speed setting, as the options screen offers it and
// the text and transitions read it: text 1 slow, 2 normal, 3 fast, 4 at
// once; transitions 1 slow, 2 normal, 3 fast. Values outside are pulled in
// when the settings are read.
constexpr int32_t TEXT_SPEED_SLOW = 1;
constexpr int32_t TEXT_SPEED_NORMAL = 2;
constexpr int32_t TEXT_SPEED_INSTANT = 4;
constexpr int32_t EFFECT_SPEED_SLOW = 1;
constexpr int32_t EFFECT_SPEED_NORMAL = 2;
constexpr int32_t EFFECT_SPEED_FAST = 3;

// The settings file.
constexpr const char* CONFIG_PATH = "Save\\Config.dat";
constexpr int32_t CONFIG_TAG = 100;

// Zeroes the block and sets every default, the colour scheme included.
void SetSystemDataDefaults(SystemData* data);
// Brings values the game later uses as indices or amounts into their ranges.
void ClampSystemData(SystemData* data);

// Packs the block as the settings file holds it.
std::vector<uint8_t> EncodeConfigFile(const SystemData& data);
// Unpacks a settings file. False (out untouched) when the size field is not
// the block's, or the packed data is short or damaged.
bool DecodeConfigFile(const uint8_t* bytes, size_t size, SystemData* out);

// 1 when "Save\Config.dat" was read, 0 when the defaults stay. A file that
// is there but does not read is moved aside to "Save\Config.dat.bad" so the
// next save cannot overwrite the player's progress with the defaults.
int32_t LoadSystemData();
// Writes through a temporary file and a rename; 1, or 0 when it failed.
int32_t SaveSystemData();

void ResetColourScheme();
// The scheme colour for speaker n (11 and 12 swapped; out of range -> 16).
uint16_t GetSchemeColour(int32_t n);

// The read-position entry of (script index, label), or null when either is
// out of range.
int32_t* ReadPositionEntry(int32_t script, int32_t label);

// Hundredths of a decibel for a 0..128 sound-effect or voice setting.
int32_t SoundVolumeLevel(int32_t setting);
