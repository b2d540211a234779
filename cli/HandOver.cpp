// tonegen's hand-over to its companion (see Sound.h).
#include "cli/Sound.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The folder of the running program, with its final slash; empty if unknown.
// Taken from the kernel, never from PATH or argv[0], so that play runs the
// companion installed with this very program.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path) return {};
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

int HandOver(const char* name, char* const* argv) {
  constexpr int kExitFailure = 1;
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    std::fputs("tonegen: cannot find the folder this program runs from\n", stderr);
    return kExitFailure;
  }
  const std::string program = folder + name;
  std::vector<char*> words{const_cast<char*>(program.c_str())};
  for (char* const* word = argv + 1; *word != nullptr; ++word) words.push_back(*word);
  words.push_back(nullptr);
  execv(program.c_str(), words.data());
  std::fprintf(stderr, "tonegen: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return kExitFailure;
}
