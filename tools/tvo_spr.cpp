// tvo-spr: reads and makes battle sprite sets through the game's own .spr
// reader and writer.
//   tvo-spr info IN.spr
//   tvo-spr strip OUT.spr PICTURE WIDTH HEIGHT COUNT [TIME]
//   tvo-spr dump IN.spr
//   tvo-spr build IN.txt -o OUT.spr
// info lists the pictures, frames and non-empty sequences. strip makes a set
// over one picture (its base name, the .grp or .bmp beside the set) cut into
// COUNT cells of WIDTH x HEIGHT side by side: frame i shows cell i with the
// sprite's origin at the cell's bottom centre, and sequence 0 loops over the
// frames, TIME (default 4) frames each. Errors are one line on standard
// error and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "stage/sprite.h"

namespace {

// Does not return, so code after a failed check may rely on the checked condition. Because
// std::exit ends the process here, destructors of the callers' locals do not run.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-spr: %s\n", message.c_str());
  std::exit(1);
}

// The whole word must be a decimal number: strtol stops at the first character it cannot use, so
// "32px" leaves end on 'p' and is refused. A number too big for long is clamped by strtol to the
// limit of long, which lies outside each range used here, so it is refused as well.
int32_t Number(const char* text, int32_t low, int32_t high, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < low || v > high) Fail(std::string("bad ") + what + ": " + text);
  return static_cast<int32_t>(v);
}

void Info(const std::string& path) {
  SprFile file;
  if (!SprFileRead(path, &file)) Fail(path + ": not a readable .spr file");
  std::printf("pictures %zu\n", file.images.size());
  for (size_t i = 0; i < file.images.size(); ++i) {
    std::printf("  %zu %s\n", i, file.images[i].c_str());
  }
  std::printf("frames %zu\n", file.frames.size());
  for (size_t f = 0; f < file.frames.size(); ++f) {
    const SpriteFrame& frame = file.frames[f];
    std::printf("  %zu time %u mirror %u parts %zu\n", f, frame.time, frame.mirror,
                frame.parts.size());
    for (const SpritePart& p : frame.parts) {
      std::printf("    picture %u dst %d %d %d %d src %d %d %d %d flags 0x%x\n", p.image,
                  p.dst.left, p.dst.top, p.dst.right, p.dst.bottom, p.src.left, p.src.top,
                  p.src.right, p.src.bottom, p.flags);
    }
  }
  for (size_t s = 0; s < file.sequences.size(); ++s) {
    // Skipped sequences still count in s, so the printed number is the sequence's real index in
    // the set.
    if (file.sequences[s].empty()) continue;
    std::printf("sequence %zu:", s);
    for (const AnimStep& step : file.sequences[s]) std::printf(" %u/%u", step.frame, step.time);
    std::printf("\n");
  }
}

// Relies on main having checked that argc is 7 or 8; argv[7] is read only when it is there.
void Strip(int argc, char** argv) {
  const std::string out = argv[2];
  const std::string picture = argv[3];
  if (picture.empty() || picture.size() > SURFACE_NAME_MAX) Fail("bad picture name: " + picture);
  // The limits on width and count also bound the source rectangles: the largest right edge is 512
  // * 4096 = 2097152, well inside int32_t.
  int32_t width = Number(argv[4], 1, 4096, "width");
  int32_t height = Number(argv[5], 1, 4096, "height");
  int32_t count = Number(argv[6], 1, 512, "count");
  int32_t time = argc > 7 ? Number(argv[7], 0, 65535, "time") : 4;
  SprFile file;
  file.images = {picture};
  for (int32_t i = 0; i < count; ++i) {
    SpriteFrame frame{};
    frame.time = static_cast<uint16_t>(time);
    // Integer division puts the spare pixel of an odd width on the right: width 32 spans -16 to
    // 16, width 33 spans -16 to 17. The right edge is worked out as left + width, so the drawn
    // size stays equal to the cell size and nothing is scaled.
    int32_t left = -(width / 2);
    // The bottom edge is 0 and the top is -height, which puts the origin on the cell's lower edge.
    // With width 32, frame 2 takes source columns 64 to 96 of picture 0, the only picture in the
    // set.
    frame.parts.push_back(SpritePart{0, Rect{left, -height, left + width, 0},
                                     Rect{i * width, 0, (i + 1) * width, height}, 0});
    // Box 0 covers the same rectangle as the drawn cell; the other boxes stay as the empty braces
    // left them.
    frame.boxes[0] = Rect{left, -height, left + width, 0};
    file.frames.push_back(frame);
    // The time is stored both in the frame and in the step, with the same value. The cast of i
    // loses nothing because count is at most 512.
    file.sequences[0].push_back(
        AnimStep{static_cast<uint16_t>(i), static_cast<uint16_t>(time), {}});
  }
  if (!SprFileWrite(out, file)) Fail("cannot write " + out);
}

