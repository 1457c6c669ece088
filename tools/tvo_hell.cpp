// tvo-hell: the challenge mode's progress file "Save\Hell.dat" (48 bytes).
//   tvo-hell dump FILE
//   tvo-hell build TEXT -o FILE
// The text form is in tools/README.md; dump then build gives back the same
// bytes.
#include <string>
#include <string_view>
#include <vector>

#include "battle_modes/hell.h"
#include "lib/text/dump_build.h"
#include "lib/text/field_text.h"

namespace {

template <typename Io, typename Save>
void WalkHellSave(Io& io, Save& save) {
  io.S32("battle_count", save.battle_count);
  io.U8s("stage_status", save.stage_status, HELL_STAGE_COUNT);
  io.S8s("gauges", save.gauges, HELL_PORTRAIT_COUNT);
  io.Spare("spare45", save.reserved, sizeof save.reserved);
}

bool Dump(const std::vector<uint8_t>& file, std::string* text, std::string* error) {
  HellSaveRecord save = {};
  if (file.size() != HELL_SAVE_SIZE || !Hell_Save_Decode(file.data(), file.size(), &save)) {
    *error = "not a challenge progress file of 48 bytes";
    return false;
  }
  FieldTextWriter out;
  out.Comment("stage_status: 0 open, 1 locked, 2 new, 3 cleared, 4 cleared by the last battle");
  WalkHellSave(out, save);
  *text = out.text();
  return true;
}

bool Build(std::string_view text, std::vector<uint8_t>* file, std::string* error) {
  FieldTextReader in(text);
  HellSaveRecord save = {};
  WalkHellSave(in, save);
  in.ExpectEnd();
  if (!in.ok()) {
    *error = in.error();
    return false;
  }
  file->assign(HELL_SAVE_SIZE, 0);
  Hell_Save_Encode(save, file->data());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-hell", "FILE", Dump, Build});
}
