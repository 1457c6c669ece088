#include "game/meka_models.h"

#include <cstdio>

#include "adventure/records/record_text.h"
#include "battle/meka.h"
#include "battle_modes/wave.h"

namespace {

struct ModelRow {
  int32_t type;
  const char* name;  // Shift-JIS
  const char* stem;
  int16_t strength;
  uint8_t preferred_range;
};

// Model 0 is the player's own, the one whose techniques come in three
// levels; model 1 is the enemy of the sample's fight; model 14 is the
// opponent the battle preparation menu puts up for practice.
constexpr ModelRow kRows[] = {
    {0, "VANGUARD", "Vanguard", 10, 1},
    {1, "RAIDER", "Raider", 10, 1},
    {14, "TARGET", "Target", 10, 1},
    // The guest that the sample's challenge stage (stage 10) sends in: the
    // enemy's set and data again under that stage's type.
    {77, "RAIDER G", "Raider", 10, 1},
};

void Install(const ModelRow& row) {
  MekaType& t = MekaTypeTable[row.type];
  t = MekaType{};
  CopyText(t.name, sizeof t.name, row.name);
  CopyText(t.file_stem, sizeof t.file_stem, row.stem);
  t.strength = row.strength;
  t.preferred_range = row.preferred_range;
}

bool Listed(int32_t type) {
  for (const ModelRow& row : kRows) {
    if (row.type == type) return true;
  }
  return false;
}

// The survival mode's enemies: every kind of type 10 and up that it may buy
// is the sample's enemy model under its own type number (the types below
// are the story's and the challenge stages' own, left as they are, as are
// the rows above, such as the practice opponent's). Their
// strength, the price of a kind, rises along the order in which the kinds
// enter (from 5 to 999), and the first kind the mode buys (row 10) costs
// 20, so that the early waves have one enemy each as the mode's budget
// intends.
void InstallWaveEnemies() {
  static char names[WAVE_KIND_COUNT][24];
  for (int32_t row = 0; row < WAVE_KIND_COUNT; ++row) {
    const int32_t type = WaveKindList[row];
    if (type < 10 || Listed(type)) continue;
    std::snprintf(names[row], sizeof names[row], "RAIDER-%02d", type);
    const int32_t last = WAVE_KIND_COUNT - 1;
    const int32_t strength =
        row <= 10 ? 5 + row * 3 / 2 : 20 + (row - 10) * (999 - 20) / (last - 10);
    Install({type, names[row], "Raider", static_cast<int16_t>(strength), 1});
  }
}

}  // namespace

void InstallMekaModels() {
  for (const ModelRow& row : kRows) Install(row);
  InstallWaveEnemies();
}
