// The surface table and sprite sets.
#pragma once

#include <cstdint>

int32_t SPR_Init();
void SPR_Release_All();
void SPR_Surf_Backup_All();
void SPR_Surf_Restore_All();
void SPR_Surf_Release_All();
