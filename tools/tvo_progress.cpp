// tvo-progress: one player progress block (10,548 bytes), as a save slot
// carries it unpacked (blocks 3 and 4) and the wave mode's resume file
// starts with it.
//   tvo-progress dump BLOCK
//   tvo-progress build TEXT -o BLOCK
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any block the game reads.
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-progress", "BLOCK", DumpProgressText, BuildProgressText});
}
