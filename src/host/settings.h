// A small persistent store of named values standing in for the system
// registry: keys are paths such as "Software\VORN\ZI_V01\Data", each holding
// typed byte values. It lives in one file under the user's configuration
// folder and is rewritten through a temporary file and a rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum SettingType : uint32_t {
  SETTING_STRING = 1,  // bytes including the terminating zero
  SETTING_BINARY = 3,
  SETTING_DWORD = 4,         // 4 bytes, little-endian
  SETTING_MULTI_STRING = 7,  // strings each ending in zero, closed by a second zero
};

// Reads a value. False when the key or the value is missing.
bool SettingsRead(const std::string& key, const std::string& name, uint32_t* type,
                  std::vector<uint8_t>* data);
// Writes a value and saves the store at once. False when it cannot be saved.
bool SettingsWrite(const std::string& key, const std::string& name, uint32_t type, const void* data,
                   size_t size);

// The file the store lives in: $TVO_CONFIG_DIR/settings.txt when set, else
// $XDG_CONFIG_HOME/tvo/settings.txt, else ~/.config/tvo/settings.txt.
std::string SettingsFilePath();
// Points the store at another folder (tests); an empty string restores the default.
// Drops what was cached, so the next read loads the new file.
void SettingsSetDirectory(const std::string& dir);

}  // namespace host
