// tvo-map: prints a battle map (".map") as text and writes that text back,
// through the game's own .map reader and writer.
//   tvo-map dump IN.map
//   tvo-map build IN.txt -o OUT.map
// Dump then build gives back the same bytes for every file the game reads;
// the text form is described in tools/README.md. Errors are one line on
// standard error and exit status 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/text.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "stage/map.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-map: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-map dump IN.map             print the battle map's text form\n"
    "       tvo-map build IN.txt -o OUT.map write the map the text describes\n"
    "example: tvo-map dump Bmp/Map/stage01.map > stage01.txt\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

// ---------------------------------------------------------------------------
// Printing

// A name between quotes: UTF-8 when its Shift-JIS converts there and back,
// with %HH for '%', '"', control bytes and any byte that does not.
std::string Quoted(const std::string& sjis) {
  // The conversion is tried both ways because the text must give back the exact bytes. If it does
  // not return the same Shift-JIS, the raw bytes are printed instead, with those from 0x80 up as
  // %HH, so 0x81 becomes %81. Escaping the quote as %22 also lets TextReader::Next take the next
  // quote as the end of the name.
  const std::string utf8 = host::SjisToUtf8(sjis);
  const bool converts = host::Utf8ToSjis(utf8) == sjis;
  const std::string& text = converts ? utf8 : sjis;
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '%' || c == '"' || (!converts && c >= 0x80)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

// Hex lines of at most 32 bytes; nothing for no bytes.
void PrintHex(const std::string& key, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i += 32) {
    std::printf("%s", key.c_str());
    for (size_t j = i; j < size && j < i + 32; ++j) std::printf(" %02X", data[j]);
    std::printf("\n");
  }
}

// "KEY NAME" (or "KEY I NAME"), then the bytes after the NUL, without the
// zeros that end them, as "KEY-rest [I] BYTES".
void PrintName(const std::string& key, int32_t index, const MapName& field) {
  const std::string text = MapNameText(field);
  const std::string at = index < 0 ? std::string() : " " + std::to_string(index);
  std::printf("%s%s %s\n", key.c_str(), at.c_str(), Quoted(text).c_str());
  // Finds the last byte worth printing after the NUL. With the name "ab" the rest starts at offset
  // 3; if the last nonzero byte is at offset 5, end is 6 and three bytes are printed. A name that
  // fills the field has no NUL, and the comparison with size + 1 then keeps the subtraction below
  // from wrapping.
  size_t end = field.size();
  while (end > text.size() + 1 && field[end - 1] == 0) --end;
  if (end > text.size() + 1) {
    PrintHex(key + "-rest" + at, field.data() + text.size() + 1, end - text.size() - 1);
  }
}

void PrintLayer(const char* key, const MapLayer& layer, bool wide, int32_t columns, int32_t rows) {
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // Asking for one value more than the grid has lets the size test tell a layer that is too long
  // from one that fits. The grid form is chosen only if encoding the values again gives the
  // identical layer; otherwise Build would write other bytes, so the stored entries and tail are
  // printed one by one.
  const std::vector<uint16_t> values = MapLayerCells(layer, cells + 1);
  if (values.size() == cells && MapLayerEncode(values, wide) == layer) {
    std::printf("%s grid\n", key);
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        std::printf(c ? " %u" : "%u", values[static_cast<size_t>(r) * columns + c]);
      }
      std::printf("\n");
    }
  } else {
    std::printf("%s entries\n", key);
    for (const MapLayerEntry& e : layer.entries) {
      if (e.run) {
        std::printf("run %u %u\n", e.value, e.count);
      } else {
        std::printf("cell %u\n", e.value);
      }
    }
    PrintHex("tail", layer.tail.data(), layer.tail.size());
  }
  std::printf("end\n");
}

