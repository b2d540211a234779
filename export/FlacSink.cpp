#include "export/FlacSink.h"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "export/FlacFrame.h"
#include "export/SampleHasher.h"
#include "platform/LittleEndian.h"
#include "platform/Samples.h"

namespace {

constexpr size_t kBufferBytes = 4 << 20;
constexpr size_t kBlocksAtATime = 16;  // handed to the encoder at a time

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {  // big-endian
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The sizes of the frames a step of `frames` frames is written in: whole
// loops in blocks of `block`, then the rest; a last frame that would be
// shorter than 16 samples (the format's least) shares the one before it.
std::vector<uint32_t> PartFrames(uint64_t frames, uint32_t block) {
  std::vector<uint32_t> sizes(frames / block, block);
  const uint32_t rest = static_cast<uint32_t>(frames % block);
  if (rest == 0) return sizes;
  if (rest >= 16 || sizes.empty()) {
    sizes.push_back(rest);
  } else {
    sizes.back() = (block + rest + 1) / 2;
    sizes.push_back(block + rest - sizes.back());
  }
  return sizes;
}

class Flac : public ExportSink {
 public:
  Flac(platform::OutputFile& file, const ExportShape& shape, int level)
      : file_(file),
        shape_(shape),
        level_(level),
        blocks_(Blocks(shape, level)),
        hasher_(file.Seekable() ? std::make_unique<SampleHasher>(shape.bits) : nullptr) {}

  bool Start() {
    std::vector<uint8_t> head = {'f', 'L', 'a', 'C'};
    AppendStreamInfo(head);
    AppendComment(head);
    return Emit(head.data(), head.size());
  }

  // The step's image is encoded at its first loops only: the export hands
  // over the same image in batches until EndStep.
  bool WriteLoops(const uint8_t* image, size_t frames, uint64_t times) override {
    if (times == 0) return true;
    // The signature: of the samples as decoded, which the loops are; hashed
    // beside the writing (SampleHasher.h). A stream cannot have it filled in.
    if (hasher_) hasher_->Loops(image, frames * shape_.FrameBytes(), times, !loopFrames_.empty());
    if (loopFrames_.empty() && !Encode(image, frames, blocks_[step_], loopFrames_)) return false;
    for (uint64_t loop = 0; loop < times; ++loop)
      for (const FlacFrame& frame : loopFrames_)
        if (!WriteFrame(frame)) return false;
    return true;
  }

  bool WriteFrames(const uint8_t* data, size_t frames) override {
    pending_.insert(pending_.end(), data, data + frames * shape_.FrameBytes());
    return true;
  }

  // The frames after the step's last whole loop, in the sizes PartFrames
  // gives: the blocks of full size and a shorter last one in one pass of the
  // encoder, or a last pair of its own block size in a second pass.
  bool EndStep() override {
    const uint32_t block = blocks_[step_];
    const size_t frames = pending_.size() / shape_.FrameBytes();
    const std::vector<uint32_t> sizes = PartFrames(frames, block);
    const bool pair = sizes.size() >= 2 && sizes[sizes.size() - 2] != block;
    const size_t first = pair ? frames - sizes[sizes.size() - 2] - sizes.back() : frames;
    std::vector<FlacFrame> encoded;
    if (first > 0 && !Encode(pending_.data(), first, block, encoded)) return false;
    if (pair && !Encode(pending_.data() + first * shape_.FrameBytes(), frames - first, sizes[sizes.size() - 2], encoded))
      return false;
    for (const FlacFrame& frame : encoded)
      if (!WriteFrame(frame)) return false;
    if (hasher_) hasher_->Frames(pending_.data(), pending_.size());
    pending_.clear();
    loopFrames_.clear();
    ++step_;
    return true;
  }

  bool Finish() override {
    if (!Flush()) return false;
    const std::array<uint8_t, 16> digest = hasher_ ? hasher_->Digest() : std::array<uint8_t, 16>{};
    // The frame sizes, now known, where the file can be rewritten.
    std::vector<uint8_t> sizes;
    Put(sizes, minFrameBytes_ == std::numeric_limits<uint32_t>::max() ? 0 : minFrameBytes_, 3);
    Put(sizes, maxFrameBytes_, 3);
    if (!file_.Seekable()) return true;  // a stream: the sizes and the signature stay unset
    return (file_.WriteAt(kFrameSizesAt, sizes.data(), sizes.size()) &&
            file_.WriteAt(kMd5At, digest.data(), digest.size())) ||
           Fail(std::strerror(file_.Error()));
  }

  std::string Error() const override { return error_; }

 private:
  static constexpr uint64_t kFrameSizesAt = 4 + 4 + 4;  // "fLaC", block header, block sizes
  static constexpr uint64_t kMd5At = kFrameSizesAt + 6 + 8;  // after the frame sizes, rate, channels, bits, count

  // Each step's block size, for its image.
  static std::vector<uint32_t> Blocks(const ExportShape& shape, int level) {
    std::vector<uint32_t> blocks;
    for (const size_t frames : shape.imageFrames) blocks.push_back(FlacBlockSize(frames, shape.rate, level));
    return blocks;
  }

  void AppendStreamInfo(std::vector<uint8_t>& out) const {
    uint32_t least = blocks_.empty() ? 0 : blocks_.front(), most = 0;
    std::vector<uint32_t> all;
    for (size_t k = 0; k < shape_.stepFrames.size(); ++k) {
      const StepParts parts = SplitStep(shape_.stepFrames[k], shape_.imageFrames[k], shape_.fadeFrames);
      if (parts.loops > 0) all.push_back(blocks_[k]);
      for (const uint32_t size : PartFrames(parts.rest, blocks_[k])) all.push_back(size);
    }
    for (size_t i = 0; i < all.size(); ++i) {
      most = std::max(most, all[i]);
      if (i + 1 < all.size()) least = std::min(least, all[i]);  // the last frame does not count
    }
    out.push_back(0x00);  // STREAMINFO, more blocks follow
    Put(out, 34, 3);
    Put(out, least, 2);
    Put(out, std::max(most, least), 2);
    Put(out, 0, 3);  // least and most frame bytes: filled in by Finish
    Put(out, 0, 3);
    const uint64_t packed = uint64_t{shape_.rate} << 44 | uint64_t(shape_.channels - 1) << 41 |
                            uint64_t(shape_.bits - 1) << 36 | shape_.TotalFrames();
    Put(out, packed, 8);
    out.insert(out.end(), 16, 0);  // MD5: filled in by Finish
  }

  void AppendComment(std::vector<uint8_t>& out) const {
    const std::string vendor = "tonegen", title = "TITLE=" + shape_.title;
    const uint32_t length = static_cast<uint32_t>(4 + vendor.size() + 4 + 4 + title.size());
    out.push_back(0x84);  // VORBIS_COMMENT, the last block
    Put(out, length, 3);
    platform::AppendLittle(out, static_cast<uint32_t>(vendor.size()), 4);
    out.insert(out.end(), vendor.begin(), vendor.end());
    platform::AppendLittle(out, 1, 4);
    platform::AppendLittle(out, static_cast<uint32_t>(title.size()), 4);
    out.insert(out.end(), title.begin(), title.end());
  }

  struct Collected {
    std::vector<FlacFrame>* frames;
  };

  static FLAC__StreamEncoderWriteStatus Collect(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                uint32_t samples, uint32_t, void* data) {
    if (samples == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;  // its own stream header: not ours
    auto* frames = static_cast<std::vector<FlacFrame>*>(data);
    frames->push_back(FlacFrame::Parse(buffer, bytes, samples));
    return frames->back().Valid() ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  }

  // Encodes `frames` frames of image samples in blocks of `block`.
  // The samples go to the encoder a few blocks at a time (it makes the same
  // frames however they come), so that a long image needs no copy of its
  // own in 32 bits.
  bool Encode(const uint8_t* data, size_t frames, uint32_t block, std::vector<FlacFrame>& out) {
    const auto channels = static_cast<size_t>(shape_.channels);
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) return Fail("not enough memory for the FLAC encoder");
    bool ok = FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(shape_.channels)) &&
              FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<uint32_t>(shape_.bits)) &&
              FLAC__stream_encoder_set_sample_rate(encoder, shape_.rate) &&
              FLAC__stream_encoder_set_compression_level(encoder, static_cast<uint32_t>(level_)) &&
              FLAC__stream_encoder_set_blocksize(encoder, block) &&
              FLAC__stream_encoder_init_stream(encoder, Collect, nullptr, nullptr, nullptr, &out) ==
                  FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    for (size_t done = 0; ok && done < frames;) {
      const size_t part = std::min(frames - done, size_t{block} * kBlocksAtATime);
      samples_.resize(part * channels);
      for (size_t i = 0; i < part * channels; ++i)
        samples_[i] = platform::SampleAt(data, done * channels + i, shape_.bits);
      ok = FLAC__stream_encoder_process_interleaved(encoder, samples_.data(), static_cast<uint32_t>(part));
      done += part;
    }
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    return ok ? true : Fail("the FLAC encoder failed");
  }

