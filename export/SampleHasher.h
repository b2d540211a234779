#pragma once
// The MD5 signature of an export's samples as FLAC defines it (signed,
// little-endian, channels interleaved), hashed on a thread of its own: the
// writer hands over each step's loops and then the frames after them, in
// order, and goes straight on; Digest waits for the last. What it hands
// over is copied (8-bit samples signed on the way), once a step for the
// loops, so the generator may build the next step's image meanwhile; a few
// batches wait at most, so the memory stays flat.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/Md5.h"

class SampleHasher {
 public:
  explicit SampleHasher(int bits);
  ~SampleHasher();  // drops what is still queued
  SampleHasher(const SampleHasher&) = delete;
  SampleHasher& operator=(const SampleHasher&) = delete;

  // `times` loops of the `bytes` at `image`; `sameImage`: the image handed
  // over last time (its copy is kept), not a new step's.
  void Loops(const uint8_t* image, size_t bytes, uint64_t times, bool sameImage);
  void Frames(const uint8_t* data, size_t bytes);
  // Waits for everything handed over.
  std::array<uint8_t, 16> Digest();

 private:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  struct Job {
    Bytes bytes;
    uint64_t times;
  };
  static constexpr size_t kMostJobs = 4;  // two steps ahead at most: a loops job and a frames job each

  Bytes Copy(const uint8_t* data, size_t size) const;
  void Queue(Job job);
  void Run();

  const int bits_;
  Bytes image_;  // the last loops' copy (the writer's thread only)
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool closing_ = false, dropping_ = false;
  Md5 md5_;             // the hashing thread's until it ends
  std::thread thread_;  // last: started once the rest is there
};
