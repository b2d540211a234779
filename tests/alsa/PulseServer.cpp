#include "PulseServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>

#include "Process.h"

namespace alsa_test {
namespace {

// Where install-deps puts PipeWire's ALSA plugin for the tests.
constexpr const char* kPipeWirePlugins = "/usr/local/lib/orvanta-test/pipewire-alsa";

// Empty before PrepareSoundEnvironment and again after StopSoundEnvironment.
std::string g_folder;                   // the private folder, set by PrepareSoundEnvironment
// Null while no shared server is in use. Resetting it only drops the object; the process is ended
// by the script.
std::unique_ptr<PulseServer> g_server;  // started on first use

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A socket file that refuses connections: bound, never listened on.
void MakeRefusingSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds, so the zeroed address keeps its closing
  // null.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot make " + path);
  }
  close(fd);
}

// The given address goes ahead of the PULSE_SERVER set by PrepareSoundEnvironment, so pactl
// reaches that server and not the shared one. `args` must not be empty: its first entry names the
// command in the error.
std::string Pactl(const std::string& address, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = Run(argv, {"PULSE_SERVER=" + address});
  if (result.exitCode != 0) throw std::runtime_error("pactl failed: " + args[0]);
  return result.output;
}

// Every OwnServer gets this same folder, so one must be gone before the next is made.
std::string OwnFolder() { return g_folder + "/own"; }

// The ALSA definition of the PCM that reaches a test's own server.
std::string OwnPcm(OwnServer::Kind kind) {
  // The socket paths here must agree with OwnServer::Address. A new Kind without a case would get
  // the PipeWire plugin's text below.
  switch (kind) {
    case OwnServer::Kind::kPulseAudio: return "{ type pulse server \"unix:" + OwnFolder() + "/pa.sock\" }";
    case OwnServer::Kind::kPipeWirePulse: return "{ type pulse server \"unix:" + OwnFolder() + "/pulse/native\" }";
    case OwnServer::Kind::kPipeWireAlsa: break;
  }
  return "{ type pipewire server \"" + OwnFolder() + "/pipewire-0\" playback_node \"-1\" capture_node \"-1\" }";
}

// A Kind missing from this list would get neither a PCM in alsa.conf nor a client configuration
// file.
constexpr OwnServer::Kind kKinds[] = {OwnServer::Kind::kPulseAudio, OwnServer::Kind::kPipeWirePulse,
                                      OwnServer::Kind::kPipeWireAlsa};

std::string KindDevice(OwnServer::Kind kind) { return std::string("orvanta_own_") + KindName(kind); }

}  // namespace

// The name becomes part of a PCM name and of a file name, as in "orvanta_own_pulseaudio" and
// "alsa-pulseaudio.conf", so it must suit both.
const char* KindName(OwnServer::Kind kind) {
  switch (kind) {
    case OwnServer::Kind::kPulseAudio: return "pulseaudio";
    case OwnServer::Kind::kPipeWirePulse: return "pipewire_pulse";
    case OwnServer::Kind::kPipeWireAlsa: break;
  }
  return "pipewire_alsa";
}

void PrepareSoundEnvironment() {
  // mkdtemp writes the real name over the X's, so this must be an array of our own and not a
  // pointer to a literal.
  char pattern[] = "/tmp/orvanta-alsa-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  g_folder = pattern;
  MakeRefusingSocket(g_folder + "/refused.sock");
  // PipeWire's ALSA plugin, by its full path: ALSA finds it nowhere else.
  const std::string pipewirePlugin = std::string("pcm_type.pipewire { lib \"") + kPipeWirePlugins +
                                     "/libasound_module_pcm_pipewire.so\" }\n";
  std::string own;
  for (const OwnServer::Kind kind : kKinds) {
    // The definitions can name sockets that do not exist yet: an own server starts only when a
    // test makes one.
    own += "pcm." + KindDevice(kind) + " " + OwnPcm(kind) + "\n";
    // For programs started by a test: the own server as their "default".
    WriteFile(g_folder + "/alsa-" + KindName(kind) + ".conf", pipewirePlugin + "pcm.!default " + OwnPcm(kind) + "\n");
  }
  // Read after ALSA's own configuration, so these definitions win.
  WriteFile(g_folder + "/alsa.conf",
            pipewirePlugin + "pcm.!default { type pulse }\nctl.!default { type pulse }\n" + own + "pcm." +
                kRefusedDevice + " { type pulse server \"unix:" + g_folder + "/refused.sock\" }\n");
  // Set once, before any thread or ALSA call exists.
  setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + g_folder + "/alsa.conf").c_str(), 1);
  // The same socket as PulseServer::Address gives; the two must change together.
  setenv("PULSE_SERVER", ("unix:" + g_folder + "/pa.sock").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", g_folder.c_str(), 1);
}

void StopSoundEnvironment() {
  // Nothing was prepared, or this has already run: a second call does nothing.
  if (g_folder.empty()) return;
  Run({ORVANTA_SOUND_SERVER_SCRIPT, "stop", g_folder});
  // Also covers an OwnServer whose constructor threw, since its destructor then never ran.
  Run({ORVANTA_SOUND_SERVER_SCRIPT, "stop", OwnFolder()});
  g_server.reset();
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
}

std::string RefusedServerAddress() { return "unix:" + g_folder + "/refused.sock"; }

