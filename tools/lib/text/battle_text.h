// The text forms of the battle's data files (lib/text/field_text.h): the
// tools' dumps and the sources they build from. Each dump takes a file the
// game's reader accepts and is false (with the reason) for any other; each
// build parses a text and writes the bytes with the game's writer, so a
// dump built again gives back the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TextBytes = std::vector<uint8_t>;

// Technique files ".waz" and the bullet table "Tama.dat".
bool DumpWazaText(const TextBytes& file, std::string* text, std::string* error);
bool BuildWazaText(std::string_view text, TextBytes* file, std::string* error);
// Enemy AI files ".cpu".
bool DumpCpuText(const TextBytes& file, std::string* text, std::string* error);
bool BuildCpuText(std::string_view text, TextBytes* file, std::string* error);
// Battle voice tables.
bool DumpBatVoiceText(const TextBytes& file, std::string* text, std::string* error);
bool BuildBatVoiceText(std::string_view text, TextBytes* file, std::string* error);
// One progress block (10,548 bytes, as a save slot or resume file holds it).
bool DumpProgressText(const TextBytes& file, std::string* text, std::string* error);
bool BuildProgressText(std::string_view text, TextBytes* file, std::string* error);
// The battle snapshot block of a save slot (48,844 bytes, the slot's second
// block once unpacked).
bool DumpSnapshotText(const TextBytes& file, std::string* text, std::string* error);
bool BuildSnapshotText(std::string_view text, TextBytes* file, std::string* error);
