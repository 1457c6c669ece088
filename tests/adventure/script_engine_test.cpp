#include "adventure/script/script_engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_assembler.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Asm(const std::string& source) {
  std::vector<uint8_t> bin;
  std::string error;
  if (!ScriptAssembler::Assemble(source, &bin, &error)) ADD_FAILURE() << error << "\n" << source;
  return bin;
}

struct RecordedCall {
  int32_t command;
  ScriptCell args[4];
};

// Records each system call with its first argument cells and returns
// scripted results (0 once they run out).
class RecordingEngine : public ScriptEngine {
 public:
  int32_t SystemCall(int32_t command) override {
    RecordedCall call;
    call.command = command;
    std::memcpy(call.args, Args(), sizeof call.args);
    calls.push_back(call);
    if (hook) hook(command);
    if (results.empty()) return 0;
    int32_t r = results.front();
    results.pop_front();
    return r;
  }

  bool Load(const std::string& source) {
    std::vector<uint8_t> bin = Asm(source);
    return ReplaceAndLoad("Test.bin", bin.data(), bin.size()) == 1;
  }
  // Runs until the script ends; the command numbers in order.
  std::vector<int32_t> RunToEnd() {
    std::vector<int32_t> commands;
    size_t first = calls.size();
    for (int i = 0; i < 1000 && Run() == 1; ++i) {
    }
    for (size_t i = first; i < calls.size(); ++i) commands.push_back(calls[i].command);
    return commands;
  }
  int32_t FirstArg(size_t call) const { return calls.at(call).args[0].value; }

  std::vector<RecordedCall> calls;
  std::deque<int32_t> results;
  std::function<void(int32_t)> hook;
};

bool Traced(const std::string& line) {
  for (const std::string& l : host::headless::TraceLines()) {
    if (l == line) return true;
  }
  return false;
}

class ScriptEngineTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
  }
  RecordingEngine engine_;
};

