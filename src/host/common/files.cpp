/*
 * Serves the game's file calls on a POSIX host. Calls that take a game path send it through
 * ResolvePath, which splits it into components and matches them one by one against the real
 * directory entries, and pass the result to the system. FileOpen wraps a descriptor in a File,
 * which the caller must give back to FileClose. The game folder, where relative paths start, and
 * the descriptor of its lock are shared by the whole process and have no mutex here.
 */
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/common/posix_files.h"
#include "host/missing.h"
#include "host/text.h"

namespace host {

struct File {
  int fd;
};

namespace {

// Empty until SetGameFolder or the first GameFolder call fills it.
std::string g_game_folder;
// The game folder opened and locked by LockGameFolder, or -1.
int g_folder_lock = -1;

// Folds only A to Z, byte by byte, so the result does not depend on the locale; other bytes must
// be equal.
bool EqualsIgnoreAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Splits a game path into components. A backslash or slash separates, except
// a backslash that is the trail byte of a Shift-JIS character.
std::vector<std::string> SplitGamePath(const std::string& path, bool* absolute) {
  std::vector<std::string> parts;
  std::string current;
  size_t i = 0;
  *absolute = false;
  // A drive letter ("X:") stands for the root of the host's file system.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    *absolute = true;
    // Steps over the drive so that it does not become a component: "C:save\a.dat" gives "save" and
    // "a.dat", taken from the root even without a separator after the colon.
    i = 2;
  }
  if (i < path.size() && (path[i] == '\\' || path[i] == '/')) *absolute = true;
  while (i < path.size()) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A trail byte can have the value of a backslash (0x95 0x5C is one character), so both bytes
    // are copied together before the separator test. A lead byte at the very end has no partner
    // and is kept as a plain byte.
    if (IsSjisLeadByte(c) && i + 1 < path.size()) {
      current.push_back(path[i]);
      current.push_back(path[i + 1]);
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      // Empty components are dropped, so leading, doubled and trailing separators add nothing.
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(c));
    }
    ++i;
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool IsDir(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0;
}

// Finds the entry of `dir` that matches `name`: as written, then in UTF-8
// (a Shift-JIS name stored the host's way), then without regard to case.
bool FindEntry(const std::string& dir, const std::string& name, std::string* found) {
  // Keeps paths below the root from starting with two slashes.
  std::string base = dir == "/" ? "" : dir;
  if (name == "." || name == "..") {
    *found = name;
    return true;
  }
  if (Exists(base + "/" + name)) {
    *found = name;
    return true;
  }
  std::string utf8 = SjisToUtf8(name);
  if (utf8 != name && Exists(base + "/" + utf8)) {
    *found = utf8;
    return true;
  }
  // The scan comes last because it reads the directory; when several entries differ only in case,
  // the first one readdir returns wins.
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (struct dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    // The entry may be stored in either encoding, so it is compared with both spellings.
    if (EqualsIgnoreAsciiCase(entry, name) || EqualsIgnoreAsciiCase(entry, utf8)) {
      *found = entry;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

std::string StartDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

}  // namespace

std::string GameFolder() {
  // The working directory is read once and kept, so a later chdir does not move the game folder.
  if (g_game_folder.empty()) g_game_folder = StartDirectory();
  return g_game_folder;
}

void SetGameFolder(const std::string& dir) {
  g_game_folder = dir;
  while (g_game_folder.size() > 1 && g_game_folder.back() == '/') g_game_folder.pop_back();
}

std::string ResolvePath(const std::string& game_path) {
  bool absolute = false;
  std::vector<std::string> parts = SplitGamePath(game_path, &absolute);
  std::string current = absolute ? "/" : GameFolder();
  // Holds while the components so far were found. After the first miss the rest is appended as
  // written, so the path of a new file still gets the real spelling of its folders: with "Save" on
  // disk, "save\new.dat" ends in "Save/new.dat".
  bool matching = true;
  for (const std::string& part : parts) {
    std::string name = part;
    if (matching) {
      std::string found;
      // The folder test is needed because FindEntry accepts "." and ".." without looking at the
      // disk.
      if (IsDir(current) && FindEntry(current, part, &found)) {
        name = found;
      } else {
        matching = false;
      }
    }
    if (current != "/") current += "/";
    current += name;
  }
  return current;
}

File* FileOpen(const std::string& game_path, FileMode mode) {
  std::string path = ResolvePath(game_path);
  int flags = 0;
  switch (mode) {
    case FILE_READ:
      flags |= O_RDONLY;
      break;
    case FILE_WRITE:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FILE_READ_WRITE:
      // Without O_TRUNC, what an existing file holds is kept.
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd = posix::OpenRegular(path, flags);
  if (fd < 0) {
    // Only a failed read counts as a missing file, since the other modes create theirs.
    if (mode == FILE_READ) RecordMissing(MISSING_FILE, game_path);
    return nullptr;
  }
  return new File{fd};
}

void FileClose(File* file) {
  if (!file) return;
  ::close(file->fd);
  delete file;
}

size_t FileRead(File* file, void* buffer, size_t size) {
  if (!file) return 0;
  size_t done = 0;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (done < size) {
    ssize_t n = ::read(file->fd, p + done, size - done);
    // A signal that arrives before any byte was read is no error; the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    // End of file (0) and an error (-1) both end the loop, so the caller sees either as a short
    // count.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t FileWrite(File* file, const void* data, size_t size) {
  if (!file) return 0;
  size_t done = 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (done < size) {
    ssize_t n = ::write(file->fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // An error, such as a full disk, shows only as a count below size.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t FileSeek(File* file, int64_t offset, SeekOrigin origin) {
  if (!file) return -1;
  int whence = origin == SEEK_FROM_START     ? SEEK_SET
               : origin == SEEK_FROM_CURRENT ? SEEK_CUR
                                             : SEEK_END;
  off_t r = ::lseek(file->fd, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t FileTell(File* file) {
  // Moving by zero leaves the position alone and returns it.
  return FileSeek(file, 0, SEEK_FROM_CURRENT);
}

int64_t FileSize(File* file) {
  if (!file) return -1;
  struct stat st;
  if (::fstat(file->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FileExists(const std::string& game_path) {
  return Exists(ResolvePath(game_path));
}

bool IsDirectory(const std::string& game_path) {
  return IsDir(ResolvePath(game_path));
}

bool DeleteFile(const std::string& game_path) {
  return ::unlink(ResolvePath(game_path).c_str()) == 0;
}

bool CreateDirectory(const std::string& game_path, int* error) {
  std::string path = ResolvePath(game_path);
  if (error) *error = 0;
  // A folder that exists already is a success with error 0. Otherwise mkdir makes the last
  // component only, so its parent must exist.
  if (IsDir(path)) return true;
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  // Something not a folder already has the name: that is the cause to give.
  if (error) *error = errno == EEXIST ? ENOTDIR : errno;
  return false;
}

bool LockGameFolder() {
  // A second call keeps the lock it has, even if SetGameFolder has named another folder since.
  if (g_folder_lock >= 0) return true;
  const int fd = ::open(GameFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened cannot be shared either; the game runs.
  if (fd < 0) return true;
  // LOCK_NB fails at once instead of waiting for the other holder. The lock lives with the open
  // descriptor, which is why it is kept in g_folder_lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno. Only a lock held elsewhere gives false; on other
    // failures the game runs without one.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  g_folder_lock = fd;
  return true;
}

void UnlockGameFolder() {
  // Closing the descriptor below also gives up the lock.
  if (g_folder_lock < 0) return;
  ::close(g_folder_lock);
  g_folder_lock = -1;
}

// Names come back as the host stores them, in readdir's order. A folder that cannot be opened
// gives an empty list, just like an empty one.
std::vector<std::string> ListDirectory(const std::string& game_path) {
  std::vector<std::string> names;
  DIR* d = ::opendir(ResolvePath(game_path).c_str());
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

static LocalTime ToLocal(time_t t) {
  struct tm tm_value;
  localtime_r(&t, &tm_value);
  // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return LocalTime{tm_value.tm_year + 1900, tm_value.tm_mon + 1, tm_value.tm_mday,
                   tm_value.tm_hour,        tm_value.tm_min,     tm_value.tm_sec};
}

bool FileModifiedTime(const std::string& game_path, LocalTime* out) {
  struct stat st;
  if (::stat(ResolvePath(game_path).c_str(), &st) != 0) return false;
  *out = ToLocal(st.st_mtime);
  return true;
}

LocalTime NowLocalTime() {
  return ToLocal(::time(nullptr));
}

bool ReadWholeFile(const std::string& game_path, std::vector<uint8_t>* out) {
  if (posix::ReadAll(ResolvePath(game_path), out)) return true;
  RecordMissing(MISSING_FILE, game_path);
  return false;
}

bool WriteFileAtomic(const std::string& game_path, const void* data, size_t size, int* error) {
  return posix::WriteAtomic(ResolvePath(game_path), data, size, error);
}

std::string FileErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r: the text may be a static string rather than buffer.
  return Utf8ToSjis(::strerror_r(error, buffer, sizeof buffer));
}

}  // namespace host
