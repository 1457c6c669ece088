// The battle's data files on disk (techniques, bullets, enemy AI, voice
// tables): read whole, written by the editors, and written in place of a
// missing file when a model loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DataFileRead { DATA_FILE_READ, DATA_FILE_MISSING, DATA_FILE_UNREADABLE };

// The whole file. A file that is there but cannot be read is not missing:
// nothing is then written in its place.
DataFileRead ReadDataFile(const std::string& path, std::vector<uint8_t>* out);
// A file the reader refused: traced, and left as it is.
void TraceDamagedDataFile(const std::string& path);
// An editor's save, through a temporary file and a rename. 1, or 0 when it
// failed (reported; the old file stays as it was).
int32_t SaveDataFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The file written for a missing one as a model loads. A game folder that
// cannot be written (read-only) is no fault here: the failure is traced
// and the load goes on.
void CreateMissingDataFile(const std::string& path, const std::vector<uint8_t>& bytes);