TEST_F(ScriptEngineTest, SystemCallMarshalsIntStringIntAndLeavesResult) {
  ASSERT_TRUE(engine_.Load(R"(
    push.i 1
    push.s "x"
    push.i 2
    sys 83, 3
  )"));
  engine_.results = {77};
  EXPECT_EQ(engine_.Run(), 1);
  ASSERT_EQ(engine_.calls.size(), 1u);
  const RecordedCall& call = engine_.calls[0];
  EXPECT_EQ(call.command, 83);
  EXPECT_EQ(call.args[0].kind, SCRIPT_CELL_INT);
  EXPECT_EQ(call.args[0].value, 1);
  EXPECT_STREQ(call.args[0].text, "");
  EXPECT_EQ(call.args[1].kind, SCRIPT_CELL_STRING);
  EXPECT_EQ(call.args[1].value, -1);
  EXPECT_STREQ(call.args[1].text, "x");
  EXPECT_EQ(call.args[2].kind, SCRIPT_CELL_INT);
  EXPECT_EQ(call.args[2].value, 2);
  // Exactly the result is left on the stack.
  const ScriptFrame* f = engine_.CurrentFrame();
  ASSERT_EQ(f->value_stack.size(), 1u);
  EXPECT_EQ(f->value_stack[0].kind, SCRIPT_CELL_INT);
  EXPECT_EQ(f->value_stack[0].value, 77);
  // The end of the only file stops it.
  EXPECT_EQ(engine_.Run(), 0);
  EXPECT_EQ(engine_.CurrentFrame()->label, -1);
  EXPECT_EQ(engine_.Run(), 0);
}

TEST_F(ScriptEngineTest, SystemCallResultAssignsIntoLocal) {
  ASSERT_TRUE(engine_.Load(R"(
    local 0
    push 5
    sys 10, 1
    assign
    clear
    local 0
    sys 11, 1
  )"));
  engine_.results = {42, 0};
  EXPECT_EQ(engine_.RunToEnd(), (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(engine_.FirstArg(0), 5);
  EXPECT_EQ(engine_.FirstArg(1), 42);
  EXPECT_EQ(engine_.CurrentFrame()->locals[0], 42);
}

TEST_F(ScriptEngineTest, ReferencesArePassedAsTheirValues) {
  ASSERT_TRUE(engine_.Load(R"(
    local 1
    push 9
    assign
    push 3
    global
    push -4
    assign
    local 1
    push 3
    global
    sys 1, 2
  )"));
  engine_.RunToEnd();
  ASSERT_EQ(engine_.calls.size(), 1u);
  EXPECT_EQ(engine_.calls[0].args[0].kind, SCRIPT_CELL_INT);
  EXPECT_EQ(engine_.calls[0].args[0].value, 9);
  EXPECT_EQ(engine_.calls[0].args[1].kind, SCRIPT_CELL_INT);
  EXPECT_EQ(engine_.calls[0].args[1].value, -4);
}

TEST_F(ScriptEngineTest, ControlFlow) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<int32_t> commands;
  };
  const Case cases[] = {
      {"jz on 0 jumps", "push 0\n jz yes\n sys 1\n end\n yes: sys 2", {2}},
      {"jz on 1 goes on", "push 1\n jz yes\n sys 1\n end\n yes: sys 2", {1}},
      {"jz on a string goes on", "push \"s\"\n jz yes\n sys 1\n end\n yes: sys 2", {1}},
      {"jnz on 0 goes on", "push 0\n jnz yes\n sys 1\n end\n yes: sys 2", {1}},
      {"jnz on 1 jumps", "push 1\n jnz yes\n sys 1\n end\n yes: sys 2", {2}},
      {"jnz on a string jumps", "push \"s\"\n jnz yes\n sys 1\n end\n yes: sys 2", {2}},
      {"jz on an empty stack reads -1", "jz yes\n sys 1\n end\n yes: sys 2", {1}},
      {"call and ret", ".label 0\n push.i 1\n call\n sys 3\n end\n .label 1\n sys 2\n ret", {2, 3}},
      {"nested calls",
       ".label 0\n push.i 1\n call\n sys 4\n end\n .label 1\n sys 2\n push.i 2\n"
       " call\n sys 3\n ret\n .label 2\n sys 5\n ret",
       {2, 5, 3, 4}},
      {"call uses a reference's index, not its value",
       ".label 0\n local 1\n push 2\n assign\n local 1\n call\n sys 1\n end\n"
       " .label 1\n sys 2\n ret\n .label 2\n sys 3\n ret",
       {2, 1}},
      {"call to an undefined label does not jump", ".labels 3\n push.i 2\n call\n sys 1", {1}},
      {"call past the label table does not jump", "push.i 99\n call\n sys 1", {1}},
      {"ret on an empty call stack goes on", "ret\n sys 1", {1}},
      {"a loop counts",
       "top: local 0\n push 3\n lt\n jz done\n sys 5\n local 0\n inc\n jmp top\n"
       " done: sys 6",
       {5, 5, 5, 6}},
      {"a jump past the code ends the file", "jmp 9999\n sys 1", {}},
      {"a jump before the code ends the file", "sys 1\n jmp -6\n sys 2", {1}},
      {"a jump into an instruction's middle runs what it finds", "jmp 8\n op 0, 0x0407\n nop", {7}},
      {"end stops the file", "sys 1\n end\n sys 2", {1}},
      {"unknown opcodes do nothing", "op 1\n op 10, 5\n op 38\n op 1023\n sys 1", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load(c.source));
    EXPECT_EQ(engine.RunToEnd(), c.commands);
    EXPECT_EQ(engine.CurrentFrame()->label, -1);
  }
}

TEST_F(ScriptEngineTest, JumpToLabelStopsTheFrameOnABadLabel) {
  const char* source = R"(
    .labels 3
    sys 0
    end
    .label 1
    sys 1
    end
  )";
  struct Case {
    int32_t label;
    int32_t result;
    std::vector<int32_t> commands;
  };
  const Case cases[] = {{1, 1, {1}}, {2, 0, {}}, {3, 0, {}}, {-1, 0, {}}, {INT_MAX, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load(source));
    EXPECT_EQ(engine.JumpToLabel(c.label), c.result);
    EXPECT_EQ(engine.CurrentFrame()->label, c.result ? c.label : -1);
    EXPECT_EQ(engine.RunToEnd(), c.commands);
  }
}

TEST_F(ScriptEngineTest, LoadStartsAtPositionZeroWhateverLabelZeroSays) {
  ASSERT_TRUE(engine_.Load("sys 1\n end\n .label 0\n sys 2"));
  EXPECT_EQ(engine_.CurrentFrame()->label, 0);
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
  // A jump restarts a stopped frame; the old position is remembered.
  EXPECT_EQ(engine_.JumpToLabel(0), 1);
  EXPECT_EQ(engine_.CurrentFrame()->previous_position, 12);
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{2});
}

TEST_F(ScriptEngineTest, EmptyCodeEndsAtOnce) {
  ASSERT_TRUE(engine_.Load(""));
  EXPECT_EQ(engine_.Run(), 0);
  EXPECT_EQ(engine_.CurrentFrame()->label, -1);
  EXPECT_TRUE(engine_.calls.empty());
}

TEST_F(ScriptEngineTest, CodeEndingMidInstructionEndsCleanly) {
  ASSERT_TRUE(engine_.Load("sys 1\n .bytes 00 04 05"));
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
  EXPECT_EQ(engine_.CurrentFrame()->label, -1);
  // The second instruction of opcode 9 cut short, and its name count past the code.
  for (const char* source : {"sys 1\n op 9\n .bytes 0b 00", "sys 1\n op 9\n op 11, 50"}) {
    SCOPED_TRACE(source);
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load(source));
    EXPECT_EQ(engine.RunToEnd(), std::vector<int32_t>{1});
  }
}

