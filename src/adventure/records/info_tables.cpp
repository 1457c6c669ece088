/*
 * Fills the game's global tables from members of the main file system and works out which run of
 * stand pose records belongs to each character. LoadInfoTables reads the pose list first and then
 * the tables in id order; decoding the stand table combines the two into the ranges, so the list
 * must be in place by then. The list is plain text that can also be parsed, formatted or set
 * directly. A missing table stops the load with a message, while a missing or malformed list only
 * leaves the ranges at -1.
 */
#include "adventure/records/info_tables.h"

#include "adventure/base/file_systems.h"
#include "host/message_box.h"
#include "platform/formats/archive.h"
#include "platform/formats/file_stream.h"
#include "platform/shell/util.h"

BgmInfo gBgmInfo[BGM_INFO_COUNT];
ScriptInfo gScriptInfo[SCRIPT_INFO_COUNT];
CgInfo gCgInfo[CG_INFO_COUNT];
VisualInfo gVisualInfo[VISUAL_INFO_COUNT];
SceneInfoRecord gSceneInfo[SCENE_INFO_COUNT];
StandPose gStandPoses[STAND_POSE_COUNT];
ChapterFlowInfo gChapterFlowInfo[CHAPTER_FLOW_COUNT];
FlowInfo gFlowInfo[FLOW_INFO_COUNT];
DatabaseEntry gDatabaseEntries[DATABASE_ENTRY_COUNT];
ItemInfo gItemInfo[ITEM_INFO_COUNT];
// Derived from the poses and the pose list, not read from a member. After a build, first and last
// are inclusive record indices, and -1 in both marks a character without a run.
StandPoseRange gStandPoseRanges[STAND_CHARACTERS];

