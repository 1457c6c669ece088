#include "adventure/script_engine.h"

#include <climits>
#include <cstring>

#include "platform/archive.h"
#include "platform/file_stream.h"
#include "platform/util.h"

int32_t ScriptGlobals[SCRIPT_GLOBAL_COUNT] = {};

namespace {

int32_t ReadS32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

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
  int32_t word = ReadS32(data);
  int32_t locals = ReadS32(data + 4);
  int32_t label_count = ReadS32(data + 8);
  int32_t code_size = ReadS32(data + 12);
  if (locals < 0 || label_count < 0 || code_size < 0) return false;
  // The local count has nothing in the file to be checked against; it is
  // capped so that a hostile header cannot ask for gigabytes.
  if (locals > SCRIPT_MAX_LOCALS) return false;
  uint64_t need = SCRIPT_HEADER_SIZE + 4ull * static_cast<uint32_t>(label_count) +
                  static_cast<uint32_t>(code_size);
  if (need > size) return false;

  ScriptFrame frame;
  frame.header_word = word;
  frame.local_count = locals;
  frame.label_count = label_count;
  frame.code_size = code_size;
  frame.name = name ? name : "";
  if (frame.name.size() >= static_cast<size_t>(SCRIPT_NAME_SIZE)) {
    frame.name.resize(SCRIPT_NAME_SIZE - 1);
  }
  frame.locals.assign(static_cast<size_t>(locals), 0);
  frame.labels.resize(static_cast<size_t>(label_count));
  const uint8_t* p = data + SCRIPT_HEADER_SIZE;
  for (int32_t i = 0; i < label_count; ++i, p += 4) frame.labels[i] = ReadS32(p);
  frame.code.assign(p, p + code_size);
  *out = std::move(frame);
  return true;
}

