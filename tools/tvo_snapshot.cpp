// tvo-snapshot: the battle snapshot block of a save slot (48,844 bytes):
// the mecha, map, camera, script state, spawner and emitters of a battle.
//   tvo-snapshot dump BLOCK
//   tvo-snapshot build TEXT -o BLOCK
// The text form is in tools/README.md; dump then build gives back the same
// bytes.
#include "lib/text/battle_text.h"
#include "lib/text/dump_build.h"

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-snapshot", "BLOCK", DumpSnapshotText, BuildSnapshotText});
}
