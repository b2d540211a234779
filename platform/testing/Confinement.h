#pragma once
// For tests: a process started under the conditions a test sets up on
// purpose: a file-size limit, another user, and system calls that fail as a
// file system without unnamed temporary files or space reservation, or a
// failing disk, would make them fail (a seccomp filter, installed in the
// child just before it runs the program or the test's own code: nothing is
// preloaded, the program runs as it is).
//
// And a private world: a child process with a mount namespace of its own,
// where a small tmpfs can stand for a full disk, or a FUSE mount for such
// a file system, and vanishes with the child, whatever happens.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace confinement {

enum class Failing {
  kNothing,
  kUnnamedFiles,  // open(O_TMPFILE) refused with EOPNOTSUPP, as on FUSE
  kWrites,        // writes of 4 KiB or more, flushes and copies to descriptor 3 up fail with EIO
  kReservation,   // fallocate refused with EOPNOTSUPP, as on FUSE or NFS 3
};

// Makes the calling process fail as `failing` says, for good; false when
// the system has no seccomp.
bool InstallFailures(Failing failing);

// Whether InstallFailures works here (tried in a child process).
bool CanFail();

struct Conditions {
  Failing failing = Failing::kNothing;
  long long fileSizeLimit = -1;  // bytes; -1: none
  bool asNobody = false;         // uid and gid 65534 (only as root)
  std::vector<std::string> environment;  // NAME=VALUE added to the test's own
};

struct Started {
  pid_t pid = -1;
  int errorOutput = -1;  // the read end of its standard error
};

// Starts program with args under the conditions; standard output goes to
// /dev/null. pid -1 when it could not be started.
Started Start(const std::string& program, const std::vector<std::string>& args, const Conditions& conditions);

// Everything left on the descriptor, which is closed.
std::string ReadAll(int fd);

// Bytes the process has written so far (/proc/PID/io), -1 once it is gone.
long long BytesWritten(pid_t pid);

// The size of the largest regular file the process holds open, named or
// unnamed (through /proc/PID/fd), -1 once it is gone.
long long LargestOpenFile(pid_t pid);

// How far the process has got with its writing: BytesWritten, or on a
// kernel that counts no process's I/O, LargestOpenFile.
long long Written(pid_t pid);

// Runs body in a child with a private mount namespace, after mount (which
// mounts what the world needs, or returns why it cannot, and then the test
// is skipped: skipped says why). Returns what body returns ("" when all was
// well). What was mounted on folder goes with the child.
std::string InPrivateWorld(const std::string& folder, const std::function<std::string()>& mount,
                           const std::function<std::string()>& body, std::string& skipped);

// For InPrivateWorld's mount: a tmpfs of `size` ("1m") on folder; or a new
// ext2 file system of `bytes` in the file `image`, mounted on folder through
// FUSE (fuse2fs: a file system without unnamed temporary files, as FUSE
// ones are). "" or why it cannot be had here.
std::string MountTmpfs(const std::string& folder, const std::string& size);
std::string MountFuseExt2(const std::string& image, const std::string& folder, long long bytes);

}  // namespace confinement
