#include "export/SampleHasher.h"

SampleHasher::SampleHasher(int bits) : bits_(bits), thread_([this] { Run(); }) {}

SampleHasher::~SampleHasher() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = dropping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

SampleHasher::Bytes SampleHasher::Copy(const uint8_t* data, size_t size) const {
  auto copy = std::make_shared<std::vector<uint8_t>>(data, data + size);
  if (bits_ == 8)
    for (uint8_t& byte : *copy) byte ^= 0x80;  // unsigned around 128 to signed
  return copy;
}

void SampleHasher::Loops(const uint8_t* image, size_t bytes, uint64_t times, bool sameImage) {
  if (times == 0) return;
  if (!sameImage || !image_) image_ = Copy(image, bytes);
  Queue({image_, times});
}

void SampleHasher::Frames(const uint8_t* data, size_t bytes) {
  if (bytes > 0) Queue({Copy(data, bytes), 1});
}

void SampleHasher::Queue(Job job) {
  std::unique_lock lock(mutex_);
  if (!jobs_.empty() && jobs_.back().bytes == job.bytes) {
    jobs_.back().times += job.times;  // more loops of the same image
  } else {
    changed_.wait(lock, [this] { return jobs_.size() < kMostJobs; });
    jobs_.push_back(std::move(job));
  }
  lock.unlock();
  changed_.notify_all();
}

std::array<uint8_t, 16> SampleHasher::Digest() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  return md5_.Finish();
}

void SampleHasher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    if (dropping_ || jobs_.empty()) return;  // closing with nothing left, or given up
    // One loop at a time, so that loops added to this job meanwhile count.
    const Bytes bytes = jobs_.front().bytes;
    if (--jobs_.front().times == 0) jobs_.pop_front();
    lock.unlock();
    changed_.notify_all();
    md5_.Update(bytes->data(), bytes->size());
    lock.lock();
  }
}
