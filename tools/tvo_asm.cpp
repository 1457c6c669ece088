// tvo-asm: assembles the text form of a scenario script into a .bin file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/script/script_assembler.h"
#include "host/files.h"

namespace {

// The caller picks the stream: standard output for requested help, standard error after a wrong
// command line. FormatHelp's text goes through "%s", so a percent sign in it is printed as it is.
void Usage(FILE* out) {
  std::fprintf(out,
               "usage: tvo-asm SOURCE -o OUT.bin\n"
               "Assembles a scenario script. Errors name the line and exit with status 1.\n"
               "  -o OUT.bin  the script file to write\n"
               "example: tvo-asm title.asm -o Title.bin\n\n%s",
               ScriptAssembler::FormatHelp());
}

}  // namespace

int main(int argc, char** argv) {
  std::string source_path, out_path;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    }
    // Source and "-o" may come in either order. A final "-o" without a file name falls through to
    // the usage error, as does a second source. A repeated "-o" replaces the earlier path.
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
      out_path = argv[++i];
    } else if (source_path.empty() && argv[i][0] != '-') {
      source_path = argv[i];
    } else {
      Usage(stderr);
      return 1;
    }
  }
  if (source_path.empty() || out_path.empty()) {
    Usage(stderr);
    return 1;
  }
  std::vector<uint8_t> text;
  if (!host::ReadWholeFile(source_path, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", source_path.c_str());
    return 1;
  }
  std::vector<uint8_t> bin;
  std::string error;
  int line = 0;
  std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
  if (!ScriptAssembler::Assemble(source, &bin, &error, &line)) {
    // "line N: message" becomes "SOURCE:N: message".
    std::string message = error;
    size_t colon = message.find(": ");
    if (colon != std::string::npos) message = message.substr(colon + 2);
    std::fprintf(stderr, "%s:%d: %s\n", source_path.c_str(), line, message.c_str());
    return 1;
  }
  // Reached only after the assembly succeeded, so a faulty source never touches the output file.
  if (!host::WriteFileAtomic(out_path, bin.data(), bin.size())) {
    std::fprintf(stderr, "%s: cannot write\n", out_path.c_str());
    return 1;
  }
  return 0;
}