// Rows must follow the order of InfoTableId, because LoadInfoTables casts the row number to the
// id. In the Shift-JIS messages a trail byte that is a hex digit is written as an escape, since \x
// swallows every hex digit after it.
const InfoTableFile kInfoTableFiles[INFO_TABLE_COUNT] = {
    // "BGM情報テーブルの初期化に失敗しました"
    {"BGMInfo.dat",
     "BGM\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e"
     "\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(BgmInfo), BGM_INFO_COUNT},
    // "スクリプト情報テーブルの初期化に失敗しました"
    {"ScriptInfo.dat",
     "\x83X\x83N\x83\x8a\x83v\x83g\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a"
     "\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(ScriptInfo), SCRIPT_INFO_COUNT},
    // "CG情報テーブルの初期化に失敗しました"
    {"CGInfo.dat",
     "CG\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e"
     "\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(CgInfo), CG_INFO_COUNT},
    // "ビジュアル情報テーブルの初期化に失敗しました"
    {"VisualInfo.dat",
     "\x83r\x83W\x83\x85\x83\x41\x83\x8b\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f"
     "\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(VisualInfo), VISUAL_INFO_COUNT},
    // "シーン情報テーブルの初期化に失敗しました"
    {"SceneInfo.dat",
     "\x83V\x81[\x83\x93\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89"
     "\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(SceneInfoRecord), SCENE_INFO_COUNT},
    // "立ちキャラ情報テーブルの初期化に失敗しました"
    {"StandInfo.dat",
     "\x97\xa7\x82\xbf\x83L\x83\x83\x83\x89\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc"
     "\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(StandPose), STAND_POSE_COUNT},
    // "章フロー情報テーブルの初期化に失敗しました"
    {"ChapterFlowInfo.dat",
     "\x8f\xcd\x83t\x83\x8d\x81[\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a"
     "\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(ChapterFlowInfo), CHAPTER_FLOW_COUNT},
    // "フロー情報テーブルの初期化に失敗しました"
    {"FlowInfo.dat",
     "\x83t\x83\x8d\x81[\x8f\xee\x95\xf1\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89"
     "\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(FlowInfo), FLOW_INFO_COUNT},
    // "データベーステーブルの初期化に失敗しました"
    {"DatabaseInfo.dat",
     "\x83\x66\x81[\x83^\x83x\x81[\x83X\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89"
     "\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(DatabaseEntry), DATABASE_ENTRY_COUNT},
    // "アイテムテーブルの初期化に失敗しました"
    {"ItemInfo.dat",
     "\x83\x41\x83\x43\x83\x65\x83\x80\x83\x65\x81[\x83u\x83\x8b\x82\xcc\x8f\x89\x8a\xfa\x89\xbb"
     "\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     sizeof(ItemInfo), ITEM_INFO_COUNT},
};

namespace {

// The first pose picture of each character, in StandInfo.dat order, closed
// by "end"; read from the game's data, empty until then.
std::vector<StandPoseListRow>& StandPoseList() {
  static std::vector<StandPoseListRow> rows;
  return rows;
}

// Reads the list member of the main file system into the list; without one
// the list is empty, so every range stays -1.
void LoadStandPoseList() {
  std::vector<StandPoseListRow> rows;
  FileStream stream;
  if (gMainFileSystem && stream.OpenMember(gMainFileSystem, STAND_LIST_MEMBER)) {
    std::string text(stream.Size(), '\0');
    // Shrinks to the bytes actually read, so a short read leaves no zero bytes for the parser to
    // trip on.
    text.resize(stream.Read(text.data(), static_cast<uint32_t>(text.size())));
    std::string error;
    if (!ParseStandPoseList(text, &rows, &error)) {
      DebugTrace("%s: %s", STAND_LIST_MEMBER, error.c_str());
      rows.clear();
    }
  }
  // Assigned on failure too, so a failed load also drops rows set earlier through
  // SetStandPoseList.
  StandPoseList() = rows;
}

// Guards gStandPoseRanges, since the parser accepts any character number of up to nine digits.
bool IsCharacter(int32_t c) {
  return c >= 0 && c < STAND_CHARACTERS;
}

// On a match of the list's next row at record i the previous row's
// character ends at i - 1 and the row's character starts at i. A range left
// open when the records run out ends at the last record read.
void BuildStandPoseRanges(int32_t records) {
  for (StandPoseRange& r : gStandPoseRanges) r = {-1, -1};
  const std::vector<StandPoseListRow>& list = StandPoseList();
  if (list.empty()) return;
  size_t next = 0;
  // Provisional: a match of the first row replaces this 0 with its record. If that row never
  // matches, no later row is tried and its character gets all the records.
  if (IsCharacter(list[0].character)) gStandPoseRanges[list[0].character].first = 0;
  for (int32_t i = 0; i < records && next < list.size(); ++i) {
    char name[sizeof list[next].name + 1] = {};
    CopyText(name, sizeof name, list[next].name);
    // Only the next row is compared, so rows must follow record order; one whose picture is not
    // found holds back all those after it.
    if (!TextEqualsIgnoreCase(gStandPoses[i].picture, name)) continue;
    // If rows for characters 4 and 7 and the end row match records 0, 3 and 5, character 4 gets 0
    // to 2 and character 7 gets 3 to 4.
    if (next > 0 && IsCharacter(list[next - 1].character)) {
      gStandPoseRanges[list[next - 1].character].last = i - 1;
    }
    if (IsCharacter(list[next].character) && !TextEqualsIgnoreCase(name, "end")) {
      gStandPoseRanges[list[next].character].first = i;
    }
    ++next;
  }
  for (StandPoseRange& r : gStandPoseRanges) {
    // Comparing with first also catches a character listed twice whose later run stayed open:
    // first 6 with an old last of 2 now ends at the last record.
    if (r.first >= 0 && r.last < r.first) r.last = records - 1;
  }
}

}  // namespace

void SetStandPoseList(const std::vector<StandPoseListRow>& rows) {
  // Ranges already built keep their values until the stand table is decoded again.
  StandPoseList() = rows;
}

bool ParseStandPoseList(std::string_view text, std::vector<StandPoseListRow>* rows,
                        std::string* error) {
  rows->clear();
  int32_t line_number = 0;
  // Empties the rows so that a caller never gets a partial list. Line numbers start at 1 and
  // include blank and comment lines.
  auto fail = [&](const char* what) {
    *error = "line " + std::to_string(line_number) + ": " + what;
    rows->clear();
    return false;
  };
  while (!text.empty()) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The carriage return goes first, because trailing blanks stand in front of it and could not
    // be trimmed otherwise.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t digits = 0;
    int64_t character = 0;
    // Nine digits keep the value within int32_t; a tenth is not a blank and so fails the check
    // below.
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9' && digits < 9) {
      character = character * 10 + (line[digits] - '0');
      ++digits;
    }
    // The length test must come before line[digits] is read; it also catches a number without a
    // name.
    if (digits == 0 || digits == line.size() || !blank(line[digits])) {
      return fail("expected a character number, a space and a picture name");
    }
    std::string_view name = line.substr(digits);
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    if (name.find_first_of(" \t") != std::string_view::npos) {
      return fail("a picture name has no spaces");
    }
    // Zeroed because copy adds no terminator; refusing names that fill the field leaves at least
    // one zero at the end.
    StandPoseListRow row{};
    if (name.size() >= sizeof row.name) return fail("a picture name is at most 15 bytes");
    if (rows->size() >= STAND_LIST_ROWS_MAX) return fail("too many rows");
    row.character = static_cast<int32_t>(character);
    name.copy(row.name, name.size());
    rows->push_back(row);
  }
  return true;
}

// Writes the form ParseStandPoseList reads. Comments and blank lines are not kept in the rows, so
// they are lost on the way.
std::string FormatStandPoseList(const std::vector<StandPoseListRow>& rows) {
  std::string out;
  for (const StandPoseListRow& r : rows) {
    char name[sizeof r.name + 1] = {};
    CopyText(name, sizeof name, r.name);
    out += std::to_string(r.character) + " " + name + "\n";
  }
  return out;
}

void DecodeInfoTableInto(InfoTableId id, const uint8_t* bytes, size_t size) {
  switch (id) {
    case INFO_BGM:
      DecodeInfoTable(bytes, size, gBgmInfo, BGM_INFO_COUNT);
      break;
    case INFO_SCRIPT:
      DecodeInfoTable(bytes, size, gScriptInfo, SCRIPT_INFO_COUNT);
      break;
    case INFO_CG:
      DecodeInfoTable(bytes, size, gCgInfo, CG_INFO_COUNT);
      break;
    case INFO_VISUAL:
      DecodeInfoTable(bytes, size, gVisualInfo, VISUAL_INFO_COUNT);
      break;
    case INFO_SCENE:
      DecodeInfoTable(bytes, size, gSceneInfo, SCENE_INFO_COUNT);
      break;
    case INFO_STAND:
      // The returned record count, not the array size, bounds the search and closes the last open
      // range.
      BuildStandPoseRanges(DecodeInfoTable(bytes, size, gStandPoses, STAND_POSE_COUNT));
      break;
    case INFO_CHAPTER_FLOW:
      DecodeInfoTable(bytes, size, gChapterFlowInfo, CHAPTER_FLOW_COUNT);
      break;
    case INFO_FLOW:
      DecodeInfoTable(bytes, size, gFlowInfo, FLOW_INFO_COUNT);
      break;
    case INFO_DATABASE:
      DecodeInfoTable(bytes, size, gDatabaseEntries, DATABASE_ENTRY_COUNT);
      break;
    case INFO_ITEM:
      DecodeInfoTable(bytes, size, gItemInfo, ITEM_INFO_COUNT);
      break;
    // Listed so the switch covers the whole enum without a default, which would hide a forgotten
    // table from compiler warnings.
    case INFO_TABLE_COUNT:
      break;
  }
}

// Returns 1 when all tables are in, 0 at the first that yields no bytes; tables with lower ids
// stay filled and later ones are not tried.
int32_t LoadInfoTables() {
  LoadStandPoseList();
  for (int32_t id = 0; id < INFO_TABLE_COUNT; ++id) {
    const InfoTableFile& table = kInfoTableFiles[id];
    FileStream stream;
    std::vector<uint8_t> bytes;
    // An empty member cannot be opened, so it counts as missing.
    if (gMainFileSystem && stream.OpenMember(gMainFileSystem, table.member)) {
      // More than the table holds is never read.
      uint64_t room = static_cast<uint64_t>(table.record_size) * table.count;
      bytes.resize(stream.Size() < room ? stream.Size() : room);
      // Cut again to what was read, so an empty vector stands alike for no file system, a missing
      // member and a read that returned nothing.
      bytes.resize(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    if (bytes.empty()) {
      // The member's name under the message tells a modder which file it was.
      host::ShowMessageBox(std::string(table.failure) + "\n" + table.member, "");
      return 0;
    }
    DecodeInfoTableInto(static_cast<InfoTableId>(id), bytes.data(), bytes.size());
  }
  return 1;
}
