/*
 * Gives one position-based read and write interface over a range of a host file or a block of
 * memory, with kind_ choosing the branch. Each open closes first and sets kind_ last, so a failed
 * open leaves the stream closed. Seek only changes a number; the host file itself is moved by the
 * next Read or Write, when file_offset_ disagrees with position_. The typed readers, WriteS32 and
 * CopyFrom all go through Read and Write, which do the clipping.
 */
#include "platform/formats/file_stream.h"

#include <algorithm>
#include <cstring>

#include "host/missing.h"
#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"

FileStream::FileStream() = default;

FileStream::~FileStream() {
  Close();
}

bool FileStream::Open(const std::string& path, bool write) {
  Close();
  host::File* file = host::FileOpen(path, write ? host::FILE_WRITE : host::FILE_READ);
  if (!file) return false;
  int64_t size = write ? 0 : host::FileSize(file);
  // file_ does not hold the handle yet, so Close() would not release it; it has to be closed here.
  if (size < 0) {
    host::FileClose(file);
    return false;
  }
  file_ = file;
  size_ = static_cast<uint64_t>(size);
  position_ = file_offset_ = 0;
  member_start_ = 0;
  member_end_ = size_;
  writing_ = write;
  path_ = path;
  kind_ = KIND_FILE;
  return true;
}

bool FileStream::OpenMemory(void* block, uint32_t size) {
  Close();
  block_ = static_cast<uint8_t*>(block);
  // A null block still opens, but with size 0, so Read and Write return before they touch block_.
  size_ = block ? size : 0;
  cursor_ = 0;
  kind_ = KIND_MEMORY;
  return true;
}

bool FileStream::OpenMember(ArchiveFileSystem* fs, std::string_view name) {
  if (OpenMemberOf(fs, name)) return true;
  // An empty name (a visual without a picture) names no file.
  if (!name.empty()) host::RecordMissing(host::MISSING_FILE, std::string(name));
  return false;
}

bool FileStream::OpenMemberOf(ArchiveFileSystem* fs, std::string_view name) {
  Close();
  if (!fs) return false;
  const ArchiveEntry* entry = fs->Find(name);
  if (!entry || entry->unpacked_size == 0) return false;
  if (entry->method == PAC_STORED) {
    host::File* file = nullptr;
    if (!fs->OpenEntryFile(entry, &file)) return false;
    file_ = file;
    size_ = entry->unpacked_size;
    // Offsets are absolute in the container: a member of 200 bytes at 1000 spans 1000 to 1200.
    // Setting file_offset_ as well relies on OpenEntryFile leaving the handle at the member's
    // start, since the first Read then does no seek.
    position_ = file_offset_ = entry->offset;
    member_start_ = entry->offset;
    member_end_ = member_start_ + size_;
    writing_ = false;
    path_ = entry->container_path;
    kind_ = KIND_FILE;
    return true;
  }
  // Unpacked into a local first, so a failed ReadEntry leaves no half-filled block in the stream.
  std::vector<uint8_t> block(entry->unpacked_size);
  if (!fs->ReadEntry(entry, block.data(), entry->unpacked_size)) return false;
  owned_ = std::move(block);
  // Taken after the move and pointing into owned_, which must not be resized while the stream is
  // open.
  block_ = owned_.data();
  size_ = owned_.size();
  cursor_ = 0;
  kind_ = KIND_MEMORY;
  return true;
}

void FileStream::Close() {
  if (file_) host::FileClose(file_);
  file_ = nullptr;
  size_ = 0;
  position_ = 0;
  file_offset_ = -1;
  member_start_ = member_end_ = 0;
  writing_ = false;
  path_.clear();
  block_ = nullptr;
  cursor_ = 0;
  owned_.clear();
  // clear() alone keeps the capacity; this asks for the memory of an unpacked member to be given
  // back.
  owned_.shrink_to_fit();
  kind_ = KIND_CLOSED;
}

uint32_t FileStream::Read(void* buffer, uint32_t n) {
  if (!buffer || n == 0) return 0;
  if (kind_ == KIND_FILE) {
    // Outside the readable range nothing is read: a seek past either end must
    // not turn into a huge or negative length, nor reach a neighbour member.
    if (position_ < static_cast<int64_t>(member_start_) ||
        position_ >= static_cast<int64_t>(member_end_))
      return 0;
    uint64_t left = member_end_ - static_cast<uint64_t>(position_);
    // With position 1150 and member end 1200, a request for 100 bytes becomes 50.
    if (n > left) n = static_cast<uint32_t>(left);
    if (file_offset_ != position_) {
      if (host::FileSeek(file_, position_, host::SEEK_FROM_START) != position_) {
        // The host offset is now unknown; -1 equals no readable position, so the next call seeks
        // again.
        file_offset_ = -1;
        return 0;
      }
      file_offset_ = position_;
    }
    size_t got = host::FileRead(file_, buffer, n);
    position_ += static_cast<int64_t>(got);
    file_offset_ = position_;
    return static_cast<uint32_t>(got);
  }
  if (kind_ == KIND_MEMORY) {
    if (cursor_ < 0 || cursor_ >= static_cast<int64_t>(size_)) return 0;
    uint64_t left = size_ - static_cast<uint64_t>(cursor_);
    if (n > left) n = static_cast<uint32_t>(left);
    std::memcpy(buffer, block_ + cursor_, n);
    cursor_ += n;
    return n;
  }
  return 0;
}