TEST_F(ScriptEngineTest, StringsAreClampedToTheCodeAndTheTextBuffer) {
  // A count past the end of the code takes what is left.
  ASSERT_TRUE(engine_.Load("op 11, 5000\n .bytes 41 42 43 44"));
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_PUSH_STRING);
  ASSERT_EQ(engine_.CurrentFrame()->value_stack.size(), 1u);
  EXPECT_EQ(engine_.CurrentFrame()->value_stack[0].text_size, 4u);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_END);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_END);

  // A string without its NUL, and one longer than a cell holds, arrive terminated.
  std::string long_bytes;
  for (int i = 0; i < 5000; ++i) long_bytes += " 41";
  RecordingEngine engine;
  ASSERT_TRUE(engine.Load("op 11, 2\n .bytes 58 59\n op 11, 5000\n .bytes" + long_bytes +
                          "\n op 11, -3\n sys 1, 3"));
  engine.RunToEnd();
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_STREQ(engine.calls[0].args[0].text, "XY");
  EXPECT_EQ(engine.calls[0].args[1].kind, SCRIPT_CELL_STRING);
  EXPECT_EQ(std::strlen(engine.calls[0].args[1].text), 4095u);
  EXPECT_STREQ(engine.calls[0].args[2].text, "");  // a negative count is empty
}

