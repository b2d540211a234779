#include "platform/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/HeldSignals.h"
#include "platform/TemporaryFile.h"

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

// Where a dangling symbolic link leads: the name, at the end of the chain
// of links, that nothing has yet. The system followed the same chain a
// moment before (with its protections) and found nothing at its end.
bool DanglingLinkEnd(std::string path, std::string& end) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      end = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {  // made meanwhile: replaced as a new file would be
      end = path;
      return true;
    }
    std::vector<char> target(static_cast<size_t>(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return false;
    const std::string next(target.data(), static_cast<size_t>(n));
    path = next.starts_with('/') ? next : SplitName(path).first + "/" + next;
  }
  errno = ELOOP;
  return false;
}

bool BeyondSizeLimit(uint64_t size) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur;
}

// The old file's owner, group and permission bits on the new one, as far as
// the process may set them; never a set-user, set-group or sticky bit,
// which belonged to the old content.
void KeepOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)fchmod(fd, old.st_mode & 0777);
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

// write() with SIGPIPE and SIGXFSZ held back and taken back: a reader gone
// gives EPIPE, a file-size limit EFBIG.
// at < 0: at the descriptor's offset (write), else at that offset (pwrite).
ssize_t WriteHeld(int fd, const void* data, size_t size, off_t at = -1) {
  ssize_t n = 0;
  int error = 0;
  {
    const HeldSignals held(HeldSignals::Of({SIGPIPE, SIGXFSZ}), {SIGPIPE, SIGXFSZ});
    n = at < 0 ? write(fd, data, size) : pwrite(fd, data, size, at);
    error = errno;
  }
  errno = error;
  return n;
}

// Copies bytes [begin, end) of the file `from` to the same place in `to`.
// false and errno.
bool CopyRange(int from, int to, off_t begin, off_t end) {
  off_t in = begin, out = begin;
  while (in < end) {
    const ssize_t n = copy_file_range(from, &in, to, &out, static_cast<size_t>(end - in), 0);
    if (n > 0) continue;
    if (n == 0) {
      errno = EIO;  // the temporary file is shorter than what was written to it
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;  // no copy between these two files: by hand
  }
  std::vector<char> buffer(1 << 20);
  while (in < end) {
    const ssize_t got = pread(from, buffer.data(), static_cast<size_t>(std::min<off_t>(end - in, 1 << 20)), in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), in + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;
        return false;
      }
      done += put;
    }
    in += got;
  }
  return true;
}

// The temporary folder for a file whose own folder takes none.
std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

}  // namespace

// The steps of Open, one kind of target each.
class OutputFileOpener {
 public:
  explicit OutputFileOpener(uint64_t sizeHint) : sizeHint_(sizeHint) {}

  // Undoes what was done so far and keeps the reason.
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
    if (BeyondSizeLimit(sizeHint_)) return Failed(EFBIG);
    file_.replacesData_ = st.st_size > 0;
    file_.existed_ = true;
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
    if (BeyondSizeLimit(sizeHint_)) return Failed(EFBIG);
    if (!OpenFolder(path)) return Failed(errno);
    const int fd = CreateTemporary(file_.folder_, 0666, file_.temporary_);
    if (fd < 0) return Failed(errno);
    file_.fd_ = fd;
    file_.kind_ = OutputFile::Kind::kReplace;
    return std::move(file_);
  }

  // A link to nothing: the new file is made where it leads, at Commit.
  OutputFile ThroughDanglingLink(const std::string& path) {
    std::string end;
    if (!DanglingLinkEnd(path, end)) return Failed(errno);
    return New(end);
  }

 private:
  // Opens the folder of path (for reading when it may be, so it can be
  // flushed) and keeps path's last part as the final name.
  bool OpenFolder(const std::string& path) {
    const auto [folder, base] = SplitName(path);
    file_.final_ = base;
    return OpenFolderNamed(folder);
  }

  bool OpenFolderNamed(const std::string& folder) {
    file_.folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    file_.folderSyncable_ = file_.folder_ >= 0;
    if (file_.folder_ < 0 && errno == EACCES) file_.folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return file_.folder_ >= 0;
  }

  // The old file stays open for Commit's copy; the new content goes to a
  // temporary file beside it or, where its folder takes none, in the
  // temporary folder.
  OutputFile InPlace(const std::string& real, const struct stat& st) {
    file_.target_ = open(real.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file_.target_ < 0) return Failed(errno);
    file_.oldSize_ = st.st_size;
    file_.final_.clear();
    int fd = -1;
    if (file_.folder_ >= 0 || OpenFolder(real)) fd = CreateTemporary(file_.folder_, 0600, file_.temporary_);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
      if (file_.folder_ >= 0) close(file_.folder_);
      file_.folder_ = -1;
      if (OpenFolderNamed(TemporaryFolder())) fd = CreateTemporary(file_.folder_, 0600, file_.temporary_);
    }
    if (fd < 0) return Failed(errno);
    file_.fd_ = fd;
    file_.folderSyncable_ = false;  // the temporary file's folder: nothing there to keep
    file_.kind_ = OutputFile::Kind::kInPlace;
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
  temporary_ = std::exchange(other.temporary_, {});
  final_ = std::move(other.final_);
  replacesData_ = other.replacesData_;
  existed_ = other.existed_;
  target_ = std::exchange(other.target_, -1);
  oldSize_ = other.oldSize_;
  guardPipe_ = other.guardPipe_;
  return *this;
}

