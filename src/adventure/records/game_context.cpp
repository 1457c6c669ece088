/*
 * Turns the saved story state into bytes and back, and fills the live context from it. One field
 * walk serves both directions: encoding runs it over a writer, decoding over a reader, and
 * decoding then replaces out-of-range ids. FromRecord copies a record into the live context, and
 * Reset takes the same path with a zero record. The save title is picked from shown text or the
 * context's flags, and a replaceable clock supplies the save time.
 */
#include "adventure/records/game_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adventure/base/wait_state.h"
#include "adventure/records/record_text.h"
#include "host/files.h"
#include "host/text.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/field_io.h"

GameContext* gGameContext = nullptr;

// The 0 without a context differs from a freshly reset context, whose map chapter is -1.
int32_t ContextMapChapter() {
  return gGameContext ? gGameContext->map_chapter : 0;
}

namespace {

// "？？？"
constexpr char kUnknownSpeaker[] = "\x81H\x81H\x81H";
// "…"
constexpr char kEllipsis[] = "\x81\x63";
// "【ダイブポイント】"
constexpr char kDiveTitle[] = "\x81y\x83_\x83\x43\x83u\x83|\x83\x43\x83\x93\x83g\x81z";
// "【%d周目クリア】"
constexpr char kClearTitle[] = "\x81y%d\x8e\xfc\x96\xda\x83N\x83\x8a\x83\x41\x81z";
// "【セーブポイント】"
constexpr char kSavePointTitle[] = "\x81y\x83Z\x81[\x83u\x83|\x83\x43\x83\x93\x83g\x81z";

// Highest index of each table the record's ids point into.
constexpr int32_t kVisualCount = 927;
constexpr int32_t kStandPoseCount = 3010;
constexpr int32_t kBgmCount = 30;
constexpr int32_t kScriptCount = 261;
constexpr int32_t kLabelCount = 576;
constexpr int32_t kChapterScreens = 62;
constexpr int32_t kTechniques = 300;

void HostSaveClock(int32_t out[6]) {
  host::LocalTime t = host::NowLocalTime();
  out[0] = t.year;
  out[1] = t.month;
  out[2] = t.day;
  out[3] = t.hour;
  out[4] = t.minute;
  out[5] = t.second;
}
// Never null: it starts as the host clock and SetSaveClock swaps null for that clock, so
// ReadSaveClock calls it untested.
SaveClock g_save_clock = HostSaveClock;

// The count is exclusive: with kBgmCount at 30, an id of 29 stays and 30 becomes -1.
int32_t InRangeOrNone(int32_t v, int32_t count) {
  return v >= 0 && v < count ? v : -1;
}

// The record's fields in file order, for the reader and the writer.
template <typename Io, typename Rec>
void WalkContextRecord(Io& io, Rec* r) {
  // Rec is const when writing and plain when reading. A field added or dropped here changes the
  // byte total, and decoding then fails unless CONTEXT_RECORD_SIZE follows.
  for (auto& w : r->windows) {
    io.Text("text", w.text, sizeof w.text);
    io.S32("left", w.left);
    io.S32("top", w.top);
    io.S32("right", w.right);
    io.S32("bottom", w.bottom);
    io.S32("kind", w.kind);
    io.S32("speaker", w.speaker);
  }
  for (auto& row : r->chapter_records) io.S32s("chapter_records", row, 8);
  for (auto& row : r->scene_records) io.S32s("scene_records", row, 8);
  for (auto& name : r->speaker_names) io.Text("speaker_names", name, sizeof name);
  io.Text("script_name", r->script_name, sizeof r->script_name);
  io.Text("loop_sound_a", r->loop_sound_a, sizeof r->loop_sound_a);
  io.Text("loop_sound_b", r->loop_sound_b, sizeof r->loop_sound_b);
  io.Text("title", r->title, sizeof r->title);
  for (auto& choice : r->choices) io.Text("choices", choice, sizeof choice);
  // The choices end at 19786 + 5 * 64 = 20106; two bytes bring dim_flag to 20108.
  io.Pad(2);
  io.S32("dim_flag", r->dim_flag);
  io.S32("dive_flag", r->dive_flag);
  io.S32("fill_mode", r->fill_mode);
  io.S32("mono_filter", r->mono_filter);
  io.S32("colour_shift", r->colour_shift);
  io.U16("fill_colour", r->fill_colour);
  io.Pad(2);
  io.S32("chapter_screen_no", r->chapter_screen_no);
  io.S32("visual", r->visual);
  io.S32s("stand", r->stand, CONTEXT_STANDS);
  io.S32s("variables", r->variables, CONTEXT_VARIABLES);
  io.S32("label", r->label);
  io.S32("position", r->position);
  io.S32("bgm", r->bgm);
  io.S32("value8", r->value8);
  io.S32s("saved_time", r->saved_time, 6);
  io.S32s("play_time", r->play_time, 3);
  io.S32("script_index", r->script_index);
  io.S32("wait_window", r->wait_window);
  io.S32("map_chapter", r->map_chapter);
  io.S32("map_scene", r->map_scene);
  io.S32("shake_amplitude", r->shake_amplitude);
  io.S32("shake_decay", r->shake_decay);
  io.S32("summary_counter", r->summary_counter);
  io.S32s("best_chain", r->best_chain, 2);
  io.S32("pending_development", r->pending_development);
}

// Texts come back terminated; the padding between fields is skipped on
// reading and written as zeros.
struct ContextReader : FieldReader {
  // The walk runs on the derived type, so it picks this Text over the base one and each string
  // field passes through TerminateText.
  void Text(const char* name, char* t, size_t n) {
    FieldReader::Text(name, t, n);
    TerminateText(t, n);
  }
  void Pad(size_t n) { r.Skip(n); }
};
struct ContextWriter : FieldWriter {
  void Pad(size_t n) { w.Zeros(n); }
};

// Indices a loaded record could use to index the game's tables become
// "none" when they are out of range; the play time is brought into range.
void SanitizeRecord(GameContextRecord* r) {
  for (SavedWindow& w : r->windows) {
    if (w.kind < -1 || w.kind > 3) w.kind = -1;
    // A bad speaker becomes 19 rather than -1, so it still indexes speaker_names.
    if (w.speaker < 0 || w.speaker >= CONTEXT_SPEAKERS) w.speaker = SPEAKER_NONE;
  }
  r->visual = InRangeOrNone(r->visual, kVisualCount);
  for (int32_t& s : r->stand) s = InRangeOrNone(s, kStandPoseCount);
  r->bgm = InRangeOrNone(r->bgm, kBgmCount);
  r->script_index = InRangeOrNone(r->script_index, kScriptCount);
  r->label = InRangeOrNone(r->label, kLabelCount);
  r->wait_window = InRangeOrNone(r->wait_window, CONTEXT_WINDOWS);
  r->chapter_screen_no = InRangeOrNone(r->chapter_screen_no, kChapterScreens);
  r->map_chapter = InRangeOrNone(r->map_chapter, CONTEXT_CHAPTERS);
  r->map_scene = InRangeOrNone(r->map_scene, CONTEXT_SCENES);
  r->pending_development = InRangeOrNone(r->pending_development, kTechniques);
  if (r->position < 0) r->position = 0;
  // The play time counts on from here: hours, and minutes and seconds 0-59.
  r->play_time[0] = std::max(r->play_time[0], 0);
  // Each part is clamped alone, with no carry: 1:75:80 becomes 1:59:59, not 2:16:20.
  for (int32_t i = 1; i < 3; ++i) r->play_time[i] = std::clamp(r->play_time[i], 0, 59);
}

}  // namespace

