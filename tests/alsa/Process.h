#pragma once
// Running helper programs (the server script, pactl, parec) without a shell:
// arguments go to the program as they are.
#include <sys/types.h>

#include <string>
#include <vector>

namespace alsa_test {

struct ProcessResult {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // its standard output
};

// Runs the program to its end, collecting its standard output; its standard
// error goes to ours. `extraEnv` ("NAME=value") comes before our environment.
ProcessResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Starts the program with its standard output written to `outputPath` and
// its standard error to `errorPath`, with our environment and `extraEnv`
// ("NAME=value" entries, which win over ours).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outputPath, const std::string& errorPath,
            const std::vector<std::string>& extraEnv = {});

// Waits for the process to end; returns its exit code.
int Wait(pid_t pid);

// Starts the program with its standard output going to a pipe whose reading
// end is returned in `outputFd` (the caller closes it).
pid_t SpawnPiped(const std::vector<std::string>& argv, int* outputFd, const std::string& errorPath,
                 const std::vector<std::string>& extraEnv = {});

// Sends SIGTERM and waits for the process to end; returns its exit code.
int Terminate(pid_t pid);

}  // namespace alsa_test
