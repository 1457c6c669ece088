#include "adventure/script/script_engine.h"

#include <bit>
#include <climits>
#include <cstring>

#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"
#include "platform/shell/util.h"

int32_t ScriptGlobals[SCRIPT_GLOBAL_COUNT] = {};

namespace {

// Wrap-around arithmetic on signed 32-bit values, done unsigned so that an
// overflow is defined.
int32_t Wrap(uint32_t v) {
  return static_cast<int32_t>(v);
}

int32_t Divide(int32_t b, int32_t a) {
  if (a == 0) return 0;
  if (a == -1) return Wrap(0u - static_cast<uint32_t>(b));  // INT_MIN / -1 traps on x86
  return b / a;
}

int32_t Remainder(int32_t b, int32_t a) {
  if (a == 0 || a == -1) return 0;
  return b % a;
}

// A string operand's byte count, clamped to the code that is left.
uint32_t ClampCount(int32_t n, size_t available) {
  if (n <= 0) return 0;
  return static_cast<size_t>(n) > available ? static_cast<uint32_t>(available)
                                            : static_cast<uint32_t>(n);
}

}  // namespace

ScriptEngine::ScriptEngine() : args_(new ScriptCell[SCRIPT_ARG_COUNT]) {
  for (int32_t i = 0; i < SCRIPT_ARG_COUNT; ++i) {
    args_[i].kind = SCRIPT_CELL_INT;
    args_[i].value = 0;
    args_[i].text[0] = '\0';
  }
}

ScriptEngine::~ScriptEngine() = default;

int32_t ScriptEngine::SystemCall(int32_t) {
  return 0;
}

void ScriptEngine::Trace(const char* message) {
  DebugTrace("%s", message);
}

bool ScriptEngine::ReadFrame(const char* name, const uint8_t* data, size_t size, ScriptFrame* out) {
  if (data == nullptr || size < SCRIPT_HEADER_SIZE) return false;
  int32_t word = GetLeS32(data);
  int32_t locals = GetLeS32(data + 4);
  int32_t label_count = GetLeS32(data + 8);
  int32_t code_size = GetLeS32(data + 12);
  if (locals < 0 || label_count < 0 || code_size < 0) return false;
  // The local count has nothing in the file to be checked against; it is
  // capped so that a hostile header cannot ask for gigabytes.
  if (locals > SCRIPT_MAX_LOCALS) return false;
  uint64_t need = SCRIPT_HEADER_SIZE + 4ull * static_cast<uint32_t>(label_count) +
                  static_cast<uint32_t>(code_size);
  if (need > size) return false;

  // Filled in place: a frame's stack block is large.
  ScriptFrame& frame = *out;
  frame.header_word = word;
  frame.local_count = locals;
  frame.label_count = label_count;
  frame.code_size = code_size;
  frame.name = name ? name : "";
  if (frame.name.size() >= static_cast<size_t>(SCRIPT_NAME_SIZE)) {
    frame.name.resize(SCRIPT_NAME_SIZE - 1);
  }
  frame.position = 0;
  frame.previous_position = 0;
  frame.label = 0;
  frame.locals.assign(static_cast<size_t>(locals), 0);
  frame.labels.resize(static_cast<size_t>(label_count));
  const uint8_t* p = data + SCRIPT_HEADER_SIZE;
  for (int32_t i = 0; i < label_count; ++i, p += 4) frame.labels[i] = GetLeS32(p);
  frame.code.assign(p, p + code_size);
  frame.call_stack.clear();
  frame.value_stack.clear();
  return true;
}

int32_t ScriptEngine::ReplaceAndLoad(const char* name, const uint8_t* data, size_t size) {
  auto frame = std::make_unique<ScriptFrame>();
  if (!ReadFrame(name, data, size, frame.get())) return 0;
  while (!frames_.empty()) {
    Discard(std::move(frames_.back()));
    frames_.pop_back();
  }
  Discard(std::move(current_));
  current_ = std::move(frame);
  return 1;
}

