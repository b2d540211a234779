/*
 * Starts helper programs with posix_spawnp and reaps them. Run, Spawn and SpawnPiped each prepare
 * file actions that set up the child's standard streams, then pass them to SpawnWith, which
 * launches the program and destroys the actions. A pid from Spawn or SpawnPiped is the caller's to
 * hand to Wait or Terminate, once: after that the system may give the number to another process.
 */
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace alsa_test {
namespace {

// The pointers lead into the strings of `argv`, which must outlive the result unchanged; the null
// at the end closes the list for exec.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

pid_t SpawnWith(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
                const std::vector<std::string>& extraEnv = {}) {
  pid_t pid = -1;
  std::vector<char*> args = Argv(argv);
  // The extra entries first: the first of two with one name is the one read.
  std::vector<char*> env;
  for (const std::string& e : extraEnv) env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  const int err = posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data());
  // Destroyed before the error check, so a failed start frees the actions too; callers must not
  // destroy them again.
  posix_spawn_file_actions_destroy(actions);
  if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

}  // namespace

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit code 3 gives 3; a child ended by a signal gives -1, as after a Terminate whose SIGTERM it
  // does not catch.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  int pipeFds[2];
  // Both ends close at exec, but the copy dup2 makes as standard output lacks the flag and stays
  // open in the child.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const pid_t pid = SpawnWith(argv, &actions, extraEnv);
  // Our writing end must go first: read reports the end only when no writer is left.
  close(pipeFds[1]);
  ProcessResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  // Reaped after the reading: a child blocked on a full pipe would never end if waited for first.
  result.exitCode = Wait(pid);
  return result;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outputPath, const std::string& errorPath,
            const std::vector<std::string>& extraEnv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return SpawnWith(argv, &actions, extraEnv);
}

pid_t SpawnPiped(const std::vector<std::string>& argv, int* outputFd, const std::string& errorPath,
                 const std::vector<std::string>& extraEnv) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = SpawnWith(argv, &actions, extraEnv);
  // Left open here, this end would keep the reader of `outputFd` from ever seeing the end.
  close(pipeFds[1]);
  *outputFd = pipeFds[0];
  return pid;
}

int Terminate(pid_t pid) {
  kill(pid, SIGTERM);
  return Wait(pid);
}

}  // namespace alsa_test