TEST_F(ScriptEngineTest, GlobalsThroughOpcode14) {
  ASSERT_TRUE(engine_.Load(R"(
    push 5
    global
    push 7
    assign
    clear
    local 0
    push 5
    assign
    local 0
    global
    inc
    local 0
    global
    sys 1, 1
  )"));
  engine_.RunToEnd();
  EXPECT_EQ(ScriptGlobals[5], 8);
  EXPECT_EQ(engine_.FirstArg(0), 8);

  // Globals are shared by every engine and file.
  RecordingEngine other;
  ASSERT_TRUE(other.Load("push 5\n global\n sys 2, 1"));
  other.RunToEnd();
  EXPECT_EQ(other.FirstArg(0), 8);
}

TEST_F(ScriptEngineTest, BadVariableIndexesReadMinusOneAndWriteNothing) {
  struct Case {
    const char* name;
    const char* source;
    int32_t value;
    const char* trace;
  };
  const Case cases[] = {
      {"global -1", "push -1\n global\n sys 1, 1", -1, "Not Value(REG)"},
      {"global 65", "push 65\n global\n sys 1, 1", -1, "Not Value(REG)"},
      {"local past the count", ".locals 2\n local 2\n sys 1, 1", -1, "Not Value(REG)"},
      {"negative local", "local -1\n sys 1, 1", -1, "Not Value(REG)"},
      {"a string as a number", "push \"a\"\n push 1\n add\n sys 1, 1", 0, "Not Value"},
      {"an empty pop", "add\n sys 1, 1", -2, "Stack Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::headless::ClearRecords();
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load(c.source));
    EXPECT_EQ(engine.RunToEnd(), std::vector<int32_t>{1});
    EXPECT_EQ(engine.FirstArg(0), c.value);
    EXPECT_TRUE(Traced(c.trace));
  }

  // Writes through bad references change nothing and the script goes on.
  int32_t before[SCRIPT_GLOBAL_COUNT];
  std::memcpy(before, ScriptGlobals, sizeof before);
  ASSERT_TRUE(engine_.Load(R"(
    .locals 1
    push 65
    global
    push 1
    assign
    push -1
    global
    inc
    local 1
    push 3
    assign
    local 1
    dec
    push 1
    push 2
    assign
    local 0
    sys 1, 1
  )"));
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
  EXPECT_EQ(engine_.FirstArg(0), 0);
  EXPECT_EQ(std::memcmp(before, ScriptGlobals, sizeof before), 0);
}

TEST_F(ScriptEngineTest, Arithmetic) {
  struct Case {
    int32_t b, a;
    const char* op;
    int32_t result;
  };
  const Case cases[] = {
      {10, 3, "sub", 7},
      {10, 3, "op 22", 7},
      {INT_MIN, 1, "sub", INT_MAX},
      {INT_MAX, 1, "add", INT_MIN},
      {-3, 5, "add", 2},
      {0x7FFFFFFF, 2, "mul", -2},
      {-6, 7, "mul", -42},
      {7, 2, "div", 3},
      {-7, 2, "div", -3},
      {7, 0, "div", 0},
      {INT_MIN, -1, "div", INT_MIN},
      {7, -1, "div", -7},
      {7, 3, "mod", 1},
      {-7, 3, "mod", -1},
      {7, -3, "mod", 1},
      {7, 0, "mod", 0},
      {INT_MIN, -1, "mod", 0},
      {1, 31, "shl", INT_MIN},
      {1, 32, "shl", 1},
      {1, 33, "shl", 2},
      {3, -1, "shl", INT_MIN},
      {-8, 1, "sar", -4},
      {-1, 31, "sar", -1},
      {16, 36, "sar", 1},
      {INT_MIN, 31, "sar", -1},
      {1, 2, "lt", 1},
      {2, 2, "lt", 0},
      {2, 2, "le", 1},
      {3, 2, "le", 0},
      {3, 2, "gt", 1},
      {2, 2, "gt", 0},
      {2, 2, "ge", 1},
      {1, 2, "ge", 0},
      {-1, -1, "eq", 1},
      {-1, 1, "eq", 0},
      {-1, 1, "ne", 1},
      {4, 4, "ne", 0},
      {12, 10, "and", 8},
      {12, 10, "op 34", 8},
      {12, 10, "xor", 6},
      {12, 10, "or", 14},
      {12, 10, "op 37", 14},
      {9, 0, "not", 1},
      {9, 5, "not", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.b) + " " + c.op + " " + std::to_string(c.a));
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load("push " + std::to_string(c.b) + "\n push " + std::to_string(c.a) +
                            "\n " + c.op + "\n sys 1, 1"));
    engine.RunToEnd();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.FirstArg(0), c.result);
  }
}

