// The adventure side's byte stream over a disk file, a stored archive member
// (a range of its container file) or a memory block (the caller's, or an
// owned copy of a packed member). Loaders read through it so that the same
// code works on archive members and on plain files. Reads are
// little-endian. Streams are small and usually live on the stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

class ArchiveFileSystem;

using host::SEEK_FROM_CURRENT;
using host::SEEK_FROM_END;
using host::SEEK_FROM_START;
using host::SeekOrigin;

class FileStream {
 public:
  FileStream();
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Every open first closes whatever the stream had open.
  // A game path (backslashes, any letter case). Reading needs an existing
  // file; writing creates or replaces it. False leaves the stream closed.
  bool Open(const std::string& path, bool write);
  // The caller's block of `size` bytes; reads and writes are clipped to it.
  // (A size of 0 is an empty block: there is no unbounded form.)
  bool OpenMemory(void* block, uint32_t size);
  // A member of `fs`: a stored member is read in place from its container
  // file, a packed member is unpacked at once into a block the stream owns.
  // A missing or empty member, or one that cannot be read whole, gives false
  // (and is told to the recorder of host/missing.h).
  bool OpenMember(ArchiveFileSystem* fs, std::string_view name);
  void Close();
  bool IsOpen() const { return kind_ != KIND_CLOSED; }

  // Up to n bytes from the position; fewer at the end of the file, member or
  // block, and 0 when the position is outside it (after a seek past either
  // end) or nothing is open.
  uint32_t Read(void* buffer, uint32_t n);
  // Writes at the position: a file opened for writing grows; a memory block
  // takes as many bytes as fit. Returns the count written.
  uint32_t Write(const void* buffer, uint32_t n);
  // 0 for the bytes that are not there.
  uint8_t ReadU8();
  int16_t ReadS16();
  int32_t ReadS32();
  uint32_t WriteS32(int32_t value);
  // Reads up to n bytes from `source` and writes them here; the count written.
  uint32_t CopyFrom(FileStream* source, uint32_t n);

  // Moves the position relative to the start of the file, member or block,
  // the current position or its end; any other origin counts as current.
  // The position may land outside the readable range, where reads give 0
  // bytes. False when nothing is open.
  bool Seek(int32_t offset, SeekOrigin origin);
  // Position relative to the start of the file, member or block.
  int64_t Tell() const;
  // Bytes in the file, member or block (a write stream: bytes written so far).
  uint64_t Size() const { return size_; }
  // Last modification time of the disk file behind the stream (the container
  // for a stored member), local time. False for memory streams.
  bool GetModifiedTime(host::LocalTime* out) const;

 private:
  // OpenMember without telling a failure to the missing-file recorder.
  bool OpenMemberOf(ArchiveFileSystem* fs, std::string_view name);

  enum Kind { KIND_CLOSED = 0, KIND_FILE = 1, KIND_MEMORY = 2 };

  host::File* file_ = nullptr;
  uint64_t size_ = 0;
  // Kind 1: absolute offsets in the file. `position_` is where the next read
  // or write goes; it may lie outside [member_start_, member_end_] after a
  // seek, so it is signed.
  int64_t position_ = 0;
  int64_t file_offset_ = -1;  // the host file's own offset when known
  uint64_t member_start_ = 0;
  uint64_t member_end_ = 0;
  bool writing_ = false;
  std::string path_;
  // Kind 2: the cursor is an offset from the block start (signed, as above).
  uint8_t* block_ = nullptr;
  int64_t cursor_ = 0;
  std::vector<uint8_t> owned_;  // the block, when the stream owns it
  Kind kind_ = KIND_CLOSED;
};