// Prints the size before the layers, an order Build depends on, since it needs the size to count a
// grid's cells.
void Dump(const std::string& path) {
  MapFile f;
  std::string why;
  if (!MapFileRead(path, &f, &why)) Fail(path + ": " + why);
  std::printf("# tvo-map\n");
  PrintName("chip", -1, f.chip_name);
  PrintName("objects", -1, f.object_set_name);
  std::printf("size %d %d\n", f.width, f.height);
  for (int32_t i = 0; i < MAP_AREA_COUNT; ++i) {
    const MapArea& a = f.areas[i];
    std::printf("area %d %d %d %d %d\n", i, a.left, a.top, a.right, a.bottom);
  }
  for (int32_t i = 0; i < MAP_BACK_WINDOW_COUNT; ++i) {
    const MapBackWindow& w = f.back_windows[i];
    std::printf("window %d %d %d %d %d\n", i, w.left, w.top, w.right, w.bottom);
  }
  for (int32_t i = 0; i < MAP_SPAWN_COUNT; ++i) {
    std::printf("spawn %d %d %d\n", i, f.spawn_points[i].x, f.spawn_points[i].y);
  }
  std::printf("start %d %d\n", GetLeS32(f.start_block.data()), GetLeS32(f.start_block.data() + 4));
  // The first 8 bytes are already printed as the two start numbers, so the trim stops there. If
  // the last nonzero byte is at offset 9, end is 10 and two bytes follow as start-rest; if all are
  // zero, no line is printed.
  size_t end = f.start_block.size();
  while (end > 8 && f.start_block[end - 1] == 0) --end;
  PrintHex("start-rest", f.start_block.data() + 8, end - 8);
  for (int32_t i = 0; i < MAP_BACK_NAME_COUNT; ++i) {
    PrintName("back", i, f.back_names[i]);
  }
  PrintHex("header-gap", f.header_gap.data(), f.header_gap.size());
  // A cell is 16 units on a side, so a size of 640 by 480 gives 40 columns and 30 rows. Build uses
  // the same shift, and both must agree for a grid to be accepted.
  const int32_t columns = f.width >> 4, rows = f.height >> 4;
  PrintLayer("chips", f.chips, true, columns, rows);
  for (const MapObjectRecord& o : f.objects) std::printf("object %d %d %d\n", o.sequence, o.x, o.y);
  PrintHex("object-gap", f.object_gap.data(), f.object_gap.size());
  PrintLayer("attr1", f.attr1, false, columns, rows);
  PrintLayer("attr2", f.attr2, false, columns, rows);
  PrintHex("trailer", f.trailer.data(), f.trailer.size());
}

// ---------------------------------------------------------------------------
// Reading the text

class TextReader {
 public:
  TextReader(const std::string& path, const std::string& text) : path_(path), in_(text) {}