std::vector<uint8_t> EncodeContextRecord(const GameContextRecord& record) {
  std::vector<uint8_t> out;
  out.reserve(CONTEXT_RECORD_SIZE);
  RecordWriter w(&out);
  ContextWriter io{{w}};
  WalkContextRecord(io, &record);
  return out;
}

bool DecodeContextRecord(const uint8_t* bytes, size_t size, GameContextRecord* out) {
  // A wrong size returns before out is touched. Later the fields are read straight into out, so a
  // false from the second check leaves it overwritten and without the range fixes.
  if (size != CONTEXT_RECORD_SIZE) return false;
  RecordReader r(bytes, size);
  ContextReader io{{r}};
  WalkContextRecord(io, out);
  if (!r.ok() || r.remaining() != 0) return false;
  SanitizeRecord(out);
  return true;
}

void SetSaveClock(SaveClock clock) {
  g_save_clock = clock ? clock : HostSaveClock;
}
void ReadSaveClock(int32_t out[6]) {
  g_save_clock(out);
}

void MakeSaveTitle(char* title, size_t size, const char* shown_text, const GameContext& context,
                   int32_t wait_kind) {
  // The sources are tried in order: shown text, dive flag, clear variable, save menu. A shown text
  // that is empty but not null still wins and gives an empty title.
  std::string t;
  if (shown_text) {
    size_t len = std::strlen(shown_text);
    // From 31 bytes on the ellipsis is added even when nothing was cut: a 32-byte text stays whole
    // and becomes 34 bytes.
    if (len < 31) {
      t = shown_text;
    } else {
      // Walk whole characters: a trail byte may look like a lead byte.
      size_t i = 0;
      while (i < 34 && shown_text[i] != '\0') {
        size_t w = host::IsSjisLeadByte(static_cast<unsigned char>(shown_text[i])) ? 2 : 1;
        // A two-byte character that would cross byte 34 is left out: at i = 33, 33 + 2 exceeds 34
        // and the cut stays at 33. With the two-byte ellipsis the longest title is 36 bytes, which
        // fits the record's 42.
        if (i + w > 34) break;
        i += w;
      }
      t.assign(shown_text, i);
      t += kEllipsis;
    }
  } else if (context.dive_flag) {
    t = kDiveTitle;
  } else if (context.variables[VAR_CLEARED]) {
    char buf[64];
    std::snprintf(buf, sizeof buf, kClearTitle, context.variables[VAR_CLEAR_COUNT]);
    t = buf;
  } else if (wait_kind == WAIT_SAVE_MENU) {
    t = kSavePointTitle;
  }
  CopyText(title, size, t.c_str());
}

