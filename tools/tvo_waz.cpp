// tvo-waz: the technique files "Dat\Waza\%s.waz" of the mecha models.
//   tvo-waz dump FILE.waz
//   tvo-waz build TEXT -o FILE.waz
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any file the game reads.
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-waz", "FILE.waz", DumpWazaText, BuildWazaText});
}
