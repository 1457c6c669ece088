// Archive file systems: a flat name space of members gathered from PAC
// archives, single loose files and whole folders, in mount order. Names
// compare without regard to ASCII letter case; the first mounted entry of a
// name wins and is the only one tried, so an archive mounted early overrides
// the same names in later ones.
//
// PAC file, little-endian:
//   0   "PAC" and one byte not examined
//   4   int32 entry count n
//   8   int32 method of every member: 0 stored, 1 PacLzss, 2 HuffmanCoder
//   12  n x 76-byte entries: name[64] (NUL-terminated, at most 63
//       characters), u32 offset from the start of the file, u32 unpacked
//       size, u32 packed size (the bytes stored at the offset for 1 and 2)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/files.h"
#include "platform/formats/huffman.h"
#include "platform/formats/pac_lzss.h"
#include "platform/shell/ptr_list.h"

inline constexpr uint32_t kPacHeaderSize = 12;
inline constexpr uint32_t kPacEntrySize = 76;
inline constexpr uint32_t kPacNameSize = 64;

enum PacMethod : uint32_t { PAC_STORED = 0, PAC_LZSS = 1, PAC_HUFFMAN = 2 };

struct ArchiveEntry {
  std::string name;            // as stored (Shift-JIS), at most 63 bytes from a PAC
  std::string container_path;  // host path of the PAC file or the loose file
  uint32_t offset = 0;
  uint32_t unpacked_size = 0;
  uint32_t packed_size = 0;
  uint32_t method = PAC_STORED;
};

// Where a stored member's bytes lie: `size` bytes at `offset` in `path`.
struct StoredRange {
  std::string path;
  uint64_t offset = 0;
  uint64_t size = 0;
};

class ArchiveFileSystem {
 public:
  ArchiveFileSystem();
  virtual ~ArchiveFileSystem();
  ArchiveFileSystem(const ArchiveFileSystem&) = delete;
  ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

  // Drops every entry and starts empty. Always true.
  bool Init();
  void Free();

  // Adds every entry of a PAC file (a game path). A missing file, a wrong
  // magic, an unknown method or an entry table reaching past the end of the
  // file adds nothing and gives false. An entry whose name has no
  // terminator, whose data reaches past the end of the file, or whose packed
  // data cannot unpack to its size is left out with a trace; the others are
  // added.
  bool MountPac(const std::string& path);
  // Entries the last MountPac left out (tools report a damaged archive).
  int32_t LeftOutEntries() const { return left_out_; }
  // Adds every plain file of a folder (sub-folders are passed over), in name
  // order. False when the folder does not exist.
  bool AddDirectory(const std::string& folder);
  // Adds one file as a stored member named after its file-name part. False
  // when it does not exist or is a folder.
  bool AddFile(const std::string& path);

  // The first entry of that name, or null.
  const ArchiveEntry* Find(std::string_view name);
  // Unpacked size of the first entry of that name; 0 when there is none.
  uint32_t GetSize(std::string_view name);

  // For a stored member: opens its container for reading, positioned at the
  // member's first byte. The caller closes the handle. A packed member, or a
  // container that cannot be opened, gives false and a null handle.
  bool OpenStored(std::string_view name, host::File** out);
  bool OpenEntryFile(const ArchiveEntry* entry, host::File** out);

  // Reads the whole unpacked member into `dst`, which holds `capacity`
  // bytes. False when the member is missing, larger than the capacity, or a
  // stored member gives fewer than its size of bytes. A packed member reads
  // as far as its data goes and the rest of `dst` becomes zero.
  bool ReadMember(std::string_view name, uint8_t* dst, uint32_t capacity);
  // `whole`, when given, tells whether all of the member's bytes were read
  // (false for a packed member that stopped short).
  bool ReadEntry(const ArchiveEntry* entry, uint8_t* dst, uint32_t capacity, bool* whole = nullptr);

  // Container path of the first stored entry of that name; packed entries
  // of the name are passed over. For a PAC container the member starts at
  // an offset inside it: use GetStoredRange to read it in place.
  bool GetStoredPath(std::string_view name, std::string* out);
  // The same entry as GetStoredPath, with its byte range.
  bool GetStoredRange(std::string_view name, StoredRange* out);

  // Entries in mount order (tools). These share the list's one cursor with
  // the lookups above, so do not look names up in the middle of a walk.
  const ArchiveEntry* FirstEntry();
  const ArchiveEntry* NextEntry();
  int32_t EntryCount() const { return entries_.Count(); }

 private:
  bool MountPacFile(host::File* file, const std::string& container);
  const ArchiveEntry* FindStored(std::string_view name);

  PtrList entries_;  // ArchiveEntry*, owned
  int32_t left_out_ = 0;
  PacLzss lzss_;
  HuffmanCoder huffman_;
};

// Case-insensitive for the ASCII letters, byte for byte otherwise.
bool ArchiveNameEquals(std::string_view a, std::string_view b);