bool ScriptEngine::ReadMember(const char* name, std::vector<uint8_t>* out) {
  if (fs_ == nullptr) return false;
  FileStream stream;
  if (!stream.OpenMember(fs_, name)) return false;
  uint64_t size = stream.Size();
  out->resize(static_cast<size_t>(size));
  return stream.Read(out->data(), static_cast<uint32_t>(size)) == size;
}

int32_t ScriptEngine::LoadFile(ArchiveFileSystem* fs, const char* name) {
  if (name == nullptr) return 0;
  // Opcode 9 looks its files up in the file system of the loaded file, so the
  // lookup is made there before anything is replaced.
  ArchiveFileSystem* old_fs = fs_;
  fs_ = fs;
  std::vector<uint8_t> bytes;
  bool ok = ReadMember(name, &bytes) && ReplaceAndLoad(name, bytes.data(), bytes.size());
  if (!ok) {
    fs_ = old_fs;
    return 0;
  }
  name_ = current_->name;
  return 1;
}

int32_t ScriptEngine::CallFile(const char* name) {
  if (current_ == nullptr || name == nullptr) return 0;
  if (frames_.size() >= SCRIPT_MAX_FRAMES) {
    if (frame_overflows_++ == 0) Trace("Frame Stack Overflow");
    return 0;
  }
  // Only members of the engine's file system: a script never opens a disk path.
  if (fs_ == nullptr) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadMember(name, &bytes)) return 0;
  auto frame = std::make_unique<ScriptFrame>();
  if (!ReadFrame(name, bytes.data(), bytes.size(), frame.get())) return 0;
  frames_.push_back(std::move(current_));
  current_ = std::move(frame);
  return 1;
}

int32_t ScriptEngine::JumpToLabel(int32_t n) {
  ScriptFrame* f = current_.get();
  if (f == nullptr) return 0;
  if (n < 0 || n >= f->label_count || f->labels[n] == -1) {
    f->label = -1;
    return 0;
  }
  f->label = n;
  f->previous_position = f->position;
  f->position = f->labels[n];
  return 1;
}

void ScriptEngine::SetJumpBudget(uint64_t jumps) {
  budget_ = jumps;
  if (frame_overflows_ > 1) {
    DebugTrace("Frame Stack Overflow x %llu", static_cast<unsigned long long>(frame_overflows_));
  }
  frame_overflows_ = 0;
}

int32_t ScriptEngine::Run() {
  for (;;) {
    ScriptFrame* f = current_.get();
    if (f == nullptr || f->label == -1) return SCRIPT_RUN_ENDED;
    out_of_jumps_ = false;
    int32_t op = Execute<false>();
    if (op >= SCRIPT_OP_SYSCALL) return SCRIPT_RUN_COMMAND;
    if (out_of_jumps_) return SCRIPT_RUN_OUT_OF_JUMPS;
    // The end of a file: a called file gives control back to its caller.
    if (!frames_.empty()) {
      Discard(std::move(current_));
      current_ = std::move(frames_.back());
      frames_.pop_back();
      continue;
    }
    current_->label = -1;
    return SCRIPT_RUN_ENDED;
  }
}

int32_t ScriptEngine::Step() {
  if (current_ == nullptr) return SCRIPT_OP_END;
  return Execute<true>();
}

// Never more blocks than frames can be alive at once; a block's untouched
// pages cost nothing.
void ScriptEngine::Discard(std::unique_ptr<ScriptFrame> frame) {
  if (frame && frame->value_stack.cells_ && spare_stacks_.size() <= SCRIPT_MAX_FRAMES) {
    spare_stacks_.push_back(std::move(frame->value_stack.cells_));
  }
}

// The slow paths of reading a cell: bad references and strings read -1.
int32_t ScriptEngine::BadValue(const ScriptStackCell& cell) {
  Trace(cell.kind == SCRIPT_CELL_LOCAL || cell.kind == SCRIPT_CELL_GLOBAL ? "Not Value(REG)"
                                                                          : "Not Value");
  return -1;
}

