/*
 * Converts scenario files between source text and their binary form, in both directions.
 * Assembling goes through Parser::Run, which takes the source line by line, strips comments and
 * code labels and hands the remainder to Statement. That appends code and notes the names it
 * cannot resolve yet; Run fills those in after the last line, builds the label table, and Write
 * lays the parts out. Disassembling decodes the code into a list of lines first and prints
 * afterwards, because a label can be placed only once the start of each line is known.
 */
#include "adventure/script/script_assembler.h"

#include <cstdio>
#include <map>
#include <set>

#include "adventure/script/script_engine.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/text_literal.h"

namespace {

// Appends six bytes, the 16-bit opcode and then the 32-bit operand. The jump code in Statement
// relies on this layout when it takes the last four bytes of the code as the operand to patch.
void PutInstruction(std::vector<uint8_t>* out, uint16_t op, int32_t operand) {
  RecordWriter w(out);
  w.U16(op);
  w.S32(operand);
}

// One entry serves both directions: Statement looks up by name and PlainName or JumpName by
// opcode. Names must be in lower case, since Statement lowers the word before it compares.
struct Mnemonic {
  const char* name;
  uint16_t op;
};

// Instructions without an operand (written as 0).
constexpr Mnemonic kPlain[] = {
    {"nop", SCRIPT_OP_NOP},       {"end", SCRIPT_OP_END},     {"call", SCRIPT_OP_CALL},
    {"ret", SCRIPT_OP_RET},       {"clear", SCRIPT_OP_CLEAR}, {"global", SCRIPT_OP_GLOBAL},
    {"assign", SCRIPT_OP_ASSIGN}, {"sub", SCRIPT_OP_SUB},     {"not", SCRIPT_OP_NOT},
    {"mul", SCRIPT_OP_MUL},       {"div", SCRIPT_OP_DIV},     {"mod", SCRIPT_OP_MOD},
    {"add", SCRIPT_OP_ADD},       {"inc", SCRIPT_OP_INC},     {"dec", SCRIPT_OP_DEC},
    {"shl", SCRIPT_OP_SHL},       {"sar", SCRIPT_OP_SAR},     {"lt", SCRIPT_OP_LT},
    {"le", SCRIPT_OP_LE},         {"gt", SCRIPT_OP_GT},       {"ge", SCRIPT_OP_GE},
    {"eq", SCRIPT_OP_EQ},         {"ne", SCRIPT_OP_NE},       {"and", SCRIPT_OP_AND},
    {"xor", SCRIPT_OP_XOR},       {"or", SCRIPT_OP_OR},
};

// Kept apart from kPlain because the operand is a code position: the source may give it by name,
// and the disassembler tries to turn it back into a label.
constexpr Mnemonic kJumps[] = {
    {"jmp", SCRIPT_OP_JMP}, {"jz", SCRIPT_OP_JZ}, {"jnz", SCRIPT_OP_JNZ}};

// Null tells Disassemble that the opcode has no word here, and it then falls back to the numeric
// "op" form.
const char* PlainName(uint16_t op) {
  for (const Mnemonic& m : kPlain) {
    if (m.op == op) return m.name;
  }
  return nullptr;
}

const char* JumpName(uint16_t op) {
  for (const Mnemonic& m : kJumps) {
    if (m.op == op) return m.name;
  }
  return nullptr;
}

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.';
}

// The first character separates names from numbers: "L12" is a name, while "12" and "-1" are not.
// Target and the .label directive choose between a code label and an offset by this test.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s) {
    if (!IsIdentChar(c)) return false;
  }
  return true;
}

// Carriage returns count as blanks because Run splits at '\n' only, so lines ending in "\r\n" work
// too. The result is a view into the same text, not a copy.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Changes ASCII letters only. Statement applies it to the first word alone, so instructions and
// directives ignore case while code labels and .equ names keep theirs.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Good for one source only: the line counter, the name maps and the fixups are not reset, and Run
// moves the finished image out.
class Parser {
 public:
  bool Run(std::string_view source, ScriptImage* image);
  std::string error;
  int error_line = 0;

