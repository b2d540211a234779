#include "platform/OutputFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The descriptor a name stands for: /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N; -1 for any other name.
int DescriptorNamed(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix) || path.size() == prefix.size() || path.size() > prefix.size() + 9) continue;
    int fd = 0;
    for (const char c : path.substr(prefix.size())) {
      if (c < '0' || c > '9') return -1;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return -1;
}

// The folder part and the last part of a name ("x" gives "." and "x").
std::pair<std::string, std::string> SplitName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ".tmp" and six random letters or digits.
std::string TemporaryName(int attempt) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    const auto seed = static_cast<unsigned long>(clock()) ^ (static_cast<unsigned long>(getpid()) << 8);
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>((seed >> (3 * i)) + attempt);
  }
  std::string name = ".tmp";
  for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

// A temporary file in folder: unnamed (O_TMPFILE), so that a process killed
// while writing leaves nothing behind, or, on a file system that has no
// unnamed files, under a new name (then in name). -1 and errno.
int CreateTemporary(int folder, mode_t mode, std::string& name) {
  name.clear();
  const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(attempt);
    const int named = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (named >= 0 || errno != EEXIST) return named;
  }
  name.clear();
  return -1;
}

// Gives an unnamed temporary file a name in folder, to be renamed over the
// target. false and errno.
bool NameTemporary(int fd, int folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(attempt);
    int linked = linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);  // no /proc
    if (linked == 0) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// The old file's owner, group and mode on the new one, as far as the
// process may set them. A set-user or set-group bit is dropped with the
// owner or group it belonged to.
void KeepOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  mode_t mode = old.st_mode & 07777;
  struct stat now {};
  if (fstat(fd, &now) == 0) {
    if (now.st_uid != old.st_uid) mode &= ~S_ISUID;
    if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
  }
  (void)fchmod(fd, mode);
}

// A Unix socket is not opened but connected to.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// write() with SIGPIPE held back: a reader that has gone gives EPIPE. A
// SIGPIPE this raised (a pipe raises it also for a write that got part of
// its bytes through) is taken back; one that was pending before stays.
ssize_t WriteWithoutSigpipe(int fd, const void* data, size_t size) {
  sigset_t pipeSignal, old, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  sigpending(&pending);
  if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return n;
}

}  // namespace

// The steps of Open, one kind of target each.
class OutputFileOpener {
 public:
  explicit OutputFileOpener(uint64_t sizeHint) : sizeHint_(sizeHint) {}

  // Undoes what was done so far (a dangling link's target created, a
  // folder opened) and keeps the reason.
  OutputFile Failed(int error) {
    file_.Abort();
    file_.kind_ = OutputFile::Kind::kNone;
    file_.error_ = error;
    return std::move(file_);
  }

  OutputFile Duplicate(int descriptor) {
    const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return Failed(errno);
    return Direct(fd);
  }

  OutputFile Direct(int fd) {
    file_.kind_ = OutputFile::Kind::kDirect;
    file_.fd_ = fd;
    file_.guardPipe_ = true;
    return std::move(file_);
  }

  OutputFile Device(const std::string& path, const struct stat& st) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO && S_ISSOCK(st.st_mode)) fd = ConnectSocket(path);
    if (fd < 0) return Failed(errno);
    return Direct(fd);
  }

  // A regular file that exists, under its real name.
  OutputFile Existing(const std::string& real, const struct stat& st) {
    if (faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) return Failed(errno);
    file_.replacesData_ = st.st_size > 0;
    if (st.st_nlink > 1) return InPlace(real, st);
    if (!OpenFolder(real)) return Failed(errno);
    const int fd = CreateTemporary(file_.folder_, 0600, file_.temporary_);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) return InPlace(real, st);
      return Failed(errno);
    }
    file_.fd_ = fd;
    KeepOwnerAndMode(fd, st);
    file_.kind_ = OutputFile::Kind::kReplace;
    return std::move(file_);
  }

  OutputFile New(const std::string& path) {
    if (path.ends_with('/')) return Failed(ENOENT);  // a folder that is not there
    if (!OpenFolder(path)) return Failed(errno);
    const int fd = CreateTemporary(file_.folder_, 0666, file_.temporary_);
    if (fd < 0) return Failed(errno);
    file_.fd_ = fd;
    file_.kind_ = OutputFile::Kind::kReplace;
    return std::move(file_);
  }

  // A link to nothing: the system creates its target (following the link
  // as it would for any program, with its protections), which the new file
  // then replaces.
  OutputFile ThroughDanglingLink(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(errno);
    struct stat st {};
    fstat(fd, &st);
    close(fd);
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return Failed(errno);
    file_.created_ = real;
    std::free(real);
    file_.createdDevice_ = st.st_dev;
    file_.createdInode_ = st.st_ino;
    return New(file_.created_);
  }

 private:
  // Opens the folder of path (for reading when it may be, so it can be
  // flushed) and keeps path's last part as the final name.
  bool OpenFolder(const std::string& path) {
    const auto [folder, base] = SplitName(path);
    file_.final_ = base;
    file_.folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    file_.folderSyncable_ = file_.folder_ >= 0;
    if (file_.folder_ < 0 && errno == EACCES) file_.folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return file_.folder_ >= 0;
  }

  OutputFile InPlace(const std::string& real, const struct stat& st) {
    if (file_.folder_ >= 0) close(file_.folder_);
    file_.folder_ = -1;
    file_.final_.clear();
    const int fd = open(real.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failed(errno);
    file_.fd_ = fd;
    file_.kind_ = OutputFile::Kind::kInPlace;
    file_.oldSize_ = st.st_size;
    if (sizeHint_ > static_cast<uint64_t>(st.st_size)) {
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && sizeHint_ > limit.rlim_cur)
        return Failed(EFBIG);
      if (sizeHint_ <= static_cast<uint64_t>(LLONG_MAX) &&
          fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(sizeHint_)) != 0 && errno != EOPNOTSUPP &&
          errno != ENOSYS)
        return Failed(errno);
    }
    return std::move(file_);
  }

  uint64_t sizeHint_;
  OutputFile file_;
};

