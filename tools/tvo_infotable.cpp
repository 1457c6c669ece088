// tvo-infotable: writes and dumps the game's information tables.
//   tvo-infotable write TABLE IN.tsv OUT.dat
//   tvo-infotable dump TABLE IN.dat
// TABLE is the member name ("BGMInfo.dat", "ScriptInfo.dat", "CGInfo.dat",
// "VisualInfo.dat", "SceneInfo.dat", "StandInfo.dat", "ChapterFlowInfo.dat",
// "FlowInfo.dat", "DatabaseInfo.dat", "ItemInfo.dat"; any letter case).
// The text form has one record a line, its fields separated by tabs in the
// record's order (arrays field by field); texts are UTF-8 (stored as
// Shift-JIS, cut to their field) with \t, \n and \\ escaped; integers are
// decimal; missing trailing fields are 0 or empty. Empty lines and lines
// starting with '#' are skipped. Errors are one line on standard error and
// exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/records/info_tables.h"
#include "host/files.h"
#include "host/text.h"
#include "lib/usage.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-infotable: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-infotable write TABLE IN.tsv OUT.dat  write the table the text describes\n"
    "       tvo-infotable dump TABLE IN.dat           print the table's text form\n"
    "  TABLE  the member name: BGMInfo.dat, ScriptInfo.dat, CGInfo.dat, VisualInfo.dat,\n"
    "         SceneInfo.dat, StandInfo.dat, ChapterFlowInfo.dat, FlowInfo.dat,\n"
    "         DatabaseInfo.dat or ItemInfo.dat\n"
    "example: tvo-infotable dump ItemInfo.dat ItemInfo.dat > items.tsv\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

// Undoes Escape. A backslash before t or n gives a tab or a newline; before any other character it
// is dropped and that character stays, so two backslashes give one. A single backslash at the very
// end of the text is kept as it is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Cuts at raw tabs before anything is unescaped, so an escaped tab inside a text does not split
// its field. Empty fields are kept: "a", two tabs and "b" give three fields, which holds the later
// ones in their places.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The text form as one more reader and writer of the record walks.
struct TsvReader {
  std::vector<std::string> fields;
  size_t next = 0;
  int line = 0;
  // Past the last field this gives an empty string, which Text stores as an empty text and Int as
  // 0. That is how a short line still fills its whole record.
  std::string Take() { return next < fields.size() ? fields[next++] : std::string(); }
  void Text(char* text, size_t size) {
    // Escapes are undone while the text is still UTF-8, because the second byte of a Shift-JIS
    // character can be 0x5C, the backslash. TsvWriter::Text mirrors this and escapes after
    // converting.
    CopyText(text, size, host::Utf8ToSjis(Unescape(Take())).c_str());
  }
  void Int(int32_t& v) {
    std::string s = Take();
    if (s.empty()) {
      v = 0;
      return;
    }
    char* end = nullptr;
    // The base is fixed at 10, so "010" is 10 and not octal 8. The end pointer must reach the NUL,
    // so "12a" is refused with its line number.
    long value = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') Fail("line " + std::to_string(line) + ": not an integer: " + s);
    v = static_cast<int32_t>(value);
  }
  void Ints(int32_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i) Int(v[i]);
  }
};

// Offers the same Text, Int and Ints calls as TsvReader, so one WalkRecord drives both directions
// and write and dump agree on the field order. Put leaves a tab after every field, the last one
// included, which DumpTable takes off.
struct TsvWriter {
  std::string line;
  void Put(const std::string& s) {
    line += s;
    line += '\t';
  }
  void Text(const char* text, size_t) { Put(Escape(host::SjisToUtf8(text))); }
  void Int(const int32_t& v) { Put(std::to_string(v)); }
  void Ints(const int32_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i) Int(v[i]);
  }
};