uint32_t FileStream::Write(const void* buffer, uint32_t n) {
  if (!buffer || n == 0) return 0;
  if (kind_ == KIND_FILE) {
    // Turning negatives away also keeps position_ from matching the -1 that marks an unknown host
    // offset.
    if (position_ < 0) return 0;
    if (file_offset_ != position_) {
      if (host::FileSeek(file_, position_, host::SEEK_FROM_START) != position_) {
        file_offset_ = -1;
        return 0;
      }
      file_offset_ = position_;
    }
    size_t written = host::FileWrite(file_, buffer, n);
    position_ += static_cast<int64_t>(written);
    file_offset_ = position_;
    if (writing_) {
      // The maximum keeps a rewrite of earlier bytes from shrinking the size: 4 bytes written at 0
      // in a 100-byte file leave it at 100.
      size_ = std::max<uint64_t>(size_, static_cast<uint64_t>(position_));
      member_end_ = size_;
    }
    return static_cast<uint32_t>(written);
  }
  if (kind_ == KIND_MEMORY) {
    if (cursor_ < 0 || cursor_ >= static_cast<int64_t>(size_)) return 0;
    uint64_t left = size_ - static_cast<uint64_t>(cursor_);
    // A block never grows: at cursor 8 of 10, a write of 4 stores 2 and returns 2.
    if (n > left) n = static_cast<uint32_t>(left);
    std::memcpy(block_ + cursor_, buffer, n);
    cursor_ += n;
    return n;
  }
  return 0;
}

uint8_t FileStream::ReadU8() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

int16_t FileStream::ReadS16() {
  // Zeroed because Read may fill only part: a lone last byte 0x34 gives 0x0034.
  uint8_t b[2] = {0, 0};
  Read(b, 2);
  return static_cast<int16_t>(GetLe16(b));
}

int32_t FileStream::ReadS32() {
  uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return static_cast<int32_t>(GetLe32(b));
}

uint32_t FileStream::WriteS32(int32_t value) {
  uint8_t b[4];
  PutLe32(b, static_cast<uint32_t>(value));
  return Write(b, 4);
}

uint32_t FileStream::CopyFrom(FileStream* source, uint32_t n) {
  if (!source) return 0;
  // In pieces, so a large n costs no large block.
  std::vector<uint8_t> chunk(std::min<uint32_t>(n, 64 * 1024));
  uint32_t total = 0;
  while (n > 0) {
    uint32_t got = source->Read(chunk.data(), std::min<uint32_t>(n, chunk.size()));
    if (got == 0) break;
    uint32_t written = Write(chunk.data(), got);
    total += written;
    // The source has already moved past all of `got`, so after a short write it stands further on
    // than the returned total tells.
    if (written < got) break;
    n -= got;
  }
  return total;
}

bool FileStream::Seek(int32_t offset, SeekOrigin origin) {
  if (kind_ == KIND_FILE) {
    // In a member spanning 1000 to 1200, an offset of -4 from the end gives position 1196, which
    // Tell reports as 196.
    int64_t base = origin == SEEK_FROM_START ? static_cast<int64_t>(member_start_)
                   : origin == SEEK_FROM_END ? static_cast<int64_t>(member_end_)
                                             : position_;
    position_ = base + offset;
    return true;
  }
  if (kind_ == KIND_MEMORY) {
    int64_t base = origin == SEEK_FROM_START ? 0
                   : origin == SEEK_FROM_END ? static_cast<int64_t>(size_)
                                             : cursor_;
    cursor_ = base + offset;
    return true;
  }
  return false;
}

int64_t FileStream::Tell() const {
  if (kind_ == KIND_FILE) return position_ - static_cast<int64_t>(member_start_);
  if (kind_ == KIND_MEMORY) return cursor_;
  return 0;
}

bool FileStream::GetModifiedTime(host::LocalTime* out) const {
  if (kind_ != KIND_FILE || !out) return false;
  return host::FileModifiedTime(path_, out);
}
