// Reads arbitrary bytes as the battle snapshot block of a save slot and
// loads the battle from it, as loading a slot does. Whatever the bytes
// hold, the rebuilt stage has only mecha of the four teams and the models,
// no running-queue count, a known wait, and runs its frames and ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/secnt.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "host/files.h"
#include "platform/shell/util.h"
#include "stage/battle_view.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/sprite.h"
#include "stage/task.h"

namespace {

bool Setup() {
  const std::string dir = "/tmp/fuzz_snapshot_" + std::to_string(getpid());
  host::CreateDirectory(dir);
  host::SetGameFolder(dir);
  RememberWorkingDirectory();
  TASK_Init();
  SPR_Init();
  MEKA_Init();
  Map_Init();
  BattleViewHooks.super_count = Battle_Super_Count;
  BattleViewHooks.state_alloc = WAZA_State_Alloc;
  BattleViewHooks.state_free = WAZA_State_Free;
  BattleViewHooks.meka_task = MEKA_Slot_Task;
  Battle_Reset();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (!Battle_Snapshot_Decode(data, size)) return 0;
  Battle_Load();
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (!a) continue;
    if (a->team < 0 || a->team > 3 || MekaSlots[s]->technique->mecha_type < 0 ||
        MekaSlots[s]->technique->mecha_type >= MEKA_TYPE_COUNT) {
      std::abort();
    }
  }
  if (BattleScript.running_queues != 0 || BattleScript.wait_kind < BWAIT_NONE ||
      BattleScript.wait_kind > BWAIT_WAZA) {
    std::abort();
  }
  for (int32_t f = 0; f < 4; ++f) {
    TASK_Run_All();
    Battle_Clock();
    Battle_Wait_Poll();
  }
  // Saving what was loaded gives a block that loads again.
  Battle_Save();
  Battle_End();
  return 0;
}
