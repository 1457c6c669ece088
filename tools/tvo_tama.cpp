// tvo-tama: the bullet table "Dat\Waza\Tama.dat" (records of the technique
// form, so the text is tvo-waz's).
//   tvo-tama dump Tama.dat
//   tvo-tama build TEXT -o Tama.dat
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-tama", "Tama.dat", DumpWazaText, BuildWazaText});
}
