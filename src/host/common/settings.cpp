/*
 * Keeps typed byte values under a key and a name in a map that mirrors one text file. The first
 * read or write loads the file; a write changes the map and then rewrites the whole file. Choosing
 * another directory empties the map, so the next access loads from the new place.
 */
#include "host/settings.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "host/common/posix_files.h"

namespace host {
namespace {

// File layout: one value a line, "key<TAB>name<TAB>type<TAB>hex bytes".
// Lines that do not parse are dropped; the store never fails to load.
struct Value {
  uint32_t type;
  std::vector<uint8_t> data;
};
using Store = std::map<std::pair<std::string, std::string>, Value>;

std::string g_directory_override;
// Set before the file is read, so a missing file counts as an empty store and is not tried again
// until the directory changes.
bool g_loaded = false;
Store g_store;

// The first variable that is set and not empty wins; with only HOME=/home/u the result is
// /home/u/.config/tvo.
std::string DefaultDirectory() {
  if (const char* dir = std::getenv("TVO_CONFIG_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/tvo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/tvo";
  return ".";
}

std::string Directory() {
  return g_directory_override.empty() ? DefaultDirectory() : g_directory_override;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A line "K<TAB>N<TAB>1<TAB>41ff" stores type 1 with bytes 0x41 and 0xff. The value goes into the
// map only after the last digit has parsed, so a bad line leaves no partial entry.
void ParseLine(const std::string& line) {
  size_t t1 = line.find('\t');
  if (t1 == std::string::npos) return;
  size_t t2 = line.find('\t', t1 + 1);
  if (t2 == std::string::npos) return;
  size_t t3 = line.find('\t', t2 + 1);
  if (t3 == std::string::npos) return;
  std::string key = line.substr(0, t1);
  std::string name = line.substr(t1 + 1, t2 - t1 - 1);
  char* end = nullptr;
  std::string type_text = line.substr(t2 + 1, t3 - t2 - 1);
  unsigned long type = std::strtoul(type_text.c_str(), &end, 10);
  // The end test refuses text such as "1x"; empty text would pass it, hence the separate check.
  if (type_text.empty() || *end != '\0') return;
  std::string hex = line.substr(t3 + 1);
  if (hex.size() % 2 != 0) return;
  Value value{static_cast<uint32_t>(type), {}};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return;
    value.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  // When a key and name appear twice, the later line wins.
  g_store[{key, name}] = std::move(value);
}

void Load() {
  if (g_loaded) return;
  g_loaded = true;
  g_store.clear();
  std::vector<uint8_t> bytes;
  if (!posix::ReadAll(SettingsFilePath(), &bytes)) return;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      ParseLine(line);
      line.clear();
    } else if (b != '\r') {
      // Dropping carriage returns lets a file with CR LF line ends parse too.
      line.push_back(static_cast<char>(b));
    }
  }
  // The last line may lack its newline.
  if (!line.empty()) ParseLine(line);
}

bool Save() {
  std::string text;
  static const char kHex[] = "0123456789abcdef";
  // The map is ordered, so lines come out sorted by key, then name, whatever the order of writes.
  for (const auto& [id, value] : g_store) {
    text += id.first + '\t' + id.second + '\t' + std::to_string(value.type) + '\t';
    for (uint8_t b : value.data) {
      text.push_back(kHex[b >> 4]);
      text.push_back(kHex[b & 15]);
    }
    text.push_back('\n');
  }
  // The folder must exist first, because the temporary file is created beside the target.
  if (!posix::MakeDirectories(Directory())) return false;
  return posix::WriteAtomic(SettingsFilePath(), text.data(), text.size());
}

// Keys and names may not hold the separators of the file layout.
bool Storable(const std::string& s) {
  return s.find_first_of("\t\r\n") == std::string::npos;
}

}  // namespace

std::string SettingsFilePath() {
  return Directory() + "/settings.txt";
}

void SettingsSetDirectory(const std::string& dir) {
  g_directory_override = dir;
  g_loaded = false;
  g_store.clear();
}

bool SettingsRead(const std::string& key, const std::string& name, uint32_t* type,
                  std::vector<uint8_t>* data) {
  Load();
  auto it = g_store.find({key, name});
  if (it == g_store.end()) return false;
  if (type) *type = it->second.type;
  if (data) *data = it->second.data;
  return true;
}

bool SettingsWrite(const std::string& key, const std::string& name, uint32_t type, const void* data,
                   size_t size) {
  if (!Storable(key) || !Storable(name)) return false;
  // Save writes out the whole map, so the file has to be loaded first or its other values would be
  // lost.
  Load();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const std::pair<std::string, std::string> id{key, name};
  auto it = g_store.find(id);
  const bool existed = it != g_store.end();
  // Kept so that a failed save can put the old value back, or remove a new one, leaving later
  // reads without the unsaved change.
  Value previous = existed ? it->second : Value{};
  g_store[id] = Value{type, std::vector<uint8_t>(bytes, bytes + size)};
  if (Save()) return true;
  if (existed) {
    g_store[id] = std::move(previous);
  } else {
    g_store.erase(id);
  }
  return false;
}

}  // namespace host