// Here count is an upper limit, not a required number: a text with fewer records is encoded with
// as many as it has, and one more than count ends the run.
template <typename Rec>
std::vector<uint8_t> WriteTable(const std::string& text, int32_t count) {
  std::vector<Rec> records;
  size_t start = 0;
  int line_no = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // Counted before the skips below, so a reported number matches the line in the text file even
    // after comments and empty lines.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (static_cast<int32_t>(records.size()) >= count) {
      Fail("more than " + std::to_string(count) + " records");
    }
    TsvReader io{Split(line), 0, line_no};
    records.emplace_back();
    WalkRecord(io, records.back());
  }
  return EncodeInfoTable(records.data(), static_cast<int32_t>(records.size()));
}

template <typename Rec>
void DumpTable(const std::vector<uint8_t>& bytes, int32_t count) {
  std::vector<Rec> records(static_cast<size_t>(count));
  int32_t n = DecodeInfoTable(bytes.data(), bytes.size(), records.data(), count);
  for (int32_t i = 0; i < n; ++i) {
    TsvWriter io;
    WalkRecord(io, records[i]);
    // Takes off just the one extra tab. A record of 5 and an empty text is "5" and two tabs here,
    // and leaves as "5" and one tab, which Split reads back as two fields. The test is needed
    // because pop_back on an empty string is undefined.
    if (!io.line.empty()) io.line.pop_back();
    std::printf("%s\n", io.line.c_str());
  }
}

template <typename Rec>
void Run(const std::string& command, const std::vector<std::string>& args, int32_t count) {
  if (command == "write") {
    if (args.size() != 2) Usage();
    std::vector<uint8_t> text;
    if (!host::ReadWholeFile(args[0], &text)) Fail("cannot read " + args[0]);
    // The whole table is built in memory before the output is touched, so a bad line ends the
    // program with an existing output file unchanged.
    std::vector<uint8_t> bytes = WriteTable<Rec>(std::string(text.begin(), text.end()), count);
    if (!host::WriteFileAtomic(args[1], bytes.data(), bytes.size()))
      Fail("cannot write " + args[1]);
  } else if (command == "dump") {
    if (args.size() != 1) Usage();
    std::vector<uint8_t> bytes;
    if (!host::ReadWholeFile(args[0], &bytes)) Fail("cannot read " + args[0]);
    DumpTable<Rec>(bytes, count);
  } else {
    Usage();
  }
}

}  // namespace

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  if (argc < 4) Usage();
  const std::string command = argv[1];
  const std::string table = argv[2];
  const std::vector<std::string> args(argv + 3, argv + argc);
  int id = -1;
  for (int i = 0; i < INFO_TABLE_COUNT; ++i) {
    if (TextEqualsIgnoreCase(kInfoTableFiles[i].member, table.c_str())) id = i;
  }
  // An unknown name leaves id at -1, which must not index the table; count is then 0 and the
  // switch ends in its default.
  const int32_t count = id >= 0 ? kInfoTableFiles[id].count : 0;
  // The record type is a template argument, so each table id needs its own case here. A table
  // listed in kInfoTableFiles without a case would be reported as unknown.
  switch (id) {
    case INFO_BGM:
      Run<BgmInfo>(command, args, count);
      break;
    case INFO_SCRIPT:
      Run<ScriptInfo>(command, args, count);
      break;
    case INFO_CG:
      Run<CgInfo>(command, args, count);
      break;
    case INFO_VISUAL:
      Run<VisualInfo>(command, args, count);
      break;
    case INFO_SCENE:
      Run<SceneInfoRecord>(command, args, count);
      break;
    case INFO_STAND:
      Run<StandPose>(command, args, count);
      break;
    case INFO_CHAPTER_FLOW:
      Run<ChapterFlowInfo>(command, args, count);
      break;
    case INFO_FLOW:
      Run<FlowInfo>(command, args, count);
      break;
    case INFO_DATABASE:
      Run<DatabaseEntry>(command, args, count);
      break;
    case INFO_ITEM:
      Run<ItemInfo>(command, args, count);
      break;
    default:
      Fail("unknown table " + table);
  }
  return 0;
}
