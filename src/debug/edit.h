// The dialog editors' entry points.
#pragma once

void Edit_Init();
void Edit_OpenMekaList();
void Edit_OpenTamaEditor();