  bool WriteFrame(const FlacFrame& frame) {
    const size_t before = buffer_.size();
    frame.AppendNumbered(sample_, buffer_);
    const uint32_t bytes = static_cast<uint32_t>(buffer_.size() - before);
    minFrameBytes_ = std::min(minFrameBytes_, bytes);
    maxFrameBytes_ = std::max(maxFrameBytes_, bytes);
    sample_ += frame.Samples();
    return buffer_.size() < kBufferBytes || Flush();
  }

  bool Emit(const uint8_t* data, size_t size) {
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }

  bool Flush() {
    if (!file_.Write(buffer_.data(), buffer_.size())) return Fail(std::strerror(file_.Error()));
    buffer_.clear();
    return true;
  }

  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  platform::OutputFile& file_;
  const ExportShape shape_;
  const int level_;
  const std::vector<uint32_t> blocks_;  // each step's block size
  size_t step_ = 0;                     // the step being written
  uint64_t sample_ = 0;  // the next frame's first sample
  uint32_t minFrameBytes_ = std::numeric_limits<uint32_t>::max(), maxFrameBytes_ = 0;
  std::vector<int32_t> samples_;
  std::vector<FlacFrame> loopFrames_;  // one loop of the step's image, encoded
  std::vector<uint8_t> pending_;  // the step's frames after its whole loops
  std::vector<uint8_t> buffer_;
  std::string error_;
  std::unique_ptr<SampleHasher> hasher_;  // the MD5 signature; none on a stream
};

}  // namespace

uint32_t FlacBlockSize(size_t imageFrames, uint32_t rate, int level) {
  const uint32_t own = level <= 2 ? 1152 : 4096;        // the level's block size
  const uint32_t most = rate <= 48000 ? 4608 : 16384;  // the streamable subset's
  uint32_t best = 0;
  for (uint32_t d = 16; d <= most && d <= imageFrames; ++d) {
    if (imageFrames % d != 0) continue;
    const auto distance = [own](uint32_t b) { return b > own ? b - own : own - b; };
    if (best == 0 || distance(d) < distance(best)) best = d;
  }
  return best != 0 ? best : own;
}

std::unique_ptr<ExportSink> MakeFlacSink(platform::OutputFile& file, const ExportShape& shape, int level) {
  auto sink = std::make_unique<Flac>(file, shape, level);
  sink->Start();
  return sink;
}
