/*
 * Runs a format tool's command line around the two converters its DumpBuildFormat supplies. Input
 * is read whole and converted in memory, and output starts only after the conversion succeeded.
 * Failures leave through Fail or UsageError, which end the process, so the code after each check
 * can rely on it.
 */
#include "lib/text/dump_build.h"

#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "lib/usage.h"

namespace {

[[noreturn]] void Fail(const DumpBuildFormat& f, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", f.tool, message.c_str());
  std::exit(1);
}

}  // namespace

int DumpBuildMain(int argc, char** argv, const DumpBuildFormat& f) {
  const std::string tool = f.tool, file = f.file;
  const std::string usage = "usage: " + tool + " dump " + file +
                            "            print the file's text form\n"
                            "       " +
                            tool + " build TEXT -o " + file +
                            "  write the file the text describes\n"
                            "example: " +
                            tool + " dump " + file + " > edit.txt && " + tool +
                            " build edit.txt -o " + file + "\n";
  // Must come before the argument checks, which would answer "--help" with status 1.
  HandleHelp(argc, argv, usage.c_str());
  // Leaves out the program name, so args[0] is the command.
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<uint8_t> input;
  std::string error;
  if (args.size() == 2 && args[0] == "dump") {
    if (!host::ReadWholeFile(args[1], &input)) Fail(f, "cannot read " + args[1]);
    std::string text;
    if (!f.dump(input, &text, &error)) Fail(f, args[1] + ": " + error);
    // A dump that succeeds with a message read only part of the file.
    if (!error.empty())
      std::fprintf(stderr, "%s: %s: %s\n", f.tool, args[1].c_str(), error.c_str());
    // Written by length, so a zero byte would not cut the text short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
    if (!host::ReadWholeFile(args[1], &input)) Fail(f, "cannot read " + args[1]);
    std::vector<uint8_t> out;
    // The view shares input's bytes without a copy; input has to outlive the call.
    if (!f.build(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), &out,
                 &error)) {
      Fail(f, args[1] + ": " + error);
    }
    if (!host::WriteFileAtomic(args[3], out.data(), out.size())) Fail(f, "cannot write " + args[3]);
    return 0;
  }
  UsageError(usage.c_str());
}