// --- dump and build -------------------------------------------------------
// The text keeps what the game's reader drops (the unused bytes of part
// and step records, bytes after the body, a stream the game's packer would
// not make), so that build gives back the very file dump read.

// What lies in the file beside the fields of SprFile.
struct SprExtras {
  // Bytes 2-3 are kept in the low 16 bits and bytes 38-39 in the high 16 bits, so "pad 1 2" in the
  // text is 0x00020001 here.
  std::vector<uint32_t> part_pads;  // per part in file order: unused bytes 2-3 and 38-39
  std::vector<uint8_t> tail;        // body bytes after the last sequence
  // When this is not empty, SprBytes returns it as it is and ignores the fields, the pads and the
  // tail.
  std::vector<uint8_t> stream;      // the whole file, when repacking would differ
};

std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    out += b;
  }
  return out;
}

// Turns pairs of hex digits into bytes, replacing what out held. An odd number of digits is
// refused; an empty text gives no bytes and succeeds. After a failure out may hold the bytes read
// so far.
bool Unhex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string two = text.substr(i, 2);
    const long v = std::strtol(two.c_str(), &end, 16);
    // strtol would also take a sign or a leading space, reading "+5" as 5, so these are refused by
    // hand to make both characters digits.
    if (!end || *end || two.find_first_of("+- ") != std::string::npos) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// A name in double quotes; bytes outside printable ASCII, '"' and '\' as
// \xHH (names are Shift-JIS bytes).
std::string Quote(const std::string& name) {
  std::string out = "\"";
  for (unsigned char c : name) {
    // The space is escaped too, because Build splits a line into words at white space: the name a
    // b is written as "a\x20b" and stays one word. The loop variable is unsigned so that bytes
    // from 0x80 up compare and print as 128 to 255, not as negative numbers.
    if (c <= 0x20 || c > 0x7e || c == '"' || c == '\\') {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The reverse of Quote. The length check comes first so that a lone '"' is not taken as both the
// opening and the closing quote.
bool Unquote(const std::string& text, std::string* out) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out->clear();
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\\') {
      if (text[i] == '"') return false;
      *out += text[i];
      continue;
    }
    std::vector<uint8_t> byte;
    // The four characters of an escape must end before the closing quote. In "\x41" (6 characters)
    // i is 1 and i + 3 = 4 is below 5, so it passes; in "\x4" (5 characters) 4 is not below 4, so
    // it is refused.
    if (i + 3 >= text.size() - 1 || text[i + 1] != 'x' || !Unhex(text.substr(i + 2, 2), &byte)) {
      return false;
    }
    *out += static_cast<char>(byte[0]);
    // Steps over three of the escape's four characters; the loop's own increment takes the fourth.
    i += 3;
  }
  return true;
}

// Where each part record starts in an encoded body, in file order.
std::vector<size_t> PartOffsets(const SprFile& file) {
  std::vector<size_t> at;
  // Must follow the layout SprBodyEncode writes: two bytes, the names with one extra byte each,
  // two more bytes, then the frames. With the single picture "spark" the frames start at 2 + 6 + 2
  // = 10, and the first part lies one frame header further on.
  size_t pos = 2;
  for (const std::string& name : file.images) pos += name.size() + 1;
  pos += 2;
  for (const SpriteFrame& frame : file.frames) {
    pos += SPR_FRAME_HEADER_SIZE;
    for (size_t i = 0; i < frame.parts.size(); ++i, pos += SPR_PART_SIZE) at.push_back(pos);
    // The boxes follow the frame's parts, four 32-bit coordinates each, and take their full space
    // even when they are empty.
    pos += SPRITE_BOX_COUNT * 16;
  }
  return at;
}