int32_t* ScriptEngine::BadTarget(const ScriptStackCell& cell) {
  if (cell.kind == SCRIPT_CELL_LOCAL || cell.kind == SCRIPT_CELL_GLOBAL) Trace("Not Value(REG)");
  return nullptr;
}

#define SCRIPT_INLINE __attribute__((always_inline))

// The interpreter loop, threaded: every instruction ends with the fetch and
// dispatch of the next one. The frame's position and stack top are kept in
// locals and written back wherever control can leave the loop or the frame
// can change. Without kSingleStep it returns only at the end of a file or
// after a system call (or when the jump budget is spent).
// GCC would merge the copies of the dispatch back into one, which costs the
// branch predictor what threading gains.
#if defined(__GNUC__) && !defined(__clang__)
#define SCRIPT_THREADED __attribute__((optimize("no-crossjumping", "no-gcse")))
#else
#define SCRIPT_THREADED
#endif

template <bool kSingleStep>
SCRIPT_THREADED int32_t ScriptEngine::Execute() {
  static_assert(std::endian::native == std::endian::little, "operands are read in place");
  ScriptFrame* f = current_.get();
  const uint8_t* code;
  size_t size;
  int32_t pos;
  ScriptValueStack* stack;
  ScriptStackCell* cells;
  size_t top;
  int32_t* locals;
  uint32_t local_count;
  uint64_t budget = budget_;
  uint16_t op = SCRIPT_OP_END;
  int32_t operand = 0;

  auto load = [&]() SCRIPT_INLINE {
    if (!f->value_stack.cells_) [[unlikely]] {
      if (spare_stacks_.empty()) {
        f->value_stack.cells_.reset(new ScriptStackCell[SCRIPT_MAX_VALUE_STACK]);
      } else {
        f->value_stack.cells_ = std::move(spare_stacks_.back());
        spare_stacks_.pop_back();
      }
    }
    code = f->code.data();
    size = f->code.size();
    pos = f->position;
    stack = &f->value_stack;
    cells = stack->cells_.get();
    top = stack->size_;
    locals = f->locals.data();
    local_count = static_cast<uint32_t>(f->locals.size());
  };
  auto save = [&]() SCRIPT_INLINE {
    f->position = pos;
    stack->size_ = top;
    budget_ = budget;
  };
  load();

  // A pop of an empty stack reads as the integer -1.
  auto pop = [&]() SCRIPT_INLINE -> ScriptStackCell {
    if (top == 0) [[unlikely]] {
      Trace("Stack Error");
      return ScriptStackCell{SCRIPT_CELL_INT, -1, 0, 0};
    }
    return cells[--top];
  };
  auto value_of = [&](const ScriptStackCell& c) SCRIPT_INLINE -> int32_t {
    if (c.kind == SCRIPT_CELL_INT) return c.value;
    if (c.kind == SCRIPT_CELL_LOCAL && static_cast<uint32_t>(c.value) < local_count) {
      return locals[c.value];
    }
    if (c.kind == SCRIPT_CELL_GLOBAL &&
        static_cast<uint32_t>(c.value) < static_cast<uint32_t>(SCRIPT_GLOBAL_COUNT)) {
      return ScriptGlobals[c.value];
    }
    return BadValue(c);
  };
  // The variable a reference cell names, or null.
  auto target_of = [&](const ScriptStackCell& c) SCRIPT_INLINE -> int32_t* {
    if (c.kind == SCRIPT_CELL_LOCAL && static_cast<uint32_t>(c.value) < local_count) {
      return &locals[c.value];
    }
    if (c.kind == SCRIPT_CELL_GLOBAL &&
        static_cast<uint32_t>(c.value) < static_cast<uint32_t>(SCRIPT_GLOBAL_COUNT)) {
      return &ScriptGlobals[c.value];
    }
    return BadTarget(c);
  };
  // False (with a trace) when the stack is full; the file then ends.
  auto push = [&](ScriptStackCell c) SCRIPT_INLINE -> bool {
    if (top >= SCRIPT_MAX_VALUE_STACK) [[unlikely]] {
      Trace("Stack Overflow");
      return false;
    }
    cells[top++] = c;
    return true;
  };
  auto push_int = [&](int32_t v) SCRIPT_INLINE { return push({SCRIPT_CELL_INT, v, 0, 0}); };
  // A push right after a pop always has room. Only a string reads the text
  // fields, so they are not written here.
  auto put = [&](int32_t kind, int32_t value) SCRIPT_INLINE {
    cells[top].kind = kind;
    cells[top].value = value;
    ++top;
  };
  auto binary = [&](auto fn) SCRIPT_INLINE {
    int32_t va, vb;
    if (top >= 2) [[likely]] {
      va = value_of(cells[top - 1]);
      vb = value_of(cells[top - 2]);
      top -= 2;
    } else {
      ScriptStackCell a = pop();
      ScriptStackCell b = pop();
      vb = value_of(b);
      va = value_of(a);
    }
    put(SCRIPT_CELL_INT, fn(vb, va));
  };

  // clang-format off
  static const void* const kDispatch[39] = {
      &&op_nop,      &&op_unknown, &&op_end,    &&op_call,     &&op_ret,     &&op_jmp,
      &&op_jz,       &&op_jnz,     &&op_clear,  &&op_callfile, &&op_unknown, &&op_push_string,
      &&op_push_int, &&op_local,   &&op_global, &&op_assign,   &&op_sub,     &&op_not,
      &&op_mul,      &&op_div,     &&op_mod,    &&op_add,      &&op_sub,     &&op_inc,
      &&op_dec,      &&op_shl,     &&op_sar,    &&op_lt,       &&op_le,      &&op_gt,
      &&op_ge,       &&op_eq,      &&op_ne,     &&op_and,      &&op_and,     &&op_xor,
      &&op_or,       &&op_or,      &&op_high,
  };

// A position before the code, or an instruction cut short by the end of the
// code, ends the file as the end of the code does (the position stays).
#define SCRIPT_FETCH()                                                                      \
  do {                                                                                      \
    if (static_cast<uint64_t>(static_cast<uint32_t>(pos)) + SCRIPT_INSTRUCTION_SIZE > size) \
      goto end_of_file;                                                                     \
    op = GetLe16(code + pos);                                                               \
    operand = GetLeS32(code + pos + 2);                                                     \
    pos += static_cast<int32_t>(SCRIPT_INSTRUCTION_SIZE);                                   \
    goto* kDispatch[op < 38 ? op : 38];                                                     \
  } while (0)
#define SCRIPT_NEXT()                                 \
  do {                                                \
    if constexpr (kSingleStep) goto single_step_done; \
    SCRIPT_FETCH();                                   \
  } while (0)
// Jumps, calls and returns count against the budget. The jump has been
// made when the budget stops the run, so the next run goes on at its target.
#define SCRIPT_JUMPED()                                 \
  do {                                                  \
    if (budget == 0) [[unlikely]] goto out_of_jumps;    \
    --budget;                                           \
  } while (0)
#define SCRIPT_CHECK(pushed)             \
  do {                                   \
    if (!(pushed)) goto end_of_file;     \
    SCRIPT_NEXT();                       \
  } while (0)

  SCRIPT_FETCH();

op_nop:
op_unknown:  // opcodes 1, 10 and 38-1023 do not occur in valid files; they do nothing
  SCRIPT_NEXT();

op_end:
  save();
  return SCRIPT_OP_END;

op_call: {
  ScriptStackCell a = pop();
  // The label number is the cell's own value field; a reference is not read
  // through. A bad label is no jump at all.
  if (a.value < 0 || a.value >= f->label_count || f->labels[a.value] == -1) {
    Trace("Bad Label");
    SCRIPT_NEXT();
  }
  if (f->call_stack.size() >= SCRIPT_MAX_CALL_STACK) {
    Trace("Call Stack Overflow");
    goto end_of_file;
  }
  f->call_stack.push_back(pos);
  pos = f->labels[a.value];
  SCRIPT_JUMPED();
  SCRIPT_NEXT();
}

op_ret:
  if (!f->call_stack.empty()) {
    pos = f->call_stack.back();
    f->call_stack.pop_back();
  }
  SCRIPT_JUMPED();
  SCRIPT_NEXT();

op_jmp:
  pos = operand;
  SCRIPT_JUMPED();
  SCRIPT_NEXT();

op_jz:
  if (value_of(pop()) == 0) pos = operand;
  SCRIPT_JUMPED();
  SCRIPT_NEXT();

op_jnz:
  if (value_of(pop()) != 0) pos = operand;
  SCRIPT_JUMPED();
  SCRIPT_NEXT();

op_clear:
  top = 0;
  SCRIPT_NEXT();

op_callfile: {
  // The name is given as the string of a second instruction.
  if (static_cast<size_t>(pos) + SCRIPT_INSTRUCTION_SIZE > size) {
    pos = static_cast<int32_t>(size);
    goto end_of_file;
  }
  bool called;
  {  // the name is gone before the dispatch jumps on
    int32_t n = GetLeS32(code + pos + 2);
    pos += static_cast<int32_t>(SCRIPT_INSTRUCTION_SIZE);
    uint32_t count = ClampCount(n, size - static_cast<size_t>(pos));
    const char* text = reinterpret_cast<const char*>(code + pos);
    size_t length = strnlen(text, count);
    if (length >= static_cast<size_t>(SCRIPT_NAME_SIZE)) length = SCRIPT_NAME_SIZE - 1;
    std::string name(text, length);
    pos += static_cast<int32_t>(count);
    save();
    called = CallFile(name.c_str()) != 0;
  }
  if (called) {
    if constexpr (kSingleStep) return op;
    f = current_.get();
    load();
  }
  SCRIPT_JUMPED();
  SCRIPT_NEXT();
}

op_push_string: {
  uint32_t count = ClampCount(operand, size - static_cast<size_t>(pos));
  bool pushed = push({SCRIPT_CELL_STRING, static_cast<int32_t>(count),
                      static_cast<uint32_t>(pos), count});
  pos += static_cast<int32_t>(count);
  SCRIPT_CHECK(pushed);
}

op_push_int:
  SCRIPT_CHECK(push_int(operand));

op_local:
  SCRIPT_CHECK(push({SCRIPT_CELL_LOCAL, operand, 0, 0}));

op_global:
  put(SCRIPT_CELL_GLOBAL, value_of(pop()));
  SCRIPT_NEXT();

op_assign: {
  ScriptStackCell a, b;
  if (top >= 2) [[likely]] {
    a = cells[top - 1];
    b = cells[top - 2];
    top -= 2;
  } else {
    a = pop();
    b = pop();
  }
  int32_t v = value_of(a);
  if (int32_t* target = target_of(b)) *target = v;
  SCRIPT_NEXT();
}

op_inc:
op_dec:
  if (int32_t* target = target_of(pop())) {
    *target = Wrap(static_cast<uint32_t>(*target) + (op == SCRIPT_OP_INC ? 1u : ~0u));
  }
  SCRIPT_NEXT();

op_not:
  put(SCRIPT_CELL_INT, value_of(pop()) == 0 ? 1 : 0);
  SCRIPT_NEXT();
op_sub: binary([](int32_t b, int32_t a) { return Wrap(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)); }); SCRIPT_NEXT();
op_mul: binary([](int32_t b, int32_t a) { return Wrap(static_cast<uint32_t>(b) * static_cast<uint32_t>(a)); }); SCRIPT_NEXT();
op_add: binary([](int32_t b, int32_t a) { return Wrap(static_cast<uint32_t>(b) + static_cast<uint32_t>(a)); }); SCRIPT_NEXT();
op_div: binary(Divide); SCRIPT_NEXT();
op_mod: binary(Remainder); SCRIPT_NEXT();
op_shl: binary([](int32_t b, int32_t a) { return Wrap(static_cast<uint32_t>(b) << (a & 31)); }); SCRIPT_NEXT();
op_sar: binary([](int32_t b, int32_t a) { return b >> (a & 31); }); SCRIPT_NEXT();
op_lt:  binary([](int32_t b, int32_t a) { return b < a ? 1 : 0; }); SCRIPT_NEXT();
op_le:  binary([](int32_t b, int32_t a) { return b <= a ? 1 : 0; }); SCRIPT_NEXT();
op_gt:  binary([](int32_t b, int32_t a) { return b > a ? 1 : 0; }); SCRIPT_NEXT();
op_ge:  binary([](int32_t b, int32_t a) { return b >= a ? 1 : 0; }); SCRIPT_NEXT();
op_eq:  binary([](int32_t b, int32_t a) { return b == a ? 1 : 0; }); SCRIPT_NEXT();
op_ne:  binary([](int32_t b, int32_t a) { return b != a ? 1 : 0; }); SCRIPT_NEXT();
op_and: binary([](int32_t b, int32_t a) { return b & a; }); SCRIPT_NEXT();
op_xor: binary([](int32_t b, int32_t a) { return b ^ a; }); SCRIPT_NEXT();
op_or:  binary([](int32_t b, int32_t a) { return b | a; }); SCRIPT_NEXT();

