// tvo-cpu: the enemy AI files "Dat\Cpu\%s.cpu" of the mecha models.
//   tvo-cpu dump FILE.cpu
//   tvo-cpu build TEXT -o FILE.cpu
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any file the game reads.
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-cpu", "FILE.cpu", DumpCpuText, BuildCpuText});
}
