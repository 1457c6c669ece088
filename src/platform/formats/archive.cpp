#include "platform/formats/archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/text.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/path_sjis.h"
#include "platform/shell/util.h"

namespace {

inline unsigned char AsciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Names orders the way the folder search of the game's platform lists them:
// without regard to ASCII case, ties by bytes.
bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
    unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool IsUtf8WithNonAscii(const std::string& s) {
  bool non_ascii = false;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80             ? 1
               : (c & 0xE0) == 0xC0 ? 2
               : (c & 0xF0) == 0xE0 ? 3
               : (c & 0xF8) == 0xF0 ? 4
                                    : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    non_ascii |= n > 1;
    i += n;
  }
  return non_ascii;
}

// A folder's names come from the host, which keeps Shift-JIS names in UTF-8;
// members are named in the game's Shift-JIS.
std::string GameName(const std::string& host_name) {
  return IsUtf8WithNonAscii(host_name) ? host::Utf8ToSjis(host_name) : host_name;
}

// The host's file size of a resolved path; -1 when it is missing or a folder.
int64_t PlainFileSize(const std::string& host_path) {
  if (!host::FileExists(host_path) || host::IsDirectory(host_path)) return -1;
  host::File* f = host::FileOpen(host_path, host::FILE_READ);
  if (!f) return -1;
  int64_t size = host::FileSize(f);
  host::FileClose(f);
  return size;
}

}  // namespace

bool ArchiveNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(a[i])) !=
        AsciiLower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

ArchiveFileSystem::ArchiveFileSystem() {
  Init();
}

ArchiveFileSystem::~ArchiveFileSystem() {
  Free();
}

bool ArchiveFileSystem::Init() {
  Free();
  lzss_.Reset();
  huffman_.Reset();
  return true;
}

void ArchiveFileSystem::Free() {
  for (void* p = entries_.First(); p; p = entries_.Next()) delete static_cast<ArchiveEntry*>(p);
  entries_.Clear();
}

bool ArchiveFileSystem::MountPac(const std::string& path) {
  left_out_ = 0;
  host::File* file = host::FileOpen(path, host::FILE_READ);
  if (!file) return false;
  const bool ok = MountPacFile(file, host::ResolvePath(path));
  host::FileClose(file);
  return ok;
}

bool ArchiveFileSystem::MountPacFile(host::File* file, const std::string& container) {
  const int64_t file_size = host::FileSize(file);
  uint8_t header[kPacHeaderSize];
  if (file_size < 0 || host::FileRead(file, header, sizeof header) != sizeof header) return false;
  RecordReader h(header, sizeof header);
  if (!h.Tag("PAC", 3)) return false;
  h.Skip(1);
  const int32_t count = h.S32();
  const uint32_t method = h.U32();
  if (count < 0 || method > PAC_HUFFMAN ||
      kPacHeaderSize + static_cast<uint64_t>(count) * kPacEntrySize >
          static_cast<uint64_t>(file_size)) {
    return false;
  }
  std::vector<uint8_t> table(static_cast<size_t>(count) * kPacEntrySize);
  if (host::FileRead(file, table.data(), table.size()) != table.size()) return false;

  // A damaged entry is left out with a trace and the good ones are kept, so
  // an archive with one broken member still serves the rest.
  RecordReader t(table);
  for (int32_t i = 0; i < count; ++i) {
    ArchiveEntry e;
    const char* fault = nullptr;
    const uint8_t* raw = t.here();
    const void* nul = std::memchr(raw, 0, kPacNameSize);
    if (nul) {
      e.name.assign(reinterpret_cast<const char*>(raw), static_cast<const uint8_t*>(nul) - raw);
    } else {
      fault = "a name without its terminator";
    }
    t.Skip(kPacNameSize);
    e.container_path = container;
    e.offset = t.U32();
    e.unpacked_size = t.U32();
    e.packed_size = t.U32();
    e.method = method;
    const uint64_t stored = method == PAC_STORED ? e.unpacked_size : e.packed_size;
    if (!fault && static_cast<uint64_t>(e.offset) + stored > static_cast<uint64_t>(file_size)) {
      fault = "data past the end of the file";
    }
    // A group of 17 bytes expands to at most 144, so more than 9 bytes per
    // packed byte cannot come out of a method-1 member.
    if (!fault && method == PAC_LZSS &&
        e.unpacked_size > static_cast<uint64_t>(e.packed_size) * 9) {
      fault = "more unpacked bytes than its data can give";
    }
    // The sizes are what callers allocate, so a method-2 member may not
    // claim more than its bits can give. Only a one-leaf tree (a member of
    // one repeated byte) unpacks to any size; its stream starts with a 0 bit.
    if (!fault && method == PAC_HUFFMAN &&
        e.unpacked_size > HuffmanCoder::MaxUnpackedSize(e.packed_size)) {
      uint8_t first = 0;
      if (e.packed_size == 0 || host::FileSeek(file, e.offset, host::SEEK_FROM_START) != e.offset ||
          host::FileRead(file, &first, 1) != 1 || !HuffmanCoder::StartsWithOneLeafTree(first)) {
        fault = "more unpacked bytes than its data can give";
      }
    }
    if (fault) {
      DebugTrace("%s: entry %d left out: %s", container.c_str(), static_cast<int>(i), fault);
      ++left_out_;
      continue;
    }
    entries_.Append(new ArchiveEntry(std::move(e)));
  }
  return true;
}

