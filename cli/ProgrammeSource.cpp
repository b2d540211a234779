/*
 * Fetches a programme's text from a file or standard input, bounds its size and hands it to
 * ReadProgramme. An empty string means success; otherwise the result is a message ready to show.
 */
#include "cli/ProgrammeSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/ToneOptions.h"

namespace {

// Reads at most kMaxProgrammeFileBytes + 1 bytes, so a longer file shows.
bool ReadAtMost(int fd, std::string& text) {
  char buffer[65536];
  // Stops once the text is past the limit, so an endless pipe or device cannot fill the memory.
  while (text.size() <= kMaxProgrammeFileBytes) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string LoadProgramme(const std::string& path, Programme& programme) {
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? "standard input" : Quoted(Printable(path));
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + shown + ": " + std::strerror(errno);
  struct stat info {};
  std::string text;
  // Opening a folder for reading succeeds, so it is caught here and given EISDIR as its reason.
  const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  const bool read = !folder && ReadAtMost(fd, text);
  // Saved before close, which may overwrite errno.
  const int error = folder ? EISDIR : errno;
  if (!standardInput) close(fd);
  if (!read) return "cannot read " + shown + ": " + std::strerror(error);
  if (text.size() > kMaxProgrammeFileBytes) return shown + " is larger than 1 MiB: not a programme file";
  // Standard input is named "-" here, as in "-:4: ...".
  if (const auto problem = ReadProgramme(text, programme))
    return (standardInput ? std::string("-") : Printable(path)) + ":" + std::to_string(problem->line) + ": " +
           problem->reason;
  return {};
}
