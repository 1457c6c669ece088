// The scenario script machine on an integer loop (sum, compare, branch,
// local and global access), against the same loop in Lua 5.4. The target
// is our loop within twice Lua's time (bench/target_line.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <lua.hpp>

#include "adventure/script/script_assembler.h"
#include "adventure/script/script_engine.h"
#include "target_line.h"

namespace {

// Runs one integer loop in the script engine and in Lua and compares their times. LoopFile
// assembles the script once and Lua compiles its chunk once, so neither translation is timed.
// ResultEngine catches the sum that the script passes to its closing system call. Before timing,
// main checks that both sums agree, then takes the best of seven runs of each.
constexpr int32_t kIterations = 1000000;

// s and i are locals 0 and 1; g is global 5.
const char kLoopSource[] = R"(
    local 0
    push 0
    assign
    local 1
    push 0
    assign
    push 5
    global
    push 0
    assign
top:
    local 1
    push N
    lt
    jz done
    local 0
    local 0
    local 1
    add
    assign
    local 0
    push 1000000
    gt
    jz skip
    local 0
    local 0
    push 1000000
    sub
    assign
skip:
    push 5
    global
    push 5
    global
    push 3
    xor
    assign
    local 1
    inc
    jmp top
done:
    local 0
    sys 0, 1
)";

// Mirrors the script step by step, with g left global so that both pay for global access. One
// subtraction is enough: s is at most 1,000,000 before adding an i below 1,000,000, so the sum
// stays under 2,000,000 and fits the script's 32-bit values.
const char kLuaSource[] = R"(
local n = ...
local s, i = 0, 0
g = 0
while i < n do
  s = s + i
  if s > 1000000 then s = s - 1000000 end
  g = g ~ 3
  i = i + 1
end
return s
)";

class ResultEngine : public ScriptEngine {
 public:
  int32_t SystemCall(int32_t) override {
    // The script pushes s just before its sys instruction, so the first argument is the final sum.
    result = Args()[0].value;
    return 0;
  }
  int32_t result = 0;
};

std::vector<uint8_t> LoopFile() {
  std::vector<uint8_t> bin;
  std::string error;
  // The .equ line put in front defines N for the script, tying its loop count to the one passed to
  // Lua.
  std::string source = ".equ N, " + std::to_string(kIterations) + "\n" + kLoopSource;
  if (!ScriptAssembler::Assemble(source, &bin, &error)) {
    std::fprintf(stderr, "loop script: %s\n", error.c_str());
    std::abort();
  }
  return bin;
}

// Runs the loop once; the loop's final sum.
int32_t RunScript(ResultEngine* engine, const std::vector<uint8_t>& bin) {
  // Loading is repeated for each run and so is part of the measured time.
  engine->ReplaceAndLoad("Loop.bin", bin.data(), bin.size());
  engine->Run();
  return engine->result;
}

// Instructions one run of the loop executes.
uint64_t CountInstructions(const std::vector<uint8_t>& bin) {
  ResultEngine engine;
  engine.ReplaceAndLoad("Loop.bin", bin.data(), bin.size());
  // Starts at 1 to count the step that ends the loop: if the third Step returns the system call,
  // two increments give 3.
  uint64_t n = 1;
  while (engine.Step() < SCRIPT_OP_SYSCALL) ++n;
  return n;
}

struct Lua {
  Lua() {
    state = luaL_newstate();
    luaL_openlibs(state);
    if (luaL_loadstring(state, kLuaSource) != LUA_OK) std::abort();
    // Takes the compiled chunk off the stack and keeps it in the registry, so Run can fetch it
    // again without compiling.
    chunk = luaL_ref(state, LUA_REGISTRYINDEX);
  }
  ~Lua() { lua_close(state); }
  int64_t Run() {
    // The function goes on the stack before its argument. The call replaces both with one result,
    // and the pop below leaves the stack as it was, so repeated runs do not grow it.
    lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(state, kIterations);
    if (lua_pcall(state, 1, 1, 0) != LUA_OK) std::abort();
    int64_t s = lua_tointeger(state, -1);
    lua_pop(state, 1);
    return s;
  }
  lua_State* state;
  int chunk;
};

void BM_ScriptLoop(benchmark::State& state) {
  std::vector<uint8_t> bin = LoopFile();
  uint64_t per_run = CountInstructions(bin);
  ResultEngine engine;
  for (auto _ : state) benchmark::DoNotOptimize(RunScript(&engine, bin));
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(per_run) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);

void BM_LuaLoop(benchmark::State& state) {
  Lua lua;
  for (auto _ : state) benchmark::DoNotOptimize(lua.Run());
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

template <typename F>
double BestSeconds(F run) {
  double best = 1e9;
  // The shortest of seven is kept, since interruptions can only lengthen a run.
  for (int i = 0; i < 7; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::vector<uint8_t> bin = LoopFile();
  ResultEngine engine;
  Lua lua;
  int32_t ours = RunScript(&engine, bin);
  int64_t theirs = lua.Run();
  // Different sums would mean the loops do different work, so the program stops before printing a
  // target.
  if (ours != theirs) {
    std::fprintf(stderr, "the loops disagree: %d against %lld\n", ours,
                 static_cast<long long>(theirs));
    return 1;
  }
  double script_s = BestSeconds([&] { benchmark::DoNotOptimize(RunScript(&engine, bin)); });
  double lua_s = BestSeconds([&] { benchmark::DoNotOptimize(lua.Run()); });
  double ips = static_cast<double>(CountInstructions(bin)) / script_s;
  std::printf("script loop: %.2f ms (%.0f million instructions/s); Lua 5.4: %.2f ms\n",
              script_s * 1e3, ips / 1e6, lua_s * 1e3);
  // The limit is twice Lua's best time: 10 ms for Lua allows 20 ms for the script.
  bench::PrintTargetAtMost("script_vm_vs_lua", script_s * 1e3, 2.0 * lua_s * 1e3, "ms");
  return 0;
}
