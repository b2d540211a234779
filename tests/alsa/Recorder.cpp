#include "Recorder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "Process.h"

namespace alsa_test {

Recorder::Recorder(const Sink& sink) {
  static int count = 0;
  const std::string folder = PulseServer::Get().Folder();
  path_ = folder + "/recording-" + std::to_string(++count) + ".raw";
  pid_ = Spawn({"parec", "--raw", "--format=s16le", "--rate=" + std::to_string(sink.rate),
                "--channels=" + std::to_string(sink.channels), "-d", std::string(sink.name) + ".monitor"},
               path_, path_ + ".log");
  // The monitor of a null sink delivers silence all the time: the first bytes
  // mean parec is connected and recording.
  for (int i = 0; i < 500; ++i) {
    std::error_code ignored;
    if (std::filesystem::file_size(path_, ignored) > 0 && !ignored) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("parec recorded nothing within 5 s");
}

Recorder::~Recorder() {
  if (pid_ > 0) Terminate(pid_);
}

std::vector<int16_t> Recorder::Finish(int tailMs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
  Terminate(pid_);
  pid_ = -1;
  std::ifstream in(path_, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  }
  return samples;
}

}  // namespace alsa_test
