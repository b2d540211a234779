#pragma once
// For tests: a process started under the conditions a test sets up on
// purpose: a file-size limit, another user, and system calls that fail as a
// file system without unnamed temporary files or space reservation, or a
// failing disk, would make them fail (a seccomp filter, installed in the
// child just before it runs the program or the test's own code: nothing is
// preloaded, the program runs as it is).
//
// And a private world: a child process with a mount namespace of its own,
// where a small tmpfs can stand for a full disk and vanishes with the
// child, whatever happens.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace confinement {

enum class Failing {
  kNothing,
  kUnnamedFiles,  // open(O_TMPFILE) refused with EOPNOTSUPP, as on FUSE
  kWrites,        // every write, flush and copy to a file (descriptor 3 up) fails with EIO
  kReservation,   // fallocate refused with EOPNOTSUPP, as on FUSE or NFS 3
};

// Makes the calling process fail as `failing` says, for good; false when
// the system has no seccomp.
bool InstallFailures(Failing failing);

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

// Runs body in a child with a private mount namespace (and, when tmpfsSize
// is not empty, a tmpfs of that size on folder). Returns what body returns
// ("" when all was well), or sets skipped to why the world could not be
// made (not root, no namespaces).
std::string InPrivateWorld(const std::string& folder, const std::string& tmpfsSize,
                           const std::function<std::string()>& body, std::string& skipped);

}  // namespace confinement
