// Loads any bytes as a scenario file and runs them on the script machine
// with a bounded jump budget, through system calls that jump to labels,
// reload the file and load or call members of a small file system. The
// loader must refuse or accept cleanly, and every index, jump, string and
// stack access must stay in bounds. A file the loader accepts must also come
// back byte for byte through the disassembler and the assembler.
//
// Seeds in fuzz/seeds/script_load/ are tvo-asm output of small scripts
// (tvo-asm seed.asm -o fuzz/seeds/script_load/NAME.bin).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "adventure/script/script_assembler.h"
#include "adventure/script/script_engine.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"

namespace {

ArchiveFileSystem* Files() {
  static ArchiveFileSystem* fs = [] {
    std::string dir = std::filesystem::temp_directory_path().string() + "/tvo-fuzz-script-" +
                      std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    host::SetGameFolder(dir);
    auto* files = new ArchiveFileSystem;
    const char* sources[][2] = {
        {"Sub.bin", "push 3\n sys 1, 1\n end"},
        {"Rec.bin", "callfile \"Rec.bin\"\n sys 2"},
        {"Bad.bin", ""},
    };
    for (const auto& [name, source] : sources) {
      std::vector<uint8_t> bin;
      std::string error;
      if (!ScriptAssembler::Assemble(source, &bin, &error)) std::abort();
      if (std::string(name) == "Bad.bin") bin.resize(10);
      host::WriteFileAtomic(name, bin.data(), bin.size());
      files->AddFile(name);
    }
    return files;
  }();
  return fs;
}

class FuzzEngine : public ScriptEngine {
 public:
  void SetInput(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  int32_t SystemCall(int32_t command) override {
    const ScriptCell& arg = Args()[0];
    switch (command % 8) {
      case 1:
        JumpToLabel(arg.value);
        break;
      case 2:
        ReplaceAndLoad("Fuzz.bin", data_, size_);
        break;
      case 3:
        LoadFile(Files(), arg.kind == SCRIPT_CELL_STRING ? arg.text : "Sub.bin");
        break;
      case 4:
        CallFile(arg.kind == SCRIPT_CELL_STRING ? arg.text : "Rec.bin");
        break;
      default:
        break;
    }
    return command * 7 - arg.value;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveFileSystem* fs = Files();
  host::headless::ClearRecords();

  ScriptFrame frame;
  bool valid = ScriptEngine::ReadFrame("Fuzz.bin", data, size, &frame);
  std::string text, error;
  if (ScriptAssembler::Disassemble(data, size, &text, &error) != valid) std::abort();
  if (valid) {
    std::vector<uint8_t> again;
    if (!ScriptAssembler::Assemble(text, &again, &error)) std::abort();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }

  // One engine for every input (its buffers are large); each input starts it
  // afresh, the first load through the file system so that opcode 9 has
  // somewhere to look.
  static FuzzEngine engine;
  engine.SetInput(data, size);
  if (engine.LoadFile(fs, "Sub.bin") != 1) std::abort();
  if (engine.ReplaceAndLoad("Fuzz.bin", data, size) != (valid ? 1 : 0)) std::abort();
  engine.SetJumpBudget(20000);
  for (int label = -1; label < 4; ++label) {
    if (label >= 0) engine.JumpToLabel(label);
    for (int calls = 0; calls < 32 && engine.Run() == 1; ++calls) {
    }
    for (int steps = 0; steps < 64 && engine.Step() != SCRIPT_OP_END; ++steps) {
    }
  }
  return 0;
}
