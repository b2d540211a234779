#include "programme/ProgrammeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads at most kMaxProgrammeFileBytes + 1 bytes, so a longer file shows.
bool ReadAtMost(int fd, std::string& text) {
  char buffer[65536];
  while (text.size() <= kMaxProgrammeFileBytes) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

ProgrammeFileError Unreadable(int error) {
  return {ProgrammeFileError::Kind::kUnreadable, 0, std::strerror(error)};
}

}  // namespace

std::optional<ProgrammeFileError> LoadProgrammeFile(const std::string& path, Programme& programme) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Unreadable(errno);
  struct stat info {};
  std::string text;
  const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  const bool read = !folder && ReadAtMost(fd, text);
  const int error = folder ? EISDIR : errno;
  if (!standardInput) close(fd);
  if (!read) return Unreadable(error);
  if (text.size() > kMaxProgrammeFileBytes) return ProgrammeFileError{ProgrammeFileError::Kind::kTooLarge, 0, {}};
  if (const auto problem = ReadProgramme(text, programme))
    return ProgrammeFileError{ProgrammeFileError::Kind::kBadLine, problem->line, problem->reason};
  return std::nullopt;
}
