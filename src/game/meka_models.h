// The game's mecha models: the rows of the model table that its data
// folder carries files for.
#pragma once

// Fills the model table's rows (names, file stems and values); the rows of
// models the game has no files for stay empty.
void InstallMekaModels();
