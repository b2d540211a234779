/*
 * Carries an output from opening to its final place. Open picks a temporary file or a direct
 * descriptor, the caller writes through Fd(), and Commit finishes either kind; an empty temporary_
 * tells them apart. Without a Commit, the destructor discards.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The mode a newly created file gets: read and write for all, less umask.
mode_t NewFileMode() {
  // umask can only be read by setting it, so it is put straight back; 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

std::string OutputFile::Open(const std::string& path) {
  path_ = path;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);  // a device or a FIFO
    return fd_ < 0 ? std::strerror(errno) : std::string();
  }
  // In the same folder, so that the rename stays within one file system.
  temporary_ = path + ".XXXXXX";
  fd_ = mkstemp(temporary_.data());
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    return std::strerror(error);
  }
  if (fchmod(fd_, NewFileMode()) != 0) {
    // Saved first, because the calls in Discard may change errno.
    const int error = errno;
    Discard();
    return std::strerror(error);
  }
  return {};
}

std::string OutputFile::Commit() {
  if (temporary_.empty()) {
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed ? std::string() : std::strerror(errno);
  }
  int error = fsync(fd_) == 0 ? 0 : errno;
  if (close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    return std::strerror(error);
  }
  // The temporary name is gone after the rename, so Discard must not unlink it.
  temporary_.clear();
  return {};
}
