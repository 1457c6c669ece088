// Plain host-path file helpers shared by the host's own modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::posix {

// open() for a regular file only: a FIFO, device or folder in its place is
// refused at once (errno EINVAL, or EISDIR for a folder) instead of being
// waited on or read. -1 with errno set on failure.
int OpenRegular(const std::string& path, int flags, unsigned mode = 0644);
bool ReadAll(const std::string& path, std::vector<uint8_t>* out);
// Writes "path.tmp", flushes it to disk and renames it over `path`. A
// temporary file left by a write that was cut short is replaced. On failure
// `error` (when given) and errno say why.
bool WriteAtomic(const std::string& path, const void* data, size_t size, int* error = nullptr);
// Creates `path` and every missing folder above it.
bool MakeDirectories(const std::string& path);

}  // namespace host::posix