OutputFile::~OutputFile() { Abort(); }

bool OutputFile::Seekable() const { return fd_ >= 0 && lseek(fd_, 0, SEEK_CUR) >= 0; }

bool OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  return false;
}

bool OutputFile::Write(const void* data, size_t size) { return WriteFrom(-1, data, size); }

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return Fail(EFBIG);
  return WriteFrom(static_cast<off_t>(offset), data, size);
}

bool OutputFile::WriteFrom(off_t at, const void* data, size_t size) {
  if (fd_ < 0) return Fail(EBADF);
  if (error_ != 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = WriteHeld(fd_, bytes, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(EIO);
    bytes += n;
    size -= static_cast<size_t>(n);
    if (at >= 0) at += n;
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
  if (kind_ == Kind::kReplace) ok = CommitReplace();
  if (kind_ == Kind::kInPlace) ok = CommitInPlace();
  if (fd_ >= 0) {
    ok = (close(std::exchange(fd_, -1)) == 0 || Fail(errno)) && ok;
  }
  Abort();  // whatever is left: the temporary file after a failure, the folders
  return ok;
}

// The temporary file, flushed when it replaces data, takes the name: linked
// to it when nothing was there, else named and renamed over the old file.
bool OutputFile::CommitReplace() {
  if (replacesData_ && fsync(fd_) != 0) return Fail(errno);
  // A stop between the naming and the rename would leave the name behind.
  const HeldSignals held(HeldSignals::All(), {SIGPIPE, SIGXFSZ});
  if (temporary_.empty() && !existed_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), folder_, final_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(fd_, "", folder_, final_.c_str(), AT_EMPTY_PATH) == 0))
      return true;
    if (errno != EEXIST) return Fail(errno);
    // made meanwhile by someone else: replaced, as it would have been
  }
  if (temporary_.empty() && !NameTemporary(fd_, folder_, temporary_)) return Fail(errno);
  if (close(std::exchange(fd_, -1)) != 0) return Fail(errno);
  if (renameat(folder_, temporary_.c_str(), folder_, final_.c_str()) != 0) return Fail(errno);
  temporary_.clear();
  // The rename is done: a folder that cannot be flushed is reported, though
  // the new file is in place.
  if (replacesData_ && folderSyncable_ && fsync(folder_) != 0) return Fail(errno);
  return true;
}

// The whole new content is in the temporary file: made sure to fit, then
// copied over the old file's bytes.
bool OutputFile::CommitInPlace() {
  const off_t end = lseek(fd_, 0, SEEK_CUR);
  if (end < 0) return Fail(errno);
  if (BeyondSizeLimit(static_cast<uint64_t>(end))) return Fail(EFBIG);
  const HeldSignals held(HeldSignals::All(), {SIGPIPE, SIGXFSZ});
  // The room first. Where the file system reserves none, the part beyond the
  // old end is written first: the old bytes are still all there if it fails.
  off_t copied = end;
  if (end > oldSize_ && fallocate(target_, FALLOC_FL_KEEP_SIZE, 0, end) != 0) {
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
      const int error = errno;
      (void)ftruncate(target_, oldSize_);  // gives back what was reserved
      return Fail(error);
    }
    if (!CopyRange(fd_, target_, oldSize_, end)) {
      const int error = errno;
      (void)ftruncate(target_, oldSize_);
      return Fail(error);
    }
    copied = oldSize_;
  }
  if (!CopyRange(fd_, target_, 0, copied)) return Fail(errno);
  if (ftruncate(target_, end) != 0) return Fail(errno);
  struct stat st {};
  if (fstat(target_, &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0)
    (void)fchmod(target_, st.st_mode & 0777);  // new content: its old privileges go
  if (replacesData_ && fsync(target_) != 0) return Fail(errno);
  if (close(std::exchange(target_, -1)) != 0) return Fail(errno);
  return true;
}

void OutputFile::Abort() {
  // The name goes while the file is still open: a FUSE file system then
  // hides it until the close and removes it then. Removed after the close,
  // it can race the close's release there and be kept hidden for good.
  if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  Close();
  if (target_ >= 0) close(target_);
  target_ = -1;
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

void OutputFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace platform
