#pragma once
// Records what a sink of the private server plays, through parec on its
// monitor, as 16-bit samples at the sink's own rate and channel count (so
// nothing is resampled and the recording is bit-exact).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PulseServer.h"

namespace alsa_test {

class Recorder {
 public:
  // Starts recording and returns once the first samples have arrived.
  explicit Recorder(const Sink& sink);
  ~Recorder();  // stops parec if Finish was not called
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Keeps recording `tailMs` more, stops, and returns the interleaved samples.
  std::vector<int16_t> Finish(int tailMs = 300);

 private:
  std::string path_;
  pid_t pid_ = -1;
};

}  // namespace alsa_test