 private:
  // Returns false so that a caller can report and leave in one statement. The line reported is
  // line_, which Run sets back to an earlier line for faults found after the last one.
  bool Fail(const std::string& message) {
    error = "line " + std::to_string(line_) + ": " + message;
    error_line = line_;
    return false;
  }
  bool Statement(std::string_view text);
  bool SplitOperands(std::string_view text, std::vector<std::string_view>* out);
  bool Number(std::string_view token, int64_t* out);
  bool Int32(std::string_view token, int32_t* out);
  bool Range(std::string_view token, int64_t low, int64_t high, const char* what, int32_t* out);
  bool String(std::string_view token, std::string* out);
  bool HexBytes(std::string_view text, std::vector<uint8_t>* out);
  bool Target(std::string_view token, size_t operand_at);
  bool Count(const std::vector<std::string_view>& ops, size_t low, size_t high);
  void Emit(uint16_t op, int32_t operand) { PutInstruction(&image_.code, op, operand); }
  bool EmitString(uint16_t op, const std::string& bytes);

  // A use of a code label whose offset is filled in after the last line, so that jumps may go
  // forward. The place is an index and not a pointer, because the code vector may move its bytes
  // as it grows.
  struct Fixup {
    size_t at;  // where the operand goes; SIZE_MAX for a label table entry
    int32_t table_index;
    std::string name;
    int line;
  };

  ScriptImage image_;
  int line_ = 0;
  // A name counts from its .equ line onward. In a jump it takes precedence over a code label of
  // the same name, but a jump standing before the .equ line has already been recorded as a label
  // use.
  std::map<std::string, int32_t> equ_;
  std::map<std::string, int32_t> code_labels_;
  std::map<int32_t, int32_t> table_;  // entries given by number or position
  // Where each table label was given, so that a number past .labels is reported at its own line
  // and not at the end of the source.
  std::map<int32_t, int> table_lines_;
  std::vector<Fixup> fixups_;
  bool locals_given_ = false;
  int32_t locals_ = 0;
  // Starts at -1 so that a source without "local" gets a count of 0; a highest index of 4 gives 5.
  int64_t max_local_ = -1;
  bool labels_given_ = false;
  int32_t label_count_ = 0;
  bool magic_given_ = false;
};

// Tries an .equ name first, then an optional sign, an optional 0x and digits, so "-0x10" is -16.
// Returns false without setting an error; Int32 and Range add the message. The result may lie
// anywhere from -4294967295 to 4294967295, and the callers narrow it.
bool Parser::Number(std::string_view token, int64_t* out) {
  auto it = equ_.find(std::string(token));
  if (it != equ_.end()) {
    *out = it->second;
    return true;
  }
  std::string_view s = token;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  int64_t v = 0;
  for (char c : s) {
    // The digit helper also knows the letters, so the comparison with the base is what rejects
    // "1f" without a 0x in front.
    int d = HexDigitValue(c);
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // Checked after each digit, so v is below 2^32 before every multiplication and the 64-bit
    // value cannot overflow, however long the token is.
    if (v > 0xFFFFFFFFll) return false;
  }
  *out = negative ? -v : v;
  return true;
}