OutputFile OutputFile::Open(const std::string& path, uint64_t sizeHint) {
  OutputFileOpener opener(sizeHint);
  if (path.empty()) return opener.Failed(ENOENT);
  if (const int descriptor = DescriptorNamed(path); descriptor >= 0) return opener.Duplicate(descriptor);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return opener.Failed(EISDIR);
    if (!S_ISREG(st.st_mode)) return opener.Device(path, st);
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return opener.Failed(errno);
    const std::string name = real;
    std::free(real);
    return opener.Existing(name, st);
  }
  if (errno != ENOENT) return opener.Failed(errno);
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return opener.ThroughDanglingLink(path);
  return opener.New(path);
}

OutputFile OutputFile::StandardOutput() { return OutputFileOpener(0).Duplicate(STDOUT_FILENO); }

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this == &other) return *this;
  Abort();
  kind_ = std::exchange(other.kind_, Kind::kNone);
  fd_ = std::exchange(other.fd_, -1);
  error_ = std::exchange(other.error_, 0);
  folder_ = std::exchange(other.folder_, -1);
  folderSyncable_ = other.folderSyncable_;
  temporary_ = std::move(other.temporary_);
  final_ = std::move(other.final_);
  replacesData_ = other.replacesData_;
  oldSize_ = other.oldSize_;
  created_ = std::move(other.created_);
  createdDevice_ = other.createdDevice_;
  createdInode_ = other.createdInode_;
  guardPipe_ = other.guardPipe_;
  other.temporary_.clear();
  other.created_.clear();
  return *this;
}

OutputFile::~OutputFile() { Abort(); }

bool OutputFile::Seekable() const { return fd_ >= 0 && lseek(fd_, 0, SEEK_CUR) >= 0; }

bool OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  return false;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (fd_ < 0) return Fail(EBADF);
  if (error_ != 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = guardPipe_ ? WriteWithoutSigpipe(fd_, bytes, size) : write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(EIO);
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  if (error_ != 0) {
    Abort();
    return false;
  }
  bool ok = true;
  if (kind_ == Kind::kInPlace) {
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    ok = (end >= 0 && ftruncate(fd_, end) == 0) || Fail(errno);
  }
  if (ok && replacesData_) ok = fsync(fd_) == 0 || Fail(errno);
  if (ok && kind_ == Kind::kReplace && temporary_.empty())
    ok = NameTemporary(fd_, folder_, temporary_) || Fail(errno);
  const int fd = std::exchange(fd_, -1);
  ok = (close(fd) == 0 || Fail(errno)) && ok;
  if (ok && kind_ == Kind::kReplace) {
    ok = renameat(folder_, temporary_.c_str(), folder_, final_.c_str()) == 0 || Fail(errno);
    if (ok) {
      temporary_.clear();
      created_.clear();
      // The rename is done: a folder that cannot be flushed is reported,
      // though the new file is in place.
      if (replacesData_ && folderSyncable_) ok = fsync(folder_) == 0 || Fail(errno);
    }
  }
  Abort();  // whatever is left: the temporary file after a failure, the folder
  return ok;
}

void OutputFile::Abort() {
  // In place with nothing written yet: the file is as it was; cutting it at
  // its old length gives back space reserved beyond its end.
  if (kind_ == Kind::kInPlace && fd_ >= 0 && lseek(fd_, 0, SEEK_CUR) == 0) (void)ftruncate(fd_, oldSize_);
  Close();
  if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  if (!created_.empty()) {
    struct stat st {};
    if (lstat(created_.c_str(), &st) == 0 && st.st_dev == createdDevice_ && st.st_ino == createdInode_ &&
        st.st_size == 0)
      unlink(created_.c_str());
    created_.clear();
  }
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

void OutputFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace platform