  // The next line's words (comments and empty lines skipped); false at the end.
  bool Next(std::vector<std::string>* words) {
    std::string line;
    while (std::getline(in_, line)) {
      // Counts every line read, skipped ones too, so Error points at the right place in the file.
      ++number_;
      words->clear();
      size_t i = 0;
      while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
          ++i;
        } else if (line[i] == '#') {
          // A # starts a comment only where a new word could begin. Inside a quoted name or in the
          // middle of a word it is an ordinary character.
          break;
        } else if (line[i] == '"') {
          const size_t close = line.find('"', i + 1);
          if (close == std::string::npos) Error("a name without its closing quote");
          // The quotes stay on the word, so Name can tell a quoted name from a bare word, and an
          // empty name still counts as a word.
          words->push_back(line.substr(i, close - i + 1));
          i = close + 1;
        } else {
          size_t j = i;
          while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
          words->push_back(line.substr(i, j - i));
          i = j;
        }
      }
      if (!words->empty()) return true;
    }
    return false;
  }

  [[noreturn]] void Error(const std::string& message) const {
    Fail(path_ + ":" + std::to_string(number_) + ": " + message);
  }

  // Base 0 takes decimal, 0x hex and octal after a leading 0, so "010" reads as 8. The whole word
  // must be used up, and a value too large for strtoll comes back as its limit, which the range
  // test refuses for the 32-bit and narrower ranges used here.
  int64_t Number(const std::string& word, int64_t low, int64_t high) const {
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || v < low || v > high) {
      Error("not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
            word);
    }
    return v;
  }
  int32_t Int(const std::string& word) const {
    return static_cast<int32_t>(Number(word, INT32_MIN, INT32_MAX));
  }

  // Appends to out instead of replacing it, so the 32-byte lines that PrintHex splits a block into
  // join up again. A block of 40 bytes comes back from lines of 32 and 8. A byte needs exactly two
  // digits: 0F, not F.
  void Hex(const std::vector<std::string>& words, size_t from, std::vector<uint8_t>* out) const {
    for (size_t i = from; i < words.size(); ++i) {
      out->push_back(static_cast<uint8_t>(std::strtol(words[i].c_str(), nullptr, 16)));
      if (words[i].size() != 2 || !std::isxdigit(static_cast<unsigned char>(words[i][0])) ||
          !std::isxdigit(static_cast<unsigned char>(words[i][1]))) {
        Error("not a byte in hex: " + words[i]);
      }
    }
  }

  // A quoted name as Shift-JIS bytes.
  std::string Name(const std::string& word) const {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') Error("a name in quotes");
    std::string out, utf8;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
      if (word[i] != '%') {
        utf8.push_back(word[i]);
        continue;
      }
      // The last character of word is the closing quote, so both digits must lie before it. In the
      // word "%41" with its quotes, size is 5 and i is 1, and 4 is not above 4; with one digit
      // less it fails.
      if (i + 3 > word.size() - 1) Error("% without two hex digits");
      // The text gathered so far is converted before the raw byte is added, which keeps the order.
      // The escaped byte is already Shift-JIS and must not go through the UTF-8 conversion.
      out += host::Utf8ToSjis(utf8);
      utf8.clear();
      out.push_back(static_cast<char>(Number("0x" + word.substr(i + 1, 2), 0, 255)));
      i += 2;
    }
    return out + host::Utf8ToSjis(utf8);
  }

 private:
  std::string path_;
  std::istringstream in_;
  int number_ = 0;
};

void SetName(const TextReader& r, MapName* field, const std::string& text) {
  // A name of exactly 260 bytes is allowed and then has no NUL. The field is cleared before the
  // copy, so nothing of an earlier, longer name stays behind; this would also wipe a rest that was
  // already in place.
  if (text.size() > field->size()) r.Error("a name longer than 260 bytes");
  *field = MapName{};
  std::copy(text.begin(), text.end(), field->begin());
}