// Any value from INT32_MIN to UINT32_MAX; the upper half wraps to negative.
bool Parser::Int32(std::string_view token, int32_t* out) {
  int64_t v;
  if (!Number(token, &v)) return Fail("not a number: " + std::string(token));
  // Both ends need a test, since Number also returns values such as -4294967295. 0xFFFFFFFF passes
  // and is stored as -1.
  if (v < INT32_MIN || v > 0xFFFFFFFFll) return Fail("number out of range: " + std::string(token));
  *out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

// Both bounds are included. Nothing wraps here, unlike in Int32: 0xFFFFFFFF is refused as a count
// and does not become -1.
bool Parser::Range(std::string_view token, int64_t low, int64_t high, const char* what,
                   int32_t* out) {
  int64_t v;
  if (!Number(token, &v)) return Fail(std::string("not a number: ") + std::string(token));
  if (v < low || v > high) {
    return Fail(std::string(what) + " out of range (" + std::to_string(low) + "-" +
                std::to_string(high) + "): " + std::string(token));
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool Parser::String(std::string_view token, std::string* out) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') {
    return Fail("expected a string in double quotes");
  }
  std::string message;
  if (!ParseSjisLiteral(token.substr(1, token.size() - 2), out, &message)) return Fail(message);
  return true;
}

// Each byte is exactly two digits followed by a blank, a comma or the end: "0c 00" and "0c,00"
// pass, "0c00" and "c" fail. Bytes ahead of a bad one are already appended, but the failure ends
// the run and the image is dropped.
bool Parser::HexBytes(std::string_view text, std::vector<uint8_t>* out) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    int hi = HexDigitValue(c);
    int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    bool alone =
        i + 2 >= text.size() || text[i + 2] == ' ' || text[i + 2] == '\t' || text[i + 2] == ',';
    if (hi < 0 || lo < 0 || !alone) return Fail("expected hex bytes such as 0c 00 ff");
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// Splits at commas outside quotes and skips the character after a backslash, so an escaped quote
// does not end the string. Blank text gives no operands and succeeds, whereas "1," has an empty
// second operand and fails. The views point into the source text.
bool Parser::SplitOperands(std::string_view text, std::vector<std::string_view>* out) {
  out->clear();
  text = Trim(text);
  if (text.empty()) return true;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out->push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (quoted) return Fail("string has no closing '\"'");
  out->push_back(Trim(text.substr(start)));
  for (std::string_view op : *out) {
    if (op.empty()) return Fail("empty operand");
  }
  return true;
}

bool Parser::Count(const std::vector<std::string_view>& ops, size_t low, size_t high) {
  if (ops.size() >= low && ops.size() <= high) return true;
  if (low == high) {
    return Fail("expected " + std::to_string(low) + " operand" + (low == 1 ? "" : "s"));
  }
  return Fail("expected " + std::to_string(low) + " to " + std::to_string(high) + " operands");
}

// A jump or table target: a code label (resolved at the end) or an offset.
bool Parser::Target(std::string_view token, size_t operand_at) {
  // The caller has already emitted the instruction with operand 0, and operand_at is the index of
  // those four bytes. A name that is not an .equ is left for Run to resolve; anything else is a
  // number and is patched in at once.
  if (IsIdentifier(token) && equ_.find(std::string(token)) == equ_.end()) {
    fixups_.push_back({operand_at, 0, std::string(token), line_});
    return true;
  }
  int32_t v;
  if (!Int32(token, &v)) return false;
  uint32_t u = static_cast<uint32_t>(v);
  PutLe32(&image_.code[operand_at], u);
  return true;
}

bool Parser::EmitString(uint16_t op, const std::string& bytes) {
  // The limit includes the closing NUL, as does the operand: "ab" is written with operand 3 and
  // takes 6 + 3 = 9 bytes. A \0 inside the text is counted like any other byte, since the length
  // comes from the string's size.
  if (bytes.size() + 1 > static_cast<size_t>(SCRIPT_TEXT_SIZE)) {
    return Fail("string longer than " + std::to_string(SCRIPT_TEXT_SIZE - 1) + " bytes");
  }
  Emit(op, static_cast<int32_t>(bytes.size() + 1));
  image_.code.insert(image_.code.end(), bytes.begin(), bytes.end());
  image_.code.push_back(0);
  return true;
}

bool Parser::Statement(std::string_view text) {
  size_t space = 0;
  while (space < text.size() && text[space] != ' ' && text[space] != '\t') ++space;
  std::string word = Lower(text.substr(0, space));
  std::string_view rest = Trim(text.substr(space));

  // Taken before the operands are split, because hex bytes may be separated by blanks alone and
  // would otherwise arrive as a single operand.
  if (word == ".bytes" || word == ".tail") {
    return HexBytes(rest, word == ".bytes" ? &image_.code : &image_.tail);
  }
  std::vector<std::string_view> ops;
  if (!SplitOperands(rest, &ops)) return false;

  if (word == ".magic") {
    if (!Count(ops, 1, 1)) return false;
    if (magic_given_) return Fail(".magic given twice");
    magic_given_ = true;
    return Int32(ops[0], &image_.header_word);
  }
  if (word == ".locals") {
    if (!Count(ops, 1, 1)) return false;
    if (locals_given_) return Fail(".locals given twice");
    locals_given_ = true;
    return Range(ops[0], 0, SCRIPT_MAX_LOCALS, "local count", &locals_);
  }
  if (word == ".labels") {
    if (!Count(ops, 1, 1)) return false;
    if (labels_given_) return Fail(".labels given twice");
    labels_given_ = true;
    return Range(ops[0], 0, 1 << 20, "label count", &label_count_);
  }
  if (word == ".label") {
    if (!Count(ops, 1, 2)) return false;
    int32_t n;
    if (!Range(ops[0], 0, (1 << 20) - 1, "label number", &n)) return false;
    if (table_.count(n)) return Fail("label " + std::to_string(n) + " defined twice");
    table_lines_[n] = line_;
    // With one operand the entry is the current end of the code, which is where the next
    // instruction will start.
    if (ops.size() == 1) {
      table_[n] = static_cast<int32_t>(image_.code.size());
      return true;
    }
    if (IsIdentifier(ops[1]) && equ_.find(std::string(ops[1])) == equ_.end()) {
      // The placeholder reserves the number, so a second .label with it is caught even while the
      // name is unresolved. Run replaces it with the offset.
      table_[n] = -1;
      fixups_.push_back({SIZE_MAX, n, std::string(ops[1]), line_});
      return true;
    }
    int32_t v;
    if (!Int32(ops[1], &v)) return false;
    table_[n] = v;
    return true;
  }
  if (word == ".equ") {
    if (!Count(ops, 2, 2)) return false;
    if (!IsIdentifier(ops[0])) return Fail("not a name: " + std::string(ops[0]));
    std::string name(ops[0]);
    if (equ_.count(name)) return Fail(name + " defined twice");
    int32_t v;
    if (!Int32(ops[1], &v)) return false;
    equ_[name] = v;
    return true;
  }
  if (!word.empty() && word[0] == '.') return Fail("unknown directive " + word);

  for (const Mnemonic& m : kPlain) {
    if (word == m.name) {
      if (!Count(ops, 0, 0)) return false;
      Emit(m.op, 0);
      return true;
    }
  }
  for (const Mnemonic& m : kJumps) {
    if (word == m.name) {
      if (!Count(ops, 1, 1)) return false;
      // Emitted first so that the operand bytes exist when Target patches them; they are the last
      // four of the code.
      Emit(m.op, 0);
      return Target(ops[0], image_.code.size() - 4);
    }
  }
  if (word == "push" || word == "push.i" || word == "push.s") {
    if (!Count(ops, 1, 1)) return false;
    bool is_string = !ops[0].empty() && ops[0][0] == '"';
    if (word == "push.i" && is_string) return Fail("push.i takes a number");
    if (word == "push.s" && !is_string) return Fail("push.s takes a string");
    if (is_string) {
      std::string bytes;
      return String(ops[0], &bytes) && EmitString(SCRIPT_OP_PUSH_STRING, bytes);
    }
    int32_t v;
    if (!Int32(ops[0], &v)) return false;
    Emit(SCRIPT_OP_PUSH_INT, v);
    return true;
  }
  if (word == "local") {
    if (!Count(ops, 1, 1)) return false;
    int32_t v;
    if (!Int32(ops[0], &v)) return false;
    // Only this instruction raises the default local count. The same opcode written through "op"
    // does not, so such a source needs .locals.
    if (v > max_local_) max_local_ = v;
    Emit(SCRIPT_OP_LOCAL, v);
    return true;
  }
  if (word == "callfile") {
    if (!Count(ops, 1, 1)) return false;
    std::string name;
    if (!String(ops[0], &name)) return false;
    if (name.empty() || name.size() + 1 > static_cast<size_t>(SCRIPT_NAME_SIZE)) {
      return Fail("a file name needs 1 to " + std::to_string(SCRIPT_NAME_SIZE - 1) + " bytes");
    }
    // One statement becomes two instructions: the call with operand 0, then a string push carrying
    // the name. "a.bin" takes 6 + 6 + 6 = 18 bytes with its NUL.
    Emit(SCRIPT_OP_CALLFILE, 0);
    return EmitString(SCRIPT_OP_PUSH_STRING, name);
  }
  if (word == "sys") {
    if (!Count(ops, 1, 2)) return false;
    int32_t k, n = 0;
    // The upper bound keeps the opcode base plus the command number within 16 bits, so the cast
    // below loses nothing.
    if (!Range(ops[0], 0, 0xFFFF - SCRIPT_OP_SYSCALL, "command number", &k)) return false;
    if (ops.size() == 2 && !Range(ops[1], 0, SCRIPT_ARG_COUNT, "argument count", &n)) {
      return false;
    }
    Emit(static_cast<uint16_t>(SCRIPT_OP_SYSCALL + k), n);
    return true;
  }
  if (word == "op") {
    if (!Count(ops, 1, 2)) return false;
    int32_t code, v = 0;
    if (!Range(ops[0], 0, 0xFFFF, "opcode", &code)) return false;
    if (ops.size() == 2 && !Int32(ops[1], &v)) return false;
    // Writes the six bytes and nothing more. An opcode that is followed by string data needs its
    // bytes from a .bytes line.
    Emit(static_cast<uint16_t>(code), v);
    return true;
  }
  return Fail("unknown instruction " + word);
}

bool Parser::Run(std::string_view source, ScriptImage* image) {
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(start, end - start);
    start = end + 1;
    ++line_;
    // Cut the comment, minding ';' inside strings.
    bool quoted = false;
    // The escape rule has to match SplitOperands, or a ';' after an escaped quote would cut the
    // string short.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (quoted) {
        if (raw[i] == '\\')
          ++i;
        else if (raw[i] == '"')
          quoted = false;
      } else if (raw[i] == '"') {
        quoted = true;
      } else if (raw[i] == ';') {
        raw = raw.substr(0, i);
        break;
      }
    }
    std::string_view text = Trim(raw);
    // Code labels in front of the statement.
    for (;;) {
      // Several labels may stand in front of one statement: "a: b: ret" gives both the same
      // offset. The name has to touch its colon, so the first word of an ordinary statement,
      // followed by a blank, ends the loop.
      size_t n = 0;
      while (n < text.size() && IsIdentChar(text[n])) ++n;
      if (n == 0 || n >= text.size() || text[n] != ':' || !IsIdentStart(text[0])) break;
      std::string name(text.substr(0, n));
      if (code_labels_.count(name)) return Fail("code label " + name + " defined twice");
      code_labels_[name] = static_cast<int32_t>(image_.code.size());
      text = Trim(text.substr(n + 1));
    }
    if (!text.empty() && !Statement(text)) return false;
    // Offsets are stored as int32_t, in the labels and in the header's size word.
    if (image_.code.size() > static_cast<size_t>(INT32_MAX)) return Fail("code too large");
    if (end == source.size()) break;
  }

  // Every code label is known by now. For an undefined one, line_ goes back to the line that used
  // it.
  for (const Fixup& f : fixups_) {
    auto it = code_labels_.find(f.name);
    if (it == code_labels_.end()) {
      line_ = f.line;
      return Fail("undefined code label " + f.name);
    }
    if (f.at == SIZE_MAX) {
      table_[f.table_index] = it->second;
    } else {
      uint32_t u = static_cast<uint32_t>(it->second);
      PutLe32(&image_.code[f.at], u);
    }
  }
  // Without .labels the size follows the highest number: labels 0 and 5 give 6 entries, and 1 to 4
  // stay at -1. The check below can therefore fail only when .labels was given.
  int32_t count = labels_given_ ? label_count_ : table_.empty() ? 0 : table_.rbegin()->first + 1;
  if (!table_.empty() && table_.rbegin()->first >= count) {
    line_ = table_lines_[table_.rbegin()->first];
    return Fail("label " + std::to_string(table_.rbegin()->first) + " is past .labels " +
                std::to_string(count));
  }
  image_.labels.assign(static_cast<size_t>(count), -1);
  for (const auto& [index, value] : table_) image_.labels[index] = value;
  image_.local_count = locals_given_ ? locals_ : static_cast<int32_t>(max_local_ + 1);
  *image = std::move(image_);
  return true;
}

