// The scenario script machine. It loads one compiled scenario file (.bin),
// starts it at a numbered label and runs a small stack machine of integer and
// string cells until the code asks the game for something: every opcode of
// 1024 or more is a system call, handed to the virtual SystemCall. Run stops
// after one system call so that the scheduler can park the script between two
// commands.
//
// File layout (little-endian): int32 not interpreted; int32 local count;
// int32 label count L; int32 code size C; L x int32 code offsets of the labels
// (-1 = undefined); C bytes of code. An instruction is a uint16 opcode and an
// int32 operand; opcodes 9 and 11 are followed by string bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ArchiveFileSystem;

enum ScriptCellKind : int32_t {
  SCRIPT_CELL_STRING = 11,
  SCRIPT_CELL_INT = 12,
  SCRIPT_CELL_LOCAL = 13,   // a local variable of the current frame, by index
  SCRIPT_CELL_GLOBAL = 14,  // an entry of ScriptGlobals, by index
};

enum ScriptOpcode : uint16_t {
  SCRIPT_OP_NOP = 0,
  SCRIPT_OP_END = 2,
  SCRIPT_OP_CALL = 3,
  SCRIPT_OP_RET = 4,
  SCRIPT_OP_JMP = 5,
  SCRIPT_OP_JZ = 6,
  SCRIPT_OP_JNZ = 7,
  SCRIPT_OP_CLEAR = 8,
  SCRIPT_OP_CALLFILE = 9,
  SCRIPT_OP_PUSH_STRING = 11,
  SCRIPT_OP_PUSH_INT = 12,
  SCRIPT_OP_LOCAL = 13,
  SCRIPT_OP_GLOBAL = 14,
  SCRIPT_OP_ASSIGN = 15,
  SCRIPT_OP_SUB = 16,
  SCRIPT_OP_NOT = 17,
  SCRIPT_OP_MUL = 18,
  SCRIPT_OP_DIV = 19,
  SCRIPT_OP_MOD = 20,
  SCRIPT_OP_ADD = 21,
  SCRIPT_OP_SUB_ALT = 22,
  SCRIPT_OP_INC = 23,
  SCRIPT_OP_DEC = 24,
  SCRIPT_OP_SHL = 25,
  SCRIPT_OP_SAR = 26,
  SCRIPT_OP_LT = 27,
  SCRIPT_OP_LE = 28,
  SCRIPT_OP_GT = 29,
  SCRIPT_OP_GE = 30,
  SCRIPT_OP_EQ = 31,
  SCRIPT_OP_NE = 32,
  SCRIPT_OP_AND = 33,
  SCRIPT_OP_AND_ALT = 34,
  SCRIPT_OP_XOR = 35,
  SCRIPT_OP_OR = 36,
  SCRIPT_OP_OR_ALT = 37,
  SCRIPT_OP_SYSCALL = 1024,  // 1024 + command number; operand = argument count
};

constexpr size_t SCRIPT_HEADER_SIZE = 16;
constexpr size_t SCRIPT_INSTRUCTION_SIZE = 6;
constexpr int32_t SCRIPT_TEXT_SIZE = 4096;
constexpr int32_t SCRIPT_NAME_SIZE = 260;
constexpr int32_t SCRIPT_ARG_COUNT = 64;
constexpr int32_t SCRIPT_GLOBAL_COUNT = 65;
// Caps against runaway or hostile scripts; valid scenarios stay far below.
constexpr int32_t SCRIPT_MAX_LOCALS = 65536;
constexpr size_t SCRIPT_MAX_VALUE_STACK = 16384;
constexpr size_t SCRIPT_MAX_CALL_STACK = 65536;
constexpr size_t SCRIPT_MAX_FRAMES = 64;

// What ScriptEngine::Run stopped on.
enum ScriptRunResult : int32_t {
  SCRIPT_RUN_ENDED = 0,    // the outermost file has ended, or had stopped
  SCRIPT_RUN_COMMAND = 1,  // one system call was carried out
  // The jump budget is spent. The frames stand where the script stopped, so
  // the next Run goes on from there.
  SCRIPT_RUN_OUT_OF_JUMPS = 2,
};

// One argument of a system call, as the command executor reads it.
struct ScriptCell {
  int32_t kind;   // ScriptCellKind
  int32_t value;  // the integer; -1 for a string
  char text[SCRIPT_TEXT_SIZE];
};
static_assert(sizeof(ScriptCell) == 4104);

// The 65 script integers shared by every file and frame: zero at program
// start, never reset, saved or loaded.
extern int32_t ScriptGlobals[SCRIPT_GLOBAL_COUNT];

// An entry of a frame's value stack. A string's bytes stay where they are in
// the frame's code, which never changes while the frame lives, so a push or a
// pop copies 16 bytes rather than a whole ScriptCell.
struct ScriptStackCell {
  int32_t kind;
  int32_t value;  // the integer, the variable index, or a string's byte count
  uint32_t text_offset;
  uint32_t text_size;
};

