// The two window settings the program keeps between runs, under the key
// "Software\VORN\ZI_V01\<subkey>" of the host's settings store.
#pragma once

#include <cstddef>
#include <cstdint>

enum RegistryType : uint32_t {
  REG_TYPE_SZ = 1,
  REG_TYPE_BINARY = 3,
  REG_TYPE_DWORD = 4,
  REG_TYPE_MULTI_SZ = 7,
};

// Reads a value into `buffer`. 1 on success; 0 when the key or value is
// missing or its stored size is not `size` (a tampered value never
// overflows the caller's buffer).
int32_t RegReadValue(const char* subkey, const char* name, void* buffer, size_t size);
// Reads a string value of at most `size` - 1 bytes (terminated). 1/0.
int32_t RegReadString(const char* subkey, const char* name, char* buffer, size_t size);
// Size 0 is derived from the type: a string's length plus 1, 4 for a DWORD,
// a multi-string up to and including its closing pair of zeros. 1/0.
int32_t RegWriteValue(const char* subkey, const char* name, uint32_t type, const void* data,
                      size_t size);
// The value, or 0 when it cannot be read.
uint32_t RegReadDword(const char* subkey, const char* name);
int32_t RegWriteDword(const char* subkey, const char* name, uint32_t value);
