// A battle stage for the battle script's commands: the world of
// MekaWorldTest with the script's state, move queues, spawner and panels
// emptied before and after each test, and the script's parking recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"

namespace battle_test {

class BattleScriptTest : public MekaWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A mecha placed by the script (model 1 unless asked): its task.
  static TaskRecord* Place(int32_t team, int32_t slot, int32_t kind = 0, int32_t type = 1,
                           int32_t x = 100, int32_t y = 100, int32_t z = 0);
  // Message boxes shown since the test began whose text holds the bytes.
  static int32_t Notices(const std::string& text_sjis);
  // The WaitKind values the script was parked with, in order.
  static std::vector<int32_t> parks_;
};

}  // namespace battle_test