// A frame's value stack, top at the back. Its block holds the whole cap and
// is left uninitialised, so that a push checks against a constant and the
// interpreter keeps the top in a register. The block is taken when the frame
// first runs; the engine hands the blocks of ended frames on to new ones.
class ScriptValueStack {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ScriptStackCell& operator[](size_t i) const { return cells_[i]; }
  void clear() { size_ = 0; }
  // False (nothing pushed) once SCRIPT_MAX_VALUE_STACK cells are held.
  bool push_back(const ScriptStackCell& cell) {
    if (size_ >= SCRIPT_MAX_VALUE_STACK) return false;
    if (!cells_) cells_.reset(new ScriptStackCell[SCRIPT_MAX_VALUE_STACK]);
    cells_[size_++] = cell;
    return true;
  }

 private:
  friend class ScriptEngine;
  std::unique_ptr<ScriptStackCell[]> cells_;
  size_t size_ = 0;
};

// One loaded file.
struct ScriptFrame {
  int32_t header_word = 0;  // not interpreted; kept so tools can write the file back
  int32_t local_count = 0;
  int32_t label_count = 0;
  int32_t code_size = 0;
  std::string name;  // at most SCRIPT_NAME_SIZE - 1 bytes
  int32_t position = 0;
  int32_t previous_position = 0;  // before the last jump to a label
  int32_t label = 0;              // -1 once the frame has stopped
  std::vector<int32_t> locals;
  std::vector<uint8_t> code;
  std::vector<int32_t> labels;
  std::vector<int32_t> call_stack;  // return positions, top at the back
  ScriptValueStack value_stack;
};

class ScriptEngine {
 public:
  ScriptEngine();
  // The game's subclass hands the command to the executor; the base does
  // nothing and returns 0. The argument cells are in Args().
  virtual int32_t SystemCall(int32_t command);
  virtual ~ScriptEngine();

  // Opens the member through the file system and, when it reads as a valid
  // file, replaces every frame with it (position 0, label 0). 1/0; a missing
  // or malformed member leaves everything as it was.
  int32_t LoadFile(ArchiveFileSystem* fs, const char* name);
  // The same over the bytes of a file already in memory (copied).
  int32_t ReplaceAndLoad(const char* name, const uint8_t* data, size_t size);
  // 1 and a jump for a defined label; otherwise the frame stops (label -1), 0.
  int32_t JumpToLabel(int32_t n);
  // A ScriptRunResult: SCRIPT_RUN_COMMAND after one system call,
  // SCRIPT_RUN_ENDED when the outermost file has ended (label -1) or had
  // already stopped, SCRIPT_RUN_OUT_OF_JUMPS when the jump budget ran out.
  int32_t Run();
  // Executes one instruction; returns its opcode, 2 at the end of the code.
  // Ending a called file is left to Run.
  int32_t Step();
  // Opcode 9: runs the named member of the engine's file system as a called
  // file. 0 (the current frame goes on) when it cannot be loaded.
  int32_t CallFile(const char* name);

  ScriptCell* Args() { return args_.get(); }
  // Null before the first load.
  const ScriptFrame* CurrentFrame() const { return current_.get(); }
  size_t SavedFrameCount() const { return frames_.size(); }
  ArchiveFileSystem* FileSystem() const { return fs_; }
  const std::string& FileName() const { return name_; }

  // Jumps, calls and returns that Run may still make (code between them is
  // bounded by its size). Once they are spent Run stops at the next one, with
  // that jump made, and returns SCRIPT_RUN_OUT_OF_JUMPS. Unlimited unless
  // set; the game sets it for every frame's run, tools and fuzzing for a
  // whole run.
  // Setting it also begins a new frame for the fault traces: a fault that
  // repeats within a frame (a file calling itself) is traced on its first
  // time, and its count once the frame is over.
  void SetJumpBudget(uint64_t jumps);

  // Reads a whole file into a frame (position 0, label 0, zeroed locals,
  // empty stacks). False, with the frame untouched, when the header is short
  // or its counts are negative or exceed the bytes given.
  static bool ReadFrame(const char* name, const uint8_t* data, size_t size, ScriptFrame* out);

 private:
  template <bool kSingleStep>
  int32_t Execute();
  bool ReadMember(const char* name, std::vector<uint8_t>* out);
  void Trace(const char* message);
  int32_t BadValue(const ScriptStackCell& cell);
  int32_t* BadTarget(const ScriptStackCell& cell);
  // Frees a frame, keeping its stack block for the next one.
  void Discard(std::unique_ptr<ScriptFrame> frame);

  std::vector<std::unique_ptr<ScriptFrame>> frames_;  // callers, innermost at the back
  std::unique_ptr<ScriptFrame> current_;
  ArchiveFileSystem* fs_ = nullptr;
  std::string name_;
  std::unique_ptr<ScriptCell[]> args_;
  std::vector<std::unique_ptr<ScriptStackCell[]>> spare_stacks_;
  uint64_t budget_ = UINT64_MAX;
  bool out_of_jumps_ = false;     // the last Execute stopped on the budget
  uint64_t frame_overflows_ = 0;  // calls refused for a full frame stack, this frame
};
