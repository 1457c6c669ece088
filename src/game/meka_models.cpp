#include "game/meka_models.h"

#include <cstring>

#include "battle/meka.h"

namespace {

struct ModelRow {
  int32_t type;
  const char* name;  // Shift-JIS
  const char* stem;
  int16_t strength;
  uint8_t preferred_range;
};

// Model 0 is the player's own, the one whose techniques come in three
// levels; model 1 is the enemy of the sample's fight.
constexpr ModelRow kRows[] = {
    {0, "VANGUARD", "Vanguard", 10, 1},
    {1, "RAIDER", "Raider", 10, 1},
    // The guest that the sample's challenge stage (stage 10) sends in: the
    // enemy's set and data again under that stage's type.
    {77, "RAIDER G", "Raider", 10, 1},
};

}  // namespace

void InstallMekaModels() {
  for (const ModelRow& row : kRows) {
    MekaType& t = MekaTypeTable[row.type];
    t = MekaType{};
    std::strncpy(t.name, row.name, sizeof t.name - 1);
    std::strncpy(t.file_stem, row.stem, sizeof t.file_stem - 1);
    t.strength = row.strength;
    t.preferred_range = row.preferred_range;
  }
}