TEST_F(ScriptEngineTest, IncrementAndDecrementWrap) {
  ASSERT_TRUE(engine_.Load(R"(
    local 0
    push 0x7fffffff
    assign
    local 0
    inc
    local 1
    dec
    local 1
    dec
    local 0
    local 1
    sys 1, 2
  )"));
  engine_.RunToEnd();
  EXPECT_EQ(engine_.calls.at(0).args[0].value, INT_MIN);
  EXPECT_EQ(engine_.calls.at(0).args[1].value, -2);
}

TEST_F(ScriptEngineTest, SystemCallArgumentCountEdges) {
  // Missing arguments read as -1; the last pushed is the last argument.
  ASSERT_TRUE(engine_.Load("push 8\n sys 1, 3"));
  engine_.RunToEnd();
  EXPECT_EQ(engine_.calls.at(0).args[0].value, -1);
  EXPECT_EQ(engine_.calls.at(0).args[1].value, -1);
  EXPECT_EQ(engine_.calls.at(0).args[2].value, 8);
  EXPECT_TRUE(Traced("Stack Error"));

  // Past 64 the extra (last pushed) cells are popped and dropped.
  std::string source;
  for (int i = 0; i < 70; ++i) source += "push " + std::to_string(i) + "\n";
  source += "op 1026, 70\n";
  RecordingEngine engine;
  engine.hook = [&](int32_t) {
    EXPECT_TRUE(engine.CurrentFrame()->value_stack.empty());
    for (int i = 0; i < SCRIPT_ARG_COUNT; ++i) EXPECT_EQ(engine.Args()[i].value, i);
  };
  ASSERT_TRUE(engine.Load(source));
  EXPECT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.calls.at(0).command, 2);
  EXPECT_EQ(engine.CurrentFrame()->value_stack.size(), 1u);

  // A huge count on a short stack neither loops nor reads outside it.
  RecordingEngine huge;
  ASSERT_TRUE(huge.Load("push 1\n op 1027, 0x7fffffff\n sys 4"));
  EXPECT_EQ(huge.RunToEnd(), (std::vector<int32_t>{3, 4}));
}

TEST_F(ScriptEngineTest, RunawayStacksEndTheFileWithATrace) {
  ASSERT_TRUE(engine_.Load("top: push 1\n jmp top"));
  EXPECT_EQ(engine_.Run(), 0);
  EXPECT_TRUE(Traced("Stack Overflow"));
  EXPECT_LE(engine_.CurrentFrame()->value_stack.size(), SCRIPT_MAX_VALUE_STACK);

  RecordingEngine recursion;
  ASSERT_TRUE(recursion.Load(".label 0\n push.i 0\n call"));
  EXPECT_EQ(recursion.Run(), 0);
  EXPECT_TRUE(Traced("Call Stack Overflow"));
}

TEST_F(ScriptEngineTest, CommandThatReplacesTheFilePutsItsResultOnTheNewFrame) {
  std::vector<uint8_t> next = Asm("local 0\n sys 9, 1");
  ASSERT_TRUE(engine_.Load("push 1\n push 2\n sys 5, 1\n sys 6"));
  engine_.hook = [&](int32_t command) {
    if (command == 5) engine_.ReplaceAndLoad("Next.bin", next.data(), next.size());
  };
  engine_.results = {33};
  EXPECT_EQ(engine_.Run(), 1);
  const ScriptFrame* f = engine_.CurrentFrame();
  EXPECT_EQ(f->name, "Next.bin");
  ASSERT_EQ(f->value_stack.size(), 1u);
  EXPECT_EQ(f->value_stack[0].value, 33);
  EXPECT_EQ(f->position, 0);
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{9});
}

TEST_F(ScriptEngineTest, CommandThatJumpsToALabelKeepsItsPosition) {
  ASSERT_TRUE(engine_.Load("sys 5\n sys 6\n end\n .label 2\n sys 7"));
  engine_.hook = [&](int32_t command) {
    if (command == 5) engine_.JumpToLabel(2);
  };
  EXPECT_EQ(engine_.RunToEnd(), (std::vector<int32_t>{5, 7}));
}

TEST_F(ScriptEngineTest, StepReturnsEachOpcode) {
  ASSERT_TRUE(engine_.Load("push 1\n push \"ab\"\n clear\n sys 3, 0\n nop"));
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_PUSH_INT);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_PUSH_STRING);
  EXPECT_EQ(engine_.CurrentFrame()->value_stack.size(), 2u);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_CLEAR);
  EXPECT_TRUE(engine_.CurrentFrame()->value_stack.empty());
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_SYSCALL + 3);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_NOP);
  EXPECT_EQ(engine_.Step(), SCRIPT_OP_END);
  EXPECT_EQ(engine_.CurrentFrame()->position, 33);
}

