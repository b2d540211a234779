#include "Recorder.h"

#include <sched.h>
#include <unistd.h>

#include <stdexcept>

#include "Process.h"

namespace alsa_test {

Recorder::Recorder(const Sink& sink) : Recorder(PulseServer::Get().Address(), sink) {}

Recorder::Recorder(const std::string& address, const Sink& sink) {
  pid_ = SpawnPiped({"parec", "--raw", "--format=s16le", "--rate=" + std::to_string(sink.rate),
                     "--channels=" + std::to_string(sink.channels), "--latency-msec=5", "-d",
                     std::string(sink.name) + ".monitor"},
                    &fd_, "/dev/null", {"PULSE_SERVER=" + address});
  // The recorder at the player's real-time priority, where the system grants
  // it: a recorder that reads late on a busy machine loses what it records.
  sched_param param{};
  param.sched_priority = 3;
  sched_setscheduler(pid_, SCHED_FIFO, &param);
  // The monitor of a null sink delivers silence all the time: the first bytes
  // mean parec is connected and recording.
  reader_ = std::thread([this] { Read(); });
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!recording_ && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!recording_) {
    Stop();
    throw std::runtime_error("parec recorded nothing within 5 s");
  }
}

Recorder::~Recorder() { Stop(); }

void Recorder::Read() {
  uint8_t buffer[4096];
  ssize_t n;
  while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
    bytes_.insert(bytes_.end(), buffer, buffer + n);
    pieces_.push_back({bytes_.size(), Clock::now()});
    recording_ = true;
  }
}

void Recorder::Stop() {
  if (pid_ > 0) Terminate(pid_);
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::vector<int16_t> Recorder::Finish(int tailMs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
  Stop();
  std::vector<int16_t> samples(bytes_.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes_[2 * i] | bytes_[2 * i + 1] << 8);
  }
  return samples;
}

Recorder::Clock::time_point Recorder::ArrivalOf(size_t index) const {
  for (const Piece& piece : pieces_) {
    if (piece.endByte > 2 * index + 1) return piece.arrived;
  }
  return pieces_.empty() ? Clock::time_point{} : pieces_.back().arrived;
}

}  // namespace alsa_test