std::string SinkVolumeAt(const std::string& address, const std::string& sink) {
  // "Volume: front-left: 49153 /  75% / -7.50 dB,   front-right: ..."
  const std::string text = Pactl(address, {"get-sink-volume", sink});
  // Takes the channel name and the raw value before the first slash: "front-left: 49153 /  75%"
  // becomes "front-left=49153". "Volume:" does not match, as no number follows it.
  static const std::regex channel(R"(([a-z-]+): (\d+) /)");
  std::string out;
  for (std::sregex_iterator it(text.begin(), text.end(), channel), end; it != end; ++it) {
    if (!out.empty()) out += ' ';
    out += (*it)[1].str() + "=" + (*it)[2].str();
  }
  return out;
}

PulseServer::PulseServer(std::string folder) : folder_(std::move(folder)) {}

PulseServer& PulseServer::Get() {
  if (g_server == nullptr) {
    std::vector<std::string> argv{ORVANTA_SOUND_SERVER_SCRIPT, "start", "pulseaudio", g_folder,
                                  "--owner=" + std::to_string(getpid())};
    // Each sink is passed as name:rate:channels, so kStereo44k becomes "s44:44100:2".
    for (const Sink& sink : {kStereo44k, kMono44k, kStereo96k, kMono96k}) {
      argv.push_back(std::string(sink.name) + ":" + std::to_string(sink.rate) + ":" +
                     std::to_string(sink.channels));
    }
    if (Run(argv).exitCode != 0) throw std::runtime_error("the private PulseAudio server did not start");
    // Set only after a successful start, so after a failure the next Get tries again. The
    // constructor is private, which rules out make_unique.
    g_server.reset(new PulseServer(g_folder));
  }
  return *g_server;
}

void PulseServer::Kill() {
  if (g_server == nullptr) return;
  Run({ORVANTA_SOUND_SERVER_SCRIPT, "kill", g_folder});
  Run({ORVANTA_SOUND_SERVER_SCRIPT, "stop", g_folder});  // waits until it is gone
  // With the pointer null, the next Get runs the script again.
  g_server.reset();
}

void PulseServer::UseSink(const Sink& sink) {
  Pactl(Address(), {"set-default-sink", sink.name});
  // The sinks last from test to test, so a volume set earlier would otherwise still hold.
  Pactl(Address(), {"set-sink-volume", sink.name, "65536"});
}

std::string PulseServer::SinkVolume(const Sink& sink) { return SinkVolumeAt(Address(), sink.name); }

OwnServer::OwnServer(Kind kind, bool sessionManager)
    : kind_(kind), sessionManager_(sessionManager), folder_(OwnFolder()) {
  Start();
}

OwnServer::~OwnServer() { Run({ORVANTA_SOUND_SERVER_SCRIPT, "stop", folder_}); }

void OwnServer::Start() {
  const char* server = kind_ == Kind::kPulseAudio ? "pulseaudio" : sessionManager_ ? "pipewire" : "pipewire-bare";
  const std::string sink = std::string(kStereo48k.name) + ":" + std::to_string(kStereo48k.rate) + ":" +
                           std::to_string(kStereo48k.channels);
  if (Run({ORVANTA_SOUND_SERVER_SCRIPT, "start", server, folder_, "--owner=" + std::to_string(getpid()), sink})
          .exitCode != 0) {
    throw std::runtime_error(std::string("the test's own ") + server + " server did not start");
  }
}

// Does not go on to "stop" as PulseServer::Kill does; the object stays usable for Start, and its
// destructor still runs "stop".
void OwnServer::Kill() {
  Run({ORVANTA_SOUND_SERVER_SCRIPT, "kill", folder_});
}

std::string OwnServer::Device() const { return KindDevice(kind_); }

std::vector<std::string> OwnServer::ClientEnvironment() const {
  // The program tries the server first: this one, or through PipeWire's
  // ALSA plugin none.
  const std::string server = kind_ == Kind::kPipeWireAlsa ? RefusedServerAddress() : Address();
  return {"ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + g_folder + "/alsa-" + KindName(kind_) + ".conf",
          "PULSE_SERVER=" + server};
}

platform::sound::SoundSettings OwnServer::Devices() const {
  if (kind_ == Kind::kPipeWireAlsa) return {.device = Device(), .useServer = false};
  return {.server = Address()};
}

std::string SinkInputs(const std::string& address) { return Pactl(address, {"list", "sink-inputs"}); }

void SetSinkInputVolume(const std::string& address, const std::string& index, const std::string& volume) {
  Pactl(address, {"set-sink-input-volume", index, volume});
}

std::string OwnServer::Address() const {
  // kPipeWireAlsa gets the PulseAudio socket too: its sound goes through the ALSA plugin, but
  // pactl still needs this address.
  return kind_ == Kind::kPulseAudio ? "unix:" + folder_ + "/pa.sock" : "unix:" + folder_ + "/pulse/native";
}

std::string OwnServer::SinkVolume() const { return SinkVolumeAt(Address(), kStereo48k.name); }

// One value per channel, left first: "49153" and "16384" read back as "front-left=49153
// front-right=16384".
void OwnServer::SetSinkVolume(const std::string& left, const std::string& right) const {
  Pactl(Address(), {"set-sink-volume", kStereo48k.name, left, right});
}

}  // namespace alsa_test