TEST_F(ScriptEngineTest, MalformedFilesAreRejectedAndChangeNothing) {
  ASSERT_TRUE(engine_.Load("sys 1"));
  std::vector<uint8_t> good = Asm(".label 1, -1\n sys 2\n sys 3");  // 2 labels, 12 code bytes
  auto with = [&](int offset, int32_t value) {
    std::vector<uint8_t> bin = good;
    PutLe32(&bin[offset], static_cast<uint32_t>(value));
    return bin;
  };
  std::vector<uint8_t> truncated = good;
  truncated.pop_back();
  struct Case {
    const char* name;
    std::vector<uint8_t> bin;
  };
  const Case cases[] = {
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
      {"negative locals", with(4, -1)},
      {"negative label count", with(8, -1)},
      {"negative code size", with(12, -6)},
      {"label table past the end", with(8, 0x40000000)},
      {"code past the end", with(12, 13)},
      {"code cut short", truncated},
      {"too many locals", with(4, SCRIPT_MAX_LOCALS + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine_.ReplaceAndLoad("Bad.bin", c.bin.data(), c.bin.size()), 0);
    EXPECT_EQ(engine_.CurrentFrame()->name, "Test.bin");
  }
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});

  // Bytes after the code are allowed and ignored.
  std::vector<uint8_t> padded = good;
  padded.insert(padded.end(), {1, 2, 3});
  EXPECT_EQ(engine_.ReplaceAndLoad("Padded.bin", padded.data(), padded.size()), 1);
  EXPECT_EQ(engine_.RunToEnd(), (std::vector<int32_t>{2, 3}));
}

TEST_F(ScriptEngineTest, CallFileWithoutFileSystemLeavesTheCallerRunning) {
  ASSERT_TRUE(engine_.Load("callfile \"Other.bin\"\n sys 1"));
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
  EXPECT_EQ(engine_.SavedFrameCount(), 0u);
}

// Scenario files served from the game folder through an archive file system.
class ScriptFileTest : public ScriptEngineTest {
 protected:
  void AddScript(const std::string& name, const std::string& source) {
    std::vector<uint8_t> bin = Asm(source);
    ASSERT_TRUE(host::WriteFileAtomic(name, bin.data(), bin.size()));
    ASSERT_TRUE(fs_.AddFile(name));
  }
  ArchiveFileSystem fs_;
};

TEST_F(ScriptFileTest, LoadFileReadsAMemberAndRemembersTheFileSystem) {
  AddScript("Main.bin", "sys 1");
  ASSERT_EQ(engine_.LoadFile(&fs_, "MAIN.BIN"), 1);
  EXPECT_EQ(engine_.FileSystem(), &fs_);
  EXPECT_EQ(engine_.FileName(), "MAIN.BIN");
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
}

TEST_F(ScriptFileTest, LoadFileOfAMissingOrMalformedMemberChangesNothing) {
  AddScript("Main.bin", "sys 1");
  const uint8_t junk[20] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  ASSERT_TRUE(host::WriteFileAtomic("Junk.bin", junk, sizeof junk));
  ASSERT_TRUE(fs_.AddFile("Junk.bin"));
  ASSERT_EQ(engine_.LoadFile(&fs_, "Main.bin"), 1);
  ArchiveFileSystem other;
  EXPECT_EQ(engine_.LoadFile(&other, "Main.bin"), 0);
  EXPECT_EQ(engine_.LoadFile(&fs_, "Junk.bin"), 0);
  EXPECT_EQ(engine_.LoadFile(nullptr, "Main.bin"), 0);
  EXPECT_EQ(engine_.FileSystem(), &fs_);
  EXPECT_EQ(engine_.FileName(), "Main.bin");
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{1});
}

