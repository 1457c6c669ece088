// Files and paths. The game forms its paths the Windows way ("Se\Voice\%s",
// "SE\%s.wav", "C:\..."); here they are mapped onto the host's folders: a
// backslash that is not the second byte of a Shift-JIS character separates
// components, and each component is matched without regard to ASCII letter
// case. Relative paths are taken from the game folder (the working directory
// at start), which is never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The game folder as the game sees it: a Windows-style absolute path such as
// "/home/me/game" with no trailing separator.
std::string GameFolder();
// Points the game folder elsewhere (tests). Empty restores the process's
// working directory at first use.
void SetGameFolder(const std::string& dir);

// Maps a game path onto an existing host path, matching each component
// without regard to case. When some component does not exist, the rest is
// appended as written (after the separators are converted), so the result
// can be used to create the file.
std::string ResolvePath(const std::string& game_path);

struct File;

enum FileMode { FILE_READ, FILE_WRITE, FILE_READ_WRITE };
enum SeekOrigin { SEEK_FROM_START, SEEK_FROM_CURRENT, SEEK_FROM_END };

// FILE_WRITE creates or replaces the file. Null on failure.
File* FileOpen(const std::string& game_path, FileMode mode);
void FileClose(File* file);
// Bytes read (0 at the end or on failure).
size_t FileRead(File* file, void* buffer, size_t size);
size_t FileWrite(File* file, const void* data, size_t size);
// New position, or -1 on failure (a seek before the start fails).
int64_t FileSeek(File* file, int64_t offset, SeekOrigin origin);
int64_t FileTell(File* file);
int64_t FileSize(File* file);

bool FileExists(const std::string& game_path);
bool IsDirectory(const std::string& game_path);
bool DeleteFile(const std::string& game_path);
// On failure `error` (when given) is the host's error number.
bool CreateDirectory(const std::string& game_path, int* error = nullptr);
// Takes a lock on the game folder for the rest of the process, so that a
// second game started on the same folder can say so and stop: two games
// would overwrite each other's saves and temporary files. False only when
// another process holds it; a folder that cannot be locked at all is left
// unlocked.
bool LockGameFolder();
void UnlockGameFolder();
// Names (not paths) of the entries of a folder, "." and ".." left out.
std::vector<std::string> ListDirectory(const std::string& game_path);

struct LocalTime {
  int32_t year, month, day, hour, minute, second;
};
// Last modification time in local time; false when the file is missing.
bool FileModifiedTime(const std::string& game_path, LocalTime* out);
LocalTime NowLocalTime();

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& game_path, std::vector<uint8_t>* out);
// Writes a whole file through a temporary file and a rename, so that a
// failure never leaves a damaged file behind. On failure `error` (when
// given) is the host's error number, for FileErrorText.
bool WriteFileAtomic(const std::string& game_path, const void* data, size_t size,
                     int* error = nullptr);
// The host's words for why a file operation failed, in Shift-JIS.
std::string FileErrorText(int error);

}  // namespace host
