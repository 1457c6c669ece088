#include "debug/edit.h"

#include "platform/pending.h"

void Edit_Init() { PENDING(); }
void Edit_OpenMekaList() { PENDING(); }
void Edit_OpenTamaEditor() { PENDING(); }
