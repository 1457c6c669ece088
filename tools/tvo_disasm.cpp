// tvo-disasm: prints a scenario .bin file in the text form tvo-asm reads;
// assembling the output gives back the same bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/script/script_assembler.h"
#include "host/files.h"

namespace {

// The caller picks the stream: standard output when help was asked for, standard error for a wrong
// command line. The format help goes in as an argument, so a percent sign in it prints as it
// stands.
void Usage(FILE* out) {
  std::fprintf(out,
               "usage: tvo-disasm IN.bin [-o OUT.asm]\n"
               "Prints a scenario script as tvo-asm source (to standard output by default).\n"
               "  -o OUT.asm  write the source to this file instead\n"
               "example: tvo-disasm Title.bin -o title.asm\n\n%s",
               ScriptAssembler::FormatHelp());
}

}  // namespace

int main(int argc, char** argv) {
  std::string in_path, out_path;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    }
    // A last "-o" with no path after it fails this test and the next one, so it ends in the usage
    // error. So does a second input path, since in_path is already filled.
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
      out_path = argv[++i];
    } else if (in_path.empty() && argv[i][0] != '-') {
      in_path = argv[i];
    } else {
      Usage(stderr);
      return 1;
    }
  }
  if (in_path.empty()) {
    Usage(stderr);
    return 1;
  }
  std::vector<uint8_t> bin;
  if (!host::ReadWholeFile(in_path, &bin)) {
    std::fprintf(stderr, "%s: cannot read\n", in_path.c_str());
    return 1;
  }
  std::string text, error;
  // The whole text is built before any output is opened, so a script that fails here leaves an
  // existing OUT.asm untouched.
  if (!ScriptAssembler::Disassemble(bin.data(), bin.size(), &text, &error)) {
    std::fprintf(stderr, "%s: %s\n", in_path.c_str(), error.c_str());
    return 1;
  }
  if (out_path.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!host::WriteFileAtomic(out_path, text.data(), text.size())) {
    std::fprintf(stderr, "%s: cannot write\n", out_path.c_str());
    return 1;
  }
  return 0;
}
