#include "platform/TemporaryFile.h"

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".orvanta-partial-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 12;
constexpr int kAttempts = 100;

std::string TemporaryName(int attempt) {
  unsigned char random[kRandomLetters];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    const auto seed = static_cast<unsigned long>(clock()) ^ (static_cast<unsigned long>(getpid()) << 8);
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>((seed >> (3 * i)) + attempt);
  }
  std::string name(kPrefix);
  for (const unsigned char r : random) name += kLetters[r % kLetters.size()];
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in folder is still the file open as fd.
bool StillNamed(int fd, int folder, const std::string& name) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(open, named);
}

// A named temporary file, locked. A file system without locks (flock
// fails) gets an unlocked one, which RemoveLeftovers then never takes.
int CreateNamed(int folder, mode_t mode, std::string& name) {
  RemoveLeftovers(folder);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryName(attempt);
    const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    // Between the creation and the lock another process may have found it
    // unlocked and removed it: then it is not ours any more.
    if (flock(fd, LOCK_EX) != 0 || StillNamed(fd, folder, name)) return fd;
    close(fd);
  }
  name.clear();
  return -1;
}

}  // namespace

bool IsPartialName(std::string_view name) {
  if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + kRandomLetters) return false;
  return name.substr(kPrefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

int CreateTemporary(int folder, mode_t mode, std::string& name) {
  name.clear();
  const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  return CreateNamed(folder, mode, name);
}

bool NameTemporary(int fd, int folder, std::string& name) {
  (void)flock(fd, LOCK_EX);  // so that the name, while it lasts, is seen as held
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryName(attempt);
    int linked = linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);  // no /proc
    if (linked == 0) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

void RemoveLeftovers(int folder) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (!IsPartialName(name)) continue;
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(fd, folder, name))
      unlinkat(folder, name.c_str(), 0);
    close(fd);
  }
  closedir(entries);
}

}  // namespace platform