TEST_F(ScriptFileTest, CalledFileReturnsToTheCallerWithItsStateIntact) {
  AddScript("Main.bin", R"(
    local 0
    push 11
    assign
    push 99
    callfile "Sub.bin"
    local 0
    sys 2, 2
  )");
  AddScript("Sub.bin", R"(
    local 0
    push 5
    assign
    sys 1
    local 0
    sys 3, 1
  )");
  ASSERT_EQ(engine_.LoadFile(&fs_, "Main.bin"), 1);
  engine_.hook = [&](int32_t command) {
    if (command == 1) {
      EXPECT_EQ(engine_.SavedFrameCount(), 1u);
      EXPECT_EQ(engine_.CurrentFrame()->name, "Sub.bin");
    }
  };
  EXPECT_EQ(engine_.RunToEnd(), (std::vector<int32_t>{1, 3, 2}));
  EXPECT_EQ(engine_.calls[1].args[0].value, 5);
  EXPECT_EQ(engine_.calls[2].args[0].value, 99);
  EXPECT_EQ(engine_.calls[2].args[1].value, 11);
  EXPECT_EQ(engine_.SavedFrameCount(), 0u);
  EXPECT_EQ(engine_.CurrentFrame()->name, "Main.bin");
  EXPECT_EQ(engine_.CurrentFrame()->label, -1);
}

TEST_F(ScriptFileTest, MissingCalledFileLeavesTheCallerRunning) {
  AddScript("Main.bin", "push 4\n callfile \"Missing.bin\"\n sys 2, 1");
  ASSERT_EQ(engine_.LoadFile(&fs_, "Main.bin"), 1);
  EXPECT_EQ(engine_.RunToEnd(), std::vector<int32_t>{2});
  EXPECT_EQ(engine_.FirstArg(0), 4);
}

TEST_F(ScriptFileTest, EndlessCallingStopsAtTheFrameCap) {
  AddScript("Rec.bin", "callfile \"Rec.bin\"\n sys 1");
  ASSERT_EQ(engine_.LoadFile(&fs_, "Rec.bin"), 1);
  std::vector<int32_t> commands = engine_.RunToEnd();
  EXPECT_EQ(commands.size(), SCRIPT_MAX_FRAMES + 1);
  EXPECT_TRUE(Traced("Frame Stack Overflow"));
  EXPECT_EQ(engine_.SavedFrameCount(), 0u);
}

// A file at the frame cap that keeps calling itself: one trace line when
// the fault first shows in a frame, its count when the next frame begins.
TEST_F(ScriptFileTest, AFullFrameStackIsTracedOncePerFrameWithItsCount) {
  AddScript("Loop.bin", "top: callfile \"Loop.bin\"\n jmp top");
  ASSERT_EQ(engine_.LoadFile(&fs_, "Loop.bin"), 1);
  auto overflow_lines = [] {
    size_t n = 0;
    for (const std::string& l : host::headless::TraceLines()) {
      n += l.rfind("Frame Stack Overflow", 0) == 0;
    }
    return n;
  };
  engine_.SetJumpBudget(SCRIPT_MAX_FRAMES + 1000);
  EXPECT_EQ(engine_.Run(), SCRIPT_RUN_OUT_OF_JUMPS);
  EXPECT_EQ(overflow_lines(), 1u);
  engine_.SetJumpBudget(1000);
  ASSERT_EQ(overflow_lines(), 2u);
  // Hundreds of refused calls in the frame, told as one number.
  const std::string& counted = host::headless::TraceLines().back();
  ASSERT_EQ(counted.rfind("Frame Stack Overflow x ", 0), 0u) << counted;
  EXPECT_GT(std::stoi(counted.substr(23)), 100) << counted;
  EXPECT_EQ(engine_.Run(), SCRIPT_RUN_OUT_OF_JUMPS);
  engine_.SetJumpBudget(1000);
  EXPECT_EQ(overflow_lines(), 4u);
}