bool ArchiveFileSystem::AddDirectory(const std::string& folder) {
  if (!host::IsDirectory(folder)) return false;
  const std::string base = host::ResolvePath(folder);
  std::vector<std::string> names = host::ListDirectory(folder);
  std::vector<std::pair<std::string, std::string>> files;  // game name, host name
  for (const std::string& name : names) {
    std::string host_path = base + "/" + name;
    if (host::IsDirectory(host_path)) continue;
    files.emplace_back(GameName(name), name);
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return NameLess(a.first, b.first); });
  for (const auto& [game_name, host_name] : files) {
    std::string host_path = base + "/" + host_name;
    int64_t size = PlainFileSize(host_path);
    if (size < 0) continue;
    ArchiveEntry* e = new ArchiveEntry;
    e->name = game_name;
    e->container_path = host_path;
    e->unpacked_size = e->packed_size = static_cast<uint32_t>(size);
    entries_.Append(e);
  }
  return true;
}

bool ArchiveFileSystem::AddFile(const std::string& path) {
  std::string host_path = host::ResolvePath(path);
  int64_t size = PlainFileSize(host_path);
  if (size < 0) return false;
  // A slash separates too (as in the host's path layer); it is never the
  // second byte of a Shift-JIS character, so it can be turned into a
  // backslash safely.
  std::string game_path = path;
  std::replace(game_path.begin(), game_path.end(), '/', '\\');
  ArchiveEntry* e = new ArchiveEntry;
  e->name = PathFilePart(game_path);
  e->container_path = host_path;
  e->unpacked_size = e->packed_size = static_cast<uint32_t>(size);  // low 32 bits
  entries_.Append(e);
  return true;
}

const ArchiveEntry* ArchiveFileSystem::Find(std::string_view name) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    const ArchiveEntry* e = static_cast<const ArchiveEntry*>(p);
    if (ArchiveNameEquals(e->name, name)) return e;
  }
  return nullptr;
}

const ArchiveEntry* ArchiveFileSystem::FindStored(std::string_view name) {
  for (void* p = entries_.First(); p; p = entries_.Next()) {
    const ArchiveEntry* e = static_cast<const ArchiveEntry*>(p);
    if (e->method == PAC_STORED && ArchiveNameEquals(e->name, name)) return e;
  }
  return nullptr;
}

uint32_t ArchiveFileSystem::GetSize(std::string_view name) {
  const ArchiveEntry* e = Find(name);
  return e ? e->unpacked_size : 0;
}

bool ArchiveFileSystem::OpenStored(std::string_view name, host::File** out) {
  return OpenEntryFile(Find(name), out);
}

bool ArchiveFileSystem::OpenEntryFile(const ArchiveEntry* entry, host::File** out) {
  if (!out) return false;
  *out = nullptr;
  if (!entry || entry->method != PAC_STORED) return false;
  host::File* f = host::FileOpen(entry->container_path, host::FILE_READ);
  if (!f) return false;
  if (host::FileSeek(f, entry->offset, host::SEEK_FROM_START) != entry->offset) {
    host::FileClose(f);
    return false;
  }
  *out = f;
  return true;
}

bool ArchiveFileSystem::ReadMember(std::string_view name, uint8_t* dst, uint32_t capacity) {
  return ReadEntry(Find(name), dst, capacity);
}

bool ArchiveFileSystem::ReadEntry(const ArchiveEntry* entry, uint8_t* dst, uint32_t capacity,
                                  bool* whole) {
  if (whole) *whole = false;
  if (!entry || entry->unpacked_size > capacity || entry->method > PAC_HUFFMAN) return false;
  const uint32_t size = entry->unpacked_size;
  if (size == 0) {
    if (whole) *whole = true;
    return true;
  }
  if (!dst) return false;
  host::File* f = host::FileOpen(entry->container_path, host::FILE_READ);
  if (!f) return false;
  bool ok = host::FileSeek(f, entry->offset, host::SEEK_FROM_START) == entry->offset;
  if (ok && entry->method == PAC_STORED) {
    ok = host::FileRead(f, dst, size) == size;
    if (whole) *whole = ok;
  } else if (ok) {
    // A packed member reads as far as its data goes: bytes the file no
    // longer holds, or a stream that decodes short, leave the rest of the
    // destination zero rather than failing the member.
    int64_t file_size = host::FileSize(f);
    uint64_t have =
        file_size > entry->offset ? static_cast<uint64_t>(file_size) - entry->offset : 0;
    std::vector<uint8_t> packed(std::min<uint64_t>(have, entry->packed_size));
    packed.resize(host::FileRead(f, packed.data(), packed.size()));
    const uint32_t n = static_cast<uint32_t>(packed.size());
    const uint32_t got = entry->method == PAC_LZSS ? lzss_.Decode(dst, size, packed.data(), n)
                                                   : huffman_.Decode(dst, size, packed.data(), n);
    if (whole) *whole = packed.size() == entry->packed_size && got == size;
    if (got < size) {
      DebugTrace("%s: %s unpacks to %u of its %u bytes", entry->container_path.c_str(),
                 entry->name.c_str(), got, size);
      std::memset(dst + got, 0, size - got);
    }
  }
  host::FileClose(f);
  return ok;
}

bool ArchiveFileSystem::GetStoredPath(std::string_view name, std::string* out) {
  const ArchiveEntry* e = FindStored(name);
  if (!e || !out) return false;
  *out = e->container_path;
  return true;
}

bool ArchiveFileSystem::GetStoredRange(std::string_view name, StoredRange* out) {
  const ArchiveEntry* e = FindStored(name);
  if (!e || !out) return false;
  out->path = e->container_path;
  out->offset = e->offset;
  out->size = e->unpacked_size;
  return true;
}

const ArchiveEntry* ArchiveFileSystem::FirstEntry() {
  return static_cast<const ArchiveEntry*>(entries_.First());
}

const ArchiveEntry* ArchiveFileSystem::NextEntry() {
  return static_cast<const ArchiveEntry*>(entries_.Next());
}