// Writes 16 bytes to a line, so 40 bytes give lines of 16, 16 and 8. With n at 0 it writes
// nothing.
void HexLines(const char* directive, const uint8_t* p, size_t n, std::string* out) {
  char hex[4];
  for (size_t i = 0; i < n; i += 16) {
    *out += "    ";
    *out += directive;
    for (size_t k = i; k < n && k < i + 16; ++k) {
      std::snprintf(hex, sizeof hex, " %02x", p[k]);
      *out += hex;
    }
    *out += "\n";
  }
}

// One line of the disassembly.
struct Line {
  // Offset of the line's first byte in the code, which is also where a label in front of it
  // points.
  int32_t pos;
  std::string text;  // the instruction, or its mnemonic for a jump
  bool jump = false;
  int32_t target = 0;
  // Being non-empty is what marks the line as data when the text is printed.
  std::vector<uint8_t> raw;  // for a .bytes line
};

Line MakeLine(size_t pos, std::string text) {
  Line l;
  l.pos = static_cast<int32_t>(pos);
  l.text = std::move(text);
  return l;
}

}  // namespace

const char* ScriptAssembler::FormatHelp() {
  return R"(Source format (UTF-8 text, one statement a line, ';' starts a comment):

  .magic V            header word 0 (not interpreted; default 0)
  .locals N           local variable count (default: highest `local` index + 1)
  .labels N           label table size (default: highest `.label` number + 1)
  .label N            table label N starts here (JumpToLabel, call)
  .label N, T         table entry N = T (a code label, a code offset, or -1)
  .equ NAME, V        a name for a number, usable wherever a number is
  .bytes HH HH ...    raw code bytes (hex)
  .tail HH HH ...     bytes after the code (never executed)
  name:               a code label for jmp/jz/jnz (may precede a statement)

  nop end call ret clear global assign sub not mul div mod add inc dec
  shl sar lt le gt ge eq ne and xor or            (no operand)
  jmp T | jz T | jnz T  T = a code label or a code offset
  push.i V            integer cell
  push.s "text"       string cell (a NUL is added and counted)
  push V | "text"     either of the two
  local I             reference to local variable I
  callfile "name"     run another scenario file, then go on here
  sys K, N            system call: command K with the N cells pushed before it
  op CODE, V          any 6-byte instruction as it stands (V defaults to 0)

Numbers are decimal or 0x hex, optionally negative. Strings take \\ \" \n \r
\t \0 and \xHH (a raw byte); other text is written in Shift-JIS, and a
character with no Shift-JIS form is an error.

Idioms: x = f(a, b) is "local x / push a / push b / sys f, 2 / assign / clear";
a plain command is "push ... / sys k, n / clear"; "push.i L / call" calls
table label L and "ret" comes back; "local x / inc" adds 1 to x.
)";
}

