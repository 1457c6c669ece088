// tvo-batvoice: the battle voice tables "Dat\BatVoice\%s.dat".
//   tvo-batvoice dump FILE.dat
//   tvo-batvoice build TEXT -o FILE.dat
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any table the game reads.
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv,
                       {"tvo-batvoice", "FILE.dat", DumpBatVoiceText, BuildBatVoiceText});
}
