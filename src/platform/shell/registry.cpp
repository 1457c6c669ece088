/*
 * Typed values pass between the caller and the host's settings store, with each subkey placed
 * under one fixed prefix. The DWORD calls turn a number into four little-endian bytes and back and
 * go through the general value calls, so the exact size check covers them too.
 */
#include "platform/shell/registry.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/settings.h"
#include "platform/formats/byte_io.h"

namespace {

std::string KeyPath(const char* subkey) {
  return std::string("Software\\VORN\\ZI_V01\\") + subkey;
}

}  // namespace

int32_t RegReadValue(const char* subkey, const char* name, void* buffer, size_t size) {
  std::vector<uint8_t> data;
  if (!host::SettingsRead(KeyPath(subkey), name, nullptr, &data)) return 0;
  if (data.size() != size) return 0;
  std::memcpy(buffer, data.data(), size);
  return 1;
}

int32_t RegReadString(const char* subkey, const char* name, char* buffer, size_t size) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (size == 0) return 0;
  if (!host::SettingsRead(KeyPath(subkey), name, &type, &data)) return 0;
  if (type != REG_TYPE_SZ) return 0;
  size_t n = 0;
  // The last byte of the buffer is kept for the terminator. A longer string is cut and still
  // counts as read: "abcde" with size 4 gives "abc".
  while (n < data.size() && data[n] != 0 && n + 1 < size) {
    buffer[n] = static_cast<char>(data[n]);
    ++n;
  }
  buffer[n] = '\0';
  return 1;
}

int32_t RegWriteValue(const char* subkey, const char* name, uint32_t type, const void* data,
                      size_t size) {
  if (size == 0) {
    const char* bytes = static_cast<const char*>(data);
    switch (type) {
      case REG_TYPE_SZ:
        size = std::strlen(bytes) + 1;
        break;
      case REG_TYPE_DWORD:
        size = 4;
        break;
      case REG_TYPE_MULTI_SZ:
        while (bytes[size] != '\0' || bytes[size + 1] != '\0') ++size;
        // The loop stops at the first of the two closing zeros: for "a\0b\0\0" it stops at 3, and
        // 5 bytes are stored.
        size += 2;
        break;
      default:
        break;
    }
  }
  return host::SettingsWrite(KeyPath(subkey), name, type, data, size) ? 1 : 0;
}

uint32_t RegReadDword(const char* subkey, const char* name) {
  uint8_t bytes[4];
  if (!RegReadValue(subkey, name, bytes, sizeof bytes)) return 0;
  return GetLe32(bytes);
}

int32_t RegWriteDword(const char* subkey, const char* name, uint32_t value) {
  uint8_t bytes[4];
  PutLe32(bytes, value);
  return RegWriteValue(subkey, name, REG_TYPE_DWORD, bytes, sizeof bytes);
}