// The counts in the header are taken from the vectors, so they agree with what follows. With 2
// labels the code starts 8 bytes after the header, and the tail runs from the end of the code to
// the end of the file.
std::vector<uint8_t> ScriptAssembler::Write(const ScriptImage& image) {
  std::vector<uint8_t> out;
  out.reserve(SCRIPT_HEADER_SIZE + 4 * image.labels.size() + image.code.size() + image.tail.size());
  RecordWriter w(&out);
  w.S32(image.header_word);
  w.S32(image.local_count);
  w.S32(static_cast<int32_t>(image.labels.size()));
  w.S32(static_cast<int32_t>(image.code.size()));
  w.S32s(image.labels.data(), image.labels.size());
  w.Bytes(image.code.data(), image.code.size());
  w.Bytes(image.tail.data(), image.tail.size());
  return out;
}

bool ScriptAssembler::Assemble(std::string_view source, std::vector<uint8_t>* out,
                               std::string* error, int* error_line) {
  Parser parser;
  ScriptImage image;
  // On failure *out is left as it was. Both error pointers may be null.
  if (!parser.Run(source, &image)) {
    if (error) *error = parser.error;
    if (error_line) *error_line = parser.error_line;
    return false;
  }
  *out = Write(image);
  return true;
}

bool ScriptAssembler::Disassemble(const uint8_t* data, size_t size, std::string* out,
                                  std::string* error) {
  ScriptFrame frame;
  if (!ScriptEngine::ReadFrame("", data, size, &frame)) {
    if (error) *error = "not a scenario file (short header, or counts past the end)";
    return false;
  }
  const uint8_t* code = frame.code.data();
  const size_t c = frame.code.size();
  // The tail has no length of its own in the header, so its start is worked out from the sizes of
  // the parts before it.
  size_t tail_at = SCRIPT_HEADER_SIZE + 4 * frame.labels.size() + c;

  // Decode front to back as the engine steps, string bytes included.
  std::vector<Line> lines;
  auto raw = [&](size_t pos, size_t n) {
    // An empty run adds no line, since a .bytes line without bytes would be taken for an
    // instruction when printed.
    if (n == 0) return;
    Line l = MakeLine(pos, ".bytes");
    l.raw.assign(code + pos, code + pos + n);
    lines.push_back(std::move(l));
  };
  auto op_line = [&](size_t pos, uint16_t op, int32_t operand) {
    lines.push_back(MakeLine(pos, "op " + std::to_string(op) + ", " + std::to_string(operand)));
  };
  size_t pos = 0;
  while (pos < c) {
    // Fewer than six bytes are left, which is no whole instruction; they are kept as data.
    if (pos + SCRIPT_INSTRUCTION_SIZE > c) {
      raw(pos, c - pos);
      break;
    }
    uint16_t op = GetLe16(code + pos);
    int32_t operand = GetLeS32(code + pos + 2);
    size_t next = pos + SCRIPT_INSTRUCTION_SIZE;
    // Limits a string's length to the bytes that remain, so the position never passes the end of
    // the code: a count of 50 with 20 bytes left gives 20, and a count of zero or less gives 0.
    auto string_count = [&](int32_t n, size_t at) -> size_t {
      if (n <= 0) return 0;
      return static_cast<size_t>(n) > c - at ? c - at : static_cast<size_t>(n);
    };
    if (op == SCRIPT_OP_PUSH_STRING) {
      // The readable form is used only if assembling it yields the same bytes: the count was not
      // cut, it fits the limit, and the last byte is the NUL. Otherwise the instruction and its
      // bytes are written separately.
      size_t n = string_count(operand, next);
      if (n >= 1 && n == static_cast<size_t>(operand) &&
          n <= static_cast<size_t>(SCRIPT_TEXT_SIZE) && code[next + n - 1] == 0) {
        lines.push_back(MakeLine(pos, "push.s \"" + SjisLiteral(code + next, n - 1) + "\""));
      } else {
        op_line(pos, op, operand);
        raw(next, n);
      }
      pos = next + n;
    } else if (op == SCRIPT_OP_CALLFILE) {
      if (next + SCRIPT_INSTRUCTION_SIZE > c) {
        op_line(pos, op, operand);
        raw(next, c - next);
        break;
      }
      // The second instruction's operand is taken as a byte count whatever its opcode is. The
      // short form needs n of at least 2, one character and the NUL, because the assembler refuses
      // an empty name.
      uint16_t op2 = GetLe16(code + next);
      int32_t n2 = GetLeS32(code + next + 2);
      size_t at = next + SCRIPT_INSTRUCTION_SIZE;
      size_t n = string_count(n2, at);
      if (operand == 0 && op2 == SCRIPT_OP_PUSH_STRING && n >= 2 && n == static_cast<size_t>(n2) &&
          n <= static_cast<size_t>(SCRIPT_NAME_SIZE) && code[at + n - 1] == 0) {
        lines.push_back(MakeLine(pos, "callfile \"" + SjisLiteral(code + at, n - 1) + "\""));
      } else {
        op_line(pos, op, operand);
        op_line(next, op2, n2);
        raw(at, n);
      }
      pos = at + n;
    } else if (const char* name = JumpName(op)) {
      Line l = MakeLine(pos, name);
      l.jump = true;
      // Kept as a number for now: whether it can be a label depends on lines that may not be
      // decoded yet.
      l.target = operand;
      lines.push_back(std::move(l));
      pos = next;
    } else if (op == SCRIPT_OP_PUSH_INT || op == SCRIPT_OP_LOCAL) {
      lines.push_back(MakeLine(pos, std::string(op == SCRIPT_OP_LOCAL ? "local " : "push.i ") +
                                        std::to_string(operand)));
      pos = next;
    } else if (op >= SCRIPT_OP_SYSCALL && operand >= 0 && operand <= SCRIPT_ARG_COUNT) {
      lines.push_back(MakeLine(
          pos, "sys " + std::to_string(op - SCRIPT_OP_SYSCALL) + ", " + std::to_string(operand)));
      pos = next;
    } else if (const char* plain = PlainName(op); plain && operand == 0) {
      lines.push_back(MakeLine(pos, plain));
      pos = next;
    } else {
      // Reached by unknown opcodes, by plain instructions with an operand other than 0 and by
      // system calls whose argument count the assembler would refuse. The numeric form preserves
      // both values.
      op_line(pos, op, operand);
      pos = next;
    }
  }

  // A label can stand only between two lines or at the end of the code. With instructions at 0 and
  // 6, a jump to 6 becomes "L6", while a jump to 8 lands inside one and stays a number.
  std::set<int32_t> boundaries;
  for (const Line& l : lines) boundaries.insert(l.pos);
  boundaries.insert(static_cast<int32_t>(c));
  std::set<int32_t> targets;
  for (const Line& l : lines) {
    if (l.jump && boundaries.count(l.target)) targets.insert(l.target);
  }
  // Several table labels may share one position, hence a multimap.
  std::multimap<int32_t, int32_t> inline_labels;  // position -> label number

  std::string text = "; scenario file: " + std::to_string(c) + " code bytes\n";
  if (frame.header_word != 0) text += ".magic " + std::to_string(frame.header_word) + "\n";
  // Both counts are written even where the defaults would do, because the file may declare more
  // locals than the code uses or end its table with undefined entries.
  text += ".locals " + std::to_string(frame.local_count) + "\n";
  text += ".labels " + std::to_string(frame.label_count) + "\n";
  for (int32_t i = 0; i < frame.label_count; ++i) {
    int32_t v = frame.labels[i];
    // Undefined entries need no line, since the assembler fills the table with -1 first.
    if (v == -1) continue;
    if (boundaries.count(v)) {
      inline_labels.emplace(v, i);
    } else {
      text += ".label " + std::to_string(i) + ", " + std::to_string(v) + "\n";
    }
  }
  text += "\n";
  auto place = [&](int32_t at) {
    auto range = inline_labels.equal_range(at);
    for (auto it = range.first; it != range.second; ++it) {
      text += ".label " + std::to_string(it->second) + "\n";
    }
    if (targets.count(at)) text += "L" + std::to_string(at) + ":\n";
  };
  for (const Line& l : lines) {
    place(l.pos);
    if (!l.raw.empty()) {
      HexLines(".bytes", l.raw.data(), l.raw.size(), &text);
      continue;
    }
    std::string s = "    " + l.text;
    if (l.jump) {
      s += " ";
      s += targets.count(l.target) ? "L" + std::to_string(l.target) : std::to_string(l.target);
    }
    // Pads to column 40 so that the position comments line up; a longer line still gets one blank
    // before the ';'.
    s.resize(s.size() < 40 ? 40 : s.size() + 1, ' ');
    text += s + "; " + std::to_string(l.pos) + "\n";
  }
  // Labels at the very end of the code have no line after them, so the loop above has not placed
  // them.
  place(static_cast<int32_t>(c));
  if (tail_at < size) HexLines(".tail", data + tail_at, size - tail_at, &text);
  *out = std::move(text);
  return true;
}
