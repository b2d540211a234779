#include "platform/testing/Confinement.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

extern char** environ;

namespace confinement {

namespace {

constexpr int kCannotStart = 127;
constexpr int kNoWorld = 77;
constexpr uint32_t kUnnamedFileFlag = 020000000;  // __O_TMPFILE, without O_DIRECTORY
constexpr uint32_t kDataBytes = 4096;

// What a rule asks of one argument of the call (its low 32 bits).
struct Condition {
  int arg;
  enum { kAnyBit, kAtLeast } test;
  uint32_t value;
};

// A seccomp filter, built a statement at a time: each rule fails one system
// call when all its conditions hold (one rule a call).
class Filter {
 public:
  Filter() {
    Load(offsetof(seccomp_data, arch));
    program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  }
  void Fail(long nr, std::initializer_list<Condition> conditions, int error) {
    Load(offsetof(seccomp_data, nr));
    const size_t skip = program_.size();
    program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, 0));  // patched below
    for (const Condition& c : conditions) {
      Load(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(c.arg));
      const uint16_t jump = c.test == Condition::kAnyBit ? BPF_JSET : BPF_JGE;
      program_.push_back(BPF_JUMP(BPF_JMP | jump | BPF_K, c.value, 1, 0));
      program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error)));
    program_[skip].jf = static_cast<uint8_t>(program_.size() - skip - 1);
  }
  bool Install() {
    program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog fprog{static_cast<unsigned short>(program_.size()), program_.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) == 0;
  }

 private:
  void Load(size_t offset) {
    program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(offset)));
  }
  std::vector<sock_filter> program_;
};

}  // namespace

bool InstallFailures(Failing failing) {
  Filter filter;
  if (failing == Failing::kUnnamedFiles) {
    filter.Fail(SYS_openat, {{2, Condition::kAnyBit, kUnnamedFileFlag}}, EOPNOTSUPP);
    filter.Fail(SYS_open, {{1, Condition::kAnyBit, kUnnamedFileFlag}}, EOPNOTSUPP);
    filter.Fail(SYS_openat2, {}, ENOSYS);  // its flags are out of reach: not there at all
  } else if (failing == Failing::kWrites) {
    // Writes of data, not the sanitizers' own probes (a few bytes to a pipe).
    constexpr Condition kFile{0, Condition::kAtLeast, 3}, kData{2, Condition::kAtLeast, kDataBytes};
    for (const long nr : {SYS_write, SYS_pwrite64}) filter.Fail(nr, {kFile, kData}, EIO);
    for (const long nr : {SYS_writev, SYS_pwritev, SYS_pwritev2, SYS_fsync, SYS_fdatasync, SYS_sendfile})
      filter.Fail(nr, {kFile}, EIO);
    filter.Fail(SYS_copy_file_range, {{2, Condition::kAtLeast, 3}}, EIO);
  } else if (failing == Failing::kReservation) {
    filter.Fail(SYS_fallocate, {}, EOPNOTSUPP);
  }
  return filter.Install();
}

bool CanFail() {
  const pid_t child = fork();
  if (child == 0) _exit(InstallFailures(Failing::kReservation) ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Started Start(const std::string& program, const std::vector<std::string>& args, const Conditions& conditions) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = conditions.environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);  // the first of a name counts
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(ends[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (conditions.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(conditions.fileSizeLimit), static_cast<rlim_t>(conditions.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kCannotStart);
    }
    if (conditions.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(kCannotStart);
    if (conditions.failing != Failing::kNothing && !InstallFailures(conditions.failing)) _exit(kCannotStart);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(kCannotStart);
  }
  close(ends[1]);
  return {pid, ends[0]};
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

long long BytesWritten(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "wchar:") return value;
  return -1;
}

long long LargestOpenFile(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (fds == nullptr) return -1;
  long long largest = 0;
  while (const dirent* entry = readdir(fds)) {
    struct stat file {};  // the open file itself, whatever its name now
    if (stat((folder + "/" + entry->d_name).c_str(), &file) == 0 && S_ISREG(file.st_mode))
      largest = std::max<long long>(largest, file.st_size);
  }
  closedir(fds);
  return largest;
}

long long Written(pid_t pid) {
  static const bool counted = access("/proc/self/io", R_OK) == 0;
  return counted ? BytesWritten(pid) : LargestOpenFile(pid);
}

std::string InPrivateWorld(const std::string& folder, const std::function<std::string()>& mount,
                           const std::function<std::string()>& body, std::string& skipped) {
  skipped.clear();
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(ends[0]);
    std::string report;
    int status = 0;
    if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report = std::string("needs a private mount namespace (root with CAP_SYS_ADMIN): ") + std::strerror(errno);
      status = kNoWorld;
    } else if (report = mount(); !report.empty()) {
      status = kNoWorld;
    } else {
      report = body();
      umount2(folder.c_str(), MNT_DETACH);  // a FUSE server ends with its mount
    }
    (void)!write(ends[1], report.data(), report.size());
    _exit(status);
  }
  close(ends[1]);
  const std::string report = ReadAll(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the world's process died: " + report;
  if (WEXITSTATUS(status) == kNoWorld) {
    skipped = report;
    return {};
  }
  return report;
}

std::string MountTmpfs(const std::string& folder, const std::string& size) {
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0) return {};
  return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

std::string MountFuseExt2(const std::string& image, const std::string& folder, long long bytes) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) return std::string("no usable /dev/fuse: ") + std::strerror(errno);
  const auto found = [](const char* name) -> std::string {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
      if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    return {};
  };
  const std::string mke2fs = found("mke2fs"), fuse2fs = found("fuse2fs");
  if (mke2fs.empty() || fuse2fs.empty()) return "needs mke2fs and fuse2fs (packages e2fsprogs, fuse2fs)";
  if (truncate(image.c_str(), bytes) != 0) {
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, bytes) != 0) return std::string("no image file: ") + std::strerror(errno);
    close(fd);
  }
  const auto run = [](const std::vector<std::string>& words) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(kCannotStart);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  if (!run({mke2fs, "-q", "-F", "-t", "ext2", image})) return "mke2fs failed";
  if (!run({fuse2fs, image, folder})) return "fuse2fs could not mount (FUSE not allowed here?)";
  chmod(folder.c_str(), 0755);
  return {};
}

}  // namespace confinement
