// The usage text of a tool: "--help" (or "-h") as the first argument prints
// it on standard output and ends with status 0; a wrong argument prints it on
// standard error and ends with status 1.
#pragma once

// Handles "--help" before anything else of the command line is read.
void HandleHelp(int argc, char** argv, const char* usage);
[[noreturn]] void UsageError(const char* usage);
