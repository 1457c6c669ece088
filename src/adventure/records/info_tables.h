// The ten information tables read from the main archive at start-up into
// fixed arrays: music, scripts, CG gallery, visuals, scenes, stand poses,
// chapter and scene flow, database entries and items.
//
// Each member is a run of fixed-size little-endian records, read until the
// array is full or the member ends (a partial last record is ignored; the
// rest stays zero). Texts are Shift-JIS, terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adventure/records/record_text.h"
#include "platform/formats/byte_io.h"

struct BgmInfo {
  char file[64];
  int32_t loop;  // loop position in 1/100 s, -1 = play once
};
struct ScriptInfo {
  char name[32];  // the row is the script index
};
struct CgInfo {
  int32_t unused;
  int32_t visuals[40];  // -1 = none
};
struct InfoPicture {
  char name[32];  // empty = none
  int32_t x, y;
};
struct VisualInfo {
  char base[32];
  InfoPicture overlays[4];
};
struct SceneInfoRecord {
  int32_t nodes[4];
  char caption[64];
  int32_t pictures[48];  // -1 = none
};
struct StandPose {
  char pose[32];
  char picture[32];  // the first pose of each character starts its range
  char ani[32];
  InfoPicture parts[4];
};
struct ChapterFlowInfo {
  char stem[36];
  char label[32];
  char title[32];
  char subtitle[32];
  int32_t column, row, colour_kind;
  int32_t links[3];  // chapter indices, -1 = none
};
struct FlowInfo {
  int32_t field0;
  int32_t kind;  // icon 0-4
  char name[128];
  int32_t column, row, chapter;
  int32_t links[5];  // scene indices, -1 = none
};
struct DatabaseEntry {
  int32_t face;  // frame of "DatabaseFace.ani", -1 = none
  char name[16];
  char pages[4][1024];
};
struct ItemInfo {
  int32_t kind;  // 0-4
  char name[32];
  char description[128];
  char hint[128];
};

// Record sizes on disk (the structs above have no padding, so they match).
static_assert(sizeof(BgmInfo) == 68);
static_assert(sizeof(ScriptInfo) == 32);
static_assert(sizeof(CgInfo) == 164);
static_assert(sizeof(VisualInfo) == 192);
static_assert(sizeof(SceneInfoRecord) == 272);
static_assert(sizeof(StandPose) == 256);
static_assert(sizeof(ChapterFlowInfo) == 156);
static_assert(sizeof(FlowInfo) == 168);
static_assert(sizeof(DatabaseEntry) == 4116);
static_assert(sizeof(ItemInfo) == 292);

constexpr int32_t BGM_INFO_COUNT = 30;
constexpr int32_t SCRIPT_INFO_COUNT = 261;
constexpr int32_t CG_INFO_COUNT = 180;
constexpr int32_t VISUAL_INFO_COUNT = 927;
constexpr int32_t SCENE_INFO_COUNT = 41;
constexpr int32_t STAND_POSE_COUNT = 3010;
constexpr int32_t CHAPTER_FLOW_COUNT = 62;
constexpr int32_t FLOW_INFO_COUNT = 326;
constexpr int32_t DATABASE_ENTRY_COUNT = 100;
constexpr int32_t ITEM_INFO_COUNT = 50;
constexpr int32_t STAND_CHARACTERS = 20;

extern BgmInfo gBgmInfo[BGM_INFO_COUNT];
extern ScriptInfo gScriptInfo[SCRIPT_INFO_COUNT];
extern CgInfo gCgInfo[CG_INFO_COUNT];
extern VisualInfo gVisualInfo[VISUAL_INFO_COUNT];
extern SceneInfoRecord gSceneInfo[SCENE_INFO_COUNT];
extern StandPose gStandPoses[STAND_POSE_COUNT];
extern ChapterFlowInfo gChapterFlowInfo[CHAPTER_FLOW_COUNT];
extern FlowInfo gFlowInfo[FLOW_INFO_COUNT];
extern DatabaseEntry gDatabaseEntries[DATABASE_ENTRY_COUNT];
extern ItemInfo gItemInfo[ITEM_INFO_COUNT];

struct StandPoseRange {
  int32_t first, last;  // StandInfo.dat record indices; -1 when the character has none
};
extern StandPoseRange gStandPoseRanges[STAND_CHARACTERS];

// The list of each character's first pose picture, in the order of
// StandInfo.dat, closed by a row named "end". The game reads it from
// STAND_LIST_MEMBER before the stand poses; without it the list is empty and
// no character has a range.
struct StandPoseListRow {
  int32_t character;
  char name[16];
};
inline constexpr char STAND_LIST_MEMBER[] = "StandList.txt";
inline constexpr size_t STAND_LIST_ROWS_MAX = 64;
// Replaces the list (the loader, tools and tests).
void SetStandPoseList(const std::vector<StandPoseListRow>& rows);
// The list file's text: one row a line, "CHARACTER NAME" (a decimal number,
// then the picture name of at most 15 bytes, no spaces); blank lines and
// lines starting with '#' are passed over. False, with the line's number and
// fault in `error`, on a line of another form or more than
// STAND_LIST_ROWS_MAX rows.
bool ParseStandPoseList(std::string_view text, std::vector<StandPoseListRow>* rows,
                        std::string* error);
// The text ParseStandPoseList reads back to the same rows.
std::string FormatStandPoseList(const std::vector<StandPoseListRow>& rows);