int32_t ScriptEngine::ReplaceAndLoad(const char* name, const uint8_t* data, size_t size) {
  auto frame = std::make_unique<ScriptFrame>();
  if (!ReadFrame(name, data, size, frame.get())) return 0;
  frames_.clear();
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
    Trace("Frame Stack Overflow");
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

int32_t ScriptEngine::Run() {
  for (;;) {
    ScriptFrame* f = current_.get();
    if (f == nullptr || f->label == -1) return 0;
    int32_t op = Execute<false>();
    if (op >= SCRIPT_OP_SYSCALL) return 1;
    if (budget_ == 0) return 0;
    // The end of a file: a called file gives control back to its caller.
    if (!frames_.empty()) {
      current_ = std::move(frames_.back());
      frames_.pop_back();
      continue;
    }
    current_->label = -1;
    return 0;
  }
}

int32_t ScriptEngine::Step() {
  if (current_ == nullptr) return SCRIPT_OP_END;
  return Execute<true>();
}

// The interpreter loop. It keeps the frame's position in a local and writes
// it back wherever control can leave the loop or the frame can change.
// Without kSingleStep it returns only at the end of a file or after a system
// call (or when the instruction budget is spent).
template <bool kSingleStep>
int32_t ScriptEngine::Execute() {
  ScriptFrame* f = current_.get();
  const uint8_t* code = f->code.data();
  size_t size = f->code.size();
  int32_t pos = f->position;
  std::vector<ScriptStackCell>* stack = &f->value_stack;
  int32_t* locals = f->locals.data();
  size_t local_count = f->locals.size();
  uint64_t budget = budget_;

  auto stack_error = [&]() { Trace("Stack Error"); };
  // A pop of an empty stack reads as the integer -1.
  auto pop = [&]() -> ScriptStackCell {
    if (stack->empty()) {
      stack_error();
      return ScriptStackCell{SCRIPT_CELL_INT, -1, 0, 0};
    }
    ScriptStackCell c = stack->back();
    stack->pop_back();
    return c;
  };
  auto value_of = [&](const ScriptStackCell& c) -> int32_t {
    switch (c.kind) {
      case SCRIPT_CELL_INT:
        return c.value;
      case SCRIPT_CELL_LOCAL:
        if (static_cast<uint32_t>(c.value) < local_count) return locals[c.value];
        Trace("Not Value(REG)");
        return -1;
      case SCRIPT_CELL_GLOBAL:
        if (static_cast<uint32_t>(c.value) < static_cast<uint32_t>(SCRIPT_GLOBAL_COUNT)) {
          return ScriptGlobals[c.value];
        }
        Trace("Not Value(REG)");
        return -1;
      default:
        Trace("Not Value");
        return -1;
    }
  };
  // The variable a reference cell names, or null (with a trace for a bad index).
  auto target_of = [&](const ScriptStackCell& c) -> int32_t* {
    if (c.kind == SCRIPT_CELL_LOCAL) {
      if (static_cast<uint32_t>(c.value) < local_count) return &locals[c.value];
      Trace("Not Value(REG)");
    } else if (c.kind == SCRIPT_CELL_GLOBAL) {
      if (static_cast<uint32_t>(c.value) < static_cast<uint32_t>(SCRIPT_GLOBAL_COUNT)) {
        return &ScriptGlobals[c.value];
      }
      Trace("Not Value(REG)");
    }
    return nullptr;
  };
  // False (with a trace) when the stack is full; the file then ends.
  auto push = [&](int32_t kind, int32_t value, uint32_t text_offset, uint32_t text_size) {
    if (stack->size() >= SCRIPT_MAX_VALUE_STACK) {
      Trace("Stack Overflow");
      return false;
    }
    stack->push_back(ScriptStackCell{kind, value, text_offset, text_size});
    return true;
  };
  auto push_int = [&](int32_t v) { return push(SCRIPT_CELL_INT, v, 0, 0); };
  auto binary = [&](auto fn) {
    ScriptStackCell a = pop();
    ScriptStackCell b = pop();
    int32_t vb = value_of(b);
    int32_t va = value_of(a);
    return push_int(fn(vb, va));
  };
  auto finish = [&](int32_t op) {
    f->position = pos;
    budget_ = budget;
    return op;
  };
  // The end of the file: the position is left where it was.
  auto end_of_file = [&]() {
    f->position = pos;
    budget_ = budget;
    return static_cast<int32_t>(SCRIPT_OP_END);
  };

  for (;;) {
    if (budget == 0) return finish(SCRIPT_OP_END);
    --budget;
    // A position before the code or an instruction cut short by the end of
    // the code ends the file, as the end of the code does.
    if (pos < 0 || static_cast<size_t>(pos) + SCRIPT_INSTRUCTION_SIZE > size) return end_of_file();
    const uint8_t* ip = code + pos;
    uint16_t op = ReadU16(ip);
    int32_t operand = ReadS32(ip + 2);
    pos += static_cast<int32_t>(SCRIPT_INSTRUCTION_SIZE);
    bool ok = true;

    switch (op) {
      case SCRIPT_OP_END:
        return finish(SCRIPT_OP_END);
      case SCRIPT_OP_CALL: {
        ScriptStackCell a = pop();
        // The label number is the cell's own value field; a reference is not
        // read through. A bad label is no jump at all.
        if (a.value < 0 || a.value >= f->label_count || f->labels[a.value] == -1) {
          Trace("Bad Label");
          break;
        }
        if (f->call_stack.size() >= SCRIPT_MAX_CALL_STACK) {
          Trace("Call Stack Overflow");
          return end_of_file();
        }
        f->call_stack.push_back(pos);
        pos = f->labels[a.value];
        break;
      }
      case SCRIPT_OP_RET:
        if (!f->call_stack.empty()) {
          pos = f->call_stack.back();
          f->call_stack.pop_back();
        }
        break;
      case SCRIPT_OP_JMP:
        pos = operand;
        break;
      case SCRIPT_OP_JZ:
        if (value_of(pop()) == 0) pos = operand;
        break;
      case SCRIPT_OP_JNZ:
        if (value_of(pop()) != 0) pos = operand;
        break;
      case SCRIPT_OP_CLEAR:
        stack->clear();
        break;
      case SCRIPT_OP_CALLFILE: {
        // The name is given as the string of a second instruction.
        if (static_cast<size_t>(pos) + SCRIPT_INSTRUCTION_SIZE > size) {
          pos = static_cast<int32_t>(size);
          return end_of_file();
        }
        int32_t n = ReadS32(code + pos + 2);
        pos += static_cast<int32_t>(SCRIPT_INSTRUCTION_SIZE);
        uint32_t count = ClampCount(n, size - static_cast<size_t>(pos));
        const char* text = reinterpret_cast<const char*>(code + pos);
        size_t length = strnlen(text, count);
        if (length >= static_cast<size_t>(SCRIPT_NAME_SIZE)) length = SCRIPT_NAME_SIZE - 1;
        std::string name(text, length);
        pos += static_cast<int32_t>(count);
        f->position = pos;
        budget_ = budget;
        if (CallFile(name.c_str())) {
          if constexpr (kSingleStep) return op;
          f = current_.get();
          code = f->code.data();
          size = f->code.size();
          pos = f->position;
          stack = &f->value_stack;
          locals = f->locals.data();
          local_count = f->locals.size();
        }
        break;
      }
      case SCRIPT_OP_PUSH_STRING: {
        uint32_t count = ClampCount(operand, size - static_cast<size_t>(pos));
        ok = push(SCRIPT_CELL_STRING, static_cast<int32_t>(count), static_cast<uint32_t>(pos),
                  count);
        pos += static_cast<int32_t>(count);
        break;
      }
      case SCRIPT_OP_PUSH_INT:
        ok = push_int(operand);
        break;
      case SCRIPT_OP_LOCAL:
        ok = push(SCRIPT_CELL_LOCAL, operand, 0, 0);
        break;
      case SCRIPT_OP_GLOBAL: {
        int32_t index = value_of(pop());
        ok = push(SCRIPT_CELL_GLOBAL, index, 0, 0);
        break;
      }
      case SCRIPT_OP_ASSIGN: {
        ScriptStackCell a = pop();
        ScriptStackCell b = pop();
        int32_t v = value_of(a);
        if (int32_t* target = target_of(b)) *target = v;
        break;
      }
      case SCRIPT_OP_SUB:
      case SCRIPT_OP_SUB_ALT:
        ok = binary([](int32_t b, int32_t a) {
          return Wrap(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
        });
        break;
      case SCRIPT_OP_NOT:
        ok = push_int(value_of(pop()) == 0 ? 1 : 0);
        break;
      case SCRIPT_OP_MUL:
        ok = binary([](int32_t b, int32_t a) {
          return Wrap(static_cast<uint32_t>(b) * static_cast<uint32_t>(a));
        });
        break;
      case SCRIPT_OP_DIV:
        ok = binary(Divide);
        break;
      case SCRIPT_OP_MOD:
        ok = binary(Remainder);
        break;
      case SCRIPT_OP_ADD:
        ok = binary([](int32_t b, int32_t a) {
          return Wrap(static_cast<uint32_t>(b) + static_cast<uint32_t>(a));
        });
        break;
      case SCRIPT_OP_INC:
      case SCRIPT_OP_DEC:
        if (int32_t* target = target_of(pop())) {
          *target = Wrap(static_cast<uint32_t>(*target) + (op == SCRIPT_OP_INC ? 1u : ~0u));
        }
        break;
      case SCRIPT_OP_SHL:
        ok =
            binary([](int32_t b, int32_t a) { return Wrap(static_cast<uint32_t>(b) << (a & 31)); });
        break;
      case SCRIPT_OP_SAR:
        ok = binary([](int32_t b, int32_t a) { return b >> (a & 31); });
        break;
      case SCRIPT_OP_LT:
        ok = binary([](int32_t b, int32_t a) { return b < a ? 1 : 0; });
        break;
      case SCRIPT_OP_LE:
        ok = binary([](int32_t b, int32_t a) { return b <= a ? 1 : 0; });
        break;
      case SCRIPT_OP_GT:
        ok = binary([](int32_t b, int32_t a) { return b > a ? 1 : 0; });
        break;
      case SCRIPT_OP_GE:
        ok = binary([](int32_t b, int32_t a) { return b >= a ? 1 : 0; });
        break;
      case SCRIPT_OP_EQ:
        ok = binary([](int32_t b, int32_t a) { return b == a ? 1 : 0; });
        break;
      case SCRIPT_OP_NE:
        ok = binary([](int32_t b, int32_t a) { return b != a ? 1 : 0; });
        break;
      case SCRIPT_OP_AND:
      case SCRIPT_OP_AND_ALT:
        ok = binary([](int32_t b, int32_t a) { return b & a; });
        break;
      case SCRIPT_OP_XOR:
        ok = binary([](int32_t b, int32_t a) { return b ^ a; });
        break;
      case SCRIPT_OP_OR:
      case SCRIPT_OP_OR_ALT:
        ok = binary([](int32_t b, int32_t a) { return b | a; });
        break;
      default:
        if (op >= SCRIPT_OP_SYSCALL) {
          // Arguments n-1 .. 0 come off the stack, so the last pushed is the
          // last argument. Past 64 they are popped and dropped; missing ones
          // read as -1 (reported once).
          int64_t n = operand < 0 ? 0 : operand;
          int64_t held = static_cast<int64_t>(stack->size());
          if (n > held) stack_error();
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
            const ScriptStackCell& c = (*stack)[static_cast<size_t>(at)];
            if (c.kind == SCRIPT_CELL_STRING) {
              size_t length = c.text_size < static_cast<uint32_t>(SCRIPT_TEXT_SIZE - 1)
                                  ? c.text_size
                                  : SCRIPT_TEXT_SIZE - 1;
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
          stack->resize(static_cast<size_t>(first < 0 ? 0 : first));
          f->position = pos;
          budget_ = budget;
          int32_t result = SystemCall(op - SCRIPT_OP_SYSCALL);
          // The command may have loaded another file or jumped: the result
          // goes onto whatever frame is current now, never a freed one.
          if (ScriptFrame* now = current_.get()) {
            if (now->value_stack.size() < SCRIPT_MAX_VALUE_STACK) {
              now->value_stack.push_back(ScriptStackCell{SCRIPT_CELL_INT, result, 0, 0});
            } else {
              Trace("Stack Overflow");
            }
          }
          return op;
        }
        // Opcodes 1, 10 and 38-1023 do not occur in valid files; they do nothing.
        break;
    }
    if (!ok) return end_of_file();
    if constexpr (kSingleStep) return finish(op);
  }
}