// The bytes after a name's NUL, once the name is known.
bool SetRest(MapName* field, const std::vector<uint8_t>& rest) {
  const size_t at = MapNameText(*field).size() + 1;
  // Must come before the range check: a name that fills all 260 bytes puts at on 261, which is
  // fine as long as there is nothing to store.
  if (rest.empty()) return true;
  if (at + rest.size() > field->size()) return false;
  std::copy(rest.begin(), rest.end(), field->begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void ReadLayer(TextReader* r, const std::vector<std::string>& head, bool wide, int64_t cells,
               MapLayer* out) {
  if (head.size() != 2 || (head[1] != "grid" && head[1] != "entries")) {
    r->Error(head[0] + " takes grid or entries");
  }
  const int64_t top = wide ? 0xFFFF : 0xFF;
  // A separate word list, because head refers to the caller's list and its words are still needed
  // after the next line is read.
  std::vector<std::string> w;
  std::vector<uint16_t> values;
  MapLayer layer;
  std::vector<uint8_t> rest;
  for (;;) {
    if (!r->Next(&w)) r->Error(head[0] + " without its end");
    if (w[0] == "end" && w.size() == 1) break;
    if (head[1] == "grid") {
      for (const std::string& v : w) {
        // Grid values stop one short of the highest: 0xFFFE for chips and 0xFE for the attributes.
        // The highest value itself is accepted only in the entries form.
        values.push_back(static_cast<uint16_t>(r->Number(v, 0, top - 1)));
      }
    } else if (w[0] == "run" && w.size() == 3) {
      layer.entries.push_back(MapLayerEntry{static_cast<uint16_t>(r->Number(w[1], 0, top)),
                                            static_cast<uint16_t>(r->Number(w[2], 0, 0xFFFF)),
                                            true});
    } else if (w[0] == "cell" && w.size() == 2) {
      layer.entries.push_back(
          MapLayerEntry{static_cast<uint16_t>(r->Number(w[1], 0, top)), 0, false});
    } else if (w[0] == "tail") {
      r->Hex(w, 1, &layer.tail);
    } else {
      r->Error("run VALUE COUNT, cell VALUE, tail BYTES or end");
    }
  }
  if (head[1] == "grid") {
    // Line breaks inside a grid carry no meaning; just the total counts. A map of 640 by 480 needs
    // 1200 values, however they are split over lines.
    if (static_cast<int64_t>(values.size()) != cells) {
      r->Error(head[0] + ": " + std::to_string(values.size()) + " cells for a grid of " +
               std::to_string(cells));
    }
    layer = MapLayerEncode(values, wide);
  }
  *out = std::move(layer);
}

void Build(const std::string& in_path, const std::string& out_path) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(in_path, &bytes)) Fail("cannot read " + in_path);
  TextReader r(in_path, std::string(bytes.begin(), bytes.end()));
  MapFile f;
  bool sized = false;
  bool given[3] = {};  // chips, attr1, attr2
  std::vector<std::string> w;
  std::vector<uint8_t> start_rest;
  // The rests of the chip name, the object set name and the 8 background
  // names, put in place at the end.
  std::vector<uint8_t> rests[2 + MAP_BACK_NAME_COUNT];
  // Reads the number after the key in the current line, from 0 to count - 1. In the calls below it
  // runs while the destination is being worked out, so a bad index is reported before anything is
  // stored.
  auto index = [&](int32_t count) {
    if (w.size() < 2) r.Error(w[0] + " takes a number");
    return static_cast<int32_t>(r.Number(w[1], 0, count - 1));
  };
  // Fills count integers in a row from out. The callers pass the address of the first field, such
  // as width or left, so the fields after it must stay int32_t, next to each other and in the
  // order of the text form.
  auto ints = [&](size_t from, size_t count, int32_t* out) {
    if (w.size() != from + count) r.Error(w[0] + " takes " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i) out[i] = r.Int(w[from + i]);
  };
  while (r.Next(&w)) {
    const std::string& key = w[0];
    if (key == "chip" || key == "objects") {
      if (w.size() != 2) r.Error(key + " takes a name");
      SetName(r, key == "chip" ? &f.chip_name : &f.object_set_name, r.Name(w[1]));
    } else if (key == "chip-rest" || key == "objects-rest") {
      // Kept aside because SetName clears the whole field; this way the rest line may stand before
      // or after its name.
      r.Hex(w, 1, &rests[key == "chip-rest" ? 0 : 1]);
    } else if (key == "size") {
      ints(1, 2, &f.width);
      sized = true;
    } else if (key == "area") {
      ints(2, 4, &f.areas[index(MAP_AREA_COUNT)].left);
    } else if (key == "window") {
      ints(2, 4, &f.back_windows[index(MAP_BACK_WINDOW_COUNT)].left);
    } else if (key == "spawn") {
      ints(2, 2, &f.spawn_points[index(MAP_SPAWN_COUNT)].x);
    } else if (key == "start") {
      int32_t xy[2];
      ints(1, 2, xy);
      for (int32_t i = 0; i < 8; ++i) {
        // Stores x and then y with the low byte first, whatever the host's byte order: an x of 300
        // is 0x12C and gives 2C 01 00 00. The cast to unsigned makes negative values shift as
        // their bit pattern.
        f.start_block[i] = static_cast<uint8_t>(static_cast<uint32_t>(xy[i / 4]) >> (8 * (i % 4)));
      }
    } else if (key == "start-rest") {
      r.Hex(w, 1, &start_rest);
      if (start_rest.size() > MAP_START_BLOCK_SIZE - 8) r.Error("more than 120 bytes");
    } else if (key == "back") {
      if (w.size() != 3) r.Error("back takes a number and a name");
      SetName(r, &f.back_names[index(MAP_BACK_NAME_COUNT)], r.Name(w[2]));
    } else if (key == "back-rest") {
      r.Hex(w, 2, &rests[2 + index(MAP_BACK_NAME_COUNT)]);
    } else if (key == "header-gap" || key == "object-gap" || key == "trailer") {
      r.Hex(w, 1,
            key == "header-gap"   ? &f.header_gap
            : key == "object-gap" ? &f.object_gap
                                  : &f.trailer);
    } else if (key == "chips" || key == "attr1" || key == "attr2") {
      // ReadLayer checks a grid against the cell count, which is computed from the size at this
      // moment.
      if (!sized) r.Error("size must come before the layers");
      const int64_t cells = int64_t{f.width >> 4} * (f.height >> 4);
      const int32_t which = key == "chips" ? 0 : key == "attr1" ? 1 : 2;
      ReadLayer(&r, w, which == 0, cells, which == 0 ? &f.chips : which == 1 ? &f.attr1 : &f.attr2);
      given[which] = true;
    } else if (key == "object") {
      if (w.size() != 4) r.Error("object takes a sequence, x and y");
      f.objects.push_back(MapObjectRecord{
          static_cast<int16_t>(r.Number(w[1], INT16_MIN, INT16_MAX)), r.Int(w[2]), r.Int(w[3])});
    } else {
      r.Error("unknown line: " + key);
    }
  }
  std::copy(start_rest.begin(), start_rest.end(), f.start_block.begin() + 8);
  // A layer left out is all 0, as the editor writes it.
  const size_t cells = static_cast<size_t>(std::max(f.width >> 4, 0)) *
                       static_cast<size_t>(std::max(f.height >> 4, 0));
  MapLayer* layers[3] = {&f.chips, &f.attr1, &f.attr2};
  for (int32_t i = 0; i < 3; ++i) {
    // The limit keeps a huge size in the text from allocating a huge layer; such a layer stays
    // empty, and the read-back below decides whether the map is accepted.
    if (!given[i] && cells <= MAP_CELLS_MAX) {
      *layers[i] = MapLayerEncode(std::vector<uint16_t>(cells, 0), i == 0);
    }
  }
  // Must list the fields in the same order as rests: 0 is the chip name, 1 the object set name,
  // and background name i is at 2 + i.
  MapName* fields[2 + MAP_BACK_NAME_COUNT] = {&f.chip_name, &f.object_set_name};
  for (int32_t i = 0; i < MAP_BACK_NAME_COUNT; ++i) fields[2 + i] = &f.back_names[i];
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (!SetRest(fields[i], rests[i])) Fail(in_path + ": a name's rest runs past its 260 bytes");
  }
  // What is written must read back as the text says: the game's reader
  // takes two equal single values as a run and stops at an end mark.
  const std::vector<uint8_t> out = MapFileEncode(f);
  MapFile back;
  std::string why;
  if (!MapFileDecode(out.data(), out.size(), &back, &why)) Fail(in_path + ": " + why);
  // Compares the whole map, not just the layers, and runs before the output is opened, so a text
  // that fails here leaves an existing map file as it was.
  if (!(back == f)) {
    Fail(in_path +
         ": the layers do not read back as written (two equal single values, or an entry that "
         "begins with the end mark)");
  }
  if (!host::WriteFileAtomic(out_path, out.data(), out.size())) Fail("cannot write " + out_path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HandleHelp(argc, argv, kUsage);
  if (args.size() == 2 && args[0] == "dump") {
    Dump(args[1]);
  } else if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
    Build(args[1], args[3]);
  } else {
    Usage();
  }
  return 0;
}
