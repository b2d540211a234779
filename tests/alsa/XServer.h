#pragma once
// An X server of a test's own (Xvfb), on the first free display from :150
// that it wins, for the window program; stopped when the object goes.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Process.h"

namespace alsa_test {

class XServer {
 public:
  XServer() {
    for (int n = 150; n < 200; ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      const pid_t pid = Spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                              "/dev/null", "/dev/null");
      bool ended = false;
      if (OwnsDisplay(pid, lock, socket, ended)) {
        pid_ = pid;
        display_ = ":" + std::to_string(n);
        return;
      }
      // Another test's server took the number first (two tests that start
      // together see the same free one): ours has ended, or is ended here.
      if (!ended) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
  }
  ~XServer() {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Display() const { return display_; }

 private:
  // The display is this server's once its lock file names its process and
  // its socket is there; a server that finds the display taken ends at once.
  static bool OwnsDisplay(pid_t pid, const std::string& lock, const std::string& socket, bool& ended) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return !(ended = true);
      std::ifstream in(lock);
      long owner = 0;
      if (in >> owner && owner == pid && std::filesystem::exists(socket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string display_;
  pid_t pid_ = -1;
};


}  // namespace alsa_test