TEST_F(ScriptFileTest, LoadFileFromACalledFileDiscardsTheWholeChain) {
  AddScript("Main.bin", "callfile \"Sub.bin\"\n sys 9");
  AddScript("Sub.bin", "sys 5\n sys 6");
  AddScript("Next.bin", "sys 7");
  ASSERT_EQ(engine_.LoadFile(&fs_, "Main.bin"), 1);
  engine_.hook = [&](int32_t command) {
    if (command == 5) {
      EXPECT_EQ(engine_.LoadFile(&fs_, "Next.bin"), 1);
    }
  };
  EXPECT_EQ(engine_.RunToEnd(), (std::vector<int32_t>{5, 7}));
  EXPECT_EQ(engine_.SavedFrameCount(), 0u);
}

TEST_F(ScriptEngineTest, GameEngineHandsCommandsToTheExecutor) {
  GameScriptEngine engine;
  std::vector<uint8_t> bin = Asm("push 1\n sys 3, 1");
  ASSERT_EQ(engine.ReplaceAndLoad("A.bin", bin.data(), bin.size()), 1);
  EXPECT_EQ(engine.Run(), 1);
  EXPECT_EQ(engine.Args()[0].value, 1);
}

// A jump to itself, 26 bytes in all, spends any budget. Each run stops with
// the frame where it stood; the file can still be stopped or replaced.
TEST_F(ScriptEngineTest, ASpentJumpBudgetStopsTheRunWithTheFrameWhereItStood) {
  const std::vector<uint8_t> loop = Asm(".label 0\ntop: jmp top");
  ASSERT_EQ(loop.size(), 26u);
  ASSERT_EQ(engine_.ReplaceAndLoad("Loop.bin", loop.data(), loop.size()), 1);
  for (int i = 0; i < 3; ++i) {
    engine_.SetJumpBudget(1000);
    EXPECT_EQ(engine_.Run(), SCRIPT_RUN_OUT_OF_JUMPS);
    EXPECT_EQ(engine_.CurrentFrame()->label, 0);
    EXPECT_EQ(engine_.CurrentFrame()->position, 0);
  }
  engine_.SetJumpBudget(1000);
  EXPECT_EQ(engine_.JumpToLabel(3), 0);
  EXPECT_EQ(engine_.Run(), SCRIPT_RUN_ENDED);
  ASSERT_TRUE(engine_.Load("sys 7"));
  EXPECT_EQ(engine_.Run(), SCRIPT_RUN_COMMAND);
  EXPECT_EQ(engine_.calls.back().command, 7);
}

// A counting loop of 2,500 rounds (one jump each) takes three runs of 1,000
// jumps and counts on from where each stopped; with room for it, one run.
TEST_F(ScriptEngineTest, ALoopLongerThanTheBudgetCountsOnAcrossRuns) {
  const char* source = R"(
    local 0
    push 2500
    assign
  top:
    local 1
    inc
    local 0
    dec
    local 0
    jnz top
    local 1
    sys 9, 1
  )";
  struct {
    uint64_t budget;
    int32_t runs;
  } cases[] = {{1000, 3}, {2500, 1}, {UINT64_MAX, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    ASSERT_TRUE(engine_.Load(source));
    engine_.calls.clear();
    engine_.SetJumpBudget(c.budget);
    int32_t runs = 1;
    while (engine_.Run() == SCRIPT_RUN_OUT_OF_JUMPS && runs < 10) {
      engine_.SetJumpBudget(c.budget);
      ++runs;
    }
    EXPECT_EQ(runs, c.runs);
    ASSERT_EQ(engine_.calls.size(), 1u);
    EXPECT_EQ(engine_.calls[0].command, 9);
    EXPECT_EQ(engine_.FirstArg(0), 2500);
  }
}

TEST_F(ScriptEngineTest, BaseEngineSystemCallReturnsZero) {
  ScriptEngine engine;
  std::vector<uint8_t> bin = Asm("push 4\n sys 2, 1");
  ASSERT_EQ(engine.ReplaceAndLoad("A.bin", bin.data(), bin.size()), 1);
  EXPECT_EQ(engine.Run(), 1);
  ASSERT_EQ(engine.CurrentFrame()->value_stack.size(), 1u);
  EXPECT_EQ(engine.CurrentFrame()->value_stack[0].value, 0);
  EXPECT_EQ(engine.Args()[0].value, 4);
  EXPECT_EQ(engine.Run(), 0);
}

}  // namespace
