#include "PulseServer.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>

#include "Process.h"

namespace alsa_test {
namespace {

std::string g_folder;                   // the private folder, set by PrepareSoundEnvironment
std::unique_ptr<PulseServer> g_server;  // started on first use

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// A socket file that refuses connections: bound, never listened on.
void MakeRefusingSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot make " + path);
  }
  close(fd);
}

std::string Pactl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = Run(argv);
  if (result.exitCode != 0) throw std::runtime_error("pactl failed: " + args[0]);
  return result.output;
}

}  // namespace

void PrepareSoundEnvironment() {
  char pattern[] = "/tmp/orvanta-alsa-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  g_folder = pattern;
  MakeRefusingSocket(g_folder + "/refused.sock");
  // Read after ALSA's own configuration, so these definitions win.
  WriteFile(g_folder + "/alsa.conf",
            "pcm.!default { type pulse }\n"
            "ctl.!default { type pulse }\n"
            "pcm." + std::string(kRefusedDevice) + " { type pulse server \"unix:" + g_folder + "/refused.sock\" }\n"
            "ctl." + std::string(kRefusedDevice) + " { type pulse server \"unix:" + g_folder + "/refused.sock\" }\n");
  // Set once, before any thread or ALSA call exists.
  setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + g_folder + "/alsa.conf").c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + g_folder + "/pa.sock").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", g_folder.c_str(), 1);
}

void StopSoundEnvironment() {
  if (g_folder.empty()) return;
  if (g_server != nullptr) Run({ORVANTA_PULSE_SERVER_SCRIPT, "stop", g_folder});
  g_server.reset();
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
}

std::string RawVolume(uint32_t half) { return std::to_string((uint64_t{half} * 65536 + 32767) / 65535); }

PulseServer::PulseServer(std::string folder) : folder_(std::move(folder)) {}

PulseServer& PulseServer::Get() {
  if (g_server == nullptr) {
    std::vector<std::string> argv{ORVANTA_PULSE_SERVER_SCRIPT, "start", g_folder,
                                  "--owner=" + std::to_string(getpid())};
    for (const Sink& sink : {kStereo44k, kMono44k, kStereo96k, kMono96k}) {
      argv.push_back(std::string(sink.name) + ":" + std::to_string(sink.rate) + ":" +
                     std::to_string(sink.channels));
    }
    if (Run(argv).exitCode != 0) throw std::runtime_error("the private PulseAudio server did not start");
    g_server.reset(new PulseServer(g_folder));
  }
  return *g_server;
}

void PulseServer::Kill() {
  if (g_server == nullptr) return;
  std::ifstream pidFile(g_folder + "/pid");
  pid_t pid = 0;
  if (!(pidFile >> pid) || pid <= 0) throw std::runtime_error("the server's pid is unknown");
  kill(pid, SIGKILL);
  // Gone once /proc has no such process, or only its zombie (the server is
  // not our child, so its parent reaps it).
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state) || state == "Z") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::filesystem::remove(g_folder + "/pa.sock");
  std::filesystem::remove(g_folder + "/pid");
  g_server.reset();
}

void PulseServer::UseSink(const Sink& sink) {
  Pactl({"set-default-sink", sink.name});
  Pactl({"set-sink-volume", sink.name, "65536"});
}

std::string PulseServer::SinkVolume(const Sink& sink) {
  // "Volume: front-left: 49153 /  75% / -7.50 dB,   front-right: ..."
  const std::string text = Pactl({"get-sink-volume", sink.name});
  static const std::regex channel(R"(([a-z-]+): (\d+) /)");
  std::string out;
  for (std::sregex_iterator it(text.begin(), text.end(), channel), end; it != end; ++it) {
    if (!out.empty()) out += ' ';
    out += (*it)[1].str() + "=" + (*it)[2].str();
  }
  return out;
}

}  // namespace alsa_test
