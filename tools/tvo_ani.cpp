// tvo-ani: writes and prints the game's ".ani" animation layouts.
//   tvo-ani create OUT.ani IN.txt
//   tvo-ani dump IN.ani
// The text form, one item a line ('#' starts a comment):
//   picture NAME.bmp
//   cell X Y WIDTH HEIGHT HOTX HOTY
//   anim CELL:TICKS CELL:TICKS ...     (an "anim" line without keys is empty)
// dump prints the same form, so its output can be fed back to create.
// Errors are one line on standard error and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "adventure/gfx/ani_set.h"
#include "host/files.h"
#include "lib/usage.h"
#include "platform/formats/file_stream.h"

namespace {

// Never returns, so the checks below need no else branch or error code.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-ani: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-ani create OUT.ani IN.txt   write the layout the text describes\n"
    "       tvo-ani dump IN.ani             print the layout's text form\n"
    "example: tvo-ani dump Cursor.ani > cursor.txt && tvo-ani create Cursor.ani cursor.txt\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

int32_t ParseInt(const std::string& text, const std::string& where) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so "12x" and "0x10" leave *end set and are
  // refused. An empty text needs its own test, because there *end is '\0' too.
  if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
    Fail(where + ": not a number: " + text);
  }
  return static_cast<int32_t>(v);
}

// Collects the whole layout in memory and writes it last, so a fault in the text leaves an
// existing output file alone.
int Create(const std::string& out_path, const std::string& in_path) {
  std::vector<uint8_t> text;
  if (!host::ReadWholeFile(in_path, &text)) Fail("cannot read " + in_path);
  std::istringstream in(std::string(text.begin(), text.end()));
  AniFile file;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = in_path + ":" + std::to_string(number);
    // A comment may start anywhere on the line, so a picture name can't contain '#'. A name with a
    // blank fails too, as it splits into two words.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    std::vector<std::string> args;
    for (std::string a; words >> a;) args.push_back(a);
    if (word == "picture") {
      if (args.size() != 1) Fail(where + ": picture takes one name");
      // A name of 31 bytes passes and one of 32 is refused, which keeps the last byte of the name
      // field free.
      if (args[0].size() >= ANI_NAME_SIZE) Fail(where + ": picture name longer than 31 bytes");
      // A second picture line replaces the first.
      file.picture = args[0];
    } else if (word == "cell") {
      if (args.size() != 6) Fail(where + ": cell takes x y width height hotx hoty");
      int32_t v[6];
      for (int i = 0; i < 6; ++i) v[i] = ParseInt(args[i], where);
      // The seventh value has no word in the text form and is set to 0.
      file.cells.push_back({v[0], v[1], v[2], v[3], v[4], v[5], 0});
    } else if (word == "anim") {
      std::vector<AniKey> keys;
      for (const std::string& a : args) {
        // "3:10" becomes cell 3 and 10 ticks. Only the first colon splits, so "3:4:5" leaves
        // "4:5", which ParseInt refuses.
        const size_t colon = a.find(':');
        if (colon == std::string::npos) Fail(where + ": a key is CELL:TICKS: " + a);
        const int32_t cell = ParseInt(a.substr(0, colon), where);
        const int32_t ticks = ParseInt(a.substr(colon + 1), where);
        if (ticks < 0) Fail(where + ": negative ticks: " + a);
        keys.push_back({cell, ticks});
      }
      // A line without keys still adds an empty animation, so those after it keep their positions.
      file.animations.push_back(keys);
    } else {
      Fail(where + ": unknown item: " + word);
    }
  }
  // The picture is the one required item; a text without cells or animations is accepted.
  if (file.picture.empty()) Fail(in_path + ": no picture line");
  const std::vector<uint8_t> bytes = EncodeAniFile(file);
  if (!host::WriteFileAtomic(out_path, bytes.data(), bytes.size()))
    Fail("cannot write " + out_path);
  return 0;
}

int Dump(const std::string& path) {
  FileStream s;
  if (!s.Open(path, false)) Fail("cannot open " + path);
  AniFile file;
  // The file is decoded completely before the first line is printed, so a damaged one puts nothing
  // on standard output.
  if (!ReadAniFile(&s, &file)) Fail(path + ": not an .ani file, or damaged");
  std::printf("picture %s\n", file.picture.c_str());
  for (const AniCellRecord& c : file.cells) {
    std::printf("cell %d %d %d %d %d %d\n", c.x, c.y, c.width, c.height, c.hot_x, c.hot_y);
  }
  for (const std::vector<AniKey>& keys : file.animations) {
    // An animation without keys prints as a bare "anim", which create reads back as empty.
    std::printf("anim");
    for (const AniKey& k : keys) std::printf(" %d:%d", k.cell, k.duration);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The output comes first here: args[1] is the file written, args[2] the text read.
  if (args.size() == 3 && args[0] == "create") return Create(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  Usage();
}
