/*
 * Prints usage texts and ends the process itself; HandleHelp returns only when no help was asked
 * for.
 */
#include "lib/usage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void HandleHelp(int argc, char** argv, const char* usage) {
  if (argc < 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return;
  std::fputs(usage, stdout);
  std::exit(0);
}

void UsageError(const char* usage) {
  std::fputs(usage, stderr);
  std::exit(1);
}