// The whole file the fields and extras stand for.
std::vector<uint8_t> SprBytes(const SprFile& file, const SprExtras& x) {
  if (!x.stream.empty()) return x.stream;
  std::vector<uint8_t> body = SprBodyEncode(file);
  const std::vector<size_t> at = PartOffsets(file);
  for (size_t i = 0; i < at.size() && i < x.part_pads.size(); ++i) {
    // SprFile has no place for these bytes, so they are written over the encoded body afterwards.
    // The offsets and part_pads must be in the same order, part by part through the frames.
    PutLe16(body.data() + at[i] + 2, static_cast<uint16_t>(x.part_pads[i]));
    PutLe16(body.data() + at[i] + 38, static_cast<uint16_t>(x.part_pads[i] >> 16));
  }
  // The tail belongs to the expanded body, so it has to be added before packing.
  body.insert(body.end(), x.tail.begin(), x.tail.end());
  std::vector<uint8_t> packed;
  LzssPack(body.data(), static_cast<uint32_t>(body.size()), &packed);
  // The three magic bytes stand in front of the packed data and are not packed themselves.
  std::vector<uint8_t> out = {'S', 'P', 'R'};
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// The expanded body of a file the game reads, or false.
bool ExpandedBody(const std::string& path, std::vector<uint8_t>* body) {
  host::File* f = host::FileOpen(path, host::FILE_READ);
  if (!f) return false;
  char magic[3] = {};
  // The checks run from left to right: the magic is read first, which leaves the file at the
  // packed data for LzssReadAlloc. The result is kept in ok so that the file is closed on success
  // and failure alike.
  const bool ok = host::FileRead(f, magic, 3) == 3 && std::memcmp(magic, "SPR", 3) == 0 &&
                  LzssReadAlloc(f, body, nullptr);
  host::FileClose(f);
  return ok;
}

// Reads the file three ways: its raw bytes, the fields the game's reader gives, and the expanded
// body. Comparing them shows what the fields do not carry, and that goes into SprExtras.
void Dump(const std::string& path) {
  SprFile file;
  std::vector<uint8_t> bytes, body;
  if (!host::ReadWholeFile(path, &bytes) || !SprFileRead(path, &file) ||
      !ExpandedBody(path, &body)) {
    Fail(path + ": not a readable .spr file");
  }
  SprExtras x;
  const std::vector<uint8_t> plain = SprBodyEncode(file);
  // Encoding the fields again gives the length of the part the reader understands; whatever the
  // real body has beyond that length is the tail.
  if (body.size() > plain.size()) x.tail.assign(body.begin() + plain.size(), body.end());
  for (size_t at : PartOffsets(file)) {
    x.part_pads.push_back(GetLe16(body.data() + at + 2) | uint32_t{GetLe16(body.data() + at + 38)}
                                                              << 16);
  }
  // Tries the rebuild that Build would do from fields, pads and tail. If a single byte differs,
  // the whole file is kept as the stream, while the readable lines are still printed beside it.
  if (SprBytes(file, x) != bytes) x.stream = bytes;

  std::string out = "# tvo-spr dump\n";
  char line[256];
  for (const std::string& name : file.images) out += "picture " + Quote(name) + "\n";
  // Runs on across frames and is not reset, because part_pads is one list for the whole file.
  size_t part_no = 0;
  for (const SpriteFrame& frame : file.frames) {
    std::snprintf(line, sizeof line, "frame %u %u %s\n", frame.time, frame.mirror,
                  Hex(frame.spare, 4).c_str());
    out += line;
    for (const SpritePart& p : frame.parts) {
      std::snprintf(line, sizeof line, "part %u %d %d %d %d %d %d %d %d %u", p.image, p.dst.left,
                    p.dst.top, p.dst.right, p.dst.bottom, p.src.left, p.src.top, p.src.right,
                    p.src.bottom, p.flags);
      out += line;
      const uint32_t pad = x.part_pads[part_no++];
      // Build takes a missing pad as zero, so leaving it out loses nothing.
      if (pad != 0) {
        std::snprintf(line, sizeof line, " pad %u %u", pad & 0xffff, pad >> 16);
        out += line;
      }
      out += "\n";
    }
    for (int32_t b = 0; b < SPRITE_BOX_COUNT; ++b) {
      const Rect& r = frame.boxes[b];
      // An empty box needs no line, since Build starts each frame with its boxes zeroed.
      if (!r.left && !r.top && !r.right && !r.bottom) continue;
      std::snprintf(line, sizeof line, "box %d %d %d %d %d\n", b, r.left, r.top, r.right, r.bottom);
      out += line;
    }
  }
  for (size_t s = 0; s < file.sequences.size(); ++s) {
    if (file.sequences[s].empty()) continue;
    std::snprintf(line, sizeof line, "sequence %zu", s);
    out += line;
    for (const AnimStep& step : file.sequences[s]) {
      std::snprintf(line, sizeof line, " %u/%u", step.frame, step.time);
      out += line;
      static const uint8_t kZero[4] = {};
      // The third field of a step is written only when its spare bytes are not all zero; Build
      // fills in zeros otherwise.
      if (std::memcmp(step.spare, kZero, 4)) out += "/" + Hex(step.spare, 4);
    }
    out += "\n";
  }
  if (!x.tail.empty()) out += "tail " + Hex(x.tail.data(), x.tail.size()) + "\n";
  if (!x.stream.empty()) out += "stream " + Hex(x.stream.data(), x.stream.size()) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Returns false instead of ending the program, so that Build can report the line number. The empty
// word needs its own test: strtol would give 0 with end at the terminator, which looks like
// success.
bool ParseNumber(const std::string& word, long low, long high, long* out) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || !end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

// Collects the lines into the fields and the extras, lets SprBytes form the file, writes it, then
// reads it back as a check. Order matters for frames, parts and boxes: a part or box line belongs
// to the latest frame line above it.
void Build(const std::string& in, const std::string& out_path) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(in, &bytes)) Fail("cannot read " + in);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  SprFile file;
  SprExtras x;
  std::string line;
  int line_no = 0;
  // Ends the program through Fail, so the code after a call to bad runs only for good input.
  auto bad = [&](const std::string& why) { Fail(in + ":" + std::to_string(line_no) + ": " + why); };
  while (std::getline(text, line)) {
    ++line_no;
    // getline drops only the '\n', so a text with CRLF line ends would otherwise keep a '\r' on
    // its last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // n runs parallel to w: numbers() puts the value of w[i] in n[i], and entries it has not
    // checked stay 0.
    std::vector<long> n(w.size());
    auto numbers = [&](size_t from, size_t count, long low, long high) {
      if (w.size() < from + count) bad("too few values");
      for (size_t i = from; i < from + count; ++i) {
        if (!ParseNumber(w[i], low, high, &n[i])) bad("bad value " + w[i]);
      }
    };
    if (key == "picture") {
      std::string name;
      if (w.size() != 1 || !Unquote(w[0], &name) || name.find('\0') != std::string::npos) {
        bad("picture takes one quoted name without spaces (\\x20 for one)");
      }
      file.images.push_back(name);
    } else if (key == "frame") {
      std::vector<uint8_t> spare;
      if (w.size() != 3 || !Unhex(w[2], &spare) || spare.size() != 4) {
        bad("frame takes TIME MIRROR and four bytes in hex");
      }
      numbers(0, 2, 0, 65535);
      SpriteFrame frame{};
      frame.time = static_cast<uint16_t>(n[0]);
      frame.mirror = static_cast<uint16_t>(n[1]);
      std::memcpy(frame.spare, spare.data(), 4);
      file.frames.push_back(frame);
    } else if (key == "part" || key == "box") {
      // frames.back() on an empty list would be undefined, so this test must come before it.
      if (file.frames.empty()) bad(key + " before the first frame");
      SpriteFrame& frame = file.frames.back();
      if (key == "box") {
        if (w.size() != 5) bad("box takes N LEFT TOP RIGHT BOTTOM");
        numbers(0, 1, 0, SPRITE_BOX_COUNT - 1);
        numbers(1, 4, INT32_MIN, INT32_MAX);
        // n[0] was checked against SPRITE_BOX_COUNT above, so the index is in range. A second line
        // for the same box replaces the first.
        frame.boxes[n[0]] = Rect{static_cast<int32_t>(n[1]), static_cast<int32_t>(n[2]),
                                 static_cast<int32_t>(n[3]), static_cast<int32_t>(n[4])};
        continue;
      }
      // Word 0 is the image, 1 to 4 the destination, 5 to 8 the source and 9 the flags; with a
      // pad, word 10 is "pad" itself and 11 and 12 are its two halves.
      if (w.size() != 10 && !(w.size() == 13 && w[10] == "pad")) {
        bad("part takes IMAGE, the destination and source rectangles, FLAGS [pad A B]");
      }
      numbers(0, 1, 0, 65535);
      numbers(1, 8, INT32_MIN, INT32_MAX);
      numbers(9, 1, 0, 65535);
      uint32_t pad = 0;
      if (w.size() == 13) {
        numbers(11, 2, 0, 65535);
        pad = static_cast<uint32_t>(n[11]) | static_cast<uint32_t>(n[12]) << 16;
      }
      auto v = [&](size_t i) { return static_cast<int32_t>(n[i]); };
      frame.parts.push_back(SpritePart{static_cast<uint16_t>(n[0]), Rect{v(1), v(2), v(3), v(4)},
                                       Rect{v(5), v(6), v(7), v(8)}, static_cast<uint16_t>(n[9])});
      // One entry is added for each part, also when the pad is zero; skipping one would shift the
      // pads of the parts after it.
      x.part_pads.push_back(pad);
    } else if (key == "sequence") {
      numbers(0, 1, 0, ANIM_SEQUENCE_COUNT - 1);
      auto& steps = file.sequences[static_cast<size_t>(n[0])];
      // A repeat is noticed by the steps already stored, so steps of two lines are not joined into
      // one sequence.
      if (!steps.empty()) bad("sequence " + w[0] + " given twice");
      for (size_t i = 1; i < w.size(); ++i) {
        std::vector<std::string> f;
        // Splits the word at each '/': "3/4" gives frame 3 and time 4, and "3/4/00000001" adds
        // four spare bytes.
        std::stringstream parts(w[i]);
        for (std::string piece; std::getline(parts, piece, '/');) f.push_back(piece);
        long frame_no = 0, time = 0;
        std::vector<uint8_t> spare(4, 0);
        if (f.size() < 2 || f.size() > 3 || !ParseNumber(f[0], 0, 65535, &frame_no) ||
            !ParseNumber(f[1], 0, 65535, &time) ||
            (f.size() == 3 && (!Unhex(f[2], &spare) || spare.size() != 4))) {
          bad("a step is FRAME/TIME or FRAME/TIME/SPARE: " + w[i]);
        }
        AnimStep step{static_cast<uint16_t>(frame_no), static_cast<uint16_t>(time), {}};
        std::memcpy(step.spare, spare.data(), 4);
        steps.push_back(step);
      }
    } else if (key == "tail" || key == "stream") {
      // Unhex clears its target first, so a later tail or stream line replaces an earlier one.
      if (w.size() != 1 || !Unhex(w[0], key == "tail" ? &x.tail : &x.stream)) {
        bad(key + " takes bytes in hex");
      }
    } else {
      bad("unknown line " + key);
    }
  }
  // These totals are known only once the whole text is read, so the messages name the file without
  // a line number.
  if (file.images.size() > SPRITE_SET_MAX_IMAGES) Fail(in + ": more than 128 pictures");
  if (file.frames.size() > 65535) Fail(in + ": more than 65535 frames");
  const std::vector<uint8_t> out = SprBytes(file, x);
  if (!host::WriteFileAtomic(out_path, out.data(), out.size())) Fail("cannot write " + out_path);
  // A stream given as it stands must still be the set the fields describe.
  SprFile back;
  // Compares the encoded fields, not the file bytes, so pads, tail and packing play no part. A
  // stream that holds some other set fails here even if it reads well, and the output is deleted
  // so that no mismatched file stays behind.
  if (!SprFileRead(out_path, &back) || SprBodyEncode(back) != SprBodyEncode(file)) {
    host::DeleteFile(out_path);
    Fail(in + ": the file would not read back as this text");
  }
}

}  // namespace

const char kUsage[] =
    "usage: tvo-spr info IN.spr      list the set's pictures, frames and sequences\n"
    "       tvo-spr strip OUT.spr PICTURE WIDTH HEIGHT COUNT [TIME]\n"
    "                                a set of COUNT cells of one picture, TIME frames each\n"
    "       tvo-spr dump IN.spr      the set as text\n"
    "       tvo-spr build IN.txt -o OUT.spr\n"
    "                                the set that text stands for, byte for byte\n"
    "example: tvo-spr strip Bmp/Eft/spark.spr spark 32 32 4\n";

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  const std::string command = argc > 1 ? argv[1] : "";
  // argc counts the program name and the command, so one argument after the command makes 3.
  if (command == "info" && argc == 3) {
    Info(argv[2]);
  } else if (command == "strip" && (argc == 7 || argc == 8)) {
    Strip(argc, argv);
  } else if (command == "dump" && argc == 3) {
    Dump(argv[2]);
  } else if (command == "build" && argc == 5 && std::string(argv[3]) == "-o") {
    // The "-o" must stand between the two paths, as in the usage text.
    Build(argv[2], argv[4]);
  } else {
    UsageError(kUsage);
  }
  return 0;
}