op_high: {
  if (op < SCRIPT_OP_SYSCALL) goto op_unknown;
  // Arguments n-1 .. 0 come off the stack, so the last pushed is the last
  // argument. Past 64 they are popped and dropped; missing ones read as -1
  // (reported once).
  int64_t n = operand < 0 ? 0 : operand;
  int64_t held = static_cast<int64_t>(top);
  if (n > held) Trace("Stack Error");
  int64_t first = held - n;  // stack index of argument 0
  int64_t kept = n < SCRIPT_ARG_COUNT ? n : SCRIPT_ARG_COUNT;
  for (int64_t i = 0; i < kept; ++i) {
    ScriptCell& arg = args_[i];
    int64_t at = first + i;
    if (at < 0) {
      arg.kind = SCRIPT_CELL_INT;
      arg.value = -1;
      arg.text[0] = '\0';
      continue;
    }
    const ScriptStackCell& c = cells[at];
    if (c.kind == SCRIPT_CELL_STRING) {
      size_t length = c.text_size < static_cast<uint32_t>(SCRIPT_TEXT_SIZE - 1)
                          ? c.text_size : SCRIPT_TEXT_SIZE - 1;
      std::memcpy(arg.text, code + c.text_offset, length);
      arg.text[length] = '\0';
      arg.kind = SCRIPT_CELL_STRING;
      arg.value = -1;
    } else {
      arg.value = value_of(c);
      arg.kind = SCRIPT_CELL_INT;
      arg.text[0] = '\0';
    }
  }
  top = static_cast<size_t>(first < 0 ? 0 : first);
  save();
  int32_t result = SystemCall(op - SCRIPT_OP_SYSCALL);
  // The command may have loaded another file or jumped: the result goes onto
  // whatever frame is current now, never a freed one.
  if (ScriptFrame* now = current_.get()) {
    if (!now->value_stack.push_back(ScriptStackCell{SCRIPT_CELL_INT, result, 0, 0})) {
      Trace("Stack Overflow");
    }
  }
  return op;
}

single_step_done: __attribute__((unused));
  save();
  return op;

end_of_file:
  save();
  return SCRIPT_OP_END;

out_of_jumps:
  save();
  out_of_jumps_ = true;
  if constexpr (kSingleStep) return op;
  return SCRIPT_OP_END;
  // clang-format on

#undef SCRIPT_FETCH
#undef SCRIPT_NEXT
#undef SCRIPT_CHECK
#undef SCRIPT_JUMPED
}