GameContext::GameContext() {
  Reset();
}
GameContext::~GameContext() {}

void GameContext::Reset() {
  static const GameContextRecord zero{};
  // This overwrites every member, so the ids must be set after it; otherwise they would stay 0,
  // which is a valid id.
  FromRecord(zero);
  value8 = 8;
  bgm = -1;
  visual = -1;
  pending_development = -1;
  map_scene = -1;
  map_chapter = -1;
  for (int32_t& s : stand) s = -1;
  // Stops before entry 19, so the empty speaker's name stays blank.
  for (int32_t i = 0; i < SPEAKER_NONE; ++i) CopyText(speaker_names[i], 32, kUnknownSpeaker);
}

// Narrower than Reset: variables, windows, speaker names, play time and the script's place keep
// their values.
void GameContext::ClearFlags() {
  std::memset(chapter_records, 0, sizeof chapter_records);
  std::memset(scene_records, 0, sizeof scene_records);
  std::memset(loop_sound_a, 0, sizeof loop_sound_a);
  std::memset(loop_sound_b, 0, sizeof loop_sound_b);
  bgm = -1;
  visual = -1;
  for (int32_t& s : stand) s = -1;
}

// Copied field by field because the layouts differ: the context has no title, saved time or waited
// window. Array sizes come from the destination, so both declarations must keep the same
// dimensions.
void GameContext::FromRecord(const GameContextRecord& r) {
  std::memcpy(windows, r.windows, sizeof windows);
  std::memcpy(chapter_records, r.chapter_records, sizeof chapter_records);
  std::memcpy(scene_records, r.scene_records, sizeof scene_records);
  std::memcpy(speaker_names, r.speaker_names, sizeof speaker_names);
  std::memcpy(script_name, r.script_name, sizeof script_name);
  std::memcpy(loop_sound_a, r.loop_sound_a, sizeof loop_sound_a);
  std::memcpy(loop_sound_b, r.loop_sound_b, sizeof loop_sound_b);
  std::memcpy(choices, r.choices, sizeof choices);
  dim_flag = r.dim_flag;
  dive_flag = r.dive_flag;
  fill_mode = r.fill_mode;
  mono_filter = r.mono_filter;
  colour_shift = r.colour_shift;
  fill_colour = r.fill_colour;
  chapter_screen_no = r.chapter_screen_no;
  visual = r.visual;
  std::memcpy(stand, r.stand, sizeof stand);
  std::memcpy(variables, r.variables, sizeof variables);
  label = r.label;
  position = r.position;
  bgm = r.bgm;
  value8 = r.value8;
  script_index = r.script_index;
  play_hours = r.play_time[0];
  play_minutes = r.play_time[1];
  play_seconds = r.play_time[2];
  map_chapter = r.map_chapter;
  map_scene = r.map_scene;
  shake_amplitude = r.shake_amplitude;
  shake_decay = r.shake_decay;
  summary_counter = r.summary_counter;
  best_chain[0] = r.best_chain[0];
  best_chain[1] = r.best_chain[1];
  pending_development = r.pending_development;
}
