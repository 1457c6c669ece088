// tvo-reopen: the wave mode's resume file "Save\Reopen%02d.dat" (10,876
// bytes: the first player progress block, then the wave record).
//   tvo-reopen dump FILE.dat
//   tvo-reopen build TEXT -o FILE.dat
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any file the game reads.
#include <memory>

#include "battle/progress_layout.h"
#include "battle_modes/wave.h"
#include "battle_modes/wave_layout.h"
#include "lib/text/dump_build.h"
#include "lib/text/field_text.h"

namespace {

bool Dump(const std::vector<uint8_t>& file, std::string* text, std::string* error) {
  auto block = std::make_unique<PlayerProgress>();
  WaveStateRecord state{};
  if (!Wave_Reopen_Decode(file.data(), file.size(), block.get(), &state)) {
    *error = "not a resume file of 10,876 bytes, or a value out of range";
    return false;
  }
  FieldTextWriter out;
  {
    FieldScope<FieldTextWriter> scope(out, "progress");
    WalkPlayerProgress(out, *block);
  }
  WalkWaveState(out, state);
  *text = out.text();
  return true;
}

bool Build(std::string_view text, std::vector<uint8_t>* file, std::string* error) {
  FieldTextReader in(text);
  auto block = std::make_unique<PlayerProgress>();
  WaveStateRecord state{};
  {
    FieldScope<FieldTextReader> scope(in, "progress");
    WalkPlayerProgress(in, *block);
  }
  WalkWaveState(in, state);
  in.ExpectEnd();
  if (!in.ok()) {
    *error = in.error();
    return false;
  }
  std::vector<uint8_t> bytes(WAVE_REOPEN_SIZE);
  auto check = std::make_unique<PlayerProgress>();
  if (!Wave_Reopen_Encode(*block, state, bytes.data()) ||
      !Wave_Reopen_Decode(bytes.data(), bytes.size(), check.get(), &state)) {
    *error =
        "a value the game refuses (wave 0-998, loadout 0-9, level 0-2, "
        "cost reduction 0-130, technique ids below 300)";
    return false;
  }
  *file = std::move(bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-reopen", "FILE.dat", Dump, Build});
}
