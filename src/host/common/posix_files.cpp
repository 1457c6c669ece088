#include "host/common/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host::posix {

int OpenRegular(const std::string& path, int flags, unsigned mode) {
  // Without O_NONBLOCK, opening a FIFO would wait for its other end.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (int status = ::fcntl(fd, F_GETFL);
             status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  out->clear();
  out->reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

namespace {

bool Failed(int error, int* out) {
  if (out) *out = error;
  errno = error;
  return false;
}

}  // namespace

bool WriteAtomic(const std::string& path, const void* data, size_t size, int* error) {
  // One temporary name per file, so a write cut short (a kill, a crash)
  // leaves at most one, which the next write replaces. The game never has
  // two writers of one file at a time. What is there is removed rather than
  // opened, so a link or FIFO of that name is never written through.
  const std::string tmp = path + ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return Failed(errno, error);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(errno, error);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  int failure = 0;
  while (left > 0 && failure == 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
    } else if (n == 0) {
      failure = EIO;
    } else {
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(tmp.c_str());
    return Failed(failure, error);
  }
  if (error) *error = 0;
  return true;
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    if (!partial.empty()) {
      struct stat st;
      if (::stat(partial.c_str(), &st) != 0) {
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    pos = next + 1;
  }
  return true;
}

}  // namespace host::posix
