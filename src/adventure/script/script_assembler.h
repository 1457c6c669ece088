// The writer of scenario files, and the text form that tools, tests and the
// sample game write scenarios in. The reader is ScriptEngine::ReadFrame.
//
// Source text (UTF-8; one statement a line; ';' starts a comment):
//
//   .magic V            header word 0 (not interpreted; default 0)
//   .locals N           local variable count (default: highest `local` index + 1)
//   .labels N           label table size (default: highest `.label` number + 1)
//   .label N            table label N starts here
//   .label N, T         table entry N = T (a code label, an offset, or -1)
//   .equ NAME, V        a name for a number, usable wherever a number is
//   .bytes HH HH ...    raw code bytes (hex)
//   .tail HH HH ...     bytes after the code (never executed)
//   name:               a code label for jmp/jz/jnz (may precede a statement)
//
//   nop end call ret clear global assign sub not mul div mod add inc dec
//   shl sar lt le gt ge eq ne and xor or          (no operand)
//   jmp T, jz T, jnz T  T = a code label or a code offset
//   push.i V            integer cell
//   push.s "text"       string cell; the NUL is added and counted
//   push V | "text"     either of the two above
//   local I             reference to local I
//   callfile "name"     run another scenario file, then go on here
//   sys K, N            system call of command K with N arguments (N may be omitted)
//   op CODE, V          any 6-byte instruction as it stands (V defaults to 0)
//
// Numbers are decimal or 0x hex, optionally negative. Strings take \\ \" \n
// \r \t \0 and \xHH (a raw byte); other text is converted to Shift-JIS, and a
// character with no Shift-JIS form is an error.
//
// Idioms: `x = f(a, b)` is `local x / push a / push b / sys f, 2 / assign /
// clear`; a plain command is `push ... / sys k, n / clear`; `push.i L / call`
// calls table label L and `ret` comes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The parts of a scenario file, as written.
struct ScriptImage {
  int32_t header_word = 0;
  int32_t local_count = 0;
  std::vector<int32_t> labels;  // -1 = undefined
  std::vector<uint8_t> code;
  std::vector<uint8_t> tail;  // bytes after the code
};

class ScriptAssembler {
 public:
  // Header, label table, code, tail.
  static std::vector<uint8_t> Write(const ScriptImage& image);
  // False with "line N: message" in *error (and N in *error_line) on the first fault.
  static bool Assemble(std::string_view source, std::vector<uint8_t>* out, std::string* error,
                       int* error_line = nullptr);
  // The text form of any file ScriptEngine::ReadFrame accepts; assembling it
  // gives back the same bytes. False (with *error) for other files.
  static bool Disassemble(const uint8_t* data, size_t size, std::string* out, std::string* error);
  // The source format above, for the tools' --help.
  static const char* FormatHelp();
};
