#include "Recorder.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "Process.h"

namespace alsa_test {
namespace {

// parec's fragment: how often it hands on what it recorded, and so the
// least a server takes from the sink's monitor at a time.
constexpr int kFragmentMs = 5;
// How far either side of a sample its arrivals are looked at for the one
// that came at once: a reading thread on a busy machine runs late, for
// 170 ms at a time measured, but not all the time.
constexpr double kArrivalWindowMs = 300;

}  // namespace

Recorder::Recorder(const Sink& sink) : Recorder(PulseServer::Get().Address(), sink) {}

Recorder::Recorder(const std::string& address, const Sink& sink)
    : samplesPerMs_(sink.rate * static_cast<double>(sink.channels) / 1000) {
  pid_ = SpawnPiped({"parec", "--raw", "--format=s16le", "--rate=" + std::to_string(sink.rate),
                     "--channels=" + std::to_string(sink.channels), "--latency-msec=" + std::to_string(kFragmentMs), "-d",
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
  // Arrival times tell when the sound was heard: a reading thread that runs
  // late on a busy machine (measured: 27 ms, at a stop) makes it seem late.
  sched_param param{};
  param.sched_priority = 3;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  uint8_t buffer[4096];
  ssize_t n;
  while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
    bytes_.insert(bytes_.end(), buffer, buffer + n);
    pieces_.push_back({bytes_.size(), Clock::now()});
    recording_ = true;
    if (std::any_of(buffer, buffer + n, [](uint8_t byte) { return byte != 0; })) {
      lastSoundAt_ = pieces_.back().arrived.time_since_epoch().count();
      soundArrived_ = true;
    }
  }
}

bool Recorder::WaitForSound(std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (!soundArrived_ && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return soundArrived_;
}

bool Recorder::WaitForSilence(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const Clock::time_point last{Clock::duration(lastSoundAt_.load())};
    const auto now = Clock::now();
    if (soundArrived_ && now - last >= quiet) return true;
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// A piece's lateness: when it arrived, less when its last sample was due
// had the recording missed nothing since its start. The earliest arrivals
// show the recorder's own steady latency; after a hole, they are later by
// what the hole missed.
double Recorder::MissedMsAt(size_t index) const {
  if (pieces_.empty()) return 0;
  const Clock::time_point start = pieces_.front().arrived;
  const double window = kArrivalWindowMs * samplesPerMs_;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  double before = kNone;
  double after = kNone;
  for (const Piece& piece : pieces_) {
    const double end = static_cast<double>(piece.endByte / 2);
    const double lateness = std::chrono::duration<double, std::milli>(piece.arrived - start).count() -
                            end / samplesPerMs_;
    const double from = static_cast<double>(index);
    if (end <= from && end > from - window) before = std::min(before, lateness);
    if (end > from && end <= from + window) after = std::min(after, lateness);
  }
  if (before == kNone || after == kNone) return 0;
  return std::max(after - before, 0.0);
}

RecordingHoles Recorder::Holes() const {
  return {[this](size_t index) { return MissedMsAt(index); }, static_cast<double>(kFragmentMs)};
}

}  // namespace alsa_test
