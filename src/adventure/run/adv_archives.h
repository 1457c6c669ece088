// The mounting of the data archives into the six file systems.
#pragma once

#include <cstdint>
#include <string>

// Creates the six file systems and mounts the nineteen rows in order. Each
// name is taken from "NAME.pac" in the game folder, else the folder NAME,
// else the same two under the root of the disc labelled "ZAVODA" (then
// "TV2"). A name found nowhere shows the disc message and gives 0.
int32_t MountArchives();
// Deletes the six file systems.
void FreeArchives();
// The root (ending in a separator) of the removable drive with that volume
// label. 1/0.
int32_t FindCdDriveByLabel(std::string* root, const char* label);
