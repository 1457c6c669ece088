// The running story as a save brings it back: where the script stands, the
// flags and variables, what the screen shows, the music, the play time and
// the speaker names; and its serialised form, the first block of a save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t CONTEXT_WINDOWS = 16;
constexpr int32_t CONTEXT_CHAPTERS = 94;
constexpr int32_t CONTEXT_SCENES = 360;
constexpr int32_t CONTEXT_SPEAKERS = 20;
constexpr int32_t CONTEXT_CHOICES = 5;
constexpr int32_t CONTEXT_STANDS = 5;
constexpr int32_t CONTEXT_VARIABLES = 232;
constexpr int32_t SPEAKER_NONE = 19;  // the empty speaker
constexpr int32_t CONTEXT_RECORD_SIZE = 21180;

// Script variables with a meaning of their own.
constexpr int32_t VAR_KEEP_WINDOWS = 65;  // set: transitions leave the message windows open
constexpr int32_t VAR_CONFIRM_ANSWER = 63;
constexpr int32_t VAR_CLEARED = 66;
constexpr int32_t VAR_CLEAR_COUNT = 67;
constexpr int32_t VAR_REST_TIME = 74;

struct SavedWindow {
  char text[256];
  int32_t left, top, right, bottom;
  int32_t kind;     // -1 = no window
  int32_t speaker;  // SPEAKER_NONE without a text object
};
static_assert(sizeof(SavedWindow) == 280);

// The record as a save file holds it; the offsets are the file's.
struct GameContextRecord {
  SavedWindow windows[CONTEXT_WINDOWS];
  int32_t chapter_records[CONTEXT_CHAPTERS][8];
  int32_t scene_records[CONTEXT_SCENES][8];
  char speaker_names[CONTEXT_SPEAKERS][32];
  char script_name[32];
  char loop_sound_a[32];
  char loop_sound_b[32];
  char title[42];
  char choices[CONTEXT_CHOICES][64];
  int32_t dim_flag;
  int32_t dive_flag;
  int32_t fill_mode;
  int32_t mono_filter;
  int32_t colour_shift;
  uint16_t fill_colour;
  int32_t chapter_screen_no;
  int32_t visual;
  int32_t stand[CONTEXT_STANDS];
  int32_t variables[CONTEXT_VARIABLES];
  int32_t label;
  int32_t position;
  int32_t bgm;
  int32_t value8;
  int32_t saved_time[6];  // year, month, day, hour, minute, second
  int32_t play_time[3];   // hours, minutes, seconds
  int32_t script_index;
  int32_t wait_window;
  int32_t map_chapter;
  int32_t map_scene;
  int32_t shake_amplitude;
  int32_t shake_decay;
  int32_t summary_counter;
  int32_t best_chain[2];
  int32_t pending_development;
};
static_assert(sizeof(GameContextRecord) == CONTEXT_RECORD_SIZE);
static_assert(offsetof(GameContextRecord, chapter_records) == 4480);
static_assert(offsetof(GameContextRecord, scene_records) == 7488);
static_assert(offsetof(GameContextRecord, speaker_names) == 19008);
static_assert(offsetof(GameContextRecord, script_name) == 19648);
static_assert(offsetof(GameContextRecord, loop_sound_a) == 19680);
static_assert(offsetof(GameContextRecord, loop_sound_b) == 19712);
static_assert(offsetof(GameContextRecord, title) == 19744);
static_assert(offsetof(GameContextRecord, choices) == 19786);
static_assert(offsetof(GameContextRecord, dim_flag) == 20108);
static_assert(offsetof(GameContextRecord, fill_colour) == 20128);
static_assert(offsetof(GameContextRecord, chapter_screen_no) == 20132);
static_assert(offsetof(GameContextRecord, stand) == 20140);
static_assert(offsetof(GameContextRecord, variables) == 20160);
static_assert(offsetof(GameContextRecord, label) == 21088);
static_assert(offsetof(GameContextRecord, saved_time) == 21104);
static_assert(offsetof(GameContextRecord, play_time) == 21128);
static_assert(offsetof(GameContextRecord, script_index) == 21140);
static_assert(offsetof(GameContextRecord, wait_window) == 21144);
static_assert(offsetof(GameContextRecord, map_chapter) == 21148);
static_assert(offsetof(GameContextRecord, shake_amplitude) == 21156);
static_assert(offsetof(GameContextRecord, summary_counter) == 21164);
static_assert(offsetof(GameContextRecord, best_chain) == 21168);
static_assert(offsetof(GameContextRecord, pending_development) == 21176);

// The record's bytes, field by field.
std::vector<uint8_t> EncodeContextRecord(const GameContextRecord& record);
// False when the block is not exactly one record. Texts come back
// terminated, indices the game uses to index its tables are brought to
// "none" (-1, or the empty speaker) when out of range, and the play time's
// hours to 0 or more and its minutes and seconds into 0-59.
bool DecodeContextRecord(const uint8_t* bytes, size_t size, GameContextRecord* out);

class GameContext {
 public:
  GameContext();
  virtual ~GameContext();

  // An all-zero record, then the ids to -1, the value 8 and the speaker
  // names 0-18 "？？？".
  void Reset();
  // Command 41: progress records, looped sounds, music, visual and stands.
  void ClearFlags();
  // The record from the context, the message windows, the save title, the
  // local time and the waited window.
  void ToRecord(GameContextRecord* record) const;
  // The date is not taken; the two progress values go to best_chain.
  void FromRecord(const GameContextRecord& record);

  SavedWindow windows[CONTEXT_WINDOWS];
  int32_t chapter_records[CONTEXT_CHAPTERS][8];  // [5], [6] entered, [7] left
  int32_t scene_records[CONTEXT_SCENES][8];
  char speaker_names[CONTEXT_SPEAKERS][32];
  char script_name[32];
  char loop_sound_a[32];
  char loop_sound_b[32];
  char choices[CONTEXT_CHOICES][64];
  int32_t dim_flag;
  int32_t dive_flag;  // 1 while the story stands in a battle preparation
  int32_t fill_mode;
  int32_t mono_filter;
  int32_t colour_shift;
  uint16_t fill_colour;
  int32_t chapter_screen_no;  // handed to the chapter screens (command 86)
  int32_t visual;             // -1 = none
  int32_t stand[CONTEXT_STANDS];
  int32_t variables[CONTEXT_VARIABLES];
  int32_t label;
  int32_t position;  // the last command executed in the label
  int32_t bgm;       // -1 = none
  int32_t value8;
  int32_t script_index;
  int32_t play_hours, play_minutes, play_seconds;
  int32_t map_chapter, map_scene;  // the scenario map's (commands 102, 103)
  int32_t shake_amplitude, shake_decay;
  int32_t summary_counter;
  int32_t best_chain[2];  // restored from a save; read by nothing
  int32_t pending_development;
};

extern GameContext* gGameContext;
// The scenario map's chapter; 0 without a context.
int32_t ContextMapChapter();

// The save title: the shown text of the waited window when there is one
// (the characters laid out, without codes or ruby readings; cut at 33 or 34
// bytes, a whole character, with "…" when 31 bytes or longer), else the
// dive, clear or save-point title, else empty.
void MakeSaveTitle(char* title, size_t size, const char* shown_text, const GameContext& context,
                   int32_t wait_kind);

// The clock that stamps saves (tests set their own; null restores the
// host's local time).
using SaveClock = void (*)(int32_t out[6]);
void SetSaveClock(SaveClock clock);
void ReadSaveClock(int32_t out[6]);