// The fields of each record in file order, for any reader or writer `io`
// with Text(char*, size), Int(int32_t&) and Ints(int32_t*, count).
template <typename Io>
void WalkRecord(Io& io, BgmInfo& r) {
  io.Text(r.file, sizeof r.file);
  io.Int(r.loop);
}
template <typename Io>
void WalkRecord(Io& io, ScriptInfo& r) {
  io.Text(r.name, sizeof r.name);
}
template <typename Io>
void WalkRecord(Io& io, CgInfo& r) {
  io.Int(r.unused);
  io.Ints(r.visuals, 40);
}
template <typename Io>
void WalkPicture(Io& io, InfoPicture& p) {
  io.Text(p.name, sizeof p.name);
  io.Int(p.x);
  io.Int(p.y);
}
template <typename Io>
void WalkRecord(Io& io, VisualInfo& r) {
  io.Text(r.base, sizeof r.base);
  for (InfoPicture& p : r.overlays) WalkPicture(io, p);
}
template <typename Io>
void WalkRecord(Io& io, SceneInfoRecord& r) {
  io.Ints(r.nodes, 4);
  io.Text(r.caption, sizeof r.caption);
  io.Ints(r.pictures, 48);
}
template <typename Io>
void WalkRecord(Io& io, StandPose& r) {
  io.Text(r.pose, sizeof r.pose);
  io.Text(r.picture, sizeof r.picture);
  io.Text(r.ani, sizeof r.ani);
  for (InfoPicture& p : r.parts) WalkPicture(io, p);
}
template <typename Io>
void WalkRecord(Io& io, ChapterFlowInfo& r) {
  io.Text(r.stem, sizeof r.stem);
  io.Text(r.label, sizeof r.label);
  io.Text(r.title, sizeof r.title);
  io.Text(r.subtitle, sizeof r.subtitle);
  io.Int(r.column);
  io.Int(r.row);
  io.Int(r.colour_kind);
  io.Ints(r.links, 3);
}
template <typename Io>
void WalkRecord(Io& io, FlowInfo& r) {
  io.Int(r.field0);
  io.Int(r.kind);
  io.Text(r.name, sizeof r.name);
  io.Int(r.column);
  io.Int(r.row);
  io.Int(r.chapter);
  io.Ints(r.links, 5);
}
template <typename Io>
void WalkRecord(Io& io, DatabaseEntry& r) {
  io.Int(r.face);
  io.Text(r.name, sizeof r.name);
  for (auto& page : r.pages) io.Text(page, sizeof page);
}
template <typename Io>
void WalkRecord(Io& io, ItemInfo& r) {
  io.Int(r.kind);
  io.Text(r.name, sizeof r.name);
  io.Text(r.description, sizeof r.description);
  io.Text(r.hint, sizeof r.hint);
}

// Binary adapters of the walk.
struct InfoRecordReader {
  RecordReader r;
  void Text(char* text, size_t size) {
    r.Bytes(text, size);
    TerminateText(text, size);
  }
  void Int(int32_t& v) { v = r.S32(); }
  void Ints(int32_t* v, size_t n) { r.S32s(v, n); }
};
struct InfoRecordWriter {
  RecordWriter w;
  void Text(const char* text, size_t size) { w.Bytes(text, size); }
  void Int(const int32_t& v) { w.S32(v); }
  void Ints(const int32_t* v, size_t n) { w.S32s(v, n); }
};

// Reads whole records from `bytes` into `out` (at most `count`); the rest of
// `out` is zeroed. Returns the records read.
template <typename Rec>
int32_t DecodeInfoTable(const uint8_t* bytes, size_t size, Rec* out, int32_t count) {
  size_t whole = size / sizeof(Rec);
  int32_t n = whole < static_cast<size_t>(count) ? static_cast<int32_t>(whole) : count;
  for (int32_t i = 0; i < n; ++i) {
    InfoRecordReader io{RecordReader(bytes + static_cast<size_t>(i) * sizeof(Rec), sizeof(Rec))};
    WalkRecord(io, out[i]);
  }
  for (int32_t i = n; i < count; ++i) out[i] = Rec{};
  return n;
}

template <typename Rec>
std::vector<uint8_t> EncodeInfoTable(const Rec* records, int32_t count) {
  std::vector<uint8_t> out;
  InfoRecordWriter io{RecordWriter(&out)};
  for (int32_t i = 0; i < count; ++i) WalkRecord(io, const_cast<Rec&>(records[i]));
  return out;
}

// One table as the start-up reads it.
struct InfoTableFile {
  const char* member;   // in the main archive
  const char* failure;  // the message box text when it is missing or empty
  uint32_t record_size;
  int32_t count;
};
enum InfoTableId {
  INFO_BGM,
  INFO_SCRIPT,
  INFO_CG,
  INFO_VISUAL,
  INFO_SCENE,
  INFO_STAND,
  INFO_CHAPTER_FLOW,
  INFO_FLOW,
  INFO_DATABASE,
  INFO_ITEM,
  INFO_TABLE_COUNT
};
extern const InfoTableFile kInfoTableFiles[INFO_TABLE_COUNT];

// Fills one global table (and, for the stand poses, gStandPoseRanges) from
// the bytes of its member.
void DecodeInfoTableInto(InfoTableId id, const uint8_t* bytes, size_t size);

// Reads the ten tables from gMainFileSystem in order, and before them the
// stand list (a missing member is an empty list, a bad one is traced and
// taken as empty). A table member that is missing or empty shows its message
// (no caption) and gives 0 at once.
int32_t LoadInfoTables();
