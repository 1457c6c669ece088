// The main of a format tool over a text form: "dump FILE" prints the text
// of a file the game's reader accepts; "build TEXT -o FILE" writes the
// file the text describes. Errors are one line on standard error and exit
// status 1. A dump that succeeds but sets the error read only part of the
// file: the message goes to standard error and the exit status is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DumpBuildFormat {
  const char* tool;  // "tvo-waz"
  const char* file;  // what the tool reads, for its usage: "FILE.waz"
  bool (*dump)(const std::vector<uint8_t>& file, std::string* text, std::string* error);
  bool (*build)(std::string_view text, std::vector<uint8_t>* file, std::string* error);
};

int DumpBuildMain(int argc, char** argv, const DumpBuildFormat& format);
